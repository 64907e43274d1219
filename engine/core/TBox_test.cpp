#include "core/TBox.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

constexpr double kPi = 3.141592653589793;

TEST(TAngle, FromDegreesNormalises) {
    struct {
        int deg;
        double rad;
    } cases[] = {
        {180, kPi}, {-180, kPi}, {540, kPi}, {270, -kPi / 2}, {0, 0}, {-90, -kPi / 2}, {720, 0},
    };
    for (auto c : cases) EXPECT_NEAR(TAngle::FromDegrees(c.deg).radians, c.rad, 1e-12) << c.deg;
}

TEST(TAngle, FromVector) {
    struct {
        double dx, dy, rad;
    } cases[] = {
        {-1, 0, kPi}, {0, -2, -kPi / 2}, {0, 0, 0}, {1, 1, kPi / 4}, {3, 0, 0}, {0, 5, kPi / 2},
    };
    for (auto c : cases) EXPECT_NEAR(TAngle::FromVector(c.dx, c.dy).radians, c.rad, 1e-12);
}

TEST(TAngle, HugeAndNonFiniteAnglesStayBounded) {
    double a = TAngle(1e300).radians;
    EXPECT_GT(a, -kPi);
    EXPECT_LE(a, kPi);
    EXPECT_EQ(TAngle(std::numeric_limits<double>::infinity()).radians, 0);
}

TEST(TBox, Union) {
    TBox b(0, 0, 1, 1);
    b.Union(TBox(2, -1, 3, 0.5));
    EXPECT_EQ(b.x0, 0);
    EXPECT_EQ(b.y0, -1);
    EXPECT_EQ(b.x1, 3);
    EXPECT_EQ(b.y1, 1);
    TBox z;
    EXPECT_EQ(z.x0 + z.y0 + z.x1 + z.y1, 0);
}

}  // namespace
