// Vector painting of the raster: fills, hairline and wide strokes, glyphs
// with their batch of anti-aliased masks, and the visibility pre-tests.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/Memory.h"
#include "geometry/RasterVectorPath.h"
#include "raster/GlyphBitmap.h"
#include "raster/GlyphFront.h"
#include "raster/RasterClipRegion.h"
#include "raster/RasterCore.h"
#include "raster/RasterEdgeTable.h"
#include "raster/RasterFont.h"
#include "raster/RasterPixmap.h"
#include "raster/RasterSpanScanner.h"

using tavro::AlphaToByte;
using tavro::ClampToInt;
using tavro::kAAShift;
using tavro::kAASize;
using tavro::kRasterMono1;
using tavro::kRasterMono8;
using tavro::kRasterRGB8;

namespace {

// Two points closer than this in both coordinates count as one.
constexpr double kSamePoint = 0.001;
// Half the width (user units at unit scale) of the thin rectangle that a
// zero-area fill becomes under stroke adjustment.
constexpr double kHairFillHalfWidth = 0.1414;
// Glyphs merge into one pending mask only while it stays below this size;
// a line of glyphs marching across an enormous area flushes instead.
constexpr int64_t kMaxGlyphBatchBytes = int64_t(1) << 24;

// Line cap and join codes that the visibility test looks at.
constexpr int kProjectingCap = 2;
constexpr int kMiterJoin = 0;

// to[i] = max(to[i], from[i]) for count bytes: a glyph's coverage merged
// into the batch, sixteen or eight bytes at a time where the machine has
// them. The last block may overlap the one before: it is read before the
// others are written (a read of bytes just written waits for the write),
// and the larger of the same two bytes is written twice.
void MaxIntoBytes(uint8_t *to, const uint8_t *from, int count) {
#if defined(__SSE2__)
    constexpr int kWide = 16, kNarrow = 8;
    auto wide = [](const uint8_t *p) { return _mm_loadu_si128(reinterpret_cast<const __m128i *>(p)); };
    auto narrow = [](const uint8_t *p) { return _mm_loadl_epi64(reinterpret_cast<const __m128i *>(p)); };
    if (count >= kWide) {
        const int lastAt = count - kWide;
        const __m128i last = _mm_max_epu8(wide(to + lastAt), wide(from + lastAt));
        for (int i = 0; i + kWide <= count; i += kWide)
            _mm_storeu_si128(reinterpret_cast<__m128i *>(to + i), _mm_max_epu8(wide(to + i), wide(from + i)));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(to + lastAt), last);
        return;
    }
    if (count >= kNarrow) {
        const int lastAt = count - kNarrow;
        const __m128i first = _mm_max_epu8(narrow(to), narrow(from));
        const __m128i last = _mm_max_epu8(narrow(to + lastAt), narrow(from + lastAt));
        _mm_storel_epi64(reinterpret_cast<__m128i *>(to), first);
        _mm_storel_epi64(reinterpret_cast<__m128i *>(to + lastAt), last);
        return;
    }
#endif
    for (int i = 0; i < count; ++i) to[i] = std::max(to[i], from[i]);
}

inline bool SamePoint(const RasterPathPoint &a, const RasterPathPoint &b) {
    return std::fabs(a.x - b.x) <= kSamePoint && std::fabs(a.y - b.y) <= kSamePoint;
}

inline void Transform(const double *m, double x, double y, double &tx, double &ty) {
    tx = m[0] * x + m[2] * y + m[4];
    ty = m[1] * x + m[3] * y + m[5];
}

// The integer device box of a user-space rectangle under m.
void DeviceBox(const double *m, double x0, double y0, double x1, double y1, int &bx0, int &by0, int &bx1, int &by1) {
    const double xs[4] = {x0, x1, x1, x0}, ys[4] = {y0, y0, y1, y1};
    double lx = 0, ly = 0, hx = 0, hy = 0;
    for (int i = 0; i < 4; ++i) {
        double tx, ty;
        Transform(m, xs[i], ys[i], tx, ty);
        if (i == 0 || tx < lx) lx = tx;
        if (i == 0 || tx > hx) hx = tx;
        if (i == 0 || ty < ly) ly = ty;
        if (i == 0 || ty > hy) hy = ty;
    }
    bx0 = RasterFloor(lx);
    by0 = RasterFloor(ly);
    bx1 = RasterFloor(hx);
    by1 = RasterFloor(hy);
}

}  // namespace

