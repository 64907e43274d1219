// Stencils: one-bit image masks through any matrix and rendered glyph
// bitmaps, painted with the fill colour through a pipe and the clip.
#include "raster/RasterStencil.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/Memory.h"
#include "raster/GlyphBitmap.h"
#include "raster/RasterBoxResample.h"
#include "raster/RasterClipRegion.h"
#include "raster/RasterCore.h"
#include "raster/RasterParallelogram.h"
#include "raster/RasterPixmap.h"

using tavro::AlphaToByte;
using tavro::ClampToInt;
using tavro::ResampleAxis;
using tavro::ResampleColumns;
using tavro::ResampleRows;

namespace {

// Determinants below this mean the matrix flattens the image to nothing.
constexpr double kSingular = 0.000001;
// Fixed-point factor of the box averages: coverage = (sum * (kFull / box)) >> 23.
constexpr uint32_t kFull = 255u << 23;
constexpr int kFullShift = 23;
// Boxes of up to this many samples use the factor (it is at least 255).
constexpr int64_t kFixedBoxes = int64_t(1) << kFullShift;

// Asks for the cache line holding p. GCC's dead-code pass drops a
// __builtin_prefetch whose address comes out of a loaded pointer, so on x86
// the instruction is written out.
inline void PrefetchLine(const uint8_t *p) {
#if defined(__x86_64__) || defined(__i386__)
    asm volatile("prefetcht0 %0" : : "m"(*p));
#else
    __builtin_prefetch(p, 1);
#endif
}

// A matrix with an infinite or NaN entry maps the image nowhere sensible; it
// counts as singular.
inline bool Singular(const double *m) {
    for (int i = 0; i < 6; ++i)
        if (!std::isfinite(m[i])) return true;
    return !(std::fabs(m[0] * m[3] - m[1] * m[2]) >= kSingular);
}

// Fills dest (the window of the resampled mask whose top-left output is
// x0, y0) from the mask rows the reader delivers: each output pixel is the
// share of set samples in its box. A reader that runs out leaves its last
// row in the buffer, so the remaining rows repeat it.
struct MaskResampleSink {
    RasterStencilRowReader reader;
    void *readerData;
    const ResampleColumns &cols;
    RasterPixmap *dest;
    uint8_t *row;
    int64_t *sums;

    bool read() { return reader(readerData, row); }
    void clear() { memset(sums + cols.lo, 0, sizeof(int64_t) * static_cast<size_t>(cols.hi - cols.lo)); }
    // The loops work on locals: the byte stores could otherwise alias every
    // field and reload it each time.
    void add(int times) const {
        const int lo = cols.lo, hi = cols.hi;
        const uint8_t *in = row;
        int64_t *s = sums;
        for (int c = lo; c < hi; ++c) s[c] += in[c] != 0 ? times : 0;
    }
    void repeat(int r) const { memcpy(dest->getRow(r), dest->getRow(r - 1), static_cast<size_t>(dest->width)); }
    void emit(int r, int count) const {
        uint8_t *out = dest->getRow(r);
        const int dw = dest->width;
        const int *firsts = cols.first.data(), *counts = cols.count.data();
        const int64_t *boxSums = sums;
        int64_t lastBox = 0;
        uint32_t d = 0;
        for (int c = 0; c < dw; ++c) {
            const int n = counts[c];
            const int64_t *s = boxSums + firsts[c];
            uint64_t sum = 0;
            for (int q = 0; q < n; ++q) sum += static_cast<uint64_t>(s[q]);
            const int64_t box = int64_t(count) * n;
            if (box != lastBox) {
                lastBox = box;
                d = box <= kFixedBoxes ? static_cast<uint32_t>(kFull / box) : 0;
            }
            // Boxes too large for a precise fixed-point factor divide directly.
            out[c] = static_cast<uint8_t>(d ? (sum * d) >> kFullShift : sum * 255 / uint64_t(box));
        }
    }
};

// A mono 8-bit pixmap of w x h filled by a MaskResampleSink, or null when it
// cannot be allocated.
std::unique_ptr<RasterPixmap> ResampleWindow(RasterStencilRowReader reader, void *readerData, int srcWidth,
                                             int srcHeight, const ResampleAxis &ax, const ResampleAxis &ay, int64_t x0,
                                             int64_t y0, int64_t w, int64_t h) {
    if (srcWidth <= 0 || srcHeight <= 0 || w <= 0 || h <= 0 || w > INT32_MAX || h > INT32_MAX) return nullptr;
    if (!tavro::SizeFits(w, h)) return nullptr;
    std::unique_ptr<RasterPixmap> pixmap =
        RasterPixmap::create(static_cast<int>(w), static_cast<int>(h), 1, tavro::kRasterMono8, false, true);
    if (!pixmap) return nullptr;
    uint8_t *row = static_cast<uint8_t *>(tavro::TryAllocArray(srcWidth, 1));
    int64_t *sums = static_cast<int64_t *>(tavro::TryAllocArray(srcWidth, sizeof(int64_t)));
    if (row && sums) {
        memset(row, 0, static_cast<size_t>(srcWidth));
        const ResampleColumns cols(ax, x0, pixmap->width);
        MaskResampleSink sink{reader, readerData, cols, pixmap.get(), row, sums};
        ResampleRows(ay, y0, pixmap->height, sink);
    } else {
        pixmap.reset();
    }
    free(row);
    free(sums);
    return pixmap;
}

}  // namespace

