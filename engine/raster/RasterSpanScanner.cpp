#include "raster/RasterSpanScanner.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "core/Memory.h"
#include "raster/RasterEdgeTable.h"
#include "raster/RasterPixmap.h"

namespace {

using tavro::kAAShift;
using tavro::kAASize;

// Scanner coordinates are held well inside the int range, so hostile
// coordinates cannot overflow the row and column arithmetic.
constexpr double kCoordLimit = 536870912.0;  // 2^29
// Beyond this many records further boundary pieces are dropped: a bound on
// memory for absurd inputs, far above any real page.
constexpr int kMaxIntersections = 1 << 24;

inline double ClampCoord(double v) {
    if (!(v > -kCoordLimit)) return -kCoordLimit;  // also NaN
    return v < kCoordLimit ? v : kCoordLimit;
}
// floor for values already inside the int range.
inline int FloorInt(double v) {
    const int i = static_cast<int>(v);
    return i - (v < static_cast<double>(i));
}
inline int CeilInt(double v) {
    const int i = static_cast<int>(v);
    return i + (v > static_cast<double>(i));
}
inline double ClampInto(double v, double lo, double hi) {
    if (!(v >= lo)) return lo;
    return v > hi ? hi : v;
}

// Bits a..b (inclusive) of a most-significant-bit-first row.
inline void SetBits(uint8_t *row, int a, int b) {
    const int ba = a >> 3, bb = b >> 3;
    const uint8_t ma = static_cast<uint8_t>(0xFF >> (a & 7));
    const uint8_t mb = static_cast<uint8_t>(0xFF << (7 - (b & 7)));
    if (ba == bb) {
        row[ba] |= ma & mb;
    } else {
        row[ba] |= ma;
        if (bb > ba + 1) memset(row + ba + 1, 0xFF, static_cast<size_t>(bb - ba - 1));
        row[bb] |= mb;
    }
}
inline void ClearBits(uint8_t *row, int a, int b) {
    const int ba = a >> 3, bb = b >> 3;
    const uint8_t ma = static_cast<uint8_t>(0xFF >> (a & 7));
    const uint8_t mb = static_cast<uint8_t>(0xFF << (7 - (b & 7)));
    if (ba == bb) {
        row[ba] &= static_cast<uint8_t>(~(ma & mb));
    } else {
        row[ba] &= static_cast<uint8_t>(~ma);
        if (bb > ba + 1) memset(row + ba + 1, 0, static_cast<size_t>(bb - ba - 1));
        row[bb] &= static_cast<uint8_t>(~mb);
    }
}

constexpr double kArc = 0.55228475;  // quarter-circle control offset per radius

}  // namespace

struct RasterSpanScanner::StrokeSegment : tavro::StrokeFrame {
    double c[8];  // device corners A+o, A-o, B-o, B+o
};

RasterSpanScanner::RasterSpanScanner(int evenOddA, int antialiasA, int yMinA, int yMaxA, int xMinA, int xMaxA)
    : evenOdd(evenOddA), antialias(antialiasA), xMin(1), yMin(1), xMax(0), yMax(0), pixelClipYMin(yMinA),
      pixelClipYMax(yMaxA), pixelClipXMin(xMinA), pixelClipXMax(xMaxA), intersections(nullptr), intersectionCount(0),
      intersectionCapacity(0), rowStart(nullptr), cursorRow(-1), cursorIndex(0), cursorCount(0), curveXs(nullptr),
      curveYs(nullptr), curveNext(nullptr), flatness(1.0), strokeWidth(0), strokeCap(0), strokeJoin(0),
      strokeAdjustOn(0), strokeMiterLimit(10), strokeExtent(0), bbXMin(INT_MAX), bbYMin(INT_MAX), bbXMax(INT_MIN),
      bbYMax(INT_MIN), full(false), strokePoints(nullptr), strokePointCapacity(0) {
    static const double identity[6] = {1, 0, 0, 1, 0, 0};
    memcpy(strokeMatrix, identity, sizeof(strokeMatrix));
    // Clip bounds in samples stay inside the coordinate limit.
    auto clampPixel = [](int v) { return v < -(1 << 26) ? -(1 << 26) : (v > (1 << 26) ? (1 << 26) : v); };
    pixelClipYMin = clampPixel(pixelClipYMin);
    pixelClipYMax = clampPixel(pixelClipYMax);
    pixelClipXMin = clampPixel(pixelClipXMin);
    pixelClipXMax = clampPixel(pixelClipXMax);
    if (antialias) {
        clipYMin = pixelClipYMin * kAASize;
        clipYMax = pixelClipYMax * kAASize + kAASize - 1;
        clipXMin = pixelClipXMin * kAASize;
        clipXMax = pixelClipXMax * kAASize + kAASize - 1;
    } else {
        clipYMin = pixelClipYMin;
        clipYMax = pixelClipYMax;
        clipXMin = pixelClipXMin;
        clipXMax = pixelClipXMax;
    }
}

RasterSpanScanner::~RasterSpanScanner() {
    free(intersections);
    free(rowStart);
    free(curveXs);
    free(curveYs);
    free(curveNext);
    free(strokePoints);
}

inline void RasterSpanScanner::extendBox(int x, int y) {
    if (x < bbXMin) bbXMin = x;
    if (x > bbXMax) bbXMax = x;
    if (y < bbYMin) bbYMin = y;
    if (y > bbYMax) bbYMax = y;
}

