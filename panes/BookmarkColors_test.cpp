// The tag colours: the hue wheel, and the next default colour, which is
// never the current one whatever the random source gives.
#include "panes/BookmarkColors.h"

#include <gtest/gtest.h>

#include <climits>
#include <set>

#include "panes/CPaneColorSet.h"

namespace {

constexpr uint32_t kRed = 0x0000FF;

TEST(BookmarkColors, HueWheelSectors) {
    EXPECT_EQ(tavro::HueToColor(0), kRed);
    EXPECT_EQ(tavro::HueToColor(60), 0x00FFFFu);   // yellow
    EXPECT_EQ(tavro::HueToColor(120), 0x00FF00u);  // green
    EXPECT_EQ(tavro::HueToColor(180), 0xFFFF00u);  // cyan
    EXPECT_EQ(tavro::HueToColor(240), 0xFF0000u);  // blue
    EXPECT_EQ(tavro::HueToColor(300), 0xFF00FFu);  // magenta
    EXPECT_EQ(tavro::HueToColor(30), 0x0080FFu);   // green rising halfway
    EXPECT_EQ(tavro::HueToColor(359), tavro::HueToColor(-1));
}

TEST(BookmarkColors, NextIsNeverTheCurrentColour) {
    // rand stubbed to 0 and to RAND_MAX both keep giving step 0, red: with
    // red current the answer is still another colour, after a bounded search.
    for (int stub : {0, RAND_MAX}) {
        tavro::ResetBookmarkColorStep();
        int draws = 0;
        const uint32_t next = tavro::NextBookmarkColor(
            kRed, [&] { return ++draws, stub; }, RAND_MAX);
        EXPECT_NE(next, kRed) << stub;
        EXPECT_LE(draws, 20) << stub;
    }
    // With another current colour the first hue is taken at once.
    tavro::ResetBookmarkColorStep();
    EXPECT_EQ(tavro::NextBookmarkColor(
                  0x00FF00, [] { return 0; }, RAND_MAX),
              kRed);
    // An ordinary source walks the twenty hues.
    std::set<uint32_t> seen;
    uint32_t current = kRed;
    int state = 1;
    for (int i = 0; i < 200; ++i) {
        const uint32_t next = tavro::NextBookmarkColor(
            current, [&] { return state = (state * 1103515245 + 12345) & INT_MAX; }, INT_MAX);
        EXPECT_NE(next, current);
        seen.insert(current = next);
    }
    EXPECT_GT(seen.size(), 10u);
    EXPECT_LE(seen.size(), 20u);
}

struct FixedTheme : tavro::PaneThemeSource {
    uint32_t color(const std::string &section, const std::string &key, uint32_t fallback) const override {
        if (section == "DockingPane" && key == "Background") return 0x112233;
        return fallback;
    }
};

TEST(PaneColorSet, ThemeKindsReadTheLookOthersTheSystem) {
    FixedTheme theme;
    CPaneColorSet::SetThemeSource(&theme);
    CPaneColorSet colors;
    EXPECT_EQ(colors.kind, 0);
    EXPECT_EQ(colors.paneBackground, 0xFFFFFFu);
    const uint32_t border = colors.LoadThemeColors(CPaneColorSet::kThemeKind);
    EXPECT_EQ(colors.paneBackground, 0x112233u);
    EXPECT_EQ(border, colors.borderColor);
    colors.LoadThemeColors(2);
    EXPECT_EQ(colors.paneBackground, 0xFFFFFFu);
    CPaneColorSet::SetThemeSource(nullptr);
}

}  // namespace
