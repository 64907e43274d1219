#include "geometry/StrokeOutline.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "geometry/CurveFlattening.h"

namespace tavro {

namespace {

constexpr double kArc = 0.55228475;  // quarter-circle control offset per radius
// A dash period shorter than this many device pixels cannot be resolved (a
// quarter pixel is one anti-aliasing sample); such segments are stroked
// solid rather than cut into countless invisible dashes.
constexpr double kMinDashPeriod = 0.25;
// Dash steps allowed per path beyond one per pixel of the clip.
constexpr int64_t kDashBaseBudget = 65536;

inline int FloorClamped(double v) {
    if (!(v > -2147483647.0)) return -2147483647;
    return v < 2147483647.0 ? static_cast<int>(std::floor(v)) : 2147483647;
}

// Clips the device segment (x0, y0)-(x1, y1) to a rectangle; the visible
// part is the parameter range [t0, t1] of 0..1.
bool ClipParam(double x0, double y0, double x1, double y1, double rx0, double ry0, double rx1, double ry1, double &t0,
               double &t1) {
    t0 = 0, t1 = 1;
    const double dx = x1 - x0, dy = y1 - y0;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {x0 - rx0, rx1 - x0, y0 - ry0, ry1 - y0};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0) {
            if (!(q[i] >= 0)) return false;
            continue;
        }
        const double r = q[i] / p[i];
        if (p[i] < 0) {
            if (r > t1) return false;
            if (r > t0) t0 = r;
        } else {
            if (r < t0) return false;
            if (r < t1) t1 = r;
        }
    }
    return t0 <= t1;
}

}  // namespace

std::unique_ptr<RasterVectorPath> FlattenPathCurves(const RasterVectorPath *path, double flatness, const double *matrix,
                                                    CurveScratch &scratch) {
    auto out = std::make_unique<RasterVectorPath>(path->length);
    const double lin[4] = {matrix[0], matrix[1], matrix[2], matrix[3]};
    const int n = path->length;
    int i = 0;
    while (i < n) {
        const uint8_t f = path->flags[i];
        int endIndex = i;
        if (f & RasterVectorPath::flagFirst) {
            out->moveTo(path->points[i].x, path->points[i].y);
        } else if ((f & RasterVectorPath::flagCurve) && i + 2 < n && i > 0) {
            endIndex = i + 2;
            const RasterPathPoint *p = path->points + i;
            const RasterPathPoint &c = path->points[i - 1];
            if (out->length + kCurveMaxIndex > kMaxFlattenedPoints) {
                out->lineTo(p[2].x, p[2].y);  // past the size bound curves become chords
            } else {
                EnsureCurveScratch(scratch.xs, scratch.ys, scratch.next);
                FlattenCurve(scratch.xs, scratch.ys, scratch.next, c.x, c.y, p[0].x, p[0].y, p[1].x, p[1].y, p[2].x,
                             p[2].y, flatness, lin,
                             [o = out.get()](double, double, double xb, double yb) { o->lineTo(xb, yb); });
            }
        } else {
            out->lineTo(path->points[i].x, path->points[i].y);
        }
        const uint8_t fe = path->flags[endIndex];
        if ((fe & RasterVectorPath::flagClosed) && (fe & RasterVectorPath::flagLast)) out->close(0);
        i = endIndex + 1;
    }
    return out;
}

