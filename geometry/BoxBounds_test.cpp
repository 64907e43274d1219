#include "geometry/BoxBounds.h"

#include <cmath>

#include <gtest/gtest.h>

TEST(BoxBounds, CornersThroughTheMatrix) {
    struct Case {
        double m[6], box[4], want[4];
    } cases[] = {
        {{1, 0, 0, 1, 0, 0}, {1, 2, 3, 4}, {1, 2, 3, 4}},
        {{2, 0, 0, -1, 10, 20}, {0, 0, 5, 5}, {10, 15, 20, 20}},  // mirrored
        {{0, 1, -1, 0, 0, 0}, {0, 0, 4, 2}, {-2, 0, 0, 4}},       // a quarter turn
        {{1, 0, 1, 1, 0, 0}, {0, 0, 2, 2}, {0, 0, 4, 2}},         // sheared
        {{1, 0, 0, 1, 0, 0}, {3, 4, 1, 2}, {1, 2, 3, 4}},         // corners in any order
    };
    for (const Case &c : cases) {
        double out[4];
        tavro::MapBoxCorners(c.m, c.box, out);
        for (int i = 0; i < 4; ++i) EXPECT_DOUBLE_EQ(out[i], c.want[i]) << i;
    }
    double box[4] = {0, 0, 1, 1};
    const double half[6] = {0.5, 0, 0, 0.5, 1, 1};
    tavro::MapBoxCorners(half, box, box);  // in place
    EXPECT_DOUBLE_EQ(box[0], 1);
    EXPECT_DOUBLE_EQ(box[3], 1.5);
    // x at the corners of the unit box: NaN (inf * 0), inf, NaN, inf.
    const double unit[4] = {0, 0, 1, 1}, huge[6] = {INFINITY, 0, 0, 1, 0, 0};
    tavro::MapBoxCorners(huge, unit, box);
    EXPECT_EQ(box[0], INFINITY);
    EXPECT_EQ(box[1], 0);
    const double broken[6] = {NAN, 0, 0, 1, 0, 0};
    tavro::MapBoxCorners(broken, unit, box);
    EXPECT_TRUE(std::isnan(box[0]) && std::isnan(box[2]));
    EXPECT_EQ(box[3], 1);
}