int RasterCore::fillPath(RasterVectorPath *path, int evenOdd) {
    if (AlphaToByte(state->fillAlpha) == 0) return resultOk;
    return fillWithColor(path, evenOdd, state->fillColor, state->fillAlpha);
}

int RasterCore::fillWithColor(RasterVectorPath *path, int evenOdd, const uint8_t *color, double alpha) {
    const int a = AlphaToByte(alpha);
    if (a == 0) return resultOk;
    const RasterDrawParams *st = state.get();
    // Blends that cannot change the backdrop.
    if (st->blendFunction && alpha == 1.0 && (bitmap->mode == kRasterMono8 || bitmap->mode == kRasterRGB8)) {
        const int n = bitmap->mode == kRasterMono8 ? 1 : 3;
        bool allHigh = true, allZero = true;
        for (int k = 0; k < n; ++k) {
            allHigh = allHigh && color[k] >= 254;
            allZero = allZero && color[k] == 0;
        }
        if ((st->blendFunction == BlendMultiply || st->blendFunction == BlendDarken) && allHigh) return resultOk;
        if (st->blendFunction == BlendLighten && allZero) return resultOk;
    }
    if (path->length == 0) return resultEmptyPath;

    double ux0 = path->points[0].x, uy0 = path->points[0].y, ux1 = ux0, uy1 = uy0;
    for (int i = 1; i < path->length; ++i) {
        ux0 = std::min(ux0, path->points[i].x);
        ux1 = std::max(ux1, path->points[i].x);
        uy0 = std::min(uy0, path->points[i].y);
        uy1 = std::max(uy1, path->points[i].y);
    }
    int bx0, by0, bx1, by1;
    DeviceBox(st->matrix, ux0, uy0, ux1, uy1, bx0, by0, bx1, by1);
    const RasterClipRegion *clip = st->clip;
    if (clip->classifyRect(bx0, by0, bx1, by1) == RasterClipRegion::rectOutside) return resultOk;

    std::unique_ptr<RasterVectorPath> replacement;
    if (st->strokeAdjust && path->hintCount == 0) adjustFill(path, replacement);
    const bool antialias = vectorAntialias && !patternPainting;
    const RasterVectorPath *filled = replacement ? replacement.get() : path;
    RasterRectangleSamples rect;
    if (antialias &&
        tavro::RectangleSamples(filled, st->matrix, clip->pixelYMin, clip->pixelYMax, clip->pixelXMin, clip->pixelXMax,
                                &rect) &&
        fillRectangle(rect, color, static_cast<uint8_t>(a)))
        return resultOk;
    RasterSpanScanner scanner(evenOdd, antialias, clip->pixelYMin, clip->pixelYMax, clip->pixelXMin, clip->pixelXMax);
    scanner.addPath(filled, st->flatness, st->matrix);
    scanner.finish();
    replacement.reset();
    fillSpans(&scanner, color, static_cast<uint8_t>(a), antialias);
    return resultOk;
}

bool RasterCore::adjustFill(RasterVectorPath *path, std::unique_ptr<RasterVectorPath> &replacement) const {
    const int n = path->length;
    const uint8_t *f = path->flags;
    const RasterPathPoint *p = path->points;
    const bool qualifies = n == 2 || (n == 3 && f[1] == 0) || (n == 4 && f[1] == 0 && f[2] == 0) ||
                           (n == 5 && f[1] == 0 && f[2] == 0 && f[3] == 0);
    if (!qualifies) return false;
    const bool closed = (f[n - 1] & RasterVectorPath::flagClosed) != 0;
    bool line = false;
    int q = 1;  // index of the line's far end
    if (n == 2) {
        line = true;
    } else if (n == 3) {
        line = closed || SamePoint(p[2], p[0]);
    } else if (n == 4 || closed) {
        line = (SamePoint(p[0], p[1]) && SamePoint(p[2], p[3])) || (SamePoint(p[0], p[3]) && SamePoint(p[1], p[2]));
        q = 2;
    }
    if (line) {
        const RasterPathPoint P = p[0], Q = p[q];
        const double dx = Q.x - P.x, dy = Q.y - P.y;
        const double *m = state->matrix;
        const double s = RasterHypot(m[0] + m[2], m[1] + m[3]);
        const double k = s < kSamePoint ? 0 : kHairFillHalfWidth / s;
        const double len = RasterHypot(dx, dy);
        const double nx = len < kSamePoint ? 0 : k * dy / len, ny = len < kSamePoint ? 0 : -k * dx / len;
        replacement = std::make_unique<RasterVectorPath>(5);
        replacement->moveTo(P.x + nx, P.y + ny);
        replacement->lineTo(Q.x + nx, Q.y + ny);
        replacement->lineTo(Q.x - nx, Q.y - ny);
        replacement->lineTo(P.x - nx, P.y - ny);
        replacement->close(1);
        replacement->addHint(0, 2, 0, 4);
        replacement->addHint(1, 3, 0, 4);
        return true;
    }
    if (n == 4 && !closed) {
        path->close(1);
    } else if (n != 5 || !closed) {
        return false;
    }
    path->addHint(0, 2, 0, 4);
    path->addHint(1, 3, 0, 4);
    return true;
}

