#include "geometry/PlaneGeometry.h"

#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

TEST(PlaneGeometryTest, DistanceAndAngleDifferences) {
    EXPECT_EQ(PointDistance(1, 2, 1, 2), 0);
    EXPECT_DOUBLE_EQ(PointDistance(0, 0, 3, 4), 5);
    const double pi = std::numbers::pi;
    // Across the +-pi seam the short way round is taken.
    EXPECT_NEAR(AngleDelta(-0.9 * pi, 0.9 * pi), 0.2 * pi, 1e-12);
    EXPECT_NEAR(AngleDelta(0.9 * pi, -0.9 * pi), -0.2 * pi, 1e-12);
    EXPECT_NEAR(AngleDelta(0.5, 0.25), 0.25, 1e-12);
    double a = 5 * pi;
    NormalizeAngle(a);
    EXPECT_NEAR(a, pi, 1e-9);
    a = -pi;
    NormalizeAngle(a);
    EXPECT_DOUBLE_EQ(a, pi);
    a = 1e300;
    NormalizeAngle(a);  // ends, and lands in range
    EXPECT_TRUE(a > -pi && a <= pi);
}

TEST(PlaneGeometryTest, LinesAreStoredNormalised) {
    struct Case {
        TFPoint p, q;
        double a, b, c;
    };
    for (const Case &k : {Case{{3, 5}, {3, 5}, 1, 0, -3}, Case{{0, 0}, {2, 2}, 1, -1, 0},
                          Case{{0, 1}, {4, 1}, 0, 1, -1}, Case{{2, 0}, {2, 7}, 1, 0, -2}}) {
        const TLine l(k.p, k.q);
        EXPECT_DOUBLE_EQ(l.a, k.a);
        EXPECT_DOUBLE_EQ(l.b, k.b);
        EXPECT_DOUBLE_EQ(l.c, k.c);
    }
    const TLine through({1, 1}, std::numbers::pi / 4);
    EXPECT_NEAR(through.DistanceTo({0, 2}), std::sqrt(2.0), 1e-9);
    const TLine perpendicular = TLine({0, 0}, {4, 0}).Perpendicular({2, 3});
    EXPECT_DOUBLE_EQ(perpendicular.a, 1);
    EXPECT_DOUBLE_EQ(perpendicular.c, -2);
    const TFPoint foot = TLine({0, 0}, {4, 0}).ProjectPoint({2, 3});
    EXPECT_DOUBLE_EQ(foot.x, 2);
    EXPECT_DOUBLE_EQ(foot.y, 0);
}

TEST(PlaneGeometryTest, Intersections) {
    const auto at = [](TFPoint p, double x, double y) { return p.x == x && p.y == y; };
    // Parallel lines and a segment that does not reach the line: (0, 0).
    EXPECT_TRUE(at(TLine({0, 0}, {4, 0}).Intersect(TLine({0, 1}, {4, 1})), 0, 0));
    EXPECT_TRUE(at(TLineSeg(0, 0, 1, 1).Intersect(TLine({0, 5}, {1, 5})), 0, 0));
    EXPECT_TRUE(at(TLine({0, 0}, {4, 4}).Intersect(TLine({0, 4}, {4, 0})), 2, 2));
    EXPECT_TRUE(at(TLineSeg(0, 0, 10, 10).Intersect(TLine({0, 5}, {1, 5})), 5, 5));

    struct Case {
        TLineSeg s, t;
        bool expected;
    };
    for (const Case &k : {
             Case{TLineSeg(0, 0, 10, 0), TLineSeg(5, -5, 5, 5), true},
             Case{TLineSeg(0, 0, 10, 0), TLineSeg(2, 0, 8, 0), false},   // collinear overlap
             Case{TLineSeg(0, 0, 10, 0), TLineSeg(10, 0, 12, 5), true},  // a shared end
             Case{TLineSeg(0, 0, 10, 0), TLineSeg(0, 1, 10, 1), false},
             // A horizontal and a 45-degree line both have b = 1: they cross.
             Case{TLineSeg(0, 5, 10, 5), TLineSeg(0, 0, 10, 10), true},
             Case{TLineSeg(0, 0, 10, 10), TLineSeg(0, 5, 10, 5), true},
             Case{TLineSeg(0, 0, 1, 1), TLineSeg(5, 0, 6, -1), false},
         })
        EXPECT_EQ(k.s.IntersectsSegment(k.t), k.expected) << k.s.x1 << "," << k.s.y1 << " " << k.t.x1 << "," << k.t.y1;
    EXPECT_TRUE(TLineSeg(0, 0, 10, 10).Crosses(TLine({0, 5}, {1, 5})));
    EXPECT_FALSE(TLineSeg(0, 0, 1, 1).Crosses(TLine({0, 5}, {1, 5})));
}