std::unique_ptr<RasterPixmap> RasterCore::resampleStencil(RasterStencilRowReader reader, void *readerData, int srcWidth,
                                                          int srcHeight, int64_t scaledWidth, int64_t scaledHeight,
                                                          const RasterStencilWindow *window) {
    if (scaledWidth <= 0 || scaledHeight <= 0) return nullptr;
    const RasterStencilWindow whole = {0, 0, static_cast<int>(std::min<int64_t>(scaledWidth, INT32_MAX)),
                                       static_cast<int>(std::min<int64_t>(scaledHeight, INT32_MAX))};
    const RasterStencilWindow &win = window ? *window : whole;
    if (win.x < 0 || win.y < 0 || win.x + win.w > scaledWidth || win.y + win.h > scaledHeight) return nullptr;
    return ResampleWindow(reader, readerData, srcWidth, srcHeight, ResampleAxis{srcWidth, scaledWidth, false},
                          ResampleAxis{srcHeight, scaledHeight, false}, win.x, win.y, win.w, win.h);
}

void RasterCore::flipImageRows(RasterPixmap *image, int width, int height, int components) {
    const size_t rowBytes = static_cast<size_t>(width) * components;
    std::vector<uint8_t> tmp(rowBytes > static_cast<size_t>(width) ? rowBytes : static_cast<size_t>(width));
    auto swapRows = [&](uint8_t *a, uint8_t *b, size_t n) {
        memcpy(tmp.data(), a, n);
        memcpy(a, b, n);
        memcpy(b, tmp.data(), n);
    };
    for (int i = 0; i < height / 2; ++i) {
        swapRows(image->getRow(i), image->getRow(height - 1 - i), rowBytes);
        if (image->alpha)
            swapRows(image->getAlphaRow(i), image->getAlphaRow(height - 1 - i), static_cast<size_t>(width));
    }
}

