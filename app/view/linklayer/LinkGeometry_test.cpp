#include "view/linklayer/LinkGeometry.h"

#include <gtest/gtest.h>

#include <vector>

#include "document/MediaAction.h"

namespace {

using plat::ui::Rect;
using tavro::BookPoint;
using tavro::HighlightFigure;

struct QuadCase {
    const char *name;
    std::vector<MediaPoint> quads;
    double x, y;
    bool hit;
};

TEST(PointInQuads, UprightAndSkewedQuadsInBothEdgeOrders) {
    // QuadPoints order: p1 p2 along one edge, p3 p4 along the opposite one.
    const std::vector<MediaPoint> upright{{10, 20}, {50, 20}, {10, 10}, {50, 10}};
    // Skewed quads whose third point lies left of p1 -> p2, and right of it.
    const std::vector<MediaPoint> left{{0, 0}, {40, 20}, {-10, 20}, {30, 40}};
    const std::vector<MediaPoint> right{{0, 0}, {40, 20}, {10, -20}, {50, 0}};
    std::vector<MediaPoint> two = upright;
    two.insert(two.end(), left.begin(), left.end());
    const QuadCase cases[] = {
        {"upright inside", upright, 30, 15, true},      {"upright on its corner", upright, 10, 10, true},
        {"upright left of it", upright, 5, 15, false},  {"upright above it", upright, 30, 25, false},
        {"left order inside", left, 15, 20, true},      {"left order outside", left, 40, 0, false},
        {"left order beyond p3", left, -10, 40, false}, {"right order inside", right, 25, 0, true},
        {"right order outside", right, 60, 30, false},  {"right order on the other side", right, 15, 20, false},
        {"second quad of a list", two, 15, 20, true},   {"in neither quad", two, 70, 70, false},
    };
    for (const QuadCase &c : cases)
        EXPECT_EQ(tavro::PointInQuads(c.quads.data(), int(c.quads.size()), c.x, c.y), c.hit) << c.name;
    EXPECT_TRUE(tavro::PointInQuads(nullptr, 8, 1000, 1000)) << "a null list hits";
    EXPECT_TRUE(tavro::PointInQuads(upright.data(), 0, 1000, 1000)) << "no points hit";
}

// An upright quad in screen order: top-left, top-right, bottom-right,
// bottom-left.
std::vector<BookPoint> Box(int l, int t, int r, int b) { return {{l, t}, {r, t}, {r, b}, {l, b}}; }

std::vector<BookPoint> Join(std::initializer_list<std::vector<BookPoint>> quads) {
    std::vector<BookPoint> all;
    for (const auto &q : quads) all.insert(all.end(), q.begin(), q.end());
    return all;
}

std::string Describe(const std::vector<HighlightFigure> &figures) {
    std::string out;
    for (const HighlightFigure &f : figures) {
        char buf[96];
        if (f.isBox)
            snprintf(buf, sizeof buf, "box %d,%d,%d,%d;", f.box.left, f.box.top, f.box.right, f.box.bottom);
        else
            snprintf(buf, sizeof buf, "quad %d,%d %d,%d %d,%d %d,%d;", f.points[0].x, f.points[0].y, f.points[1].x,
                     f.points[1].y, f.points[2].x, f.points[2].y, f.points[3].x, f.points[3].y);
        out += buf;
    }
    return out;
}

TEST(HighlightFigures, MergesBoxesOfOneRowAndKeepsOthersApart) {
    const std::vector<BookPoint> skewed{{100, 100}, {140, 110}, {135, 130}, {95, 120}};
    struct Case {
        const char *name;
        std::vector<BookPoint> points;
        bool subtitle;
        const char *figures;
    } cases[] = {
        {"one quad alone is never a box", Box(0, 0, 50, 10), false, "quad 0,0 50,0 50,10 0,10;"},
        {"two quads of one line join", Join({Box(0, 0, 50, 10), Box(60, 1, 90, 11)}), false, "box 0,0,90,11;"},
        {"two lines stay apart", Join({Box(0, 0, 50, 10), Box(0, 20, 50, 30)}), false, "box 0,0,50,10;box 0,20,50,30;"},
        {"heights too far apart stay apart", Join({Box(0, 10, 50, 20), Box(60, 0, 90, 40)}), false,
         "box 0,10,50,20;box 60,0,90,40;"},
        {"a skewed quad ends the pending box", Join({Box(0, 0, 50, 10), skewed, Box(0, 20, 50, 30)}), false,
         "box 0,0,50,10;quad 100,100 140,110 135,130 95,120;box 0,20,50,30;"},
        {"subtitle quads join p1 p2 p4 p3", Join({skewed, Box(0, 0, 10, 10)}), true,
         "quad 100,100 140,110 95,120 135,130;box 0,0,10,10;"},
    };
    for (const Case &c : cases) EXPECT_EQ(Describe(tavro::HighlightFigures(c.points, c.subtitle)), c.figures) << c.name;
}

}  // namespace
