#pragma once
// Curve flattening without recursion, shared by the rasterizer's scanner,
// its edge tables and the stroke outlines.
#include <cstdint>
#include <cstdlib>

namespace tavro {

// A curve is split at most ten times: 1024 pieces, 1025 stored points.
constexpr int kCurveMaxIndex = 1024;
constexpr int kCurveSlots = kCurveMaxIndex + 1;

// Bound on what one path may grow into while it is flattened, so hostile
// curves or coordinates end in a coarser drawing, never exhaustion.
constexpr int kMaxFlattenedPoints = 1 << 24;

// Scratch for curve flattening: x and y arrays of 1025 x 3 doubles (point,
// first control, second control of the piece starting there) and the
// 1025-entry `next` chain. Allocated on first use, reused for every curve.
void EnsureCurveScratch(double *&xs, double *&ys, int *&next);

// The flattening scratch of EnsureCurveScratch, kept from call to call.
struct CurveScratch {
    double *xs = nullptr, *ys = nullptr;
    int *next = nullptr;
    CurveScratch() = default;
    CurveScratch(const CurveScratch &) = delete;
    CurveScratch &operator=(const CurveScratch &) = delete;
    ~CurveScratch() {
        std::free(xs);
        std::free(ys);
        std::free(next);
    }
};

// Flattens one cubic without recursion. `lin` is null to test flatness on the
// given coordinates, or the linear part (a, b, c, d) of the matrix that takes
// them to device space. emit(xa, ya, xb, yb) receives each straight piece in
// the input coordinates, in curve order.
template <class Emit>
inline void FlattenCurve(double *xs, double *ys, int *next, double x0, double y0, double x1, double y1, double x2,
                         double y2, double x3, double y3, double flatness, const double *lin, Emit &&emit) {
    const double flat2 = flatness * flatness;
    xs[0] = x0, xs[1] = x1, xs[2] = x2;
    ys[0] = y0, ys[1] = y1, ys[2] = y2;
    xs[3 * kCurveMaxIndex] = x3;
    ys[3 * kCurveMaxIndex] = y3;
    next[0] = kCurveMaxIndex;
    int i = 0;
    while (i < kCurveMaxIndex) {
        const int j = next[i];
        const double xi = xs[3 * i], yi = ys[3 * i];
        const double c1x = xs[3 * i + 1], c1y = ys[3 * i + 1];
        const double c2x = xs[3 * i + 2], c2y = ys[3 * i + 2];
        const double xj = xs[3 * j], yj = ys[3 * j];
        const double mx = (xi + xj) * 0.5, my = (yi + yj) * 0.5;
        bool flat = j == i + 1;
        if (!flat) {
            double d1x = c1x - mx, d1y = c1y - my, d2x = c2x - mx, d2y = c2y - my;
            if (lin) {
                const double t1x = lin[0] * d1x + lin[2] * d1y, t1y = lin[1] * d1x + lin[3] * d1y;
                const double t2x = lin[0] * d2x + lin[2] * d2y, t2y = lin[1] * d2x + lin[3] * d2y;
                d1x = t1x, d1y = t1y, d2x = t2x, d2y = t2y;
            }
            // A curve whose points are not numbers (from a broken matrix)
            // is drawn as its chord, not halved into every piece there is.
            flat = !(d1x * d1x + d1y * d1y > flat2 || d2x * d2x + d2y * d2y > flat2);
        }
        if (flat) {
            emit(xi, yi, xj, yj);
            i = j;
            continue;
        }
        // de Casteljau halves.
        const double ax = (xi + c1x) * 0.5, ay = (yi + c1y) * 0.5;
        const double bx = (c1x + c2x) * 0.5, by = (c1y + c2y) * 0.5;
        const double cx = (c2x + xj) * 0.5, cy = (c2y + yj) * 0.5;
        const double dx = (ax + bx) * 0.5, dy = (ay + by) * 0.5;
        const double ex = (bx + cx) * 0.5, ey = (by + cy) * 0.5;
        const double kx = (dx + ex) * 0.5, ky = (dy + ey) * 0.5;
        const int k = (i + j) / 2;
        xs[3 * i + 1] = ax, ys[3 * i + 1] = ay;
        xs[3 * i + 2] = dx, ys[3 * i + 2] = dy;
        xs[3 * k] = kx, ys[3 * k] = ky;
        xs[3 * k + 1] = ex, ys[3 * k + 1] = ey;
        xs[3 * k + 2] = cx, ys[3 * k + 2] = cy;
        next[i] = k;
        next[k] = j;
    }
}

}  // namespace tavro
