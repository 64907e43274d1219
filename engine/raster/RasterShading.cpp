// Solid triangles for the shading fills: each triangle is walked row by row
// through the triangle span converter and painted in whole pixels, so that
// neighbouring pieces of a shading meet without anti-aliased seams.
#include <algorithm>
#include <cstring>
#include <vector>

#include "geometry/TriangleSpanner.h"
#include "raster/RasterClipRegion.h"
#include "raster/RasterCore.h"

namespace {

// Vertices are kept within this many pixels of the origin so that the span
// converter's differences fit 32 bits; nothing that far away is ever on a
// pixmap.
constexpr double kTriangleCoordLimit = 1 << 29;

int TriangleCoord(double v) {
    if (!(v > -kTriangleCoordLimit)) return RasterFloor(-kTriangleCoordLimit);  // NaN too
    return RasterFloor(std::min(v, kTriangleCoordLimit));
}

// The integer device vertices of a triangle (points: six doubles).
void DeviceTriangle(const double *points, const double *m, int *v) {
    for (int k = 0; k < 3; ++k) {
        double x = points[2 * k], y = points[2 * k + 1];
        if (m) {
            const double tx = m[0] * x + m[2] * y + m[4];
            y = m[1] * x + m[3] * y + m[5];
            x = tx;
        }
        v[2 * k] = TriangleCoord(x);
        v[2 * k + 1] = TriangleCoord(y);
    }
}

// The pixel box of count integer triangles, widened one column to the left
// as the spans are.
void TriangleBox(const int *v, int count, int *box) {
    box[0] = box[2] = v[0];
    box[1] = box[3] = v[1];
    for (int i = 1; i < 3 * count; ++i) {
        box[0] = std::min(box[0], v[2 * i]);
        box[2] = std::max(box[2], v[2 * i]);
        box[1] = std::min(box[1], v[2 * i + 1]);
        box[3] = std::max(box[3], v[2 * i + 1]);
    }
    if (box[0] > 0) --box[0];
}

// Paints one integer triangle whose box has the clip result r (inside or
// partly inside); shared by the single and the list fill.
void PaintClippedTriangle(RasterCore &core, const int *v, const int *box, int r) {
    RasterDrawParams *st = core.state.get();
    const RasterClipRegion *clip = st->clip;
    TriangleSpanner spanner;
    spanner.Init(v[0], v[1], v[2], v[3], v[4], v[5]);
    const bool usesShape = r == RasterClipRegion::rectPartial && clip->pathCount > 0;
    RasterPaintPipe pipe;
    core.initPaintPipe(&pipe, st->fillColor, static_cast<uint8_t>(RasterRound(st->fillAlpha * 255)), usesShape, false);
    if (r == RasterClipRegion::rectInside) {
        for (int y = box[1]; y <= box[3]; ++y) {
            int xl, xr;
            if (!spanner.GetSpan(y, &xl, &xr)) continue;
            if (xl > 0) --xl;
            if (xl <= xr) (core.*pipe.run)(&pipe, xl, xr, y, nullptr, nullptr);
        }
        return;
    }
    const int xMin = std::max(box[0], clip->pixelXMin), xMax = std::min(box[2], clip->pixelXMax);
    const int yMin = std::max(box[1], clip->pixelYMin), yMax = std::min(box[3], clip->pixelYMax);
    for (int y = yMin; y <= yMax; ++y) {
        int xl, xr;
        if (!spanner.GetSpan(y, &xl, &xr)) continue;
        if (xl > 0) --xl;
        xl = std::max(xl, xMin);
        xr = std::min(xr, xMax);
        if (xr < xl) continue;
        if (!usesShape) {
            (core.*pipe.run)(&pipe, xl, xr, y, nullptr, nullptr);
            continue;
        }
        memset(core.rowShape + xl, 255, static_cast<size_t>(xr - xl + 1));
        if (clip->trimSpan(core.rowShape, y, xl, xr)) (core.*pipe.run)(&pipe, xl, xr, y, core.rowShape + xl, nullptr);
    }
}

}  // namespace

