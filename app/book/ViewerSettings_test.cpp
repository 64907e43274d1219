#include "book/ViewerSettings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "book/EngineStartup.h"
#include "gdiplus/GdiplsCanvas.h"
#include "support/TempDir.h"
#include "ui/core/IniProfile.h"
#include "ui/core/MemoryProfile.h"
#include "ui/core/Services.h"

namespace {

using tavro::ViewSettings;
using tavro::test::TempDir;

const char kKey[] = "SOFTWARE\\VESTRAL\\Tavro Editor3.0\\Settings";

// The settings read from a profile file holding the given value lines.
void ReadFrom(const TempDir &dir, const std::string &lines) {
    plat::IniProfile profile(dir.writeFile("profile.ini", std::string("[") + kKey + "]\n" + lines));
    plat::Services s;
    s.profile = &profile;
    plat::ScopedServices installed(s);
    tavro::ResetViewSettings();
    ReadViewSettings();
}

TEST(ViewerSettings, ReadingRulesOverAProfileFile) {
    TempDir dir;
    struct Case {
        const char *lines;
        std::atomic<int> tavro::ViewerSettingValues::*value;
        int want;
    } cases[] = {
        {"\"TileWidth\"=dword:00000063\n", &tavro::ViewerSettingValues::TileWidth, 600},
        {"\"TileWidth\"=dword:00000401\n", &tavro::ViewerSettingValues::TileWidth, 600},
        {"\"TileWidth\"=dword:00000400\n", &tavro::ViewerSettingValues::TileWidth, 1024},
        {"\"MaxPageImageSizeMB\"=dword:00000000\n", &tavro::ViewerSettingValues::MaxPageImageSizeMB, 5},
        {"\"MaxPageImageSizeMB\"=dword:fffffffd\n", &tavro::ViewerSettingValues::MaxPageImageSizeMB, -3},
        {"\"SlideShowInterval\"=dword:000001f4\n", &tavro::ViewerSettingValues::SlideShowInterval, 1000},
        {"\"PageMargin\"=dword:00000096\n", &tavro::ViewerSettingValues::PageMargin, 100},
        {"\"PageMargin\"=\"150\"\n", &tavro::ViewerSettingValues::PageMargin, 4},
        {"\"DrawBookmarkTags\"=dword:00000007\n", &tavro::ViewerSettingValues::DrawBookmarkTags, 1},
        {"\"BKColorR\"=dword:0000000a\n\"BKColorG\"=dword:0000012c\n\"BKColorB\"=dword:00000014\n",
         &tavro::ViewerSettingValues::BKColorG, 40},
    };
    for (const Case &c : cases) {
        ReadFrom(dir, c.lines);
        EXPECT_EQ((ViewSettings().*c.value).load(), c.want) << c.lines;
    }
    EXPECT_EQ(ViewSettings().BackdropColor(), 10u | 40u << 8 | 20u << 16);

    ReadFrom(dir, "\"DeviceResolution\"=dword:00000010\n");
    EXPECT_EQ(ViewSettings().DeviceResolution.load(), 36);
    tavro::SetScreenMetrics(120, 1920, 1080);
    ReadFrom(dir, "\"DeviceResolutionType\"=dword:00000000\n\"DeviceResolution\"=dword:00000048\n");
    EXPECT_EQ(ViewSettings().DeviceResolution.load(), 120);
    tavro::SetScreenMetrics(0, 0, 0);
}

TEST(ViewerSettings, BoldGlyphTableReachesTheDevice) {
    TempDir dir;
    auto table = [] { return tavro::ReadGdiplsSettings(); };
    ReadFrom(dir, "\"BoldSmallGlyph\"=dword:00000001\n\"BoldGlyph_3\"=\"12,160\"\n");
    tavro::GdiplsSettings s = table();
    for (int i = 0; i < tavro::kBoldGlyphPairs; ++i) {
        EXPECT_EQ(s.boldGlyph[i][0], i == 2 ? 12 : 0) << i;
        EXPECT_EQ(s.boldGlyph[i][1], i == 2 ? 160 : 0) << i;
    }
    ReadFrom(dir, "\"BoldSmallGlyph\"=dword:00000001\n");
    s = table();
    EXPECT_EQ(s.boldGlyph[0][0], 0);
    EXPECT_EQ(s.boldGlyph[1][0], 8);
    EXPECT_EQ(s.boldGlyph[1][1], 200);
    EXPECT_EQ(s.boldGlyph[5][0], 16);
    EXPECT_EQ(s.boldGlyph[6][0], 0);
    // The interpolation mode counts only for the GDI+ device.
    ReadFrom(dir, "\"GdiplsInterpolationMode\"=dword:00000003\n");
    EXPECT_EQ(table().interpolationMode, 7);
    ReadFrom(dir, "\"UseGdiplsDev\"=dword:00000001\n\"GdiplsInterpolationMode\"=dword:00000003\n");
    EXPECT_EQ(table().interpolationMode, 3);
    ReadFrom(dir, "");
}

// A memory profile that counts what is read and written.
class CountingProfile : public plat::MemoryProfile {
public:
    std::optional<plat::ProfileValue> read(std::string_view key, std::string_view name) override {
        if (name == "TileWidth") ++reads;
        return MemoryProfile::read(key, name);
    }
    bool write(std::string_view key, std::string_view name, const plat::ProfileValue &value) override {
        if (name == "BKColorR") ++writes;
        return MemoryProfile::write(key, name, value);
    }
    int reads = 0, writes = 0;
};

TEST(ViewerSettings, WriteBackAndNestedEngineStarts) {
    CountingProfile profile;
    plat::Services s;
    s.profile = &profile;
    plat::ScopedServices installed(s);
    tavro::ResetViewSettings();
    ViewSettings().DeviceResolution = 110.7f;
    WriteViewSettings();
    const std::vector<std::string> want = {"BKColorR",
                                           "BKColorG",
                                           "BKColorB",
                                           "PageMargin",
                                           "DrawCenterShadow",
                                           "DrawVolumeEffect",
                                           "ShowPageTurnHandle",
                                           "SlideShowInterval",
                                           "SlideShowRepeat",
                                           "FullScreenScroller",
                                           "DeviceResolutionType",
                                           "DeviceResolution",
                                           "DefaultViewMode",
                                           "DefaultPageTurnMode",
                                           "DefaultPageTurnDir",
                                           "MaxBitmapGlyph",
                                           "DrawBookmarkTags",
                                           "ShowSplash",
                                           "BoldSmallGlyph",
                                           "LastViewFit"};
    EXPECT_EQ(profile.valueNames(kKey), want);
    EXPECT_EQ(profile.read(kKey, "DeviceResolution")->dword, 110u);
    EXPECT_EQ(ViewSettings().DeviceResolution.load(), 110);

    profile.writes = 0;
    ASSERT_EQ(tavro::EngineStartCount(), 0);
    InitEngineGlobals(nullptr, nullptr);
    InitEngineGlobals(nullptr, nullptr);
    ShutdownEngineGlobals();
    EXPECT_EQ(profile.reads, 1);
    EXPECT_EQ(profile.writes, 0);
    ShutdownEngineGlobals();
    EXPECT_EQ(profile.reads, 1);
    EXPECT_EQ(profile.writes, 1);
}

TEST(ViewerSettings, SingleValuesKeepTheirTypes) {
    plat::MemoryProfile profile;
    plat::Services s;
    s.profile = &profile;
    plat::ScopedServices installed(s);
    int n = 7;
    EXPECT_FALSE(ReadSettingDword("Zoom", &n));
    WriteSettingString("Zoom", "150");
    EXPECT_TRUE(ReadSettingDword("Zoom", &n));
    EXPECT_EQ(n, 7);
    WriteSettingDword("Zoom", -2);
    EXPECT_TRUE(ReadSettingDword("Zoom", &n));
    EXPECT_EQ(n, -2);
    char text[4] = "x";
    EXPECT_TRUE(ReadSettingString("Zoom", text, sizeof text));
    EXPECT_STREQ(text, "");
    WriteSettingString("Name", "abcdef");
    EXPECT_TRUE(ReadSettingString("Name", text, sizeof text));
    EXPECT_STREQ(text, "abc");
}

}  // namespace
