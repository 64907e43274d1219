#include "geometry/TriangleSpanner.h"

#include <algorithm>
#include <random>

#include <gtest/gtest.h>

namespace {

struct Span {
    int32_t xl, xr;
};

Span SpanAt(const TriangleSpanner &t, int32_t y) {
    Span s{-999, -999};
    EXPECT_TRUE(t.GetSpan(y, &s.xl, &s.xr)) << "row " << y;
    return s;
}

}  // namespace

TEST(TriangleSpannerTest, SplitsAtTheMiddleVertexOnlyWhenNoEdgeIsHorizontal) {
    struct Case {
        int32_t v[6];
        int count;
        int32_t row, xl, xr;
    };
    const Case cases[] = {
        // Horizontal bottom edge, given in any order: one trapezoid.
        {{10, 20, 0, 0, 20, 20}, 1, 10, 5, 10},
        // Horizontal top edge: one trapezoid, narrowing downwards.
        {{0, 0, 20, 0, 10, 20}, 1, 10, 5, 15},
        // A general triangle: the long edge meets row 10 at x 0.
        {{0, 0, 10, 10, 0, 20}, 2, 5, 0, 5},
        {{0, 0, 10, 10, 0, 20}, 2, 15, 0, 5},
        // The middle row belongs to the lower trapezoid: its full width.
        {{0, 0, 10, 10, 0, 20}, 2, 10, 0, 10},
        // Middle vertex left of the long edge.
        {{20, 0, 0, 10, 20, 20}, 2, 10, 0, 20},
        // All three on one row: the last two after sorting give the span,
        // whatever the first vertex's x (here reversed: callers skip it).
        {{50, 7, 3, 7, 9, 7}, 1, 7, 50, 9},
        {{3, 7, 9, 7, 50, 7}, 1, 7, 9, 50},
        // Negative steps truncate towards zero: dxL = -3, dy = 2, one row
        // down gives x0 - 1.
        {{5, 0, 2, 2, 9, 2}, 1, 1, 4, 7},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.v[0] << "," << c.v[1] << " " << c.v[2] << "," << c.v[3] << " " << c.v[4]
                                        << "," << c.v[5] << " row " << c.row);
        TriangleSpanner t;
        t.Init(c.v[0], c.v[1], c.v[2], c.v[3], c.v[4], c.v[5]);
        EXPECT_EQ(t.count, c.count);
        EXPECT_EQ(t.top, std::min({c.v[1], c.v[3], c.v[5]}));
        const Span s = SpanAt(t, c.row);
        EXPECT_EQ(s.xl, c.xl);
        EXPECT_EQ(s.xr, c.xr);
    }
}

TEST(TriangleSpannerTest, RowsOutsideTheTriangleLeaveTheOutputs) {
    TriangleSpanner t;
    t.Init(0, 3, 10, 13, 0, 23);
    int32_t xl = 77, xr = 88;
    EXPECT_FALSE(t.GetSpan(2, &xl, &xr));
    EXPECT_FALSE(t.GetSpan(24, &xl, &xr));
    EXPECT_EQ(xl, 77);
    EXPECT_EQ(xr, 88);
    // The first and last rows are the vertices themselves.
    EXPECT_EQ(SpanAt(t, 3).xl, 0);
    EXPECT_EQ(SpanAt(t, 3).xr, 0);
    EXPECT_EQ(SpanAt(t, 23).xr, 0);
}

TEST(TriangleSpannerTest, SpansStayInsideTheTriangleAndReachItsVertices) {
    std::mt19937 rng(7);
    std::uniform_int_distribution<int32_t> coord(-300, 300);
    for (int n = 0; n < 500; ++n) {
        int32_t v[6];
        for (int32_t &c : v) c = coord(rng);
        TriangleSpanner t;
        t.Init(v[0], v[1], v[2], v[3], v[4], v[5]);
        const int32_t xMin = std::min({v[0], v[2], v[4]});
        const int32_t xMax = std::max({v[0], v[2], v[4]});
        for (int32_t y = t.y0; y <= t.y2; ++y) {
            const Span s = SpanAt(t, y);
            if (t.y0 == t.y2) continue;  // one row: see the table above
            ASSERT_LE(s.xl, s.xr) << n << " row " << y;
            ASSERT_GE(s.xl, xMin);
            ASSERT_LE(s.xr, xMax);
        }
        for (int k = 0; k < 3; ++k) {
            const Span s = SpanAt(t, v[2 * k + 1]);
            EXPECT_LE(s.xl, v[2 * k]) << n << " vertex " << k;
            EXPECT_GE(s.xr, v[2 * k]) << n << " vertex " << k;
        }
    }
}

TEST(TriangleSpannerTest, LargeTrianglesDoNotOverflowTheEdgeSteps) {
    // 100000 x 100000: the row offset times the width is past 32 bits.
    TriangleSpanner t;
    t.Init(0, 0, 100000, 100000, 0, 100000);
    const Span s = SpanAt(t, 50000);
    EXPECT_EQ(s.xl, 0);
    EXPECT_EQ(s.xr, 50000);
}