int RasterCore::fillImageMask(RasterStencilRowReader reader, void *readerData, int w, int h, const double *mat,
                              bool glyphMode) {
    if (Singular(mat)) return resultSingularMatrix;
    if (w <= 0 || h <= 0) return resultOk;
    const bool axisAligned = mat[1] == 0 && mat[2] == 0;
    if (!(mat[0] > 0 && axisAligned)) {
        fillStencilTransformed(reader, readerData, w, h, mat, glyphMode);
        return resultOk;
    }
    const bool flipped = mat[3] < 0;
    const int64_t x0 = stencilLower(glyphMode, mat[4]);
    int64_t x1 = stencilUpper(glyphMode, mat[0] + mat[4]);
    const int64_t y0 = stencilLower(glyphMode, flipped ? mat[3] + mat[5] : mat[5]);
    int64_t y1 = stencilUpper(glyphMode, flipped ? mat[5] : mat[3] + mat[5]);
    if (x1 <= x0) x1 = x0 + 1;
    if (y1 <= y0) y1 = y0 + 1;
    const RasterClipRegion *clip = state->clip;
    const int clipResult = clip->classifyRect(ClampToInt(x0), ClampToInt(y0), ClampToInt(x1 - 1), ClampToInt(y1 - 1));
    if (clipResult == RasterClipRegion::rectOutside) return resultOk;
    // Only the part inside the clip's box is resampled.
    const int64_t wx0 = std::max<int64_t>(x0, clip->pixelXMin),
                  wx1 = std::min<int64_t>(x1, int64_t(clip->pixelXMax) + 1);
    const int64_t wy0 = std::max<int64_t>(y0, clip->pixelYMin),
                  wy1 = std::min<int64_t>(y1, int64_t(clip->pixelYMax) + 1);
    if (wx0 >= wx1 || wy0 >= wy1) return resultOk;
    const int64_t scaledHeight = y1 - y0;
    // A flipped mask's first rows land at the bottom: the window's rows
    // counted from the bottom of the device rectangle.
    const int64_t sy = flipped ? y1 - wy1 : wy0 - y0;
    const RasterStencilWindow window = {wx0 - x0, sy, static_cast<int>(wx1 - wx0), static_cast<int>(wy1 - wy0)};
    std::unique_ptr<RasterPixmap> stencil = resampleStencil(reader, readerData, w, h, x1 - x0, scaledHeight, &window);
    if (!stencil) return resultOk;
    if (flipped) flipImageRows(stencil.get(), stencil->width, stencil->height, 1);
    drawStencilCoverage(stencil.get(), static_cast<int>(wx0), static_cast<int>(wy0), clipResult);
    return resultOk;
}

void RasterCore::drawStencilCoverage(RasterPixmap *stencil, int xDest, int yDest, int clipResult) {
    RasterPaintPipe pipe;
    initPaintPipe(&pipe, state->fillColor, static_cast<uint8_t>(AlphaToByte(state->fillAlpha)), true, false);
    const int sw = stencil->width, sh = stencil->height;
    if (clipResult == RasterClipRegion::rectInside) {
        for (int r = 0; r < sh; ++r)
            (this->*pipe.run)(&pipe, xDest, xDest + sw - 1, yDest + r, stencil->getRow(r), nullptr);
        return;
    }
    const RasterClipRegion *clip = state->clip;
    const int x0 = std::max(xDest, clip->pixelXMin);
    const int x1 = static_cast<int>(std::min<int64_t>(int64_t(clip->pixelXMax) + 1, int64_t(xDest) + sw));
    const int y0 = std::max(yDest, clip->pixelYMin);
    const int y1 = static_cast<int>(std::min<int64_t>(int64_t(clip->pixelYMax) + 1, int64_t(yDest) + sh));
    if (x0 >= x1 || y0 >= y1) return;
    for (int y = y0; y < y1; ++y) {
        memcpy(rowShape + x0, stencil->getRow(y - yDest) + (x0 - xDest), static_cast<size_t>(x1 - x0));
        const bool inside =
            vectorAntialias ? clipCoverageRow(rowShape, y, x0, x1 - 1) : clip->trimSpan(rowShape, y, x0, x1 - 1);
        if (inside) (this->*pipe.run)(&pipe, x0, x1 - 1, y, rowShape + x0, nullptr);
    }
}