inline void RasterSpanScanner::addIntersection(int y, int x0, int x1, int count) {
    if (intersectionCount == intersectionCapacity) {
        if (full || intersectionCapacity >= kMaxIntersections) {
            full = true;
            return;
        }
        intersectionCapacity = intersectionCapacity > 0 ? 2 * intersectionCapacity : (antialias ? 64 : 16);
        intersections = static_cast<RasterIntersection *>(
            ReallocArray(intersections, intersectionCapacity, sizeof(RasterIntersection)));
    }
    // Columns beyond the clip are kept at the first column outside it, so
    // winding stays right while no span reaches into the clipped area.
    const int lo = clipXMin - 1, hi = clipXMax + 1;
    RasterIntersection &r = intersections[intersectionCount++];
    r.y = y;
    r.x0 = x0 < lo ? lo : (x0 > hi ? hi : x0);
    r.x1 = x1 < lo ? lo : (x1 > hi ? hi : x1);
    r.count = count;
}

// A boundary piece covers the columns its open extent passes through: the
// low end is floored, the high end is exclusive (ceil - 1), so an edge lying
// exactly on a pixel (or sample) boundary adds no column of its own and the
// winding alone decides; elsewhere this is the plain floor of both ends. Rows
// follow the same rule.
void RasterSpanScanner::addSegment(double x0, double y0, double x1, double y1) {
    if (antialias) {
        x0 *= kAASize;
        y0 *= kAASize;
        x1 *= kAASize;
        y1 *= kAASize;
    }
    x0 = ClampCoord(x0), y0 = ClampCoord(y0), x1 = ClampCoord(x1), y1 = ClampCoord(y1);
    if (y0 == y1) {
        const int r = FloorInt(y0);
        const double xl = x0 < x1 ? x0 : x1, xr = x0 < x1 ? x1 : x0;
        const int a = FloorInt(xl), b = CeilInt(xr) - 1;
        extendBox(a, r);
        extendBox(b, r);
        // On a row boundary it touches no row's inside.
        if (static_cast<double>(r) == y0 || b < a) return;
        if (r < clipYMin || r > clipYMax) return;
        if (b < clipXMin || a > clipXMax) return;
        addIntersection(r, a, b, 0);
        return;
    }
    const bool flipped = y0 > y1;
    const double yLo = flipped ? y1 : y0, yHi = flipped ? y0 : y1;
    const int rLo = FloorInt(yLo), rHi = CeilInt(yHi) - 1;
    const int count = evenOdd ? 1 : (flipped ? 1 : -1);
    const int r0 = rLo > clipYMin ? rLo : clipYMin;
    const int r1 = rHi < clipYMax ? rHi : clipYMax;
    // A row counts when the segment crosses its top line.
    auto rowCount = [&](int r) { return yLo <= static_cast<double>(r) ? count : 0; };
    if (x0 == x1) {
        const int fx = FloorInt(x0), cx = CeilInt(x0) - 1;
        extendBox(fx, rLo);
        extendBox(fx, rHi);
        int a = fx, b = cx;
        if (fx < clipXMin) {
            a = b = clipXMin - 1;
        } else if (cx > clipXMax) {
            a = b = clipXMax + 1;
        }
        for (int r = r0; r <= r1; ++r) addIntersection(r, a, b, rowCount(r));
        return;
    }
    const double xL = x0 < x1 ? x0 : x1, xR = x0 < x1 ? x1 : x0;
    const int fL = FloorInt(xL), fR = CeilInt(xR) - 1;
    extendBox(fL, rLo);
    extendBox(fR, rHi);
    if (fR < clipXMin || fL > clipXMax) {
        const int col = fR < clipXMin ? clipXMin - 1 : clipXMax + 1;
        for (int r = r0; r <= r1; ++r) addIntersection(r, col, col, rowCount(r));
        return;
    }
    const double dxdy = (x1 - x0) / (y1 - y0);
    for (int r = r0; r <= r1; ++r) {
        const double xa = ClampInto(x0 + (r - y0) * dxdy, xL, xR);
        const double xb = ClampInto(x0 + (r + 1 - y0) * dxdy, xL, xR);
        const double lo = xa < xb ? xa : xb, hi = xa < xb ? xb : xa;
        addIntersection(r, FloorInt(lo), CeilInt(hi) - 1, rowCount(r));
    }
}

