#include "pageedit/rewrite/RedactQuad.h"

#include <algorithm>
#include <cmath>

namespace {

double Cross(double ox, double oy, double ax, double ay, double bx, double by) {
    return (ax - ox) * (by - oy) - (ay - oy) * (bx - ox);
}

// Points on an edge count as inside: a quad given as a rectangle must
// contain that same rectangle.
constexpr double kEdgeTolerance = 1e-9;

}  // namespace

RedactQuad::RedactQuad(double x0, double y0, double x1, double y1, double x2, double y2, double x3, double y3)
    : x{x0, x1, x2, x3}, y{y0, y1, y2, y3} {
    orderCorners();
}

void RedactQuad::orderCorners() {
    // The convex hull of the four points, counter-clockwise (monotone
    // chain); a point inside the triangle of the others is dropped and the
    // last hull corner repeated.
    int idx[4] = {0, 1, 2, 3};
    std::sort(idx, idx + 4, [&](int a, int b) { return x[a] < x[b] || (x[a] == x[b] && y[a] < y[b]); });
    int hull[8];
    int k = 0;
    for (int i = 0; i < 4; ++i) {
        while (k >= 2 &&
               Cross(x[hull[k - 2]], y[hull[k - 2]], x[hull[k - 1]], y[hull[k - 1]], x[idx[i]], y[idx[i]]) <= 0)
            --k;
        hull[k++] = idx[i];
    }
    for (int i = 2, lower = k + 1; i >= 0; --i) {
        while (k >= lower &&
               Cross(x[hull[k - 2]], y[hull[k - 2]], x[hull[k - 1]], y[hull[k - 1]], x[idx[i]], y[idx[i]]) <= 0)
            --k;
        hull[k++] = idx[i];
    }
    const int n = std::max(1, k - 1);  // the last repeats the first
    double nx[4], ny[4];
    for (int i = 0; i < 4; ++i) {
        const int h = hull[std::min(i, n - 1)];
        nx[i] = x[h];
        ny[i] = y[h];
    }
    bounds = TBox(nx[0], ny[0], nx[0], ny[0]);
    for (int i = 0; i < 4; ++i) {
        x[i] = nx[i];
        y[i] = ny[i];
        bounds.x0 = std::min(bounds.x0, x[i]);
        bounds.y0 = std::min(bounds.y0, y[i]);
        bounds.x1 = std::max(bounds.x1, x[i]);
        bounds.y1 = std::max(bounds.y1, y[i]);
    }
}

bool RedactQuad::ContainsPoint(double px, double py) const {
    const double scale = std::max({1.0, bounds.x1 - bounds.x0, bounds.y1 - bounds.y0});
    for (int i = 0; i < 4; ++i) {
        const int j = (i + 1) % 4;
        if (x[i] == x[j] && y[i] == y[j]) continue;
        if (Cross(x[i], y[i], x[j], y[j], px, py) < -kEdgeTolerance * scale * scale) return false;
    }
    return px >= bounds.x0 - kEdgeTolerance * scale && px <= bounds.x1 + kEdgeTolerance * scale &&
           py >= bounds.y0 - kEdgeTolerance * scale && py <= bounds.y1 + kEdgeTolerance * scale;
}

bool RedactQuad::ContainsRect(const TBox &box) const {
    return ContainsPoint(box.x0, box.y0) && ContainsPoint(box.x1, box.y0) && ContainsPoint(box.x1, box.y1) &&
           ContainsPoint(box.x0, box.y1);
}

bool RedactQuad::Overlaps(const TBox &box) const {
    // Separating axes: the box's two axes, then each edge normal of the quad.
    if (bounds.x1 < box.x0 || box.x1 < bounds.x0 || bounds.y1 < box.y0 || box.y1 < bounds.y0) return false;
    const double bx[4] = {box.x0, box.x1, box.x1, box.x0};
    const double by[4] = {box.y0, box.y0, box.y1, box.y1};
    for (int i = 0; i < 4; ++i) {
        const int j = (i + 1) % 4;
        if (x[i] == x[j] && y[i] == y[j]) continue;
        bool allOutside = true;
        for (int c = 0; c < 4 && allOutside; ++c) allOutside = Cross(x[i], y[i], x[j], y[j], bx[c], by[c]) < 0;
        if (allOutside) return false;
    }
    return true;
}

RedactQuad RedactQuad::Transformed(const double *m) const {
    double p[8];
    for (int i = 0; i < 4; ++i) {
        p[2 * i] = m[0] * x[i] + m[2] * y[i] + m[4];
        p[2 * i + 1] = m[1] * x[i] + m[3] * y[i] + m[5];
    }
    return RedactQuad(p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7]);
}
