#include "text/TextGeometry.h"

#include <cmath>

#include "core/TBox.h"
#include "geometry/PlaneGeometry.h"

namespace {
constexpr double kNearZero = 0.001;
constexpr double kAxisRatio = 10;
constexpr double kPi = 3.14159265358979323846;
constexpr int kFullCircle = 360;

// Distance of p from the line through (x0, y0) at the angle of (dx, dy).
double DistanceToAngledLine(double x0, double y0, double dx, double dy, double px, double py) {
    double a = TAngle::FromVector(dx, dy).radians;
    return std::fabs(-std::sin(a) * (px - x0) + std::cos(a) * (py - y0));
}

bool GeneralOnLine(double maxAngle, double refX, double refY, double dirX, double dirY, double px, double py,
                   double pdx, double pdy, double tolerance) {
    double delta = AngleDelta(TAngle::FromVector(dirX, dirY).radians, TAngle::FromVector(pdx, pdy).radians);
    if (std::fabs(delta) * 180 / kPi > maxAngle) return false;
    return DistanceToAngledLine(refX, refY, dirX, dirY, px, py) < tolerance;
}
}  // namespace

double NearAxisLength(double x0, double y0, double x1, double y1) {
    double ax = std::fabs(x1 - x0);
    double ay = std::fabs(y1 - y0);
    if (ax == 0 && ay == 0) return 0;
    if (ay <= kNearZero) return ax;
    if (ax <= kNearZero) return ay;
    if (ax > ay && ax / ay > kAxisRatio) return ax;
    if (ay > ax && ay / ax > kAxisRatio) return ay;
    return std::sqrt(ax * ax + ay * ay);
}

TextAxis AxisClass(double vx, double vy) {
    double ax = std::fabs(vx);
    double ay = std::fabs(vy);
    if (vy == 0 || (ax > ay && ay < kNearZero && ax / ay > kAxisRatio)) return kTextAxisHorizontal;
    if (vx == 0 || (ay > ax && ax < kNearZero && ay / ax > kAxisRatio)) return kTextAxisVertical;
    return kTextAxisOblique;
}

int DirectionAngle(double vx, double vy) {
    switch (AxisClass(vx, vy)) {
        case kTextAxisHorizontal: return vx < 0 ? 180 : 0;
        case kTextAxisVertical: return vy < 0 ? 270 : 90;
        default: break;
    }
    double a = TAngle::FromVector(vx, vy).radians;
    int degrees = static_cast<int>(std::trunc(a * -180 / kPi));
    return ((kFullCircle - degrees) % kFullCircle + kFullCircle) % kFullCircle;
}

double DistanceToLine(double x0, double y0, double x1, double y1, double px, double py) {
    switch (AxisClass(x1 - x0, y1 - y0)) {
        case kTextAxisHorizontal: return std::fabs(py - y0);
        case kTextAxisVertical: return std::fabs(px - x0);
        default: return DistanceToAngledLine(x0, y0, x1 - x0, y1 - y0, px, py);
    }
}

bool IsOnLine(int mode, double maxAngle, double refX, double refY, double dirX, double dirY, double px, double py,
              double pdx, double pdy, double tolerance) {
    if (mode == -1) {
        TextAxis axis = AxisClass(dirX, dirY);
        if (axis == kTextAxisOblique)
            return GeneralOnLine(maxAngle, refX, refY, dirX, dirY, px, py, pdx, pdy, tolerance);
        mode = axis;
    }
    bool tiny = std::fabs(pdx) < kNearZero && std::fabs(pdy) < kNearZero;
    TextAxis wanted = mode == 0 ? kTextAxisHorizontal : kTextAxisVertical;
    if (AxisClass(pdx, pdy) == wanted || tiny)
        return mode == 0 ? std::fabs(py - refY) < tolerance : std::fabs(px - refX) < tolerance;
    if (maxAngle > 1) return GeneralOnLine(maxAngle, refX, refY, dirX, dirY, px, py, pdx, pdy, tolerance);
    return false;
}