void RasterSpanScanner::addCurve(double x0, double y0, double x1, double y1, double x2, double y2, double x3,
                                 double y3) {
    // A curve wholly beyond one side of the clip only matters for winding:
    // its chord does. (The far sides compare with the pixels' outer edges.)
    const double cy0 = pixelClipYMin, cy1 = pixelClipYMax + 1.0;
    const double cx0 = pixelClipXMin, cx1 = pixelClipXMax + 1.0;
    if ((y0 < cy0 && y1 < cy0 && y2 < cy0 && y3 < cy0) || (y0 >= cy1 && y1 >= cy1 && y2 >= cy1 && y3 >= cy1) ||
        (x0 < cx0 && x1 < cx0 && x2 < cx0 && x3 < cx0) || (x0 >= cx1 && x1 >= cx1 && x2 >= cx1 && x3 >= cx1)) {
        addSegment(x0, y0, x3, y3);
        return;
    }
    // A curve much larger than the clip (the cap of a stroke millions of
    // pixels wide) is halved until its pieces either lie beyond a side, and
    // become chords, or are near the clip's size: only those are flattened,
    // instead of the whole arc down to the pixel.
    const double spanX = std::max({x0, x1, x2, x3}) - std::min({x0, x1, x2, x3});
    const double spanY = std::max({y0, y1, y2, y3}) - std::min({y0, y1, y2, y3});
    const double clipSpan = std::max(cx1 - cx0, cy1 - cy0);
    if (curveSplitDepth < kMaxCurveSplits && std::max(spanX, spanY) > kCurveSplitRatio * clipSpan + kCurveSplitSlack) {
        const double ax = (x0 + x1) / 2, ay = (y0 + y1) / 2, bx = (x1 + x2) / 2, by = (y1 + y2) / 2;
        const double cx = (x2 + x3) / 2, cy = (y2 + y3) / 2;
        const double abx = (ax + bx) / 2, aby = (ay + by) / 2, bcx = (bx + cx) / 2, bcy = (by + cy) / 2;
        const double mx = (abx + bcx) / 2, my = (aby + bcy) / 2;
        ++curveSplitDepth;
        addCurve(x0, y0, ax, ay, abx, aby, mx, my);
        addCurve(mx, my, bcx, bcy, cx, cy, x3, y3);
        --curveSplitDepth;
        return;
    }
    tavro::EnsureCurveScratch(curveXs, curveYs, curveNext);
    tavro::FlattenCurve(curveXs, curveYs, curveNext, x0, y0, x1, y1, x2, y2, x3, y3, flatness, nullptr,
                        [this](double xa, double ya, double xb, double yb) { addSegment(xa, ya, xb, yb); });
}

void RasterSpanScanner::addPath(const RasterVectorPath *path, double flatnessA, const double *matrix) {
    flatness = flatnessA;
    const int n = path->length;
    if (n <= 0) return;
    RasterPathPoint *pts = static_cast<RasterPathPoint *>(AllocArray(n, sizeof(RasterPathPoint)));
    tavro::TransformPathPoints(path, matrix, pts);
    const uint8_t *flags = path->flags;
    double sx = pts[0].x, sy = pts[0].y, cx = sx, cy = sy;
    int i = 0;
    while (i < n) {
        int endIndex = i;
        if (flags[i] & RasterVectorPath::flagFirst) {
            sx = cx = pts[i].x;
            sy = cy = pts[i].y;
        } else if ((flags[i] & RasterVectorPath::flagCurve) && i + 2 < n) {
            endIndex = i + 2;
            addCurve(cx, cy, pts[i].x, pts[i].y, pts[i + 1].x, pts[i + 1].y, pts[endIndex].x, pts[endIndex].y);
            cx = pts[endIndex].x, cy = pts[endIndex].y;
        } else {
            addSegment(cx, cy, pts[i].x, pts[i].y);
            cx = pts[i].x, cy = pts[i].y;
        }
        // Fills close every subpath.
        if ((flags[endIndex] & RasterVectorPath::flagLast) && (cx != sx || cy != sy)) addSegment(cx, cy, sx, sy);
        i = endIndex + 1;
    }
    free(pts);
}

namespace tavro {

bool RectangleSamples(const RasterVectorPath *path, const double *matrix, int clipYMin, int clipYMax, int clipXMin,
                      int clipXMax, RasterRectangleSamples *out) {
    const int n = path->length;
    if (n != 4 && n != 5) return false;
    const uint8_t *flags = path->flags;
    for (int i = 0; i < n; ++i) {
        const bool first = (flags[i] & RasterVectorPath::flagFirst) != 0;
        if ((flags[i] & RasterVectorPath::flagCurve) || first != (i == 0)) return false;
    }
    if (!(flags[n - 1] & RasterVectorPath::flagLast)) return false;
    RasterPathPoint pts[5];
    TransformPathPoints(path, matrix, pts);
    // A fifth point closes the subpath only where it meets the first (else
    // the scan adds a fifth edge).
    if (n == 5 && (pts[4].x != pts[0].x || pts[4].y != pts[0].y)) return false;
    // Sample coordinates exactly as the scan takes them.
    for (int i = 0; i < n; ++i) {
        pts[i].x = ClampCoord(pts[i].x * kAASize);
        pts[i].y = ClampCoord(pts[i].y * kAASize);
    }
    // Four edges, each along an axis and turning at every corner.
    const bool horizontalFirst = pts[0].y == pts[1].y;
    for (int e = 0; e < 4; ++e) {
        const RasterPathPoint &a = pts[e], &b = pts[(e + 1) % 4];
        const bool horizontal = (e % 2 == 0) == horizontalFirst;
        if (horizontal ? a.y != b.y : a.x != b.x) return false;
    }
    const double xl = std::min(pts[0].x, pts[2].x), xr = std::max(pts[0].x, pts[2].x);
    const double yt = std::min(pts[0].y, pts[2].y), yb = std::max(pts[0].y, pts[2].y);
    if (!(xl < xr) || !(yt < yb)) return false;

    // The scan's clip in samples (see the constructor).
    auto clampPixel = [](int v) { return v < -(1 << 26) ? -(1 << 26) : (v > (1 << 26) ? (1 << 26) : v); };
    const int sy0 = clampPixel(clipYMin) * kAASize, sy1 = clampPixel(clipYMax) * kAASize + kAASize - 1;
    const int sx0 = clampPixel(clipXMin) * kAASize, sx1 = clampPixel(clipXMax) * kAASize + kAASize - 1;
    // An edge covers the samples its open extent passes through (see
    // addSegment): columns floor(xl) to ceil(xr) - 1, rows likewise, and
    // the columns beyond the clip are held at the first one outside it.
    out->rowLo = std::max(FloorInt(yt), sy0);
    out->rowHi = std::min(CeilInt(yb) - 1, sy1);
    out->colLo = std::clamp(FloorInt(xl), sx0 - 1, sx1 + 1);
    out->colHi = std::clamp(CeilInt(xr) - 1, sx0 - 1, sx1 + 1);
    // The bounding box takes the floor of both ends.
    out->boxX0 = FloorInt(xl) >> kAAShift;
    out->boxX1 = FloorInt(xr) >> kAAShift;
    out->boxY0 = std::max(FloorInt(yt), sy0) >> kAAShift;
    out->boxY1 = std::min(FloorInt(yb), sy1) >> kAAShift;
    return true;
}

}  // namespace tavro

