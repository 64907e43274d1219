#include "pageedit/rewrite/PathCut.h"

#include <algorithm>
#include <cmath>

#include "content/GfxPathData.h"
#include "pageedit/rewrite/XObjScanOutputDev.h"

namespace {

// Line pieces a Bezier curve is flattened into: more for longer control
// polygons, so that the pieces stay within a small part of a unit of the
// curve; bounded for huge ones.
constexpr int kMinCurveSteps = 4, kMaxCurveSteps = 256;
constexpr double kStepsPerRootUnit = 4;

int CurveSteps(TFPoint p0, TFPoint p1, TFPoint p2, TFPoint p3) {
    const double length = PointDistance(p0.x, p0.y, p1.x, p1.y) + PointDistance(p1.x, p1.y, p2.x, p2.y) +
                          PointDistance(p2.x, p2.y, p3.x, p3.y);
    if (!std::isfinite(length)) return kMinCurveSteps;
    return int(
        std::clamp(std::ceil(kStepsPerRootUnit * std::sqrt(length)), double(kMinCurveSteps), double(kMaxCurveSteps)));
}
// Stretches shorter than this share of a segment do not count as inside.
constexpr double kInsideShare = 1e-9;

double Cross(TFPoint a, TFPoint b, TFPoint p) { return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x); }

bool Degenerate(const TQuad &q) { return Cross(q.p[0], q.p[1], q.p[2]) + Cross(q.p[0], q.p[2], q.p[3]) <= 0; }

// The distinct edges of a convex counter-clockwise quad.
std::vector<std::pair<TFPoint, TFPoint>> Edges(const TQuad &q) {
    std::vector<std::pair<TFPoint, TFPoint>> edges;
    for (int i = 0; i < 4; ++i) {
        const TFPoint a = q.p[i], b = q.p[(i + 1) % 4];
        if (a.x != b.x || a.y != b.y) edges.emplace_back(a, b);
    }
    return edges;
}

// The stretch [t0, t1] of segment a -> b inside the quad; false when none.
bool InsideStretch(TFPoint a, TFPoint b, const TQuad &q, double *t0, double *t1) {
    double lo = 0, hi = 1;
    for (const auto &[e0, e1] : Edges(q)) {
        // Inside is left of every edge: f(t) = fa + t (fb - fa) >= 0.
        const double fa = Cross(e0, e1, a), fb = Cross(e0, e1, b);
        if (fa < 0 && fb < 0) return false;
        if (fa < 0) lo = std::max(lo, fa / (fa - fb));
        if (fb < 0) hi = std::min(hi, fa / (fa - fb));
        if (lo >= hi) return false;
    }
    *t0 = lo;
    *t1 = hi;
    return true;
}

TFPoint At(TFPoint a, TFPoint b, double t) { return {a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)}; }

// One closed outline clipped to the side of line a -> b where keep() holds
// (Sutherland-Hodgman): inside that half-plane the winding stays.
std::vector<TFPoint> ClipToSide(const std::vector<TFPoint> &poly, TFPoint a, TFPoint b, bool left) {
    std::vector<TFPoint> out;
    const size_t n = poly.size();
    auto side = [&](TFPoint p) { return left ? Cross(a, b, p) : -Cross(a, b, p); };
    for (size_t i = 0; i < n; ++i) {
        const TFPoint p = poly[i], q = poly[(i + 1) % n];
        const double sp = side(p), sq = side(q);
        if (sp >= 0) out.push_back(p);
        if ((sp >= 0) != (sq >= 0)) out.push_back(At(p, q, sp / (sp - sq)));
    }
    return out;
}

}  // namespace