void RasterCore::fillSpans(RasterSpanScanner *scanner, const uint8_t *color, uint8_t alpha, bool antialias,
                           const uint8_t *shapes) {
    if (scanner->xMin > scanner->xMax || scanner->yMin > scanner->yMax) return;
    // Pixel box of what was scanned (samples floored to pixels).
    const int shift = antialias ? 2 : 0;
    const int x0 = scanner->xMin >> shift, y0 = scanner->yMin >> shift;
    const int x1 = scanner->xMax >> shift, y1 = scanner->yMax >> shift;
    const RasterClipRegion *clip = state->clip;
    int r = clip->classifyRect(x0, y0, x1, y1);
    if (r == RasterClipRegion::rectOutside) return;
    int rowMin = y0, rowMax = y1, colMin = x0, colMax = x1;
    if (r == RasterClipRegion::rectPartial) {
        rowMin = std::max(y0, clip->pixelYMin);
        rowMax = std::min(y1, clip->pixelYMax);
        colMin = clip->pixelXMin;
        colMax = clip->pixelXMax;
        if (clip->pathCount == 0) r = RasterClipRegion::rectInside;
    }
    const bool clipPaths = r == RasterClipRegion::rectPartial;
    RasterPaintPipe pipe;
    initPaintPipe(&pipe, color, alpha, antialias || clipPaths, false);
    for (int y = rowMin; y <= rowMax; ++y) {
        if (antialias) {
            int ax0, ax1;
            scanner->fillCoverageRow(coverageBuffer.get(), ax0, ax1, y);
            if (clipPaths) clip->maskCoverageRow(coverageBuffer.get(), ax0, ax1, y);
            ax0 = std::max(ax0, colMin);
            ax1 = std::min(ax1, colMax);
            if (ax0 <= ax1) paintCoverageRow(&pipe, ax0, ax1, y, shapes);
            continue;
        }
        int sx0, sx1;
        while (scanner->nextSpan(y, sx0, sx1)) {
            sx0 = std::max(sx0, colMin);
            sx1 = std::min(sx1, colMax);
            if (sx0 > sx1) continue;
            if (!clipPaths) {
                (this->*pipe.run)(&pipe, sx0, sx1, y, nullptr, nullptr);
                continue;
            }
            memset(rowShape + sx0, 255, static_cast<size_t>(sx1 - sx0 + 1));
            if (clip->trimSpan(rowShape, y, sx0, sx1)) (this->*pipe.run)(&pipe, sx0, sx1, y, rowShape + sx0, nullptr);
        }
    }
}