void RasterSpanScanner::finish() {
    free(rowStart);
    rowStart = nullptr;
    cursorRow = -1;
    if (bbXMin <= bbXMax) {
        xMin = bbXMin, xMax = bbXMax, yMin = bbYMin, yMax = bbYMax;
    }
    if (intersectionCount > 0) {
        if (yMin < clipYMin) yMin = clipYMin;
        if (yMax > clipYMax) yMax = clipYMax;
    }
    if (intersectionCount == 0 || yMin > yMax) {
        yMin = 0;
        yMax = antialias ? -kAASize : -1;
        return;
    }
    // Bucket by row (which also builds the row index), then sort each row by x0.
    const int rows = yMax - yMin + 1;
    rowStart = static_cast<int *>(calloc(static_cast<size_t>(rows) + 1, sizeof(int)));
    if (!rowStart) FatalMemError("Out of memory");
    int kept = 0;
    for (int k = 0; k < intersectionCount; ++k) {
        const int r = intersections[k].y - yMin;
        if (r >= 0 && r < rows) ++rowStart[r + 1], ++kept;
    }
    for (int r = 0; r < rows; ++r) rowStart[r + 1] += rowStart[r];
    RasterIntersection *sorted =
        static_cast<RasterIntersection *>(AllocArray(kept > 0 ? kept : 1, sizeof(RasterIntersection)));
    int *fillPos = static_cast<int *>(AllocArray(rows, sizeof(int)));
    memcpy(fillPos, rowStart, sizeof(int) * static_cast<size_t>(rows));
    for (int k = 0; k < intersectionCount; ++k) {
        const int r = intersections[k].y - yMin;
        if (r >= 0 && r < rows) sorted[fillPos[r]++] = intersections[k];
    }
    free(fillPos);
    int widest = 0;
    for (int r = 0; r < rows; ++r) widest = std::max(widest, rowStart[r + 1] - rowStart[r]);
    // Large rows sort packed (x0, index) keys, then gather.
    uint64_t *keys = nullptr;
    RasterIntersection *gather = nullptr;
    if (widest > 16) {
        keys = static_cast<uint64_t *>(AllocArray(widest, sizeof(uint64_t)));
        gather = static_cast<RasterIntersection *>(AllocArray(widest, sizeof(RasterIntersection)));
    }
    for (int r = 0; r < rows; ++r) {
        RasterIntersection *b = sorted + rowStart[r], *e = sorted + rowStart[r + 1];
        if (e - b < 2) continue;
        if (e - b <= 16) {
            for (RasterIntersection *p = b + 1; p < e; ++p) {
                const RasterIntersection v = *p;
                RasterIntersection *q = p;
                while (q > b && q[-1].x0 > v.x0) {
                    *q = q[-1];
                    --q;
                }
                *q = v;
            }
        } else {
            const int cnt = static_cast<int>(e - b);
            for (int q = 0; q < cnt; ++q)
                keys[q] = (static_cast<uint64_t>(static_cast<uint32_t>(b[q].x0) ^ 0x80000000u) << 32) |
                          static_cast<uint32_t>(q);
            std::sort(keys, keys + cnt);
            for (int q = 0; q < cnt; ++q) gather[q] = b[static_cast<uint32_t>(keys[q])];
            memcpy(b, gather, sizeof(RasterIntersection) * static_cast<size_t>(cnt));
        }
    }
    free(keys);
    free(gather);
    free(intersections);
    intersections = sorted;
    intersectionCount = intersectionCapacity = kept;
}

// Pixels of an anti-aliased scanner (the plain box of one without).
void RasterSpanScanner::coverageBounds(int &x0, int &y0, int &x1, int &y1) const {
    const int d = antialias ? kAASize : 1;
    x0 = xMin / d;
    y0 = yMin / d;
    x1 = xMax / d;
    y1 = yMax / d;
}

