#include "annotations/model/PlaneGeometry.h"

#include <cmath>
#include <numbers>

namespace {
constexpr double kTwoPi = 2 * std::numbers::pi;
// Angles far beyond a few turns are reduced at once; subtracting 2 pi from a
// huge value would never change it.
constexpr double kLoopLimit = 64 * kTwoPi;
}  // namespace

double PointDistance(double x1, double y1, double x2, double y2) {
    if (x1 == x2 && y1 == y2) return 0;
    return std::hypot(x2 - x1, y2 - y1);
}

void NormalizeAngle(double &angle) {
    if (!std::isfinite(angle)) {
        angle = 0;
        return;
    }
    if (std::fabs(angle) > kLoopLimit) angle = std::fmod(angle, kTwoPi);
    while (angle > std::numbers::pi) angle -= kTwoPi;
    while (angle <= -std::numbers::pi) angle += kTwoPi;
}

double AngleDelta(double a, double b) {
    double d;
    if (a * b >= 0) {
        d = a - b;
    } else {
        if (a < 0) a += kTwoPi;
        if (b < 0) b += kTwoPi;
        d = a - b;
        if (d < -std::numbers::pi)
            d += kTwoPi;
        else if (d > std::numbers::pi)
            d -= kTwoPi;
    }
    NormalizeAngle(d);
    return d;
}