bool RasterCore::fillRectangle(const RasterRectangleSamples &rect, const uint8_t *color, uint8_t alpha) {
    // What fillSpans does with a scan of the rectangle, row for row: the
    // covered samples of a pixel are its covered rows times its columns.
    if (rect.rowLo > rect.rowHi) return true;
    const RasterClipRegion *clip = state->clip;
    int r = clip->classifyRect(rect.boxX0, rect.boxY0, rect.boxX1, rect.boxY1);
    if (r == RasterClipRegion::rectOutside) return true;
    int rowMin = rect.boxY0, rowMax = rect.boxY1, colMin = rect.boxX0, colMax = rect.boxX1;
    if (r == RasterClipRegion::rectPartial) {
        if (clip->pathCount != 0) return false;
        rowMin = std::max(rect.boxY0, clip->pixelYMin);
        rowMax = std::min(rect.boxY1, clip->pixelYMax);
        colMin = clip->pixelXMin;
        colMax = clip->pixelXMax;
    }
    // Columns as the coverage rows hold them.
    const int bitLo = std::max(0, rect.colLo), bitHi = std::min(coverageBuffer->width - 1, rect.colHi);
    if (bitLo > bitHi) return true;
    const int x0 = std::max(bitLo >> kAAShift, colMin), x1 = std::min(bitHi >> kAAShift, colMax);
    if (x0 > x1) return true;
    auto overlap = [](int lo, int hi, int from, int to) {
        return std::max(0, std::min(hi, to) - std::max(lo, from) + 1);
    };
    RasterPaintPipe pipe;
    initPaintPipe(&pipe, color, alpha, true, false);
    for (int y = rowMin; y <= rowMax; ++y) {
        const int rows = overlap(y * kAASize, y * kAASize + kAASize - 1, rect.rowLo, rect.rowHi);
        if (rows == 0) continue;
        rowShape[x0] = coverageAlpha[rows * overlap(x0 * kAASize, x0 * kAASize + kAASize - 1, bitLo, bitHi)];
        if (x1 > x0) {
            if (x1 > x0 + 1) memset(rowShape + x0 + 1, coverageAlpha[rows * kAASize], static_cast<size_t>(x1 - x0 - 1));
            rowShape[x1] = coverageAlpha[rows * overlap(x1 * kAASize, x1 * kAASize + kAASize - 1, bitLo, bitHi)];
        }
        (this->*pipe.run)(&pipe, x0, x1, y, rowShape + x0, nullptr);
    }
    return true;
}

namespace {

// The dashed form of a path when the state has a dash (curves flattened
// first), else null. An empty result means nothing is stroked.
std::unique_ptr<RasterVectorPath> DashedForStroke(RasterCore &r, const RasterVectorPath *path) {
    const RasterDrawParams *st = r.state.get();
    if (st->dashCount <= 0) return nullptr;
    std::unique_ptr<RasterVectorPath> flat;
    if (path->curveCount > 0) flat = r.flattenCurves(path, st->flatness, st->matrix);
    return r.buildDashedPath(flat ? flat.get() : path);
}

}  // namespace

int RasterCore::strokePath(RasterVectorPath *path) {
    if (AlphaToByte(state->strokeAlpha) == 0) return resultOk;
    if (path->length == 0) return resultEmptyPath;
    const double *m = state->matrix;
    const bool axes = std::fabs(m[0] * m[3]) >= std::fabs(m[1] * m[2]);
    const double s = axes ? std::min(std::fabs(m[0]), std::fabs(m[3])) : std::min(std::fabs(m[1]), std::fabs(m[2]));
    const double large = axes ? std::max(std::fabs(m[0]), std::fabs(m[3])) : std::max(std::fabs(m[1]), std::fabs(m[2]));
    // A width that is not a number (from a broken matrix or state) strokes a
    // hairline rather than flattening every join and cap to the limit.
    const double w = std::isfinite(state->lineWidth) ? state->lineWidth : 0;
    // Below this width (in device pixels) a 1-bit stroke is a hairline.
    constexpr double kMono1Hairline = 1.001;
    // Scales that differ by less than this are one scale.
    constexpr double kUniformScale = 1e-9;
    // Anti-aliased lines under a uniform scale narrower than this (device
    // pixels; one under stroke adjustment, which snaps wider ones to whole
    // pixels), or than a minimum width above it, keep the ink of their
    // width: coverage in proportion to the samples covered (the curve that
    // shapes the edges of fills leaves a line split across two pixels at
    // less than three quarters of its ink), and a minimum width spreads that
    // ink instead of adding to it. A zero width with no minimum stays the
    // one-pixel hairline.
    constexpr double kFaintBelow = 2;
    const bool antialias = vectorAntialias && !patternPainting;
    const bool uniform = !(large > s * (1 + kUniformScale));
    const double faintBelow = std::max(state->strokeAdjust ? 1.0 : kFaintBelow, minLineWidth);
    if (antialias && uniform && s > 0 && w * s < faintBelow && (w > 0 || minLineWidth > 0))
        strokeFaint(path, w, s);
    else if (s > 0 && w * s < minLineWidth && !uniform)
        strokeWithMinimum(path, w, w * large <= minLineWidth);
    else if (s > 0 && w * s < minLineWidth)
        strokeThick(path, minLineWidth / s);
    else if (bitmap->mode == kRasterMono1 ? w * s < kMono1Hairline : w == 0)
        strokeThin(path);
    else
        strokeThick(path, w);
    return resultOk;
}

