#include "annotations/model/PlaneGeometry.h"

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