template <class F>
void RasterSpanScanner::walkRow(int y, F &&f) const {
    if (y < yMin || y > yMax || !rowStart) return;
    const RasterIntersection *in = intersections;
    int i = rowStart[y - yMin];
    const int end = rowStart[y - yMin + 1];
    while (i < end) {
        const int sx0 = in[i].x0;
        int sx1 = in[i].x1;
        int c = in[i].count;
        ++i;
        while (i < end && (in[i].x0 <= sx1 || inside(c))) {
            if (in[i].x1 > sx1) sx1 = in[i].x1;
            c += in[i].count;
            ++i;
        }
        if (sx0 <= sx1) f(sx0, sx1);
    }
}

bool RasterSpanScanner::nextSpan(int y, int &x0, int &x1) {
    if (y < yMin || y > yMax || !rowStart) return false;
    if (y != cursorRow) {
        cursorRow = y;
        cursorIndex = rowStart[y - yMin];
        cursorCount = 0;
    }
    const int end = rowStart[y - yMin + 1];
    const RasterIntersection *in = intersections;
    int i = cursorIndex, c = cursorCount;
    while (i < end) {
        const int sx0 = in[i].x0;
        int sx1 = in[i].x1;
        c += in[i].count;
        ++i;
        while (i < end && (in[i].x0 <= sx1 || inside(c))) {
            if (in[i].x1 > sx1) sx1 = in[i].x1;
            c += in[i].count;
            ++i;
        }
        if (sx0 <= sx1) {
            cursorIndex = i;
            cursorCount = c;
            x0 = sx0;
            x1 = sx1;
            return true;
        }
    }
    cursorIndex = i;
    cursorCount = c;
    return false;
}

bool RasterSpanScanner::test(int x, int y) const {
    if (y < yMin || y > yMax || !rowStart) return false;
    const RasterIntersection *in = intersections;
    int c = 0;
    for (int i = rowStart[y - yMin], end = rowStart[y - yMin + 1]; i < end && x >= in[i].x0; ++i) {
        if (x <= in[i].x1) return true;  // boundary pixels are inside
        c += in[i].count;
    }
    return inside(c);
}

void RasterSpanScanner::fillCoverageRow(RasterPixmap *buf, int &x0, int &x1, int y) const {
    const int bw = buf->width;
    const int rs = buf->rowSize;
    memset(buf->data, 0, static_cast<size_t>(rs) * kAASize);
    int minBit = INT_MAX, maxBit = -1;
    for (int i = 0; i < kAASize; ++i) {
        uint8_t *row = buf->data + static_cast<ptrdiff_t>(i) * rs;
        walkRow(kAASize * y + i, [&](int a, int b) {
            if (a < 0) a = 0;
            if (b >= bw) b = bw - 1;
            if (a > b) return;
            SetBits(row, a, b);
            if (a < minBit) minBit = a;
            if (b > maxBit) maxBit = b;
        });
    }
    if (maxBit < 0) {
        x0 = 0;
        x1 = -1;
    } else {
        x0 = minBit >> kAAShift;
        x1 = maxBit >> kAAShift;
    }
}

void RasterSpanScanner::maskCoverageRow(RasterPixmap *buf, int &x0, int &x1, int y) const {
    const int bw = buf->width;
    int lo = kAASize * x0, hi = kAASize * x1 + kAASize - 1;
    if (lo < 0) lo = 0;
    if (hi >= bw) hi = bw - 1;
    if (lo > hi) return;
    for (int i = 0; i < kAASize; ++i) {
        uint8_t *row = buf->data + static_cast<ptrdiff_t>(i) * buf->rowSize;
        int p = lo;
        walkRow(kAASize * y + i, [&](int a, int b) {
            if (p > hi) return;
            if (a > p) ClearBits(row, p, a - 1 < hi ? a - 1 : hi);
            if (b + 1 > p) p = b + 1;
        });
        if (p <= hi) ClearBits(row, p, hi);
    }
}

bool RasterSpanScanner::trimSpan(uint8_t *rowShape, int y, int x0, int x1) const {
    if (x0 > x1) return false;
    const int sy = antialias ? kAASize * y : y;
    if (sy < yMin || sy > yMax || !rowStart) {
        memset(rowShape + x0, 0, static_cast<size_t>(x1 - x0 + 1));
        return false;
    }
    // Samples outside every span clear the pixels that hold them.
    const int shift = antialias ? 2 : 0;
    const int lo = x0 << shift, hi = (x1 << shift) + (antialias ? 3 : 0);
    auto clearSamples = [&](int a, int b) {
        const int pa = a >> shift, pb = b >> shift;
        memset(rowShape + pa, 0, static_cast<size_t>(pb - pa + 1));
    };
    int p = lo;
    walkRow(sy, [&](int a, int b) {
        if (p > hi) return;
        if (a > p) clearSamples(p, a - 1 < hi ? a - 1 : hi);
        if (b + 1 > p) p = b + 1;
    });
    if (p <= hi) clearSamples(p, hi);
    return true;
}

// ---- wide strokes -------------------------------------------------------

