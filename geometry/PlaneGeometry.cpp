#include "geometry/PlaneGeometry.h"

#include <algorithm>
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

void MultiplyMatrix2x2(TMatrix2x2 &m, const TMatrix2x2 &k) {
    const TMatrix2x2 r{m.m11 * k.m11 + m.m12 * k.m21, m.m11 * k.m12 + m.m12 * k.m22, m.m21 * k.m11 + m.m22 * k.m21,
                       m.m21 * k.m12 + m.m22 * k.m22};
    m = r;
}

namespace {

// Cross products closer to 0 than this lie on the line.
constexpr double kOnLine = 1.175e-38;
// The far point of a line made from a point and an angle.
constexpr double kAngleReach = 1000;

double Square(double v) { return v * v; }

}  // namespace

// --- TLine

TLine::TLine(TFPoint p, TFPoint q) { SetThroughPoints(p.x, p.y, q.x, q.y); }

TLine::TLine(TFPoint p, double angle) {
    SetThroughPoints(p.x, p.y, p.x + kAngleReach * std::cos(angle), p.y + kAngleReach * std::sin(angle));
}

void TLine::SetThroughPoints(double x1, double y1, double x2, double y2) {
    if (x1 != x2 || y1 != y2) {
        a = y2 - y1;
        b = x1 - x2;
        c = x2 * y1 - x1 * y2;
    } else {
        a = 1;
        b = 0;
        c = -x1;
    }
    if (a != 0) {
        b /= a;
        c /= a;
        a = 1;
    } else {
        c /= b;
        b = 1;
    }
}

TLine TLine::Perpendicular(TFPoint p) const {
    TLine r;
    r.a = -b;
    r.b = a;
    r.c = b * p.x - a * p.y;
    if (r.a != 0) {
        r.b /= r.a;
        r.c /= r.a;
        r.a = 1;
    } else if (r.b != 0) {
        r.c /= r.b;
        r.b = 1;
    }
    return r;
}

TFPoint TLine::ProjectPoint(TFPoint p) const {
    const double d = a * a + b * b;
    if (d == 0) return {};
    return {(b * (b * p.x - a * p.y) - a * c) / d, (a * (a * p.y - b * p.x) - b * c) / d};
}

TFPoint TLine::Intersect(const TLine &o) const {
    if (!Crosses(o)) return {};
    const double det = a * o.b - b * o.a;
    if (det == 0) return {};
    return {(o.c * b - c * o.b) / det, (c * o.a - o.c * a) / det};
}

double TLine::DistanceTo(TFPoint p) const {
    const TFPoint f = ProjectPoint(p);
    return PointDistance(f.x, f.y, p.x, p.y);
}

bool TLine::Crosses(const TLine &o) const {
    if ((a == 0 && o.a == 0) || (b == 0 && o.b == 0)) return false;
    if (a * o.b == 0) return true;
    return a * o.b != o.a * b;
}

// --- TLineSeg

TLineSeg::TLineSeg(TFPoint start, TFPoint end) : x1(start.x), y1(start.y), x2(end.x), y2(end.y) {
    SetThroughPoints(x1, y1, x2, y2);
}

int TLineSeg::ClassifyPoint(double x, double y) const {
    const double dx = x2 - x1, dy = y2 - y1, qx = x - x1, qy = y - y1;
    const double cross = qy * dx - qx * dy;
    if (cross > kOnLine) return 1;
    if (cross < -kOnLine) return -1;
    if (qx * dx < 0 || qy * dy < 0) return -1;
    if (qx * qx + qy * qy > dx * dx + dy * dy) return 1;
    return 0;
}

double TLineSeg::DistanceTo(TFPoint p) const {
    const TFPoint f = TLine::ProjectPoint(p);
    if (std::min(x1, x2) <= f.x && f.x <= std::max(x1, x2) && std::min(y1, y2) <= f.y && f.y <= std::max(y1, y2))
        return PointDistance(p.x, p.y, f.x, f.y);
    const double ds = PointDistance(p.x, p.y, x1, y1), de = PointDistance(p.x, p.y, x2, y2);
    return ds < de ? ds : de;
}

bool TLineSeg::IntersectsSegment(const TLineSeg &s) const {
    // Parallel lines have proportional normals; comparing b alone would
    // take a horizontal and a 45-degree line (both b = 1) for parallel.
    if (a * s.b == s.a * b) return false;
    const int o1 = ClassifyPoint(s.x1, s.y1), o2 = ClassifyPoint(s.x2, s.y2);
    if (o1 * o2 > 0) return false;
    const int o3 = s.ClassifyPoint(x1, y1), o4 = s.ClassifyPoint(x2, y2);
    return o3 * o4 <= 0;
}

