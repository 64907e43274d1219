// The turning leaf: its geometry as tables of drags, with the mirrored and
// vertical cases, and its motions.
#include "view/pageturn/CPageTurnTool.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using plat::ui::Rect;
using tavro::CPageTurnTool;
using PointD = CPageTurnTool::PointD;

// Two pages of 100 x 150 side by side: the spine at 100.
const plat::ui::Rect kSpread{0, 0, 200, 150};

std::string Points(const std::vector<PointD> &points) {
    std::string s;
    for (const PointD &p : points) {
        char buf[64];
        snprintf(buf, sizeof buf, "%s(%g,%g)", s.empty() ? "" : " ", std::round(p.x * 10) / 10,
                 std::round(p.y * 10) / 10);
        s += buf;
    }
    return s;
}

// A tool dragged from its first point to the given one.
CPageTurnTool Dragged(int fromX, int fromY, int x, int y, int side = 0x10, int kind = CPageTurnTool::kCurl) {
    CPageTurnTool tool(kSpread, side | 1, fromX, fromY, 2, kind, false);
    tool.DragTo(fromX, fromY);
    tool.DragTo(x, y);
    return tool;
}

TEST(PageTurnTool, FoldGeometryOfADraggedCorner) {
    struct Case {
        const char *name;
        int x, y;
        std::string flap, uncovered, corner;
    };
    const Case cases[] = {
        {"within sqrt 18 of its place lies flat", 197, 147, "", "", "(197,147)"},
        {"along the bottom edge: a vertical fold halfway", 120, 151, "(120,150) (120,0) (160,0) (160,150)",
         "(160,150) (160,0) (200,0) (200,150)", "(120,150)"},
        {"past the far corner and below it: snaps to the far corner", -40, 190, "(0,150) (0,0) (100,0) (100,150)",
         "(100,150) (100,0) (200,0) (200,150)", "(0,150)"},
        {"up and in: a triangle under the outer edge", 170, 120, "(170,120) (200,120) (170,150)",
         "(170,150) (200,120) (200,150)", "(170,120)"},
        {"far up and beyond reach: pulled in, the fold still meets the outer edge", 120, 40,
         "(117,52) (200,65.9) (100.6,150)", "(100.6,150) (200,65.9) (200,150)", "(117,52)"},
        {"beyond one page width from the spine: pulled onto the circle", 0, 60,
         "(26,84) (125.5,-28.3) (157.4,0) (100.5,150)", "(100.5,150) (157.4,0) (200,0) (200,150)", "(26,84)"},
    };
    for (const Case &c : cases) {
        const CPageTurnTool tool = Dragged(195, 145, c.x, c.y);
        EXPECT_EQ(Points(tool.Flap()), c.flap) << c.name;
        EXPECT_EQ(Points(tool.Uncovered()), c.uncovered) << c.name;
        EXPECT_EQ(Points({tool.Corner()}), c.corner) << c.name;
        if (tool.Flap().empty()) continue;
        // The fold is the perpendicular bisector of the corner's two places.
        for (PointD end : {tool.FoldStart(), tool.FoldEnd()}) {
            const double toCorner = std::hypot(end.x - tool.Corner().x, end.y - tool.Corner().y);
            EXPECT_NEAR(toCorner, std::hypot(end.x - 200, end.y - 150), 1e-6) << c.name;
        }
    }
}

TEST(PageTurnTool, MirroredAndVerticalTurnsAreImagesOfTheSameFold) {
    const CPageTurnTool canonical = Dragged(195, 145, 170, 120);
    // From the left page's corner, dragged to the mirrored point.
    const CPageTurnTool mirrored = Dragged(5, 145, 30, 120, 0x20);
    ASSERT_EQ(mirrored.Flap().size(), canonical.Flap().size());
    for (size_t i = 0; i < canonical.Flap().size(); ++i) {
        EXPECT_DOUBLE_EQ(mirrored.Flap()[i].x, 200 - canonical.Flap()[i].x) << i;
        EXPECT_DOUBLE_EQ(mirrored.Flap()[i].y, canonical.Flap()[i].y) << i;
    }
    // Stacked pages of 150 x 100: the transposed spread turns upwards.
    CPageTurnTool stacked(plat::ui::Rect{0, 0, 150, 200}, 0x11, 145, 195, 2, CPageTurnTool::kCurl, true);
    stacked.DragTo(145, 195);
    stacked.DragTo(120, 170);
    ASSERT_EQ(stacked.Flap().size(), canonical.Flap().size());
    for (size_t i = 0; i < canonical.Flap().size(); ++i) {
        EXPECT_DOUBLE_EQ(stacked.Flap()[i].x, canonical.Flap()[i].y) << i;
        EXPECT_DOUBLE_EQ(stacked.Flap()[i].y, canonical.Flap()[i].x) << i;
    }
}

TEST(PageTurnTool, SmallMovesAreIgnoredAndAJumpIsARealDrag) {
    CPageTurnTool tool(kSpread, 0x11, 195, 145, 2, CPageTurnTool::kCurl, false);
    EXPECT_TRUE(tool.DragTo(195, 145));
    EXPECT_EQ(tool.DragDistance(), 1);
    EXPECT_FALSE(tool.DragTo(196, 146));  // 2 squared pixels < 8
    EXPECT_TRUE(tool.DragTo(190, 140));   // 50: one more move
    EXPECT_EQ(tool.DragDistance(), 2);
    EXPECT_TRUE(tool.DragTo(150, 120));   // beyond 20 pixels
    EXPECT_EQ(tool.DragDistance(), 3);    // PageTurnMinMouseMove + 1
    EXPECT_FALSE(tool.DragTo(100, 250));  // out of the leaf's reach: kept
    EXPECT_EQ(Points({tool.Corner()}), "(150,120)");
}

TEST(PageTurnTool, CompletingFallingBackAndAutomaticTurnsFinish) {
    struct Case {
        const char *name;
        int x, y, how;
        int frames;  // Animate calls until finished
    };
    const Case cases[] = {
        {"completing from a drag", 150, 140, 1, 5},
        {"falling back in steps of 50", 60, 140, 2, 3},
        {"released at its target", 0, 150, 1, 1},
        {"automatic turn of PageTurnStep steps", 195, 145, 0, 5},
    };
    for (const Case &c : cases) {
        CPageTurnTool tool = Dragged(195, 145, c.x, c.y);
        tool.Release(c.how);
        int frames = 0;
        while (!tool.IsFinished() && frames < 100) {
            tool.Animate();
            ++frames;
        }
        EXPECT_EQ(frames, c.frames) << c.name;
        EXPECT_FALSE(tool.Animate()) << c.name;
        EXPECT_TRUE(std::isfinite(tool.Corner().x)) << c.name;
    }
}

}  // namespace