bool RasterSpanScanner::strokeCulled(double ux0, double uy0, double ux1, double uy1) const {
    double xs[4], ys[4];
    toDevice(ux0, uy0, xs[0], ys[0]);
    toDevice(ux1, uy0, xs[1], ys[1]);
    toDevice(ux1, uy1, xs[2], ys[2]);
    toDevice(ux0, uy1, xs[3], ys[3]);
    double bx0 = xs[0], bx1 = xs[0], by0 = ys[0], by1 = ys[0];
    for (int i = 1; i < 4; ++i) {
        bx0 = std::min(bx0, xs[i]), bx1 = std::max(bx1, xs[i]);
        by0 = std::min(by0, ys[i]), by1 = std::max(by1, ys[i]);
    }
    return std::floor(bx1) < pixelClipXMin || std::floor(bx0) > pixelClipXMax || std::floor(by1) < pixelClipYMin ||
           std::floor(by0) > pixelClipYMax;
}

bool RasterSpanScanner::pieceCoversClip(const RasterPathPoint &a, const RasterPathPoint &b, bool startCap,
                                        bool endCap) const {
    const double *m = strokeMatrix;
    const double det = m[0] * m[3] - m[1] * m[2];
    const double h = strokeWidth * 0.5;
    if (!(det != 0) || !std::isfinite(det) || !(h > 0)) return false;
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double len = std::sqrt(dx * dx + dy * dy);
    const bool round = strokeCap == tavro::kLineCapRound;
    const double lo = startCap && strokeCap == tavro::kLineCapProjecting ? -h : 0;
    const double hi = len + (endCap && strokeCap == tavro::kLineCapProjecting ? h : 0);
    const double ux = len > 0 ? dx / len : 1, uy = len > 0 ? dy / len : 0;
    const double cx[2] = {double(pixelClipXMin), pixelClipXMax + 1.0};
    const double cy[2] = {double(pixelClipYMin), pixelClipYMax + 1.0};
    for (int i = 0; i < 4; ++i) {
        // The corner in user space.
        const double px = cx[i & 1] - m[4], py = cy[i >> 1] - m[5];
        const double x = (m[3] * px - m[2] * py) / det - a.x, y = (m[0] * py - m[1] * px) / det - a.y;
        const double along = x * ux + y * uy, across = std::fabs(y * ux - x * uy);
        if (along >= lo && along <= hi && across <= h) continue;
        // Round ends: within h of the nearer end point.
        const double t = std::clamp(along, 0.0, len);
        const double ex = x - t * ux, ey = y - t * uy;
        const bool roundEnd = along < 0 ? startCap : endCap;
        if (round && roundEnd && ex * ex + ey * ey <= h * h) continue;
        return false;
    }
    return true;
}

void RasterSpanScanner::addClipRectangle() {
    const double x0 = pixelClipXMin, x1 = pixelClipXMax + 1.0, y0 = pixelClipYMin, y1 = pixelClipYMax + 1.0;
    const double *m = strokeMatrix;
    // The pieces turn counter-clockwise in user space; the matrix may mirror
    // them, and winding numbers of opposite sign would cancel.
    const bool mirrored = m[0] * m[3] - m[1] * m[2] < 0;
    const double ccw[8] = {x0, y0, x1, y0, x1, y1, x0, y1};
    const double cw[8] = {x0, y0, x0, y1, x1, y1, x1, y0};
    addPolygon(mirrored ? cw : ccw, 4);
    strokeCoversClip = true;
}

void RasterSpanScanner::addPolygon(const double *xy, int n) {
    for (int i = 0; i < n; ++i) {
        const int j = i + 1 < n ? i + 1 : 0;
        addSegment(xy[2 * i], xy[2 * i + 1], xy[2 * j], xy[2 * j + 1]);
    }
}

void RasterSpanScanner::strokeDot(double x, double y) {
    const double h = strokeWidth * 0.5, k = kArc * h;
    if (strokeCoversClip || strokeCulled(x - h, y - h, x + h, y + h)) return;
    if (pieceCoversClip({x, y}, {x, y}, true, true)) {
        addClipRectangle();
        return;
    }
    // Four quarter arcs, counter-clockwise from (x + h, y) like every piece.
    const double u[4][8] = {{h, 0, h, k, k, h, 0, h},
                            {0, h, -k, h, -h, k, -h, 0},
                            {-h, 0, -h, -k, -k, -h, 0, -h},
                            {0, -h, k, -h, h, -k, h, 0}};
    for (const auto &a : u) {
        double d[8];
        for (int i = 0; i < 4; ++i) toDevice(x + a[2 * i], y + a[2 * i + 1], d[2 * i], d[2 * i + 1]);
        addCurve(d[0], d[1], d[2], d[3], d[4], d[5], d[6], d[7]);
    }
}

namespace {
// A half disk of radius h behind point (x, y) of a piece running along u
// (normal n = o / h): from (x, y) + o around through (x, y) - h u to - o,
// then straight back. `sign` -1 turns it to face forwards (end caps).
struct HalfDisk {
    double pts[14];  // start, c1, c2, mid, c1, c2, end (user space)
    HalfDisk(double x, double y, double ux, double uy, double ox, double oy, double h, double sign) {
        const double k = kArc * h, nx = ox / h, ny = oy / h;
        const double bx = -sign * ux, by = -sign * uy;  // direction of the bulge
        const double sx = sign * ox, sy = sign * oy;    // start offset
        const double snx = sign * nx, sny = sign * ny;
        const double p[14] = {x + sx,
                              y + sy,
                              x + sx + k * bx,
                              y + sy + k * by,
                              x + h * bx + k * snx,
                              y + h * by + k * sny,
                              x + h * bx,
                              y + h * by,
                              x + h * bx - k * snx,
                              y + h * by - k * sny,
                              x - sx + k * bx,
                              y - sy + k * by,
                              x - sx,
                              y - sy};
        memcpy(pts, p, sizeof(pts));
    }
};
}  // namespace

