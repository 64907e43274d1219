#include "pageedit/BezierSeg.h"

#include <array>
#include <cmath>

#include <gtest/gtest.h>

namespace {

TBezierSeg Line(double x0, double y0, double x1, double y1) {
    TBezierSeg s;
    s.InitLine({x0, y0}, {x1, y1});
    return s;
}

// A quarter circle of radius r about the origin, from (r, 0) to (0, r).
TBezierSeg QuarterCircle(double r) {
    const double k = 0.5522847498 * r;
    return TBezierSeg({r, 0}, {r, k}, {k, r}, {0, r});
}

}  // namespace

TEST(BezierSegTest, EvaluatesSplitsAndMeasures) {
    TBezierSeg c = QuarterCircle(100);
    TFPoint m = c.PointAt(0.5);
    EXPECT_NEAR(std::hypot(m.x, m.y), 100, 0.05);
    // The halves meet at the split point and keep the ends.
    const std::array<TBezierSeg, 2> halves = c.SplitAt(0.25);
    const TBezierSeg *a = &halves[0];
    const TBezierSeg *b = &halves[1];
    TFPoint q = c.PointAt(0.25);
    EXPECT_DOUBLE_EQ(a->p3.x, q.x);
    EXPECT_DOUBLE_EQ(b->p0.y, q.y);
    EXPECT_DOUBLE_EQ(b->p3.x, 0);
    EXPECT_NEAR(a->PointAt(0.5).x, c.PointAt(0.125).x, 1e-9);

    EXPECT_NEAR(Line(0, 0, 30, 40).Length(), 50, 1e-12);
    EXPECT_NEAR(c.Length(), 157.08, 0.5);
    EXPECT_EQ(Line(0, 0, 5, 5).Flatness(), 0);
    // A cubic bulging 12 units from its chord.
    TBezierSeg bulge({0, 0}, {10, 16}, {30, 16}, {40, 0});
    EXPECT_EQ(bulge.Flatness(), 16);
}

TEST(BezierSegTest, ExtremumSearches) {
    TBezierSeg arch({0, 0}, {0, 40}, {100, 40}, {100, 0});  // top at y = 30, t = 0.5
    double best = -1e9;
    double t = arch.FindMaxY(1, best);
    EXPECT_NEAR(t, 0.5, 0.05);
    EXPECT_NEAR(best, 30, 1.0);
    // A box entirely below best gives -1 at once.
    double high = 100;
    EXPECT_EQ(arch.FindMaxY(1, high), -1);
    EXPECT_EQ(high, 100);
    // The leftmost place on the line y = 15.
    double minX = 1e9;
    t = arch.FindMinXAt(15, 1, minX);
    EXPECT_GE(t, 0);
    EXPECT_LT(minX, 10);
    // NaN coordinates end promptly.
    TBezierSeg bad({0, 0}, {NAN, 1}, {2, NAN}, {3, 3});
    double b2 = 0;
    bad.FindMaxY(1, b2);
    TBox box(0, 0, 1, 1);
    bad.ExtendBox(box);
}

TEST(BezierSegTest, SegmentIntersections) {
    struct Case {
        const char *what;
        TBezierSeg a, b;
        int records;
        double x, y;
    } cases[] = {
        {"X crossing", Line(0, 0, 100, 100), Line(0, 100, 100, 0), 1, 50, 50},
        {"shared start", Line(0, 0, 100, 0), Line(0, 0, 0, 100), 0, 0, 0},
        {"ends 0.42 apart", Line(0, 0, 100, 0), Line(99.7, -50, 99.7, 0.3), 1, 100, 0},
        {"parallel", Line(0, 0, 100, 0), Line(0, 10, 100, 10), 0, 0, 0},
        {"collinear, ends apart", Line(0, 0, 100, 0), Line(50, 0, 150, 0), 0, 0, 0},
        {"apart boxes", Line(0, 0, 10, 10), Line(50, 50, 60, 40), 0, 0, 0},
    };
    for (const Case &c : cases) {
        PolygonEdgeList list;
        EXPECT_EQ(IntersectSegments(list, 0, c.a, c.b, 1, 0, 1, 1), c.records) << c.what;
        ASSERT_EQ(list.size(), static_cast<size_t>(c.records)) << c.what;
        if (c.records) {
            EXPECT_NEAR(list[0]->point.x, c.x, 1e-3) << c.what;
            EXPECT_NEAR(list[0]->point.y, c.y, 1e-3) << c.what;
        }
    }
    // Parameters are proportional to the distances from the starts.
    PolygonEdgeList list;
    IntersectSegments(list, 0, Line(0, 0, 100, 0), Line(25, -10, 25, 30), 1, 0, 1, 1);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_NEAR(list[0]->tA, 0.25, 1e-6);
    EXPECT_NEAR(list[0]->tB, 0.25, 1e-6);
    // A bulging cubic is split until its pieces are flat; the crossing lies
    // on the curve.
    TBezierSeg bulge({0, 0}, {10, 16}, {30, 16}, {40, 0});
    PolygonEdgeList curveList;
    EXPECT_EQ(IntersectSegments(curveList, 0, bulge, Line(20, -5, 20, 30), 1, 0, 1, 1), 1);
    ASSERT_EQ(curveList.size(), 1u);
    EXPECT_NEAR(curveList[0]->point.y, 12, 0.5);
    EXPECT_NEAR(curveList[0]->tA, 0.5, 0.05);
}

TEST(BezierSegTest, CrossingRecords) {
    int before = g_PolygonEdgeNextId.load();
    PolygonEdge e(10003.0, 0.25, 20001.0, 0.5);
    EXPECT_EQ(e.id, before);
    EXPECT_EQ(e.partner, &e);
    EXPECT_EQ(e.keyA, 10003);
    EXPECT_FLOAT_EQ(e.keyFB, 20001.5f);
    e.point = {10, 10};
    e.dirA0 = {10, 10};  // coincides: unchanged
    e.dirA1 = {13, 14};
    e.dirB0 = {10, 0};
    e.dirB1 = {10, 100};
    e.NormalizeDirections(20);
    EXPECT_DOUBLE_EQ(e.dirA0.x, 10);
    EXPECT_NEAR(e.dirA1.x, 22, 1e-4);
    EXPECT_NEAR(e.dirA1.y, 26, 1e-4);
    EXPECT_NEAR(e.dirB0.y, -10, 1e-4);
    EXPECT_NEAR(e.dirB1.y, 30, 1e-4);
}
