// Placement as tables: the crop-box clamp of a move, the page edges each
// side of the screen means at 0, 90, 180 and 270 degrees, the offsets of
// alignment and the boxes of matched sizes.
#include "annotations/layer/AnnotPlacement.h"

#include <gtest/gtest.h>

#include "annotations/layer/AnnotBookEdits.h"
#include "annotations/model/AnnotMarks.h"

namespace {

using namespace tavro;

TEST(AnnotPlacement, AMoveStopsAtTheCropBoxAndALargerAnnotationKeepsItsLeftOrBottomEdgeOnIt) {
    const AnnotBox crop{0, 0, 600, 800};
    struct {
        AnnotBox rect;
        PageOffset move, want;
    } cases[] = {
        {{540, 100, 599, 150}, {2, 0}, {1, 0}},        // one beyond the right edge: touching it
        {{1, 100, 50, 150}, {-3, 0}, {-1, 0}},         // left
        {{100, 790, 150, 799}, {0, 5}, {0, 1}},        // top
        {{100, 2, 150, 20}, {0, -5}, {0, -2}},         // bottom
        {{100, 100, 150, 150}, {30, -40}, {30, -40}},  // inside: as asked
        {{-10, 100, 700, 150}, {5, 0}, {10, 0}},       // wider, moved right: left edge on the box
        {{-10, 100, 700, 150}, {-5, 0}, {10, 0}},      // wider, moved left
        {{100, -5, 150, 900}, {0, 3}, {0, 5}},         // taller: bottom edge on the box
    };
    for (const auto &c : cases) {
        const PageOffset got = ClampMoveToBox(c.rect, crop, c.move);
        EXPECT_EQ(got, c.want) << c.rect.x0 << " by " << c.move.dx << "," << c.move.dy << " gave " << got.dx << ","
                               << got.dy;
    }
    // A crop box away from the origin.
    EXPECT_EQ(ClampMoveToBox({60, 60, 100, 100}, {50, 50, 550, 750}, {-20, 0}), (PageOffset{-10, 0}));
}

TEST(AnnotPlacement, ScreenSidesAreThePageEdgesOfTheRotationAsShown) {
    using E = PageEdge;
    const E want[4][4] = {
        {E::Left, E::Bottom, E::Right, E::Top},
        {E::Right, E::Top, E::Left, E::Bottom},
        {E::Top, E::Left, E::Bottom, E::Right},
        {E::Bottom, E::Right, E::Top, E::Left},
    };
    for (int side = 0; side < 4; ++side)
        for (int r = 0; r < 4; ++r) EXPECT_EQ(PageEdgeAt(side, r * 90), want[side][r]) << side << " at " << r * 90;
    EXPECT_EQ(PageEdgeAt(kScreenLeft, -90), E::Top);
    EXPECT_EQ(PageEdgeAt(kScreenLeft, 450), E::Bottom);
    EXPECT_EQ(PageEdgeAt(kScreenLeft, 45), E::None);
    EXPECT_EQ(PageEdgeAt(4, 0), E::None);

    const AnnotBox ref{100, 200, 300, 400}, box{150, 250, 200, 300};
    EXPECT_EQ(AlignOffset(ref, box, kScreenLeft, 0), (PageOffset{-50, 0}));
    EXPECT_EQ(AlignOffset(ref, box, kScreenLeft, 90), (PageOffset{0, -50}));  // bottoms
    EXPECT_EQ(AlignOffset(ref, box, kScreenLeft, 180), (PageOffset{100, 0}));
    EXPECT_EQ(AlignOffset(ref, box, kScreenLeft, 270), (PageOffset{0, 100}));
    EXPECT_EQ(AlignOffset(ref, box, kScreenBottom, 0), (PageOffset{0, -50}));
    EXPECT_EQ(AlignOffset(ref, box, kScreenTop, 45), (PageOffset{0, 0}));
}

TEST(AnnotPlacement, MatchedSizesKeepTheCornerShownTopLeft) {
    const AnnotBox box{100, 100, 200, 150};
    const double w = 60, h = 30;
    struct {
        int rotation;
        bool width, height;
        AnnotBox want;
    } cases[] = {
        {0, true, false, {100, 100, 160, 150}},   {0, false, true, {100, 120, 200, 150}},
        {0, true, true, {100, 120, 160, 150}},    {90, true, false, {100, 100, 200, 130}},
        {90, false, true, {100, 100, 160, 150}},  {180, true, false, {140, 100, 200, 150}},
        {180, false, true, {100, 100, 200, 130}}, {270, true, false, {100, 120, 200, 150}},
        {270, false, true, {140, 100, 200, 150}}, {45, true, true, {100, 100, 200, 150}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(MatchBoxSize(box, w, h, c.width, c.height, c.rotation), c.want)
            << c.rotation << " " << c.width << c.height;
}

TEST(AnnotPlacement, AFreeTextWhoseShapeDiffersIsMeasuredWithHalfItsLineWidthOnEachSide) {
    CTavroFreeTextAnnot text(2, 0, 100, 100, 200, 150);
    text.rect[0] = 90, text.rect[1] = 90, text.rect[2] = 210, text.rect[3] = 160;
    const AnnotBox box = AlignmentBox(text);
    EXPECT_DOUBLE_EQ(box.width(), 102);
    EXPECT_EQ(box, (AnnotBox{99, 99, 201, 151}));
    // The same shape as its rectangle: the rectangle.
    text.SetShapeRect(90, 90, 210, 160);
    EXPECT_EQ(AlignmentBox(text), (AnnotBox{90, 90, 210, 160}));
}

}  // namespace
