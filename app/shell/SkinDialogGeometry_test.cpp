#include "shell/SkinDialogGeometry.h"

#include <gtest/gtest.h>

namespace {

using tavro::SkinBlit;
using tavro::SkinPress;
using tavro::SkinRect;

TEST(SkinDialogGeometry, SliceKeepsEdgesAndStretchesTwoColumns) {
    // The default slice of -1 on a wider client: columns 0..7 at the left,
    // columns 8 and 9 stretched, then repeated once at the right edge.
    tavro::SkinBackground mode;
    EXPECT_EQ(tavro::SkinBackgroundBlits(mode, 10, 5, 30, 5),
              (std::vector<SkinBlit>{
                  {{0, 0, 8, 5}, {0, 0, 8, 5}}, {{8, 0, 10, 5}, {8, 0, 28, 5}}, {{8, 0, 10, 5}, {28, 0, 30, 5}}}));
    // Both sides larger: nine parts cover the client without a gap.
    mode.sliceX = 3, mode.sliceY = 2;
    const std::vector<SkinBlit> nine = tavro::SkinBackgroundBlits(mode, 10, 6, 40, 20);
    ASSERT_EQ(nine.size(), 9u);
    int covered = 0;
    for (const SkinBlit &b : nine) covered += b.dest.width() * b.dest.height();
    EXPECT_EQ(covered, 40 * 20);
    // A picture at least as large is copied at the origin, or with fitMode
    // 2 loses its middle.
    EXPECT_EQ(tavro::SkinBackgroundBlits(mode, 50, 30, 40, 20),
              (std::vector<SkinBlit>{{{0, 0, 50, 30}, {0, 0, 50, 30}}}));
    mode.fitMode = tavro::kFitCutMiddle;
    EXPECT_EQ(tavro::SkinBackgroundBlits(mode, 50, 30, 40, 20),
              (std::vector<SkinBlit>{{{0, 0, 3, 30}, {0, 0, 3, 30}}, {{13, 0, 50, 30}, {3, 0, 40, 30}}}));
    // The other modes.
    mode = {};
    mode.drawMode = tavro::kDrawCenter;
    EXPECT_EQ(tavro::SkinBackgroundBlits(mode, 10, 10, 30, 20),
              (std::vector<SkinBlit>{{{0, 0, 10, 10}, {10, 5, 20, 15}}}));
    mode.drawMode = tavro::kDrawStretch;
    EXPECT_EQ(tavro::SkinBackgroundBlits(mode, 10, 10, 30, 20),
              (std::vector<SkinBlit>{{{0, 0, 10, 10}, {0, 0, 30, 20}}}));
    mode.drawMode = tavro::kDrawTile;
    EXPECT_EQ(tavro::SkinBackgroundBlits(mode, 10, 10, 25, 10).size(), 3u);
    // A one-pixel picture tiled over a huge window stops.
    EXPECT_LE(tavro::SkinBackgroundBlits(mode, 1, 1, 30000, 30000).size(), 65536u);
}

TEST(SkinDialogGeometry, PressesDragOrSizeByTheirPlace) {
    struct Case {
        tavro::SkinDragRules rules;
        int x, y;
        SkinPress press;
    };
    const tavro::SkinDragRules sizable{true, false, false, true};
    const Case cases[] = {
        {sizable, 50, 1, {SkinPress::Target::Self, tavro::kHitTop}},
        {sizable, 1, 98, {SkinPress::Target::Self, tavro::kHitBottomLeft}},
        {sizable, 1, 1, {SkinPress::Target::Self, tavro::kHitTopLeft}},
        {sizable, 198, 2, {SkinPress::Target::Self, tavro::kHitTopRight}},
        {sizable, 199, 50, {SkinPress::Target::Self, tavro::kHitRight}},
        {sizable, 196, 96, {SkinPress::Target::Self, tavro::kHitBottomRight}},
        {sizable, 2, 50, {SkinPress::Target::Self, tavro::kHitLeft}},
        {sizable, 50, 97, {SkinPress::Target::Self, tavro::kHitBottom}},
        {sizable, 50, 50, {SkinPress::Target::Self, tavro::kHitCaption}},
        // The same border press on a window that is not sizable drags it.
        {{true, false, false, false}, 50, 1, {SkinPress::Target::Self, tavro::kHitCaption}},
        {{false, true, true, false}, 50, 50, {SkinPress::Target::Parent, tavro::kHitCaption}},
        // Not movable, moving a parent it does not have: nothing.
        {{false, true, false, false}, 50, 50, {}},
        {{false, false, true, false}, 50, 50, {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(tavro::SkinPressAt(c.rules, 200, 100, c.x, c.y), c.press) << c.x << "," << c.y;
}

TEST(SkinDialogGeometry, TransparencyPlacementAndProgress) {
    const tavro::SkinColor green = tavro::SkinRgb(0, 255, 0);
    // A colour key at 255 keys the colour out with no alpha.
    EXPECT_EQ(tavro::SkinTransparencyFor(255, green, true), (tavro::SkinTransparency{true, 255, green}));
    EXPECT_EQ(tavro::SkinTransparencyFor(128, green, true), (tavro::SkinTransparency{true, 128, green}));
    // 255 without a key is opaque and no longer layered.
    EXPECT_EQ(tavro::SkinTransparencyFor(255, green, false), (tavro::SkinTransparency{}));
    EXPECT_EQ(tavro::SkinTransparencyFor(50, green, false), (tavro::SkinTransparency{true, 50, std::nullopt}));

    // hAlign 1, vAlign 3: the reference's lower-left inner corner.
    const SkinRect reference{100, 200, 900, 800}, box{0, 0, 340, 50};
    EXPECT_EQ(tavro::PlaceBesides(reference, box, 1, 3, 0, 0), (tavro::SkinPoint{100, 750}));
    EXPECT_EQ(tavro::PlaceBesides(reference, box, 2, 2, 0, 0), (tavro::SkinPoint{330, 475}));
    EXPECT_EQ(tavro::PlaceBesides(reference, box, 3, 0, 10, 0), (tavro::SkinPoint{550, 0}));

    EXPECT_EQ(tavro::ProgressPercent(5, 0), 0);
    EXPECT_EQ(tavro::ProgressPercent(1, 3), 33);
    EXPECT_EQ(tavro::ProgressPercent(50, 100), 50);
    const SkinRect bar{10, 21, 310, 27};
    EXPECT_EQ(tavro::ProgressFillWidth(bar, 0), 0);
    EXPECT_EQ(tavro::ProgressFillWidth(bar, 1), 0);
    EXPECT_EQ(tavro::ProgressFillWidth(bar, 2), 6);
    EXPECT_EQ(tavro::ProgressFillWidth(bar, 100), 300);
}

}  // namespace
