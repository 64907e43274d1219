#include "geometry/CurveFlattening.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Pieces a curve flattens into at a flatness of 0.1.
int Pieces(double x0, double y0, double x1, double y1, double x2, double y2, double x3, double y3) {
    tavro::CurveScratch scratch;
    tavro::EnsureCurveScratch(scratch.xs, scratch.ys, scratch.next);
    int pieces = 0;
    tavro::FlattenCurve(scratch.xs, scratch.ys, scratch.next, x0, y0, x1, y1, x2, y2, x3, y3, 0.1, nullptr,
                        [&](double, double, double, double) { ++pieces; });
    return pieces;
}

// A curve through a point that is not a number (a broken matrix made it)
// is its chord: one piece, where halving it would never make it flat and
// give the most pieces of all, for every cap and join of a stroke.
TEST(CurveFlattening, PointsThatAreNotNumbersGiveOnePiece) {
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(Pieces(nan, 22.7, nan, 22.7, nan, 21.6, nan, 20.2), 1);
    // An infinite one halves once: its halves are not numbers.
    EXPECT_LE(Pieces(0, 0, inf, 5, 10, inf, 20, 20), 2);
    // Ordinary curves are halved as before.
    EXPECT_EQ(Pieces(0, 0, 0, 0, 0, 0, 0, 0), 1);
    EXPECT_GT(Pieces(0, 0, 0, 100, 100, 100, 100, 0), 8);
    EXPECT_EQ(Pieces(0, 0, 0, 1e9, 1e9, 1e9, 1e9, 0), tavro::kCurveMaxIndex);
}

}  // namespace