void RasterCore::strokeThin(RasterVectorPath *path) {
    std::unique_ptr<RasterVectorPath> dashed = DashedForStroke(*this, path);
    if (dashed && dashed->length == 0) return;
    const RasterDrawParams *st = state.get();
    RasterEdgeTable edges(dashed ? dashed.get() : path, st->matrix, st->flatness);
    dashed.reset();
    RasterPaintPipe pipe;
    initPaintPipe(&pipe, st->strokeColor, static_cast<uint8_t>(AlphaToByte(st->strokeAlpha)), true, false);
    const RasterClipRegion *clip = st->clip;

    int test = RasterClipRegion::rectOutside;
    // Columns in 64 bits: saturated coordinates may still step by one.
    auto span = [&](int64_t a, int64_t b, int y) {
        if (a > b) std::swap(a, b);
        const int sa = static_cast<int>(std::max<int64_t>(a, clip->pixelXMin));
        const int sb = static_cast<int>(std::min<int64_t>(b, clip->pixelXMax));
        if (sa > sb) return;
        memset(rowShape + sa, 255, static_cast<size_t>(sb - sa + 1));
        if (test == RasterClipRegion::rectInside || clip->trimSpan(rowShape, y, sa, sb))
            (this->*pipe.run)(&pipe, sa, sb, y, rowShape + sa, nullptr);
    };
    for (int i = 0; i < edges.count; ++i) {
        const RasterEdgeSegment &seg = edges.segments[i];
        const bool flipped = seg.y0 > seg.y1;
        const double xa = flipped ? seg.x1 : seg.x0, ya = flipped ? seg.y1 : seg.y0;
        const double xb = flipped ? seg.x0 : seg.x1, yb = flipped ? seg.y0 : seg.y1;
        const int y0 = RasterFloor(ya), y1 = RasterFloor(yb);
        int64_t x0 = RasterFloor(xa), x1 = RasterFloor(xb);
        test = clip->classifyRect(static_cast<int>(std::min(x0, x1)), y0, static_cast<int>(std::max(x0, x1)), y1);
        if (test == RasterClipRegion::rectOutside) continue;
        if (y0 == y1) {
            span(x0, x1, y0);
            continue;
        }
        const double dxdy = seg.dxdy;
        int ys = y0, ye = y1;
        if (ys < clip->pixelYMin) {
            ys = clip->pixelYMin;
            x0 = RasterFloor(xa + (ys - ya) * dxdy);
        }
        if (ye > clip->pixelYMax) {
            ye = clip->pixelYMax;
            x1 = RasterFloor(xa + (ye - ya) * dxdy);
        }
        const bool right = xb >= xa;
        int64_t cur = x0;
        for (int y = ys; y <= ye; ++y) {
            const int64_t next = y < ye ? RasterFloor(xa + (y + 1 - ya) * dxdy) : (right ? x1 + 1 : x1 - 1);
            if (next == cur)
                span(cur, cur, y);
            else if (right)
                span(cur, next - 1, y);
            else
                span(next + 1, cur, y);
            cur = next;
        }
    }
}

namespace {

// The least ink of a line, as a width in device pixels: a hairline shows at
// a fifth of a pixel's darkness, as the reference draws it.
constexpr double kFaintInk = 0.2;
// A faint line is moved by this (device pixels) so that the edges of a pen
// a whole number of samples wide do not fall on sample boundaries at the
// positions round coordinates give.
constexpr double kFaintNudge = 0.0003;

// The mean of |u.x| + |u.y| over the pieces of path, u their unit
// direction in device space under m, by length (control points taken as
// corners); 1 for a path of no length.
double ScanExcess(const RasterVectorPath *path, const double *m) {
    double taxicab = 0, length = 0;
    for (int i = 1; i < path->length; ++i) {
        if (path->flags[i] & RasterVectorPath::flagFirst) continue;
        const double ux = path->points[i].x - path->points[i - 1].x, uy = path->points[i].y - path->points[i - 1].y;
        const double dx = m[0] * ux + m[2] * uy, dy = m[1] * ux + m[3] * uy;
        taxicab += std::fabs(dx) + std::fabs(dy);
        length += std::hypot(dx, dy);
    }
    return length > 0 ? taxicab / length : 1;
}

}  // namespace