void RasterCore::fillStencilTransformed(RasterStencilRowReader reader, void *readerData, int w, int h,
                                        const double *mat, bool glyphMode) {
    const double vx[4] = {mat[4], mat[2] + mat[4], mat[0] + mat[2] + mat[4], mat[0] + mat[4]};
    const double vy[4] = {mat[5], mat[3] + mat[5], mat[1] + mat[3] + mat[5], mat[1] + mat[5]};
    int64_t xMin = INT64_MAX, xMax = INT64_MIN, yMin = INT64_MAX, yMax = INT64_MIN;
    for (int i = 0; i < 4; ++i) {
        xMin = std::min<int64_t>(xMin, stencilLower(glyphMode, vx[i]));
        xMax = std::max<int64_t>(xMax, stencilUpper(glyphMode, vx[i]));
        yMin = std::min<int64_t>(yMin, stencilLower(glyphMode, vy[i]));
        yMax = std::max<int64_t>(yMax, stencilUpper(glyphMode, vy[i]));
    }
    const RasterClipRegion *clip = state->clip;
    int clipResult = clip->classifyRect(ClampToInt(xMin), ClampToInt(yMin), ClampToInt(xMax - 1), ClampToInt(yMax - 1));
    if (clipResult == RasterClipRegion::rectOutside) return;

    auto extent = [glyphMode](double d, double o) -> int64_t {
        return d >= 0 ? int64_t(stencilUpper(glyphMode, d + o)) - stencilLower(glyphMode, o)
                      : int64_t(stencilUpper(glyphMode, o)) - stencilLower(glyphMode, d + o);
    };
    int64_t scaledWidth = std::max(extent(mat[0], mat[4]), extent(mat[1], mat[5]));
    int64_t scaledHeight = std::max(extent(mat[2], mat[4]), extent(mat[3], mat[5]));
    if (scaledWidth <= 0) scaledWidth = 1;
    if (scaledHeight <= 0) scaledHeight = 1;
    const double r00 = mat[0] / scaledWidth, r01 = mat[1] / scaledWidth;
    const double r10 = mat[2] / scaledHeight, r11 = mat[3] / scaledHeight;
    const double det = r00 * r11 - r01 * r10;
    if (!(std::fabs(det) >= kSingular)) return;
    const double ir00 = r11 / det, ir01 = -r01 / det, ir10 = -r10 / det, ir11 = r00 / det;

    // Sections of the parallelogram between its vertices, top to bottom,
    // with their edges' starts and slopes.
    auto first = [glyphMode](double y) -> int64_t { return stencilLower(glyphMode, y); };
    auto end = [glyphMode](double y) -> int64_t { return stencilUpper(glyphMode, y); };
    auto flat = [](double y) -> int64_t { return RasterRound(y); };
    tavro::ParallelogramSection split[3];
    bool thin;
    const int sectionCount = tavro::SplitParallelogram(vx, vy, first, end, flat, flat, split, &thin);
    if (thin) clipResult = RasterClipRegion::rectPartial;
    struct Section {
        int64_t y0, y1;
        double xa0, ya0, dxdya, xb0, yb0, dxdyb;
    };
    Section sections[3];
    for (int k = 0; k < sectionCount; ++k) {
        const tavro::ParallelogramSection &p = split[k];
        Section &e = sections[k];
        e.y0 = p.y0;
        e.y1 = p.y1;
        e.xa0 = vx[p.a0];
        e.ya0 = vy[p.a0];
        e.dxdya = (vx[p.a1] - e.xa0) / (vy[p.a1] - e.ya0);
        e.xb0 = vx[p.b0];
        e.yb0 = vy[p.b0];
        e.dxdyb = (vx[p.b1] - e.xb0) / (vy[p.b1] - e.yb0);
    }

    // What can be seen: rows and columns of the clip's box (the row clip
    // would empty everything else) inside the parallelogram's box.
    const int64_t bx0 = std::max<int64_t>({xMin, clip->pixelXMin, 0});
    const int64_t bx1 = std::min<int64_t>({xMax - 1, clip->pixelXMax, int64_t(bitmap->width) - 1});
    const int64_t by0 = std::max<int64_t>(yMin, clip->pixelYMin), by1 = std::min<int64_t>(yMax - 1, clip->pixelYMax);
    if (bx0 > bx1 || by0 > by1) return;
    // The mask is resampled only over the inverse image of that box: its
    // growing directions at the mask's own resolution, so a tiny mask under a
    // huge matrix stays tiny.
    const ResampleAxis ax{w, scaledWidth, true}, ay{h, scaledHeight, true};
    double uMin = 0, uMax = 0, vMin = 0, vMax = 0;
    for (int c = 0; c < 4; ++c) {
        const double px = ((c & 1) ? bx1 : bx0) + 0.5 - mat[4], py = ((c & 2) ? by1 : by0) + 0.5 - mat[5];
        const double u = px * ir00 + py * ir10, v = px * ir01 + py * ir11;
        if (c == 0 || u < uMin) uMin = u;
        if (c == 0 || u > uMax) uMax = u;
        if (c == 0 || v < vMin) vMin = v;
        if (c == 0 || v > vMax) vMax = v;
    }
    auto toStencil = [](double v, int64_t size) {
        if (!(v > 0)) return int64_t(0);
        return v < double(size - 1) ? int64_t(std::floor(v)) : size - 1;
    };
    // One sample of margin against rounding at the box's corners.
    const int64_t su0 = ax.produced(std::max<int64_t>(toStencil(uMin, scaledWidth) - 1, 0));
    const int64_t su1 = ax.produced(std::min<int64_t>(toStencil(uMax, scaledWidth) + 1, scaledWidth - 1));
    const int64_t sv0 = ay.produced(std::max<int64_t>(toStencil(vMin, scaledHeight) - 1, 0));
    const int64_t sv1 = ay.produced(std::min<int64_t>(toStencil(vMax, scaledHeight) + 1, scaledHeight - 1));
    std::unique_ptr<RasterPixmap> stencil =
        ResampleWindow(reader, readerData, w, h, ax, ay, su0, sv0, su1 - su0 + 1, sv1 - sv0 + 1);
    if (!stencil) return;

    RasterPaintPipe pipe;
    initPaintPipe(&pipe, state->fillColor, static_cast<uint8_t>(AlphaToByte(state->fillAlpha)), true, false);
    const int width = bitmap->width;
    for (int k = 0; k < sectionCount; ++k) {
        const Section &s = sections[k];
        const int64_t rowLo = std::max(s.y0, by0), rowHi = std::min(s.y1, by1);
        for (int64_t y = rowLo; y <= rowHi; ++y) {
            const double ea = s.xa0 + (y + 0.5 - s.ya0) * s.dxdya, eb = s.xb0 + (y + 0.5 - s.yb0) * s.dxdyb;
            if (!std::isfinite(ea) || !std::isfinite(eb)) continue;  // an edge without height
            int64_t xa = stencilLower(glyphMode, ea);
            int64_t xb = stencilUpper(glyphMode, eb);
            if (xa > xb) continue;
            if (xa == xb) xb = xa + 1;
            if (xa >= width || xb < 0) continue;
            xa = std::max(xa, bx0);
            xb = std::min(xb, bx1 + 1);
            if (xa >= xb) continue;
            const double py = y + 0.5 - mat[5];
            for (int64_t x = xa; x < xb; ++x) {
                const double px = x + 0.5 - mat[4];
                const int64_t sx = toStencil(px * ir00 + py * ir10, scaledWidth);
                const int64_t sy = toStencil(px * ir01 + py * ir11, scaledHeight);
                const int64_t cx = std::clamp<int64_t>(ax.produced(sx) - su0, 0, stencil->width - 1);
                const int64_t cy = std::clamp<int64_t>(ay.produced(sy) - sv0, 0, stencil->height - 1);
                rowShape[x] = stencil->getRow(static_cast<int>(cy))[cx];
            }
            const int ix0 = static_cast<int>(xa), ix1 = static_cast<int>(xb - 1), iy = static_cast<int>(y);
            if (clipResult != RasterClipRegion::rectInside) {
                const bool inside =
                    vectorAntialias ? clipCoverageRow(rowShape, iy, ix0, ix1) : clip->trimSpan(rowShape, iy, ix0, ix1);
                if (!inside) continue;
            }
            (this->*pipe.run)(&pipe, ix0, ix1, iy, rowShape + ix0, nullptr);
        }
    }
}

