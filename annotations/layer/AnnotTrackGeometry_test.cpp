// The drags' geometry as tables: every handle plain, with Shift, with Ctrl
// and with both; when resize and move drags start and what a move offset
// keeps; the eight octants a Shift line-end drag snaps to.
#include "annotations/layer/AnnotTrackGeometry.h"

#include <gtest/gtest.h>

#include "view/ViewTrackers.h"

namespace {

using namespace tavro;

struct HandleCase {
    int handle;
    int dx, dy;
    bool shift, ctrl;
    plat::ui::Rect want;
};

TEST(AnnotTrackGeometry, EachHandleMovesItsEdgesShiftKeepsCornerProportionsCtrlMirrors) {
    const plat::ui::Rect start{100, 100, 200, 150};  // 100 x 50
    const HandleCase cases[] = {
        {kHandleTopLeft, -20, -10, false, false, {80, 90, 200, 150}},
        {kHandleTopRight, 10, -10, false, false, {100, 90, 210, 150}},
        {kHandleBottomRight, 20, 10, false, false, {100, 100, 220, 160}},
        {kHandleBottomLeft, -10, 10, false, false, {90, 100, 200, 160}},
        {kHandleTop, 7, -10, false, false, {100, 90, 200, 150}},
        {kHandleRight, 10, 99, false, false, {100, 100, 210, 150}},
        {kHandleBottom, 5, 8, false, false, {100, 100, 200, 158}},
        {kHandleLeft, -6, 3, false, false, {94, 100, 200, 150}},
        // Shift: the axis that changed less follows the other.
        {kHandleBottomRight, 50, 0, true, false, {100, 100, 250, 175}},
        {kHandleBottomRight, 0, 25, true, false, {100, 100, 250, 175}},
        {kHandleTopLeft, -50, 0, true, false, {50, 75, 200, 150}},
        {kHandleTopRight, 50, 0, true, false, {100, 75, 250, 150}},
        {kHandleBottomLeft, 0, 25, true, false, {50, 100, 200, 175}},
        {kHandleTopLeft, 50, 0, true, false, {150, 125, 200, 150}},  // shrinking
        // ... but not on the edges.
        {kHandleRight, 50, 0, true, false, {100, 100, 250, 150}},
        // Ctrl: the opposite edges move the other way.
        {kHandleBottomRight, 10, 5, false, true, {90, 95, 210, 155}},
        {kHandleTopLeft, -10, -5, false, true, {90, 95, 210, 155}},
        {kHandleTopRight, 10, -5, false, true, {90, 95, 210, 155}},
        {kHandleBottomLeft, -10, 5, false, true, {90, 95, 210, 155}},
        {kHandleTop, 0, -10, false, true, {100, 90, 200, 160}},
        {kHandleRight, 10, 0, false, true, {90, 100, 210, 150}},
        {kHandleBottom, 0, 10, false, true, {100, 90, 200, 160}},
        {kHandleLeft, -10, 0, false, true, {90, 100, 210, 150}},
        // Both: proportions kept, then mirrored about the centre.
        {kHandleBottomRight, 50, 0, true, true, {50, 75, 250, 175}},
        {kHandleTopLeft, 0, -25, true, true, {50, 75, 250, 175}},
    };
    for (const HandleCase &c : cases) {
        const plat::ui::Rect got = ResizedHandleRect(start, c.handle, c.dx, c.dy, c.shift, c.ctrl);
        EXPECT_EQ(got, c.want) << "handle " << c.handle << " by " << c.dx << "," << c.dy << " shift " << c.shift
                               << " ctrl " << c.ctrl << ": " << got.left << "," << got.top << "," << got.right << ","
                               << got.bottom;
        if (c.shift && c.handle <= kHandleBottomLeft) {
            EXPECT_EQ(got.width(), 2 * got.height());
        }
    }
    // A rectangle without height has no proportion to keep.
    EXPECT_EQ(ResizedHandleRect({10, 10, 50, 10}, kHandleBottomRight, 5, 5, true, false),
              (plat::ui::Rect{10, 10, 55, 15}));
}

TEST(AnnotTrackGeometry, ResizeStartsBeyondOnePixelAndMoveBeyondFourOffAxesUnderFourStayWithoutShift) {
    EXPECT_FALSE(ResizeDragStarted(1, -1));
    EXPECT_TRUE(ResizeDragStarted(2, 0));
    EXPECT_TRUE(ResizeDragStarted(0, -2));
    EXPECT_FALSE(MoveDragStarted(4, -4));
    EXPECT_TRUE(MoveDragStarted(5, 0));
    EXPECT_TRUE(MoveDragStarted(0, -5));
    struct {
        int dx, dy;
        bool shift;
        BookPoint want;
    } cases[] = {
        {40, 3, false, {40, 0}},    {40, 3, true, {40, 3}},      {3, 40, false, {0, 40}},
        {-4, -30, false, {0, -30}}, {-5, -30, false, {-5, -30}}, {4, 4, false, {0, 0}},
    };
    for (const auto &c : cases) EXPECT_EQ(MoveDragOffset(c.dx, c.dy, c.shift), c.want) << c.dx << "," << c.dy;
}

TEST(AnnotTrackGeometry, ShiftSnapsALineEndToItsOctant) {
    const BookPoint anchor{100, 100};
    struct {
        BookPoint pointer;
        BookPoint want;
    } cases[] = {
        {{150, 102}, {150, 100}},  // octant 0: horizontal
        {{150, 140}, {145, 145}},  // 1: 45 degrees down right at |length x cos 45|
        {{102, 160}, {100, 160}},  // 2: vertical
        {{60, 150}, {55, 145}},    // 3
        {{50, 98}, {50, 100}},     // 4
        {{60, 55}, {58, 58}},      // 5
        {{98, 40}, {100, 40}},     // 6
        {{150, 55}, {147, 53}},    // 7
        {{100, 150}, {100, 150}},  // no horizontal difference: vertical
        {{30, 100}, {30, 100}},    // no vertical difference: horizontal
    };
    for (const auto &c : cases) {
        const BookPoint got = SnapToOctant(anchor, c.pointer);
        EXPECT_EQ(got, c.want) << c.pointer.x << "," << c.pointer.y << " gave " << got.x << "," << got.y;
    }
}

}  // namespace