TEST(PlaneGeometryTest, SegmentClassesAndDistances) {
    const TLineSeg s(0, 0, 10, 0);
    struct Case {
        double x, y;
        int side;
    };
    for (const Case &c : {Case{0, 0, 0}, Case{10, 0, 0}, Case{5, 0, 0}, Case{12, 0, 1}, Case{-1, 0, -1}, Case{5, 3, 1},
                          Case{5, -3, -1}})
        EXPECT_EQ(s.ClassifyPoint(c.x, c.y), c.side) << c.x << "," << c.y;
    EXPECT_DOUBLE_EQ(s.DistanceTo({5, 4}), 4);
    EXPECT_DOUBLE_EQ(s.DistanceTo({13, 4}), 5);
    EXPECT_DOUBLE_EQ(s.DistanceTo({-3, -4}), 5);
    EXPECT_EQ(s.DistanceTo({3, 0}), 0);
    TMatrix2x2 m{1, 2, 3, 4};
    MultiplyMatrix2x2(m, TMatrix2x2{0, 1, 1, 0});
    EXPECT_EQ(std::vector<double>({m.m11, m.m12, m.m21, m.m22}), (std::vector<double>{2, 1, 4, 3}));
    EXPECT_NEAR(AngleDelta(3, -3), -0.2832, 1e-4);
}

TEST(PlaneGeometryTest, QuadsAgainstRectangles) {
    const double box[8] = {0, 0, 10, 0.0005, 10, 10, 0, 10};
    const TQuad flat(box);
    const double inside[4] = {1, 1, 9, 9}, touching[4] = {10, 0, 12, 5}, away[4] = {11, 0, 12, 5};
    EXPECT_TRUE(flat.ContainsRect(inside));
    EXPECT_TRUE(flat.Overlaps(touching));
    EXPECT_FALSE(flat.Overlaps(away));
    // A diamond, counter-clockwise.
    const TQuad diamond({10, 0}, {20, 10}, {10, 20}, {0, 10});
    const double centre[4] = {8, 8, 12, 12}, corner[4] = {1, 1, 3, 3}, onEdge[4] = {5, 5, 10, 10},
                 crossing[4] = {0, 0, 6, 6}, around[4] = {-1, -1, 21, 21};
    EXPECT_TRUE(diamond.ContainsRect(centre));
    EXPECT_FALSE(diamond.ContainsRect(corner));
    EXPECT_FALSE(diamond.ContainsRect(onEdge));  // a corner exactly on an edge
    EXPECT_FALSE(diamond.Overlaps(corner));
    EXPECT_TRUE(diamond.Overlaps(crossing));
    EXPECT_TRUE(diamond.EdgesCrossRect(crossing));
    EXPECT_TRUE(diamond.Overlaps(around));
    EXPECT_TRUE(diamond.Overlaps(centre));
    const TQuad zero(nullptr);
    EXPECT_EQ(zero.xMax, 0);
}