void RasterSpanScanner::addStroke(const RasterVectorPath *path, const double *matrix, int lineCap, int lineJoin,
                                  int strokeAdjust, double flatnessA, double lineWidth, double miterLimit) {
    memcpy(strokeMatrix, matrix, sizeof(strokeMatrix));
    flatness = flatnessA;
    strokeWidth = lineWidth;
    strokeCap = lineCap;
    strokeJoin = lineJoin;
    strokeAdjustOn = strokeAdjust;
    strokeMiterLimit = miterLimit;
    strokeCoversClip = false;
    if (lineWidth == 0) {
        strokeExtent = 0;
    } else {
        double f = 1;
        if (lineJoin == tavro::kLineJoinMiter && miterLimit > 1) f = miterLimit;
        if (lineCap == tavro::kLineCapProjecting && f < tavro::kProjectingCapReach) f = tavro::kProjectingCapReach;
        strokeExtent = f * lineWidth;
    }
    const int n = path->length;
    if (n <= 0) return;
    int count = 0;
    bool closed = false;
    double cx = 0, cy = 0;
    auto push = [&](double x, double y) {
        if (count > 0 && strokePoints[count - 1].x == x && strokePoints[count - 1].y == y) return;
        if (count == strokePointCapacity) {
            strokePointCapacity = strokePointCapacity > 0 ? 2 * strokePointCapacity : 64;
            strokePoints = static_cast<RasterPathPoint *>(
                ReallocArray(strokePoints, strokePointCapacity, sizeof(RasterPathPoint)));
        }
        strokePoints[count++] = {x, y};
    };
    const double lin[4] = {matrix[0], matrix[1], matrix[2], matrix[3]};
    int i = 0;
    while (i < n) {
        const uint8_t f = path->flags[i];
        int endIndex = i;
        if ((f & RasterVectorPath::flagFirst) || i == 0) {
            if (count > 0) strokeSubpath(strokePoints, count, closed);
            count = 0;
            closed = false;
            push(path->points[i].x, path->points[i].y);
        } else if ((f & RasterVectorPath::flagCurve) && i + 2 < n) {
            endIndex = i + 2;
            const RasterPathPoint *p = path->points + i;
            if (count + tavro::kCurveMaxIndex > tavro::kMaxFlattenedPoints) {
                push(p[2].x, p[2].y);  // past the size bound curves become chords
            } else {
                tavro::EnsureCurveScratch(curveXs, curveYs, curveNext);
                tavro::FlattenCurve(curveXs, curveYs, curveNext, cx, cy, p[0].x, p[0].y, p[1].x, p[1].y, p[2].x, p[2].y,
                                    flatness, lin, [&](double, double, double xb, double yb) { push(xb, yb); });
            }
        } else {
            push(path->points[i].x, path->points[i].y);
        }
        cx = path->points[endIndex].x, cy = path->points[endIndex].y;
        if ((path->flags[endIndex] & RasterVectorPath::flagClosed) &&
            !(path->flags[endIndex] & RasterVectorPath::flagFirst))
            closed = true;
        i = endIndex + 1;
    }
    if (count > 0) strokeSubpath(strokePoints, count, closed);
}

