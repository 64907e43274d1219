// The badge and icon settings as the embedded-file layer reads them.
#include "view/attach/EmbeddedFileSettings.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

using plat::ui::Rect;

tavro::SettingReader Values(std::map<std::string, int> values) {
    return [values](const char *name, int *value) {
        const auto it = values.find(name);
        if (it == values.end()) return false;
        *value = it->second;
        return true;
    };
}

TEST(EmbeddedFileSettings, SummaryBadgeSizeMarginAndCorner) {
    struct Case {
        const char *name;
        std::map<std::string, int> values;
        int dpi;
        int size, margin, position;
        plat::ui::Rect rect;  // in a 400 x 300 client area
    };
    const Case cases[] = {
        {"defaults", {}, 96, 50, 10, 1, {10, 10, 60, 60}},
        {"size 20 is raised to 32", {{"EmbeddedFileSummaryIcon.Size", 20}}, 96, 32, 10, 1, {10, 10, 42, 42}},
        {"and scaled at 144 dpi", {{"EmbeddedFileSummaryIcon.Size", 20}}, 144, 48, 15, 1, {15, 15, 63, 63}},
        {"margin 15", {{"EmbeddedFileSummaryIcon.Margin", 15}}, 96, 50, 15, 1, {15, 15, 65, 65}},
        {"position 7 is top-left", {{"EmbeddedFileSummaryIcon.Pos", 7}}, 96, 50, 10, 1, {10, 10, 60, 60}},
        {"bottom-right", {{"EmbeddedFileSummaryIcon.Pos", 4}}, 96, 50, 10, 4, {340, 240, 390, 290}},
        {"top-right", {{"EmbeddedFileSummaryIcon.Pos", 2}}, 96, 50, 10, 2, {340, 10, 390, 60}},
    };
    for (const Case &c : cases) {
        const tavro::SummaryIconSettings s = tavro::ReadSummaryIconSettings(Values(c.values), c.dpi);
        EXPECT_EQ(s.size, c.size) << c.name;
        EXPECT_EQ(s.margin, c.margin) << c.name;
        EXPECT_EQ(s.position, c.position) << c.name;
        EXPECT_EQ(tavro::SummaryIconRect({0, 0, 400, 300}, s), c.rect) << c.name;
        EXPECT_FALSE(s.show) << c.name;
        EXPECT_EQ(s.alpha, 80) << c.name;
    }
    EXPECT_TRUE(tavro::ReadSummaryIconSettings(Values({{"EmbeddedFileSummaryIcon.Show", 1}}), 96).show);
}

TEST(EmbeddedFileSettings, FileAttachmentIconSizeAndOverlayClass) {
    struct Case {
        const char *name;
        std::map<std::string, int> values;
        int dpi;
        int size;
        bool overlay;
        int sizeClass;
    };
    const Case cases[] = {
        {"own appearance", {}, 96, 0, false, 2},
        {"type 1: 40", {{"FileAttachmentIcon.Type", 1}}, 96, 40, false, 2},
        {"type 1 at 144 dpi: 60", {{"FileAttachmentIcon.Type", 1}}, 144, 60, false, 2},
        {"size 10 is raised to 24",
         {{"FileAttachmentIcon.Type", 1}, {"FileAttachmentIcon.Size", 10}},
         96,
         24,
         false,
         2},
        {"overlay of 40: class 1", {{"FileAttachmentIcon.Type", 2}}, 96, 40, true, 1},
        {"overlay of 60: class 0", {{"FileAttachmentIcon.Type", 2}}, 144, 60, true, 0},
        {"overlay of 24: class 2", {{"FileAttachmentIcon.Type", 2}, {"FileAttachmentIcon.Size", 24}}, 96, 24, true, 2},
    };
    for (const Case &c : cases) {
        const tavro::FileAttachmentIconValues v = tavro::ReadFileAttachmentIconValues(Values(c.values), c.dpi);
        EXPECT_EQ(v.size, c.size) << c.name;
        EXPECT_EQ(v.overlay, c.overlay) << c.name;
        EXPECT_EQ(v.sizeClass, c.sizeClass) << c.name;
    }
}

}  // namespace