// Whatever order the four points come in (QuadPoints' Z order, a bow
// tie, clockwise), the convex quad covers the quadrilateral they span.
TEST(PlaneGeometryTest, ConvexQuadsCoverTheirWholeArea) {
    struct Case {
        const char *what;
        double c[8];
    };
    const Case cases[] = {
        {"counter-clockwise", {0, 0, 10, 0, 10, 10, 0, 10}},
        {"Z order", {0, 10, 10, 10, 0, 0, 10, 0}},
        {"bow tie", {0, 0, 10, 10, 10, 0, 0, 10}},
        {"clockwise", {0, 0, 0, 10, 10, 10, 10, 0}},
    };
    const double inner[4] = {1, 1, 9, 9}, left[4] = {-5, 2, -1, 8}, lowerRight[4] = {6, 1, 9, 4};
    for (const Case &c : cases) {
        const TQuad q = TQuad::Convex(c.c);
        EXPECT_TRUE(q.ContainsRect(inner)) << c.what;
        EXPECT_TRUE(q.ContainsRect(lowerRight)) << c.what;
        EXPECT_FALSE(q.Overlaps(left)) << c.what;
        EXPECT_TRUE(q.ContainsPoint(10, 5)) << c.what << ": an edge is inside";
        EXPECT_FALSE(q.ContainsPoint(10.01, 5)) << c.what;
    }
    // A tilted bow tie: its crossing edges would leave half of it out.
    const double tie[8] = {0, 10, 10, 0, 20, 10, 10, 20};
    const TQuad diamond = TQuad::Convex(tie);
    EXPECT_TRUE(diamond.ContainsPoint(10, 3));
    EXPECT_TRUE(diamond.ContainsPoint(10, 17));
    EXPECT_FALSE(diamond.ContainsPoint(2, 2));
    const double centre[4] = {8, 8, 12, 12};
    EXPECT_TRUE(diamond.ContainsRect(centre));
    // Mirrored, it still runs counter-clockwise.
    const double mirror[6] = {-1, 0, 0, 1, 0, 0};
    const TQuad turned = diamond.Transformed(mirror);
    EXPECT_DOUBLE_EQ(turned.xMin, -20);
    const double mirroredCentre[4] = {-12, 8, -8, 12};
    EXPECT_TRUE(turned.ContainsRect(mirroredCentre));
    // A trapezoid with a flat first edge is not its box.
    const TQuad trapezoid({0, 0}, {10, 0}, {6, 10}, {4, 10});
    const double upperLeft[4] = {0, 8, 1, 9};
    EXPECT_FALSE(trapezoid.Overlaps(upperLeft));
    // Three points in line and one off it: the triangle they span.
    const double triangle[8] = {0, 0, 5, 0, 10, 0, 5, 10};
    EXPECT_TRUE(TQuad::Convex(triangle).ContainsPoint(5, 5));
    EXPECT_FALSE(TQuad::Convex(triangle).ContainsPoint(1, 8));
}

TEST(PlaneGeometryTest, OrientedBoxes) {
    const TOrientedBox aligned{0, 0, 0, 10, 50, 0};
    EXPECT_TRUE(aligned.HitTest(50, 10));
    EXPECT_FALSE(aligned.HitTest(51, 10));
    double b[4];
    aligned.GetBounds(b);
    EXPECT_EQ(std::vector<double>(b, b + 4), (std::vector<double>{0, 0, 50, 10}));
    // A run turned by 45 degrees.
    const TOrientedBox turned{0, 0, -5, 5, 30, 30};
    turned.GetBounds(b);
    EXPECT_EQ(std::vector<double>(b, b + 4), (std::vector<double>{-5, 0, 30, 35}));
    EXPECT_TRUE(turned.HitTest(15, 16));
    EXPECT_FALSE(turned.HitTest(28, 5));  // inside the bounds, outside the run
    EXPECT_TRUE(IsLeftOfEdge({0, 0}, {10, 0}, {5, 1}));
    EXPECT_FALSE(IsLeftOfEdge({0, 0}, {10, 0}, {5, -1}));
    EXPECT_TRUE(IsLeftOfEdge({0, 0}, {0, 10}, {-1, 5}));
    EXPECT_TRUE(IsLeftOfEdge({0, 0}, {10, 10}, {2, 8}));
    EXPECT_FALSE(IsLeftOfEdge({0, 0}, {10, 10}, {-1, -1}));
}