void RasterSpanScanner::strokeSubpath(const RasterPathPoint *pts, int n, bool closed) {
    if (strokeCoversClip) return;
    const double h = strokeWidth * 0.5;
    const double ext = strokeExtent;
    if (n == 1) {
        if (strokeCap == tavro::kLineCapRound) strokeDot(pts[0].x, pts[0].y);
        return;
    }
    // A closed subpath whose last point is not its first gets that segment.
    const bool extra = closed && (pts[n - 1].x != pts[0].x || pts[n - 1].y != pts[0].y);
    const int segs = n - 1 + (extra ? 1 : 0);
    const bool noClosingJoin = strokeCulled(pts[0].x - ext, pts[0].y - ext, pts[0].x + ext, pts[0].y + ext);
    StrokeSegment prev{}, first{};
    bool prevValid = false, firstValid = false;
    for (int k = 0; k < segs; ++k) {
        const RasterPathPoint &A = pts[k];
        const RasterPathPoint &B = k + 1 < n ? pts[k + 1] : pts[0];
        if (strokeCulled(std::min(A.x, B.x) - ext, std::min(A.y, B.y) - ext, std::max(A.x, B.x) + ext,
                         std::max(A.y, B.y) + ext)) {
            prevValid = false;
            continue;
        }
        const bool startCap = !closed && k == 0, endCap = !closed && k == segs - 1;
        if (pieceCoversClip(A, B, startCap, endCap)) {
            addClipRectangle();
            return;
        }
        StrokeSegment s{tavro::MakeStrokeFrame(A, B, h), {}};
        double sax = A.x, say = A.y, sbx = B.x, sby = B.y;
        if (strokeCap == tavro::kLineCapProjecting) {
            if (startCap) {
                sax -= h * s.ux;
                say -= h * s.uy;
            }
            if (endCap) {
                sbx += h * s.ux;
                sby += h * s.uy;
            }
        }
        toDevice(sax + s.ox, say + s.oy, s.c[0], s.c[1]);
        toDevice(sax - s.ox, say - s.oy, s.c[2], s.c[3]);
        toDevice(sbx - s.ox, sby - s.oy, s.c[4], s.c[5]);
        toDevice(sbx + s.ox, sby + s.oy, s.c[6], s.c[7]);
        if (strokeAdjustOn && (s.c[2] == s.c[4] || s.c[3] == s.c[5])) {
            // One record snaps the two long edges, the other the two ends.
            tavro::RasterStrokeAdjust rec[2];
            int nrec = 0;
            auto make = [&](double px, double py, double qx, double qy) {
                if (py == qy) {
                    rec[nrec].vertical = 1;
                    rec[nrec++].setEdges(px, qx);
                } else if (px == qx) {
                    rec[nrec].vertical = 0;
                    rec[nrec++].setEdges(py, qy);
                }
            };
            make(s.c[2], s.c[3], s.c[0], s.c[1]);
            make(s.c[2], s.c[3], s.c[4], s.c[5]);
            for (int r = 0; r < nrec; ++r)
                for (int c = 0; c < 4; ++c) {
                    RasterPathPoint p{s.c[2 * c], s.c[2 * c + 1]};
                    rec[r].apply(p);
                    s.c[2 * c] = p.x, s.c[2 * c + 1] = p.y;
                }
        }
        addPolygon(s.c, 4);
        if (strokeCap == tavro::kLineCapRound && (startCap || endCap)) {
            auto disk = [&](double x, double y, double sign) {
                HalfDisk hd(x, y, s.ux, s.uy, s.ox, s.oy, h, sign);
                double d[14];
                for (int p = 0; p < 7; ++p) toDevice(hd.pts[2 * p], hd.pts[2 * p + 1], d[2 * p], d[2 * p + 1]);
                addCurve(d[0], d[1], d[2], d[3], d[4], d[5], d[6], d[7]);
                addCurve(d[6], d[7], d[8], d[9], d[10], d[11], d[12], d[13]);
                addSegment(d[12], d[13], d[0], d[1]);
            };
            if (startCap) disk(A.x, A.y, 1);
            if (endCap) disk(B.x, B.y, -1);
        }
        if (k > 0 && prevValid) strokeJoinAt(prev, s);
        if (k == 0) {
            first = s;
            firstValid = true;
        }
        prev = s;
        prevValid = true;
    }
    if (closed && segs >= 2 && !noClosingJoin && firstValid && prevValid) strokeJoinAt(prev, first);
}

void RasterSpanScanner::strokeJoinAt(const StrokeSegment &p, const StrokeSegment &s) {
    const double h = strokeWidth * 0.5;
    const double dot = -(p.ux * s.ux + p.uy * s.uy);
    double r, e;
    if (dot > 0.9999) {
        r = (strokeMiterLimit + 1) * (strokeMiterLimit + 1);
        e = 0;
    } else {
        r = 2 / (1 - dot);
        if (r < 1) r = 1;
        e = std::sqrt(r - 1);
    }
    if (strokeJoin == tavro::kLineJoinRound) {
        // Corners closer than 0.3 of the width: a bevel covers the gap.
        const double sx = s.c[0] - s.c[2], sy = s.c[1] - s.c[3];
        const double gx = p.c[6] - s.c[0], gy = p.c[7] - s.c[1];
        if (!(0.09 * (sx * sx + sy * sy) > gx * gx + gy * gy)) {
            HalfDisk hd(s.ax, s.ay, s.ux, s.uy, s.ox, s.oy, h, 1);
            double d[14];
            for (int q = 0; q < 7; ++q) toDevice(hd.pts[2 * q], hd.pts[2 * q + 1], d[2 * q], d[2 * q + 1]);
            addCurve(d[0], d[1], d[2], d[3], d[4], d[5], d[6], d[7]);
            addCurve(d[6], d[7], d[8], d[9], d[10], d[11], d[12], d[13]);
            addSegment(d[12], d[13], d[0], d[1]);
            return;
        }
    }
    const bool miter = strokeJoin == tavro::kLineJoinMiter && dot <= 0.9999 && std::sqrt(r) <= strokeMiterLimit;
    const double cross = p.ux * s.uy - p.uy * s.ux;
    double poly[8];
    int np = 0;
    toDevice(s.ax, s.ay, poly[0], poly[1]);
    np = 1;
    if (cross < 0) {
        poly[2 * np] = s.c[0], poly[2 * np + 1] = s.c[1], ++np;
        if (miter)
            toDevice(s.ax + p.ox + e * h * p.ux, s.ay + p.oy + e * h * p.uy, poly[2 * np], poly[2 * np + 1]), ++np;
        poly[2 * np] = p.c[6], poly[2 * np + 1] = p.c[7], ++np;
    } else {
        poly[2 * np] = p.c[4], poly[2 * np + 1] = p.c[5], ++np;
        if (miter)
            toDevice(s.ax - p.ox + e * h * p.ux, s.ay - p.oy + e * h * p.uy, poly[2 * np], poly[2 * np + 1]), ++np;
        poly[2 * np] = s.c[2], poly[2 * np + 1] = s.c[3], ++np;
    }
    addPolygon(poly, np);
}