void RasterCore::strokeFaint(RasterVectorPath *path, double width, double s) {
    std::unique_ptr<RasterVectorPath> dashed = DashedForStroke(*this, path);
    if (dashed && dashed->length == 0) return;
    const RasterDrawParams *st = state.get();
    const double deviceWidth = width * s;
    // The line is spread over the width, a pixel or the minimum width,
    // whichever is widest, rounded to whole samples, with the ink of the
    // width (a line a little wider than its samples is drawn as wide as
    // they are, at full ink, as the reference draws one at a whole pixel).
    // The scan covers the samples a boundary passes through: across a
    // piece along the unit direction u it covers |u.x| + |u.y| samples more
    // than the pen's width (exactly so for an axis-parallel pen a whole
    // number of samples wide whose edges lie off sample boundaries), so the
    // pen is narrower by that over the path.
    const double spread = std::max({1.0, minLineWidth, deviceWidth});
    const double samples = std::max<double>(kAASize, std::round(kAASize * spread));
    const double pen = (samples - ScanExcess(dashed ? dashed.get() : path, st->matrix)) / kAASize;
    const double ink = std::clamp(kAASize * std::max(deviceWidth, kFaintInk) / samples, 0.0, 1.0);
    uint8_t shapes[kAASize * kAASize + 1];
    for (int i = 0; i <= kAASize * kAASize; ++i)
        shapes[i] = static_cast<uint8_t>(std::floor(255.0 * ink * i / (kAASize * kAASize) + 0.5));
    double matrix[6];
    memcpy(matrix, st->matrix, sizeof(matrix));
    matrix[4] += kFaintNudge;
    matrix[5] += kFaintNudge;
    const RasterClipRegion *clip = st->clip;
    RasterSpanScanner scanner(0, true, clip->pixelYMin, clip->pixelYMax, clip->pixelXMin, clip->pixelXMax);
    scanner.addStroke(dashed ? dashed.get() : path, matrix, st->lineCap, st->lineJoin, st->strokeAdjust, st->flatness,
                      pen / s, st->miterLimit);
    scanner.finish();
    dashed.reset();
    fillSpans(&scanner, st->strokeColor, static_cast<uint8_t>(AlphaToByte(st->strokeAlpha)), true, shapes);
}

void RasterCore::strokeWithMinimum(RasterVectorPath *path, double width, bool thinEverywhere) {
    std::unique_ptr<RasterVectorPath> dashed = DashedForStroke(*this, path);
    if (dashed && dashed->length == 0) return;
    const RasterVectorPath *source = dashed ? dashed.get() : path;
    const RasterDrawParams *st = state.get();
    const double *m = st->matrix;
    // The pen at the minimum width in device space, as one stroke with the
    // real one: a stroke is as wide as its width gives along its own
    // direction, and never thinner than the minimum. The pieces of both
    // turn the same way (a mirroring matrix mirrors the second too), so
    // where they overlap their winding adds up.
    const bool mirrored = m[0] * m[3] - m[1] * m[2] < 0;
    const double deviceMatrix[6] = {1, 0, 0, mirrored ? -1.0 : 1.0, 0, 0};
    RasterVectorPath device;
    device.append(source);
    for (int i = 0; i < device.length; ++i) {
        RasterPathPoint &p = device.points[i];
        const double x = m[0] * p.x + m[2] * p.y + m[4], y = m[1] * p.x + m[3] * p.y + m[5];
        p.x = x;
        p.y = mirrored ? -y : y;
    }
    const RasterClipRegion *clip = st->clip;
    const bool antialias = vectorAntialias && !patternPainting;
    RasterSpanScanner scanner(0, antialias, clip->pixelYMin, clip->pixelYMax, clip->pixelXMin, clip->pixelXMax);
    if (!thinEverywhere)
        scanner.addStroke(source, m, st->lineCap, st->lineJoin, st->strokeAdjust, st->flatness, width, st->miterLimit);
    scanner.addStroke(&device, deviceMatrix, st->lineCap, st->lineJoin, st->strokeAdjust, st->flatness, minLineWidth,
                      st->miterLimit);
    scanner.finish();
    dashed.reset();
    fillSpans(&scanner, st->strokeColor, static_cast<uint8_t>(AlphaToByte(st->strokeAlpha)), antialias);
}