std::vector<CutLoop> FlattenedSubpaths(const GfxPathData &path) {
    std::vector<CutLoop> loops;
    const int n = path.getLength();
    for (int i = 0; i < n; ++i) {
        const uint8_t f = path.getFlags(i);
        const TFPoint p{path.getX(i), path.getY(i)};
        if ((f & pathFirst) || loops.empty()) {
            loops.emplace_back();
            loops.back().points.push_back(p);
        } else if ((f & pathCurve) && i + 2 < n && !loops.back().points.empty()) {
            const TFPoint p0 = loops.back().points.back(), p1 = p, p2{path.getX(i + 1), path.getY(i + 1)},
                          p3{path.getX(i + 2), path.getY(i + 2)};
            const int steps = CurveSteps(p0, p1, p2, p3);
            for (int s = 1; s <= steps; ++s) {
                const double t = double(s) / steps, u = 1 - t;
                const double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
                loops.back().points.push_back(
                    {a * p0.x + b * p1.x + c * p2.x + d * p3.x, a * p0.y + b * p1.y + c * p2.y + d * p3.y});
            }
            i += 2;
        } else {
            loops.back().points.push_back(p);
        }
        const uint8_t last = path.getFlags(i);
        if ((last & pathLast) && (last & pathClosed)) loops.back().closed = true;
    }
    return loops;
}

bool LinesEnterQuads(const std::vector<CutLoop> &loops, const std::vector<TQuad> &quads) {
    for (const TQuad &q : quads) {
        if (Degenerate(q)) continue;
        for (const CutLoop &l : loops) {
            const size_t n = l.points.size();
            for (size_t i = 0; i + 1 < n + (l.closed ? 1 : 0); ++i) {
                double t0, t1;
                if (InsideStretch(l.points[i], l.points[(i + 1) % n], q, &t0, &t1) && t1 - t0 > kInsideShare)
                    return true;
            }
        }
    }
    return false;
}

bool FillMinusQuads(std::vector<CutLoop> &loops, const std::vector<TQuad> &quads) {
    for (const TQuad &q : quads) {
        if (Degenerate(q)) continue;
        const auto edges = Edges(q);
        std::vector<CutLoop> next;
        for (const CutLoop &l : loops) {
            if (l.points.size() < 3) continue;
            // The outside of the quad in disjoint convex pieces: right of
            // edge i and left of the edges before it.
            for (size_t i = 0; i < edges.size(); ++i) {
                std::vector<TFPoint> piece = ClipToSide(l.points, edges[i].first, edges[i].second, false);
                for (size_t j = 0; j < i && piece.size() >= 3; ++j)
                    piece = ClipToSide(piece, edges[j].first, edges[j].second, true);
                if (piece.size() >= 3) next.push_back({std::move(piece), true});
            }
            if (next.size() > kMaxCutLoops) return false;
        }
        loops = std::move(next);
    }
    return true;
}

std::vector<CutLoop> LinesMinusQuads(const std::vector<CutLoop> &lines, const std::vector<TQuad> &quads) {
    std::vector<CutLoop> current = lines;
    for (const TQuad &q : quads) {
        if (Degenerate(q)) continue;
        std::vector<CutLoop> next;
        for (const CutLoop &l : current) {
            const size_t n = l.points.size();
            const size_t segments = n < 2 ? 0 : n - 1 + (l.closed ? 1 : 0);
            CutLoop piece;
            auto flush = [&]() {
                if (piece.points.size() >= 2) next.push_back(piece);
                piece.points.clear();
            };
            for (size_t i = 0; i < segments; ++i) {
                const TFPoint a = l.points[i], b = l.points[(i + 1) % n];
                if (piece.points.empty()) piece.points.push_back(a);
                double t0, t1;
                if (InsideStretch(a, b, q, &t0, &t1) && t1 - t0 > kInsideShare) {
                    if (t0 > 0) piece.points.push_back(At(a, b, t0));
                    flush();
                    if (t1 < 1)
                        piece.points.push_back(At(a, b, t1));
                    else
                        continue;
                }
                piece.points.push_back(b);
            }
            flush();
        }
        current = std::move(next);
    }
    return current;
}

void WriteCutLoops(std::string &out, const std::vector<CutLoop> &loops) {
    for (const CutLoop &l : loops) {
        for (size_t i = 0; i < l.points.size(); ++i) {
            XObjScanOutputDev::WriteContentNumber(out, l.points[i].x);
            out += ' ';
            XObjScanOutputDev::WriteContentNumber(out, l.points[i].y);
            out += i == 0 ? " m\n" : " l\n";
        }
        if (l.closed) out += "h\n";
    }
}