int RasterCore::fillTriangle(double x0, double y0, double x1, double y1, double x2, double y2, const double *matrix) {
    const double points[6] = {x0, y0, x1, y1, x2, y2};
    int v[6], box[4];
    DeviceTriangle(points, matrix, v);
    TriangleBox(v, 1, box);
    const int r = state->clip->classifyRect(box[0], box[1], box[2], box[3]);
    if (r != RasterClipRegion::rectOutside) PaintClippedTriangle(*this, v, box, r);
    return resultOk;
}

int RasterCore::fillTriangles(const double *points, int count, const double *matrix) {
    if (count <= 0) return resultOk;
    std::vector<int> v(static_cast<size_t>(count) * 6);
    for (int i = 0; i < count; ++i) DeviceTriangle(points + 6 * i, matrix, &v[static_cast<size_t>(6 * i)]);
    int box[4];
    TriangleBox(v.data(), count, box);
    const int r = state->clip->classifyRect(box[0], box[1], box[2], box[3]);
    if (r == RasterClipRegion::rectOutside) return resultOk;
    if (r == RasterClipRegion::rectInside) {
        // One pipe for the whole list: every triangle lies inside the clip.
        RasterPaintPipe pipe;
        initPaintPipe(&pipe, state->fillColor, static_cast<uint8_t>(RasterRound(state->fillAlpha * 255)), false, false);
        for (int i = 0; i < count; ++i) {
            const int *t = &v[static_cast<size_t>(6 * i)];
            TriangleSpanner spanner;
            spanner.Init(t[0], t[1], t[2], t[3], t[4], t[5]);
            for (int y = spanner.y0; y <= spanner.y2; ++y) {
                int xl, xr;
                if (!spanner.GetSpan(y, &xl, &xr)) continue;
                if (xl > 0) --xl;
                if (xl <= xr) (this->*pipe.run)(&pipe, xl, xr, y, nullptr, nullptr);
            }
        }
        return resultOk;
    }
    for (int i = 0; i < count; ++i) {
        const int *t = &v[static_cast<size_t>(6 * i)];
        int own[4];
        TriangleBox(t, 1, own);
        const int rt = state->clip->classifyRect(own[0], own[1], own[2], own[3]);
        if (rt != RasterClipRegion::rectOutside) PaintClippedTriangle(*this, t, own, rt);
    }
    return resultOk;
}

int RasterCore::fillAnnulus(int segments, double *work, const double *cosTable, const double *sinTable,
                            const double *matrix, double xa, double ya, double ra, double xb, double yb, double rb) {
    const bool disc = xa == xb && ya == yb && rb == 0;
    int count = 0;
    double *w = work;
    auto add = [&](double ax, double ay, double bx, double by, double cx, double cy) {
        w[0] = ax;
        w[1] = ay;
        w[2] = bx;
        w[3] = by;
        w[4] = cx;
        w[5] = cy;
        w += 6;
        ++count;
    };
    for (int k = 1; k <= segments; ++k) {
        // The last segment closes back to the first point.
        const int j = k == segments ? 0 : k;
        const double ax0 = xa + ra * cosTable[k - 1], ay0 = ya + ra * sinTable[k - 1];
        const double ax1 = xa + ra * cosTable[j], ay1 = ya + ra * sinTable[j];
        if (disc) {
            add(xa, ya, ax0, ay0, ax1, ay1);
            continue;
        }
        const double bx0 = xb + rb * cosTable[k - 1], by0 = yb + rb * sinTable[k - 1];
        const double bx1 = xb + rb * cosTable[j], by1 = yb + rb * sinTable[j];
        add(ax0, ay0, ax1, ay1, bx1, by1);
        add(bx0, by0, bx1, by1, ax0, ay0);
    }
    return fillTriangles(work, count, matrix);
}