void RasterCore::strokeThick(RasterVectorPath *path, double width) {
    std::unique_ptr<RasterVectorPath> dashed = DashedForStroke(*this, path);
    if (dashed && dashed->length == 0) return;
    const RasterDrawParams *st = state.get();
    const RasterClipRegion *clip = st->clip;
    const bool antialias = vectorAntialias && !patternPainting;
    RasterSpanScanner scanner(0, antialias, clip->pixelYMin, clip->pixelYMax, clip->pixelXMin, clip->pixelXMax);
    scanner.addStroke(dashed ? dashed.get() : path, st->matrix, st->lineCap, st->lineJoin, st->strokeAdjust,
                      st->flatness, width, st->miterLimit);
    scanner.finish();
    dashed.reset();
    fillSpans(&scanner, st->strokeColor, static_cast<uint8_t>(AlphaToByte(st->strokeAlpha)), antialias);
}

int RasterCore::fillChar(double x, double y, int code, RasterFont *font) {
    if (!font->glyphCache) {
        std::unique_ptr<RasterVectorPath> outline = font->glyphOutline(code);
        if (!outline) return resultNoGlyph;
        outline->offset(x, y);
        fillPath(outline.get(), 0);
        return resultOk;
    }
    double xt, yt;
    Transform(state->matrix, x, y, xt, yt);
    // Quarter-pixel offsets; the clamp only matters for coordinates beyond
    // the int range.
    const int x0 = RasterFloor(xt), y0 = RasterFloor(yt);
    const int xFrac = std::clamp(RasterFloor((xt - x0) * 4), 0, 3);
    const int yFrac = std::clamp(RasterFloor((yt - y0) * 4), 0, 3);
    GlyphBitmap glyph;
    GlyphFront *front = deviceGlyphFront;
    if (!front) {
        if (!glyphFront) glyphFront = std::make_unique<GlyphFront>();
        front = glyphFront.get();
    }
    if (!font->fetchGlyph(code, xFrac, yFrac, &glyph, front)) return resultNoGlyph;
    int result = resultOk;
    if (glyph.aa)
        addToGlyphBatch(x0, y0, &glyph);
    else
        result = drawGlyphBitmap(x0, y0, &glyph);
    if (glyph.freeData) free(glyph.data);
    return result;
}

void RasterCore::addToGlyphBatch(int x0, int y0, GlyphBitmap *glyph) {
    if (glyph->w <= 0 || glyph->h <= 0 || !glyph->data) return;
    const int64_t gx = int64_t(x0) - glyph->x, gy = int64_t(y0) - glyph->y;
    const int64_t gw = glyph->w, gh = glyph->h;
    // Off any pixmap the raster could have; the device tests visibility first.
    constexpr int64_t kFar = int64_t(1) << 30;
    if (gx < -kFar || gx > kFar || gy < -kFar || gy > kFar) return;
    GlyphBitmap *b = glyphBatch.get();
    if (b && b->data && b->w > 0 && b->h > 0) {
        const bool rows = gy <= b->y + b->h - 1 && gy + gh - 1 >= b->y;
        const bool cols = gx - gw / 2 <= b->x + b->w - 1 && gx + gw - 1 + gw / 2 >= b->x;
        const int64_t ux0 = std::min<int64_t>(b->x, gx), ux1 = std::max<int64_t>(b->x + b->w, gx + gw);
        const int64_t uy0 = std::min<int64_t>(b->y, gy), uy1 = std::max<int64_t>(b->y + b->h, gy + gh);
        if (!rows || !cols || (ux1 - ux0) * (uy1 - uy0) > kMaxGlyphBatchBytes) {
            flushGlyphBatch();
        } else {
            const int nw = static_cast<int>(ux1 - ux0), nh = static_cast<int>(uy1 - uy0);
            const int64_t dxOld = b->x - ux0, dyOld = b->y - uy0;
            // Rows keep room to the right, where a line of text grows; a
            // batch that grows any other way is laid out anew.
            if (dxOld != 0 || dyOld != 0 || nh != b->h || nw > glyphBatchStride) {
                const int stride = dxOld == 0 && dyOld == 0 && nh == b->h ? 2 * nw : nw;
                uint8_t *grown = static_cast<uint8_t *>(calloc(static_cast<size_t>(stride) * nh, 1));
                if (!grown) FatalMemError("Out of memory");
                for (int r = 0; r < b->h; ++r)
                    memcpy(grown + (dyOld + r) * stride + dxOld, b->data + static_cast<size_t>(r) * glyphBatchStride,
                           static_cast<size_t>(b->w));
                if (b->freeData) free(b->data);
                b->data = grown;
                b->freeData = true;
                glyphBatchStride = stride;
            }
            b->x = static_cast<int>(ux0);
            b->y = static_cast<int>(uy0);
            b->w = nw;
            b->h = nh;
            const int64_t dx = gx - b->x, dy = gy - b->y;
            for (int r = 0; r < glyph->h; ++r)
                MaxIntoBytes(b->data + (dy + r) * glyphBatchStride + dx,
                             glyph->data + static_cast<size_t>(r) * glyph->w, glyph->w);
            return;
        }
    }
    if (!glyphBatch) glyphBatch = std::make_unique<GlyphBitmap>();
    b = glyphBatch.get();
    b->x = static_cast<int>(gx);
    b->y = static_cast<int>(gy);
    b->w = glyph->w;
    b->h = glyph->h;
    b->aa = true;
    glyphBatchStride = glyph->w;
    if (glyph->freeData) {
        // Take over the glyph's own copy instead of copying it again.
        b->data = glyph->data;
        glyph->data = nullptr;
        glyph->freeData = false;
    } else {
        const size_t size = static_cast<size_t>(glyph->w) * glyph->h;
        b->data = static_cast<uint8_t *>(AllocMem(static_cast<long long>(size)));
        memcpy(b->data, glyph->data, size);
    }
    b->freeData = true;
}