bool TLineSeg::Crosses(const TLine &o) const {
    const TFPoint f1 = o.ProjectPoint({x1, y1}), f2 = o.ProjectPoint({x2, y2});
    if (Square(f1.x - f2.x) + Square(f1.y - f2.y) < 1) return ClassifyPoint(f1.x, f1.y) == 0;
    return IntersectsSegment(TLineSeg(f1, f2));
}

// --- TQuad

TQuad::TQuad(const double *coords) {
    if (coords)
        for (int i = 0; i < 4; ++i) p[i] = {coords[2 * i], coords[2 * i + 1]};
    ComputeBounds();
}

TQuad::TQuad(TFPoint p0, TFPoint p1, TFPoint p2, TFPoint p3) : p{p0, p1, p2, p3} { ComputeBounds(); }

void TQuad::ComputeBounds() {
    xMin = xMax = p[0].x;
    yMin = yMax = p[0].y;
    for (int i = 1; i < 4; ++i) {
        xMin = std::min(xMin, p[i].x);
        xMax = std::max(xMax, p[i].x);
        yMin = std::min(yMin, p[i].y);
        yMax = std::max(yMax, p[i].y);
    }
}

bool TQuad::IsAxisAligned() const {
    // A trapezoid with one flat edge is no box: every corner must sit on
    // a corner of the bounds.
    constexpr double kAlignTolerance = 0.001;
    auto near = [](double a, double b) { return std::fabs(a - b) <= kAlignTolerance; };
    for (const TFPoint &c : p)
        if (!(near(c.x, xMin) || near(c.x, xMax)) || !(near(c.y, yMin) || near(c.y, yMax))) return false;
    return true;
}