bool RasterCore::isImageVisible(const double *mat) const {
    if (Singular(mat)) return false;
    const bool rot = std::fabs(mat[1]) > std::fabs(mat[0]);
    double xScale, yScale, xShear, yShear;
    if (rot) {
        xScale = -mat[1];
        yScale = mat[2] - mat[0] * mat[3] / mat[1];
        xShear = -mat[3] / yScale;
        yShear = -mat[0] / mat[1];
    } else {
        xScale = mat[0];
        yScale = mat[3] - mat[1] * mat[2] / mat[0];
        xShear = mat[2] / yScale;
        yShear = mat[1] / mat[0];
    }
    constexpr double kSlack = 0.01;
    int64_t tx, tx2, ty, ty2;
    if (xScale >= 0) {
        tx = RasterFloor(mat[4] - kSlack);
        tx2 = RasterFloor(mat[4] + xScale + kSlack);
    } else {
        tx = RasterFloor(mat[4] + kSlack);
        tx2 = RasterFloor(mat[4] + xScale - kSlack);
    }
    if (yScale >= 0) {
        ty = RasterFloor(mat[5] - kSlack);
        ty2 = RasterFloor(mat[5] + yScale + kSlack);
    } else {
        ty = RasterFloor(mat[5] + kSlack);
        ty2 = RasterFloor(mat[5] + yScale - kSlack);
    }
    const int64_t W = std::llabs(tx2 - tx), H = std::llabs(ty2 - ty);
    const int64_t xSign = xScale < 0 ? -1 : 1, ySign = yScale < 0 ? -1 : 1;
    // Extreme shears saturate (and a NaN counts as 0) instead of overflowing.
    auto toInt64 = [](double v) { return v == v ? static_cast<int64_t>(std::clamp(v, -4e18, 4e18)) : int64_t(0); };
    auto trunc = [&](double v) { return toInt64(std::trunc(v)); };
    auto round = [&](double v) { return toInt64(std::floor(v + 0.5)); };
    const int64_t ox[4] = {0, xSign * W, round(xShear * ySign * H), xSign * W + round(xShear * ySign * H)};
    int64_t oy[4];
    oy[0] = 0;
    oy[1] = trunc(yShear * ox[1]);
    oy[2] = ySign * H + trunc(yShear * ox[2]);
    oy[3] = ySign * H + trunc(yShear * ox[3]);
    int64_t cx0 = INT64_MAX, cx1 = INT64_MIN, cy0 = INT64_MAX, cy1 = INT64_MIN;
    for (int k = 0; k < 4; ++k) {
        const int64_t cx = rot ? tx + oy[k] : tx + ox[k];
        const int64_t cy = rot ? ty - ox[k] : ty + oy[k];
        cx0 = std::min(cx0, cx);
        cx1 = std::max(cx1, cx);
        cy0 = std::min(cy0, cy);
        cy1 = std::max(cy1, cy);
    }
    return state->clip->classifyRect(ClampToInt(cx0), ClampToInt(cy0), ClampToInt(cx1), ClampToInt(cy1)) !=
           RasterClipRegion::rectOutside;
}