bool RasterCore::isBoxVisible(bool stroke, const double *matrix, double x0, double y0, double x1, double y1) const {
    const RasterDrawParams *st = state.get();
    const RasterClipRegion *clip = st->clip;
    if (clip->isEmpty()) return false;
    if (stroke && st->lineWidth != 0) {
        double f = st->lineCap == kProjectingCap ? 0.707 : 0.5;
        if (st->lineJoin == kMiterJoin && st->miterLimit * 0.5 > f) f = st->miterLimit * 0.5;
        const double grow = st->lineWidth * f + 1;
        if (x1 < x0) std::swap(x0, x1);
        if (y1 < y0) std::swap(y0, y1);
        x0 -= grow, y0 -= grow, x1 += grow, y1 += grow;
    }
    double m[6];
    const double *s = st->matrix;
    if (matrix) {
        m[0] = matrix[0] * s[0] + matrix[1] * s[2];
        m[1] = matrix[0] * s[1] + matrix[1] * s[3];
        m[2] = matrix[2] * s[0] + matrix[3] * s[2];
        m[3] = matrix[2] * s[1] + matrix[3] * s[3];
        m[4] = matrix[4] * s[0] + matrix[5] * s[2] + s[4];
        m[5] = matrix[4] * s[1] + matrix[5] * s[3] + s[5];
        // Keeps the corners finite for absurd matrices.
        constexpr double kMaxEntry = 1e10;
        for (double &v : m) v = std::clamp(v, -kMaxEntry, kMaxEntry);
    } else {
        memcpy(m, s, sizeof(m));
    }
    int bx0, by0, bx1, by1;
    DeviceBox(m, x0, y0, x1, y1, bx0, by0, bx1, by1);
    if (clip->classifyRect(bx0, by0, bx1, by1) == RasterClipRegion::rectOutside) return false;
    return !(bx1 < 0 || bx0 > bitmap->width || by1 < 0 || by0 > bitmap->height);
}

bool RasterCore::isGlyphVisible(double x, double y, const RasterFont *font) const {
    double xt, yt;
    Transform(state->matrix, x, y, xt, yt);
    const int64_t px = RasterFloor(xt), py = RasterFloor(yt);
    const int64_t mx = int64_t(font->xMax) - font->xMin + 3, my = int64_t(font->yMax) - font->yMin + 3;
    return state->clip->classifyRect(ClampToInt(px - mx), ClampToInt(py - my), ClampToInt(px + mx),
                                     ClampToInt(py + my)) != RasterClipRegion::rectOutside;
}

bool RasterCore::isPixelBoxVisible(int x, int y, int w, int h) const {
    const RasterClipRegion *clip = state->clip;
    if (clip->isEmpty()) return false;
    const int64_t tx = RasterFloor(state->matrix[4]), ty = RasterFloor(state->matrix[5]);
    return clip->classifyRect(ClampToInt(x + tx), ClampToInt(y + ty), ClampToInt(x + tx + w - 1),
                              ClampToInt(y + ty + h - 1)) != RasterClipRegion::rectOutside;
}
