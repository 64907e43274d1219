#include "core/TBox.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr double kPi = 3.141592653589793;
}

void TBox::Union(const TBox &o) {
    x0 = std::min(x0, o.x0);
    y0 = std::min(y0, o.y0);
    x1 = std::max(x1, o.x1);
    y1 = std::max(y1, o.y1);
}

double TAngle::Normalize(double a) {
    if (!std::isfinite(a)) return 0;
    // Bring huge angles near the interval first so the loops stay short.
    if (std::fabs(a) > 64 * kPi) a = std::fmod(a, 2 * kPi);
    while (a > kPi) a -= 2 * kPi;
    while (a <= -kPi) a += 2 * kPi;
    return a;
}

TAngle TAngle::FromDegrees(int degrees) { return TAngle(degrees / 180.0 * kPi); }

TAngle TAngle::FromVector(double dx, double dy) {
    double a;
    if (dx != 0 && dy != 0)
        a = std::atan2(dy, dx);
    else if (dx != 0)
        a = dx > 0 ? 0 : kPi;
    else if (dy != 0)
        a = dy > 0 ? kPi / 2 : -kPi / 2;
    else
        a = 0;
    return TAngle(a);
}