int RasterCore::drawGlyphBitmap(int x, int y, const GlyphBitmap *glyph) {
    const int w = glyph->w, h = glyph->h;
    if (w <= 0 || h <= 0 || !glyph->data) return resultOk;
    const int64_t xStart = int64_t(x) - glyph->x, yStart = int64_t(y) - glyph->y;
    const int64_t xEnd = xStart + w - 1, yEnd = yStart + h - 1;
    const RasterClipRegion *clip = state->clip;
    const int r = clip->classifyRect(ClampToInt(xStart), ClampToInt(yStart), ClampToInt(xEnd), ClampToInt(yEnd));
    if (r == RasterClipRegion::rectOutside) return resultOk;
    RasterPaintPipe pipe;
    initPaintPipe(&pipe, state->fillColor, static_cast<uint8_t>(AlphaToByte(state->fillAlpha)), true, false);
    const size_t rowBytes = glyph->aa ? static_cast<size_t>(w) : static_cast<size_t>(w + 7) / 8;
    // Columns cx0..cx1 of the glyph's bit row into rowShape from dx0.
    auto expand = [this](const uint8_t *bits, int cx0, int cx1, int dx0) {
        for (int c = cx0; c <= cx1; ++c) rowShape[dx0 + c - cx0] = tavro::Mono1Bit(bits, c) ? 0xFF : 0x00;
    };
    int64_t vx0 = xStart, vx1 = xEnd, vy0 = yStart, vy1 = yEnd;
    if (r != RasterClipRegion::rectInside) {
        vx0 = std::max<int64_t>(xStart, clip->pixelXMin);
        vx1 = std::min<int64_t>(xEnd, clip->pixelXMax);
        vy0 = std::max<int64_t>(yStart, clip->pixelYMin);
        vy1 = std::min<int64_t>(yEnd, clip->pixelYMax);
        if (vx0 > vx1 || vy0 > vy1) return resultOk;
    }
    const bool clipRows = r != RasterClipRegion::rectInside && clip->pathCount > 0;
    const int dx0 = static_cast<int>(vx0), dx1 = static_cast<int>(vx1);
    const int c0 = static_cast<int>(vx0 - xStart), c1 = static_cast<int>(vx1 - xStart);
    // The pixels a few rows ahead are asked for while a row is painted: rows
    // lie a page-width apart, so each row's first pixels would otherwise
    // wait for memory.
    constexpr int64_t kRowsAhead = 4;
    constexpr size_t kLine = 64;
    const size_t pixelBytes = static_cast<size_t>(tavro::RasterComponents(bitmap->mode));
    const bool prefetches = bitmap->mode != tavro::kRasterMono1 && pixelBytes > 0;
    const size_t spanFrom = pixelBytes * static_cast<size_t>(dx0), spanTo = pixelBytes * static_cast<size_t>(dx1);
    auto prefetchRow = [&](int64_t row) {
        if (!prefetches || row > vy1) return;
        const uint8_t *p = bitmap->getRow(static_cast<int>(row));
        for (size_t b = spanFrom; b < spanTo; b += kLine) PrefetchLine(p + b);
        PrefetchLine(p + spanTo);
    };
    for (int64_t ahead = 0; ahead < kRowsAhead; ++ahead) prefetchRow(vy0 + ahead);
    for (int64_t yy = vy0; yy <= vy1; ++yy) {
        prefetchRow(yy + kRowsAhead);
        const uint8_t *src = glyph->data + static_cast<size_t>(yy - yStart) * rowBytes;
        const int dy = static_cast<int>(yy);
        if (glyph->aa && !clipRows) {
            (this->*pipe.run)(&pipe, dx0, dx1, dy, src + c0, nullptr);
            continue;
        }
        if (glyph->aa)
            memcpy(rowShape + dx0, src + c0, static_cast<size_t>(dx1 - dx0 + 1));
        else
            expand(src, c0, c1, dx0);
        if (clipRows) {
            const bool inside = glyph->aa && vectorAntialias ? clipCoverageRow(rowShape, dy, dx0, dx1)
                                                             : clip->trimSpan(rowShape, dy, dx0, dx1);
            if (!inside) continue;
        }
        (this->*pipe.run)(&pipe, dx0, dx1, dy, rowShape + dx0, nullptr);
    }
    return resultOk;
}