std::unique_ptr<RasterVectorPath> DashPath(const RasterVectorPath *path, const StrokeStyle &style,
                                           const StrokeArea &area) {
    auto out = std::make_unique<RasterVectorPath>();
    const StrokeStyle *st = &style;
    const int n = st->dashCount;
    const double *arr = st->dashArray;
    if (n <= 0 || !arr) return out;
    auto entry = [arr](int i) { return arr[i] > 0 ? arr[i] : 0.0; };
    double sum = 0, onSum = 0;
    for (int i = 0; i < n; ++i) {
        sum += entry(i);
        if (!(i & 1) || (n & 1)) onSum += entry(i);
    }
    if (!(sum > 0) || !std::isfinite(sum)) return out;
    const StrokeArea *clip = &area;
    if (clip->isEmpty()) return out;

    // Starting entry from the phase.
    double phase = std::isfinite(st->dashPhase) ? st->dashPhase : 0;
    phase -= std::floor(phase / sum) * sum;
    if (!(phase >= 0 && phase < sum)) phase = 0;
    int idx0 = 0;
    bool on0 = true;
    if (phase > 0 && phase >= entry(0)) {
        do {
            phase -= entry(idx0);
            ++idx0;
            on0 = !on0;
        } while (idx0 < n - 1 && entry(idx0) <= phase);
    }
    const double rem0 = std::max(0.0, entry(idx0) - phase);

    // Only what can reach the clip is cut into dashes: the clip grown by the
    // stroke's reach in device pixels.
    const double *m = st->matrix;
    double reach = st->lineWidth;
    if (st->lineJoin == kLineJoinMiter && st->miterLimit > 1) reach *= st->miterLimit;
    if (st->lineCap == kLineCapProjecting) reach *= kProjectingCapReach;
    const double norm = std::sqrt(m[0] * m[0] + m[1] * m[1] + m[2] * m[2] + m[3] * m[3]);
    double grow = reach * norm + st->minLineWidth + 2;
    if (!std::isfinite(grow)) grow = 1e300;
    const double rx0 = clip->xMin - grow, ry0 = clip->yMin - grow, rx1 = clip->xMax + grow, ry1 = clip->yMax + grow;
    const double period = (n & 1) ? 2 * sum : sum;
    const bool solidDrawsSomething = onSum > 0 || st->lineCap == kLineCapRound;
    int64_t budget = clip->pixelCount() + kDashBaseBudget;

    int idx = idx0;
    bool on = on0, newDash = true;
    double rem = rem0;
    auto step = [&]() {
        idx = idx + 1 < n ? idx + 1 : 0;
        rem = entry(idx);
        on = !on;
        newDash = true;
    };
    // Moves the pattern along `len` without emitting anything.
    auto advance = [&](double len) {
        if (!(len > 0)) return;
        if (len < rem) {
            rem -= len;
            return;
        }
        len -= rem;
        step();
        len = std::fmod(len, period);
        for (int guard = 0; guard < 2 * n + 2 && len >= rem; ++guard) {
            len -= rem;
            step();
        }
        rem = std::max(0.0, rem - len);
    };
    auto onPiece = [&](double xa, double ya, double xb, double yb) {
        if (newDash) {
            out->moveTo(xa, ya);
            newDash = false;
        }
        out->lineTo(xb, yb);
    };

    const int np = path->length;
    double px = 0, py = 0;
    for (int i = 0; i < np; ++i) {
        const RasterPathPoint q = path->points[i];
        if (path->flags[i] & RasterVectorPath::flagFirst) {
            // Every subpath restarts the pattern.
            idx = idx0, on = on0, rem = rem0, newDash = true;
            px = q.x, py = q.y;
            continue;
        }
        const double dx = q.x - px, dy = q.y - py;
        const double t = dy == 0 ? std::fabs(dx) : std::sqrt(dx * dx + dy * dy);
        const double sx = px, sy = py;
        px = q.x, py = q.y;
        if (!(t > 0) || !std::isfinite(t)) continue;
        const double dx0 = m[0] * sx + m[2] * sy + m[4], dy0 = m[1] * sx + m[3] * sy + m[5];
        const double dx1 = m[0] * q.x + m[2] * q.y + m[4], dy1 = m[1] * q.x + m[3] * q.y + m[5];
        double f0, f1;
        if (!ClipParam(dx0, dy0, dx1, dy1, rx0, ry0, rx1, ry1, f0, f1)) {
            advance(t);
            newDash = true;
            continue;
        }
        const double s0 = f0 * t, s1 = f1 * t;
        if (s0 > 0) {
            advance(s0);
            newDash = true;
        }
        double cx = sx + f0 * dx, cy = sy + f0 * dy;
        const double ex = sx + f1 * dx, ey = sy + f1 * dy;
        double L = s1 - s0;
        const double ddx = dx1 - dx0, ddy = dy1 - dy0;
        const double scale = std::sqrt(ddx * ddx + ddy * ddy) / t;
        bool solid = budget <= 0 || sum * scale < kMinDashPeriod;
        while (!solid && L > 0) {
            if (--budget <= 0) {
                solid = true;
                break;
            }
            if (rem >= L) {
                if (on) onPiece(cx, cy, ex, ey);
                rem -= L;
                L = 0;
                cx = ex, cy = ey;
            } else {
                const double fr = rem / L;
                const double nx = cx + fr * (ex - cx), ny = cy + fr * (ey - cy);
                if (on) onPiece(cx, cy, nx, ny);
                L -= rem;
                cx = nx, cy = ny;
                rem = 0;
            }
            if (rem <= 0) step();
        }
        if (solid && L > 0) {
            // Unresolvably fine dashes look like a solid line.
            if (solidDrawsSomething) {
                onPiece(cx, cy, ex, ey);
                advance(L);
                newDash = !on;
            } else {
                advance(L);
                newDash = true;
            }
        }
        if (s1 < t) {
            advance(t - s1);
            newDash = true;
        }
    }
    return out;
}

