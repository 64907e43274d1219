#include "gdiplus/GpPathGuard.h"

#include <cmath>

namespace plat {

namespace {

// Straight pieces of a flattened Bezier: a curve this far out is never
// seen up close.
constexpr int kCurvePieces = 64;

bool Inside(double v) { return v >= -kGuardExtent && v <= kGuardExtent; }

// The figures mapped and flattened, not yet cut.
std::vector<DeviceFigure> Flatten(const GraphicsPath &path, const Matrix &m) {
    std::vector<DeviceFigure> figures;
    const auto &pts = path.GetPoints();
    const auto &types = path.GetTypes();
    auto map = [&](size_t i) {
        double x = pts[i].X, y = pts[i].Y;
        m.TransformPoint(&x, &y);
        return DevicePoint{x, y};
    };
    for (size_t i = 0; i < pts.size(); ++i) {
        const int kind = types[i] & PathPointTypePathTypeMask;
        if (kind == PathPointTypeStart || figures.empty()) {
            figures.emplace_back();
            figures.back().points.push_back(map(i));
        } else if (kind == PathPointTypeBezier && i + 2 < pts.size()) {
            const DevicePoint p0 = figures.back().points.back(), p1 = map(i), p2 = map(i + 1), p3 = map(i + 2);
            for (int k = 1; k <= kCurvePieces; ++k) {
                const double t = double(k) / kCurvePieces, u = 1 - t;
                const double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
                figures.back().points.push_back(
                    {a * p0.x + b * p1.x + c * p2.x + d * p3.x, a * p0.y + b * p1.y + c * p2.y + d * p3.y});
            }
            i += 2;
        } else {
            figures.back().points.push_back(map(i));
        }
        if (types[i] & PathPointTypeCloseSubpath) figures.back().closed = true;
    }
    return figures;
}

// One step of polygon clipping: the part on the side of the edge where
// side(p) >= 0.
template <class Side, class Cross>
std::vector<DevicePoint> ClipPolygon(const std::vector<DevicePoint> &in, Side side, Cross cross) {
    std::vector<DevicePoint> out;
    const size_t n = in.size();
    for (size_t i = 0; i < n; ++i) {
        const DevicePoint &a = in[i], &b = in[(i + 1) % n];
        const double sa = side(a), sb = side(b);
        if (sa >= 0) out.push_back(a);
        if ((sa >= 0) != (sb >= 0)) out.push_back(cross(a, b, sa / (sa - sb)));
    }
    return out;
}

DevicePoint Lerp(const DevicePoint &a, const DevicePoint &b, double t) {
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
}

// The part of segment a-b inside the guard square, as parameters t0..t1.
bool ClipSegment(const DevicePoint &a, const DevicePoint &b, double *t0, double *t1) {
    *t0 = 0;
    *t1 = 1;
    const double d[2] = {b.x - a.x, b.y - a.y}, s[2] = {a.x, a.y};
    for (int axis = 0; axis < 2; ++axis) {
        for (double bound : {-kGuardExtent, kGuardExtent}) {
            const double p = bound < 0 ? -d[axis] : d[axis];
            const double q = bound < 0 ? s[axis] - bound : bound - s[axis];
            if (p == 0) {
                if (q < 0) return false;
                continue;
            }
            const double r = q / p;
            if (p < 0 && r > *t0) *t0 = r;
            if (p > 0 && r < *t1) *t1 = r;
        }
    }
    return *t0 <= *t1;
}

}  // namespace

bool PathFitsGuard(const GraphicsPath &path, const Matrix &m) {
    for (const PointF &p : path.GetPoints()) {
        double x = p.X, y = p.Y;
        m.TransformPoint(&x, &y);
        if (!Inside(x) || !Inside(y)) return false;
    }
    return true;
}

std::vector<DeviceFigure> GuardedFigures(const GraphicsPath &path, const Matrix &m, bool forStroke) {
    std::vector<DeviceFigure> out;
    for (DeviceFigure &f : Flatten(path, m)) {
        // Points that are not numbers cannot be placed at all.
        bool finite = true;
        for (const DevicePoint &p : f.points) finite = finite && std::isfinite(p.x) && std::isfinite(p.y);
        if (!finite) continue;
        if (!forStroke) {
            std::vector<DevicePoint> poly = f.points;
            for (int axis = 0; axis < 2 && poly.size() >= 3; ++axis) {
                for (double sign : {1.0, -1.0}) {
                    auto side = [axis, sign](const DevicePoint &p) {
                        return kGuardExtent - sign * (axis == 0 ? p.x : p.y);
                    };
                    poly = ClipPolygon(poly, side, Lerp);
                }
            }
            if (poly.size() >= 3) out.push_back({std::move(poly), true});
            continue;
        }
        std::vector<DevicePoint> &pts = f.points;
        if (f.closed && pts.size() > 1) pts.push_back(pts.front());
        DeviceFigure piece;
        for (size_t i = 0; i + 1 < pts.size(); ++i) {
            double t0, t1;
            if (!ClipSegment(pts[i], pts[i + 1], &t0, &t1)) continue;
            const DevicePoint a = Lerp(pts[i], pts[i + 1], t0), b = Lerp(pts[i], pts[i + 1], t1);
            if (piece.points.empty() || piece.points.back().x != a.x || piece.points.back().y != a.y) {
                if (piece.points.size() > 1) out.push_back(piece);
                piece.points = {a};
            }
            piece.points.push_back(b);
        }
        if (piece.points.size() > 1) out.push_back(piece);
    }
    return out;
}

}  // namespace plat