namespace {

double Cross(TFPoint o, TFPoint a, TFPoint b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

// Points on an edge count as inside, within this share of the quad's size.
constexpr double kEdgeTolerance = 1e-9;

}  // namespace

TQuad TQuad::Convex(const double *coords) {
    TQuad given(coords);
    // The convex hull of the four points, counter-clockwise (monotone
    // chain); a point inside the triangle of the others is dropped and the
    // last hull corner repeated.
    int idx[4] = {0, 1, 2, 3};
    const TFPoint *q = given.p;
    std::sort(idx, idx + 4, [&](int a, int b) { return q[a].x < q[b].x || (q[a].x == q[b].x && q[a].y < q[b].y); });
    int hull[8];
    int k = 0;
    for (int i = 0; i < 4; ++i) {
        while (k >= 2 && Cross(q[hull[k - 2]], q[hull[k - 1]], q[idx[i]]) <= 0) --k;
        hull[k++] = idx[i];
    }
    for (int i = 2, lower = k + 1; i >= 0; --i) {
        while (k >= lower && Cross(q[hull[k - 2]], q[hull[k - 1]], q[idx[i]]) <= 0) --k;
        hull[k++] = idx[i];
    }
    const int n = std::max(1, k - 1);  // the last repeats the first
    return TQuad(q[hull[0]], q[hull[std::min(1, n - 1)]], q[hull[std::min(2, n - 1)]], q[hull[std::min(3, n - 1)]]);
}

bool TQuad::ContainsPoint(double x, double y) const {
    const double scale = std::max({1.0, xMax - xMin, yMax - yMin});
    const double slack = kEdgeTolerance * scale;
    if (x < xMin - slack || x > xMax + slack || y < yMin - slack || y > yMax + slack) return false;
    // Inside when no edge has the point on its outer side, whichever way
    // the corners run.
    bool left = false, right = false;
    for (int i = 0; i < 4; ++i) {
        const TFPoint a = p[i], b = p[(i + 1) % 4];
        if (a.x == b.x && a.y == b.y) continue;
        const double c = Cross(a, b, {x, y});
        left = left || c > slack * scale;
        right = right || c < -slack * scale;
    }
    return !(left && right);
}

TQuad TQuad::Transformed(const double *m) const {
    double c[8];
    for (int i = 0; i < 4; ++i) {
        c[2 * i] = m[0] * p[i].x + m[2] * p[i].y + m[4];
        c[2 * i + 1] = m[1] * p[i].x + m[3] * p[i].y + m[5];
    }
    return Convex(c);
}

bool TQuad::ContainsRect(const double *r) const {
    if (!(r[0] >= xMin && r[1] >= yMin && xMax >= r[2] && yMax >= r[3])) return false;
    if (IsAxisAligned()) return true;
    const TLineSeg edges[4] = {TLineSeg(p[0], p[1]), TLineSeg(p[1], p[2]), TLineSeg(p[2], p[3]), TLineSeg(p[3], p[0])};
    const TFPoint corners[4] = {{r[0], r[1]}, {r[2], r[1]}, {r[2], r[3]}, {r[0], r[3]}};
    for (const TFPoint &c : corners)
        for (const TLineSeg &e : edges)
            if (e.ClassifyPoint(c.x, c.y) != 1) return false;
    return true;
}

bool TQuad::EdgesCrossRect(const double *r) const {
    const TLineSeg sides[4] = {TLineSeg(r[0], r[1], r[2], r[1]), TLineSeg(r[2], r[1], r[2], r[3]),
                               TLineSeg(r[2], r[3], r[0], r[3]), TLineSeg(r[0], r[3], r[0], r[1])};
    for (int i = 0; i < 4; ++i) {
        const TLineSeg edge(p[i], p[(i + 1) % 4]);
        for (const TLineSeg &s : sides)
            if (edge.IntersectsSegment(s)) return true;
    }
    return false;
}

bool TQuad::Overlaps(const double *r) const {
    if (r[0] > xMax || xMin > r[2] || r[1] > yMax || yMin > r[3]) return false;
    if (IsAxisAligned()) return true;
    if (r[0] <= xMin && r[1] <= yMin && xMax <= r[2] && yMax <= r[3]) return true;
    return ContainsRect(r) || EdgesCrossRect(r);
}

// --- TOrientedBox

void TOrientedBox::GetBounds(double *out) const {
    const double xs[4] = {x1, x1 + hx, x1 + hx + vx, x1 + vx};
    const double ys[4] = {y1, y1 + hy, y1 + hy + vy, y1 + vy};
    out[0] = out[2] = xs[0];
    out[1] = out[3] = ys[0];
    for (int i = 1; i < 4; ++i) {
        out[0] = std::min(out[0], xs[i]);
        out[2] = std::max(out[2], xs[i]);
        out[1] = std::min(out[1], ys[i]);
        out[3] = std::max(out[3], ys[i]);
    }
}

bool TOrientedBox::HitTest(double x, double y) const {
    double b[4];
    GetBounds(b);
    if (x < b[0] || x > b[2] || y < b[1] || y > b[3]) return false;
    if ((vx == 0 && vy != 0 && hx != 0 && hy == 0) || (vx != 0 && vy == 0 && hx == 0 && hy != 0)) return true;
    const TLine alongH({x1, y1}, std::atan2(hy, hx)), throughV({x, y}, std::atan2(vy, vx));
    const TFPoint X = alongH.Intersect(throughV);
    if ((X.x - (x1 + hx)) * (X.x - x1) > 0 || (X.y - (y1 + hy)) * (X.y - y1) > 0) return false;
    const TLine alongV({x1, y1}, std::atan2(vy, vx)), throughH({x, y}, std::atan2(hy, hx));
    const TFPoint Y = alongV.Intersect(throughH);
    return (Y.x - (x1 + vx)) * (Y.x - x1) <= 0 && (Y.y - (y1 + vy)) * (Y.y - y1) <= 0;
}

bool IsLeftOfEdge(TFPoint a, TFPoint b, TFPoint p) {
    // Within this slope a line counts as horizontal or vertical.
    constexpr double kFlat = 0.001, kSteep = 10;
    const double dx = std::fabs(b.x - a.x), dy = std::fabs(b.y - a.y);
    if (dy == 0 || (dx > dy && dy < kFlat && dx / dy > kSteep)) return b.x > a.x ? p.y > a.y : a.y > p.y;
    if (dx == 0 || (dy > dx && dx < kFlat && dy / dx > kSteep)) return a.y > b.y ? p.x > a.x : a.x > p.x;
    const double c = (p.y - a.y) * (b.x - a.x) - (p.x - a.x) * (b.y - a.y);
    if (c > kOnLine) return true;
    if (c < -kOnLine) return false;
    return !((p.x - a.x) * (b.x - a.x) < 0 || (p.y - a.y) * (b.y - a.y) < 0);
}