std::unique_ptr<RasterVectorPath> StrokeOutline(const RasterVectorPath *path, double lineWidth,
                                                const StrokeStyle &style, const StrokeArea &area,
                                                CurveScratch &scratch) {
    const StrokeStyle *st = &style;
    std::unique_ptr<RasterVectorPath> flat, dashed;
    const RasterVectorPath *src = path;
    if (path->curveCount > 0) {
        flat = FlattenPathCurves(path, st->flatness, st->matrix, scratch);
        src = flat.get();
    }
    if (st->dashCount > 0) {
        dashed = DashPath(src, style, area);
        src = dashed.get();
    }
    auto out = std::make_unique<RasterVectorPath>();
    const double h = lineWidth * 0.5, k = kArc * h;
    double b = 0;
    if (lineWidth != 0) {
        double f = 1;
        if (st->lineJoin == kLineJoinMiter && st->miterLimit > 1) f = st->miterLimit;
        if (st->lineCap == kLineCapProjecting && f < kProjectingCapReach) f = kProjectingCapReach;
        b = f * lineWidth;
    }
    const double *m = st->matrix;
    const int cap = st->lineCap, join = st->lineJoin;
    const bool adjust = st->strokeAdjust;
    auto culled = [&](double x0, double y0, double x1, double y1) {
        const double xs[4] = {x0, x1, x1, x0}, ys[4] = {y0, y0, y1, y1};
        double bx0 = 0, by0 = 0, bx1 = 0, by1 = 0;
        for (int i = 0; i < 4; ++i) {
            const double dx = m[0] * xs[i] + m[2] * ys[i] + m[4], dy = m[1] * xs[i] + m[3] * ys[i] + m[5];
            if (i == 0 || dx < bx0) bx0 = dx;
            if (i == 0 || dx > bx1) bx1 = dx;
            if (i == 0 || dy < by0) by0 = dy;
            if (i == 0 || dy > by1) by1 = dy;
        }
        return area.outside(FloorClamped(bx0), FloorClamped(by0), FloorClamped(bx1), FloorClamped(by1));
    };
    auto circle = [&](double x, double y) {
        out->moveTo(x + h, y);
        out->curveTo(x + h, y + k, x + k, y + h, x, y + h);
        out->curveTo(x - k, y + h, x - h, y + k, x - h, y);
        out->curveTo(x - h, y - k, x - k, y - h, x, y - h);
        out->curveTo(x + k, y - h, x + h, y - k, x + h, y);
        out->close(0);
    };
    using Seg = StrokeFrame;
    auto join2 = [&](const Seg &p, const Seg &s) {
        if (join == kLineJoinRound) {
            circle(s.ax, s.ay);
            return;
        }
        const double dot = -(p.ux * s.ux + p.uy * s.uy);
        double r, e;
        if (dot > 0.9999) {
            r = (st->miterLimit + 1) * (st->miterLimit + 1);
            e = 0;
        } else {
            r = std::max(1.0, 2 / (1 - dot));
            e = std::sqrt(r - 1);
        }
        const bool miter = join == kLineJoinMiter && std::sqrt(r) <= st->miterLimit;
        const double vx = s.ax, vy = s.ay;
        const double cross = p.ux * s.uy - p.uy * s.ux;
        out->moveTo(vx, vy);
        if (cross < 0) {
            out->lineTo(vx + s.ox, vy + s.oy);
            if (miter) out->lineTo(vx + p.ox + e * h * p.ux, vy + p.oy + e * h * p.uy);
            out->lineTo(vx + p.ox, vy + p.oy);
        } else {
            out->lineTo(vx - p.ox, vy - p.oy);
            if (miter) out->lineTo(vx - p.ox + e * h * p.ux, vy - p.oy + e * h * p.uy);
            out->lineTo(vx - s.ox, vy - s.oy);
        }
        out->close(0);
    };

    std::vector<RasterPathPoint> pts;
    auto subpath = [&](bool closed) {
        const int n = static_cast<int>(pts.size());
        if (n == 0) return;
        if (n == 1) {
            if (cap == kLineCapRound) circle(pts[0].x, pts[0].y);
            return;
        }
        if (closed && (pts[n - 1].x != pts[0].x || pts[n - 1].y != pts[0].y)) pts.push_back(pts[0]);
        const int segs = static_cast<int>(pts.size()) - 1;
        Seg prev{}, first{};
        bool prevValid = false, firstValid = false;
        for (int i = 0; i < segs; ++i) {
            const RasterPathPoint A = pts[static_cast<size_t>(i)], B = pts[static_cast<size_t>(i) + 1];
            if (culled(std::min(A.x, B.x) - b, std::min(A.y, B.y) - b, std::max(A.x, B.x) + b,
                       std::max(A.y, B.y) + b)) {
                prevValid = false;
                continue;
            }
            const Seg s = MakeStrokeFrame(A, B, h);
            const double hux = h * s.ux, huy = h * s.uy;
            const bool startCap = !closed && i == 0, endCap = !closed && i == segs - 1;
            const int start = out->length;
            // Edges paired by stroke-adjust hints: the two cross edges and the two sides.
            int crossStart = start, sideMinus = start + 1, crossEnd = -1, sidePlus = -1;
            out->moveTo(A.x + s.ox, A.y + s.oy);
            if (startCap && cap == kLineCapRound) {
                out->curveTo(A.x + s.ox - k * s.ux, A.y + s.oy - k * s.uy, A.x - hux + k * s.ox / h,
                             A.y - huy + k * s.oy / h, A.x - hux, A.y - huy);
                out->curveTo(A.x - hux - k * s.ox / h, A.y - huy - k * s.oy / h, A.x - s.ox - k * s.ux,
                             A.y - s.oy - k * s.uy, A.x - s.ox, A.y - s.oy);
            } else if (startCap && cap == kLineCapProjecting) {
                out->lineTo(A.x + s.ox - hux, A.y + s.oy - huy);
                crossStart = out->length - 1;
                out->lineTo(A.x - s.ox - hux, A.y - s.oy - huy);
                sideMinus = out->length - 1;
                out->lineTo(A.x - s.ox, A.y - s.oy);
            } else {
                out->lineTo(A.x - s.ox, A.y - s.oy);
            }
            out->lineTo(B.x - s.ox, B.y - s.oy);
            crossEnd = out->length - 1;
            if (endCap && cap == kLineCapRound) {
                out->curveTo(B.x - s.ox + k * s.ux, B.y - s.oy + k * s.uy, B.x + hux - k * s.ox / h,
                             B.y + huy - k * s.oy / h, B.x + hux, B.y + huy);
                out->curveTo(B.x + hux + k * s.ox / h, B.y + huy + k * s.oy / h, B.x + s.ox + k * s.ux,
                             B.y + s.oy + k * s.uy, B.x + s.ox, B.y + s.oy);
            } else if (endCap && cap == kLineCapProjecting) {
                out->lineTo(B.x - s.ox + hux, B.y - s.oy + huy);
                crossEnd = out->length - 1;
                out->lineTo(B.x + s.ox + hux, B.y + s.oy + huy);
                sidePlus = out->length - 1;
                out->lineTo(B.x + s.ox, B.y + s.oy);
            } else {
                out->lineTo(B.x + s.ox, B.y + s.oy);
            }
            if (sidePlus < 0) sidePlus = out->length - 1;
            out->close(adjust ? 1 : 0);
            if (adjust && !(cap == kLineCapRound && (startCap || endCap))) {
                out->addHint(crossStart, crossEnd, start, out->length - 1);
                out->addHint(sideMinus, sidePlus, start, out->length - 1);
            }
            if (i > 0 && prevValid) join2(prev, s);
            if (i == 0) {
                first = s;
                firstValid = true;
            }
            prev = s;
            prevValid = true;
        }
        if (closed && segs >= 2 && firstValid && prevValid) join2(prev, first);
    };

    bool closed = false;
    for (int i = 0; i < src->length; ++i) {
        const uint8_t f = src->flags[i];
        const RasterPathPoint p = src->points[i];
        if (f & RasterVectorPath::flagFirst) {
            subpath(closed);
            pts.clear();
            closed = false;
        }
        if (pts.empty() || pts.back().x != p.x || pts.back().y != p.y) pts.push_back(p);
        if ((f & RasterVectorPath::flagClosed) && !(f & RasterVectorPath::flagFirst)) closed = true;
    }
    subpath(closed);
    return out;
}

}  // namespace tavro
