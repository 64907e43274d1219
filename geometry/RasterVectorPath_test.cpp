#include "geometry/RasterVectorPath.h"

#include <gtest/gtest.h>

using P = RasterVectorPath;

TEST(RasterVectorPath, SegmentsNeedAnOpenSubpath) {
    P path;
    EXPECT_EQ(path.lineTo(1, 1), P::resultNoCurrentPoint);
    EXPECT_EQ(path.curveTo(1, 1, 2, 2, 3, 3), P::resultNoCurrentPoint);
    EXPECT_EQ(path.close(0), P::resultNoCurrentPoint);
    EXPECT_EQ(path.length, 0);

    ASSERT_EQ(path.moveTo(0, 0), 0);
    ASSERT_EQ(path.lineTo(10, 0), 0);
    ASSERT_EQ(path.close(0), 0);
    const int n = path.length;
    EXPECT_EQ(path.lineTo(5, 5), P::resultNoCurrentPoint);
    EXPECT_EQ(path.curveTo(1, 1, 2, 2, 3, 3), P::resultNoCurrentPoint);
    EXPECT_EQ(path.length, n);
}

TEST(RasterVectorPath, FlagsOfLinesAndCurves) {
    P path;
    path.moveTo(0, 0);
    path.lineTo(1, 0);
    path.curveTo(2, 0, 3, 1, 3, 2);
    EXPECT_EQ(path.curveCount, 1);
    const uint8_t expect[] = {P::flagFirst, 0, P::flagCurve, P::flagCurve, P::flagLast};
    ASSERT_EQ(path.length, 5);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(path.flags[i], expect[i]) << i;
    EXPECT_EQ(path.points[4].x, 3);
    EXPECT_EQ(path.points[4].y, 2);
    EXPECT_EQ(path.subpathStart, 0);
}

TEST(RasterVectorPath, MoveAfterMoveKeepsTheFirstPoint) {
    P path;
    ASSERT_EQ(path.moveTo(1, 2), 0);
    EXPECT_EQ(path.moveTo(5, 6), P::resultMoveAfterMove);
    ASSERT_EQ(path.length, 1);
    EXPECT_EQ(path.points[0].x, 1);
    EXPECT_EQ(path.flags[0], P::flagFirst | P::flagLast);
    // A second subpath after a segment is fine.
    path.lineTo(3, 3);
    EXPECT_EQ(path.moveTo(5, 6), 0);
    EXPECT_EQ(path.subpathStart, 2);
}

TEST(RasterVectorPath, CloseAddsThePointOnlyWhenNeededOrForced) {
    struct Case {
        int force;
        double lastX;
        int expectLength;
    } cases[] = {
        {0, 0, 3},  // last point equals the first: nothing added
        {1, 0, 4},  // forced
        {0, 5, 4},  // open end
    };
    for (const Case &c : cases) {
        P path;
        path.moveTo(0, 0);
        path.lineTo(10, 10);
        path.lineTo(c.lastX, 0);
        ASSERT_EQ(path.close(c.force), 0);
        ASSERT_EQ(path.length, c.expectLength);
        EXPECT_TRUE(path.flags[0] & P::flagClosed);
        EXPECT_EQ(path.flags[path.length - 1], P::flagLast | P::flagClosed);
        EXPECT_EQ(path.points[path.length - 1].x, 0);
        EXPECT_EQ(path.subpathStart, path.length);
        EXPECT_EQ(path.flags[path.length - 2] & P::flagLast, 0);
    }
    // A one-point subpath gets a zero-length segment.
    P dot;
    dot.moveTo(4, 4);
    dot.close(0);
    ASSERT_EQ(dot.length, 2);
    EXPECT_EQ(dot.flags[0], P::flagFirst | P::flagClosed);
    EXPECT_EQ(dot.flags[1], P::flagLast | P::flagClosed);
}

TEST(RasterVectorPath, GrowthDoublesFrom32) {
    P path;
    EXPECT_EQ(path.capacity, 0);
    path.moveTo(0, 0);
    EXPECT_EQ(path.capacity, 32);
    for (int i = 1; i < 32; ++i) path.lineTo(i, 0);
    EXPECT_EQ(path.capacity, 32);
    path.lineTo(32, 0);
    EXPECT_EQ(path.capacity, 64);
    P sized(5);
    EXPECT_EQ(sized.capacity, 5);
    sized.moveTo(0, 0);
    for (int i = 0; i < 5; ++i) sized.lineTo(i, i);
    EXPECT_EQ(sized.capacity, 10);
}

TEST(RasterVectorPath, AppendOffsetAndHints) {
    P a, b;
    a.moveTo(0, 0);
    a.lineTo(1, 0);
    b.moveTo(5, 5);
    b.curveTo(6, 5, 7, 6, 7, 7);
    b.addHint(0, 2, 0, 3);
    ASSERT_EQ(a.append(&b), 0);
    EXPECT_EQ(a.length, 6);
    EXPECT_EQ(a.subpathStart, 2);
    EXPECT_EQ(a.curveCount, 1);
    EXPECT_EQ(a.flags[2], P::flagFirst);
    EXPECT_EQ(a.hintCount, 0);
    EXPECT_EQ(a.lineTo(8, 8), 0);  // the appended subpath stays open
    a.offset(10, -1);
    EXPECT_EQ(a.points[0].x, 10);
    EXPECT_EQ(a.points[0].y, -1);
    EXPECT_EQ(a.points[6].x, 18);

    for (int i = 0; i < 9; ++i) b.addHint(i, i + 1, 0, 1);
    EXPECT_EQ(b.hintCount, 10);
    EXPECT_EQ(b.hintCapacity, 16);
    EXPECT_EQ(b.hints[9].edge0, 8);
    EXPECT_EQ(b.hints[0].lastPoint, 3);
}
