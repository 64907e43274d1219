#include "gdiplus/GdiplsPath.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "content/GfxDrawState.h"
#include "content/GfxPathData.h"
#include "gdiplus/GdiplsOutputDev.h"

namespace {

// Points as "x,y/flags" joined with spaces.
std::string Describe(const GdiplsPath &p) {
    std::string s;
    for (int i = 0; i < p.getLength(); ++i) {
        if (!s.empty()) s += ' ';
        char buf[64];
        snprintf(buf, sizeof buf, "%g,%g/%d", p.point(i).x, p.point(i).y, p.flag(i));
        s += buf;
    }
    return s;
}

struct StateWithPath {
    std::unique_ptr<GfxDrawState> state;
    StateWithPath() {
        const double box[4] = {0, 0, 100, 100};
        state = std::make_unique<GfxDrawState>(box, 0, true, nullptr, 72, 72);
        state->setCTM(2, 0, 0, 2, 10, 0);
    }
    GfxPathData *path() { return state->getPath(); }
};

}  // namespace

TEST(GdiplsPath, BuildingRules) {
    GdiplsPath p;
    EXPECT_EQ(p.lineTo(1, 1), 1);  // no current point
    EXPECT_EQ(p.getLength(), 0);
    p.moveTo(0, 0);
    p.moveTo(5, 5);  // dropped: the lone start point stays
    EXPECT_EQ(Describe(p), "0,0/3");
    EXPECT_EQ(p.lineTo(4, 0), 0);
    p.curveTo(4, 2, 2, 4, 0, 4);
    p.close();
    EXPECT_EQ(Describe(p), "0,0/5 4,0/0 4,2/8 2,4/8 0,4/0 0,0/6");
    EXPECT_EQ(p.getCapacity(), 32);
    p.offset(1, 2);
    EXPECT_EQ(p.point(0).x, 1);

    plat::GraphicsPath gp;
    p.addToGdiplusPath(&gp);
    ASSERT_EQ(gp.GetPointCount(), 6);
    EXPECT_EQ(gp.GetTypes()[2], plat::PathPointTypeBezier);
    EXPECT_EQ(gp.GetTypes()[5], plat::PathPointTypeLine | plat::PathPointTypeCloseSubpath);
    // A lone start point gives the layer nothing to draw.
    GdiplsPath lone;
    lone.moveTo(3, 3);
    plat::GraphicsPath none;
    lone.addToGdiplusPath(&none);
    EXPECT_EQ(none.GetPointCount(), 0);
}

TEST(GdiplsPath, ConversionThroughTheCtm) {
    {
        // A closed triangle whose last point equals its first: no extra line.
        StateWithPath s;
        s.path()->moveTo(0, 0);
        s.path()->lineTo(10, 0);
        s.path()->lineTo(0, 10);
        s.path()->lineTo(0, 0);
        s.path()->closePath();
        auto p = GdiplsOutputDev::convertPath(s.state.get(), s.path(), true);
        EXPECT_EQ(Describe(*p), "10,0/5 30,0/0 10,20/0 10,0/6");
    }
    {
        // An open triangle stays open (the fill closes it itself).
        StateWithPath s;
        s.path()->moveTo(0, 0);
        s.path()->lineTo(10, 0);
        s.path()->lineTo(0, 10);
        auto p = GdiplsOutputDev::convertPath(s.state.get(), s.path(), true);
        EXPECT_EQ(Describe(*p), "10,0/1 30,0/0 10,20/2");
    }
    {
        // A lone move point: fills drop it, strokes keep it.
        StateWithPath s;
        s.path()->moveTo(3, 4);
        EXPECT_EQ(GdiplsOutputDev::convertPath(s.state.get(), s.path(), true)->getLength(), 0);
        EXPECT_EQ(Describe(*GdiplsOutputDev::convertPath(s.state.get(), s.path(), false)), "16,8/3");
    }
}
