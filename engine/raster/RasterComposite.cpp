// Whole-pixmap operations: compositing a finished group or tile through the
// pipes, flattening over a solid colour, copying a group's backdrop.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "raster/RasterClipRegion.h"
#include "raster/RasterCore.h"
#include "raster/RasterPixmap.h"

using tavro::kRasterMono1;

using tavro::Mono1Bit;
using tavro::SetMono1Bit;

namespace {

// The end of the run of bytes equal to v that starts at i (at most n),
// looked at eight bytes at a time.
int RunEnd(const uint8_t *bytes, int i, int n, uint8_t v) {
    const uint64_t all = 0x0101010101010101ull * v;
    for (uint64_t word; i + 8 <= n; i += 8) {
        memcpy(&word, bytes + i, sizeof word);
        if (word != all) break;
    }
    while (i < n && bytes[i] == v) ++i;
    return i;
}

// One row of a byte-per-component pixmap of N components over the colour;
// paper holds the row's width of it. Runs of opaque pixels are left alone
// and runs of untouched ones get the colour, written only where it is not
// there already (mostly it is: the page starts as paper), so most of a
// page is read and not written. The row's alpha becomes opaque.
template <int N>
void FlattenRow(uint8_t *row, uint8_t *alpha, int w, const uint8_t *color, const uint8_t *paper) {
    // In locals: the row's stores could otherwise be the colour's bytes.
    const int c0 = color[0], c1 = N == 3 ? color[1] : 0, c2 = N == 3 ? color[2] : 0;
    for (int x = 0; x < w;) {
        const int a = alpha[x];
        if (a == 255) {
            x = RunEnd(alpha, x + 1, w, 255);
            continue;
        }
        uint8_t *p = row + static_cast<ptrdiff_t>(x) * N;
        if (a == 0) {
            const int end = RunEnd(alpha, x + 1, w, 0);
            const size_t bytes = static_cast<size_t>(end - x) * N;
            if (memcmp(p, paper, bytes) != 0) memcpy(p, paper, bytes);
            x = end;
            continue;
        }
        // A run of partly covered pixels (the edges of glyphs and shapes).
        for (int b = a;;) {
            const int under = 255 - b;
            const int v0 = ScaleDown255(under * c0 + p[0] * b);
            if constexpr (N == 3) {
                const int v1 = ScaleDown255(under * c1 + p[1] * b), v2 = ScaleDown255(under * c2 + p[2] * b);
                p[1] = static_cast<uint8_t>(v1);
                p[2] = static_cast<uint8_t>(v2);
            }
            p[0] = static_cast<uint8_t>(v0);
            p += N;
            if (++x == w) break;
            b = alpha[x];
            if (b == 0 || b == 255) break;
        }
    }
    memset(alpha, 255, static_cast<size_t>(w));
}

}  // namespace

int RasterCore::compositePixmap(RasterPixmap *src, int xDest, int yDest, int width, int height,
                                bool compositesNonIsolated) {
    if (src->mode != bitmap->mode) return resultModeMismatch;
    const int a = tavro::AlphaToByte(state->fillAlpha);
    if (a <= 0) return resultOk;
    // The source region never reaches past the source itself.
    width = std::min(width, src->width);
    height = std::min(height, src->height);
    const RasterClipRegion *clip = state->clip;
    const int x0 = std::max(xDest, clip->pixelXMin);
    const int x1 = static_cast<int>(std::min<int64_t>(int64_t(xDest) + width - 1, clip->pixelXMax));
    const int y0 = std::max(yDest, clip->pixelYMin);
    const int y1 = static_cast<int>(std::min<int64_t>(int64_t(yDest) + height - 1, clip->pixelYMax));
    if (x0 > x1 || y0 > y1) return resultOk;

    const bool plainRect = clip->pathCount == 0;
    RasterPaintPipe pipe;
    initPaintPipe(&pipe, nullptr, static_cast<uint8_t>(a), !plainRect || src->alpha, compositesNonIsolated);
    const int n = x1 - x0 + 1;
    const int sx = x0 - xDest;
    // One-bit pixmaps hand the pipe one byte per pixel.
    std::vector<uint8_t> mono1Row(src->mode == kRasterMono1 ? static_cast<size_t>(n) : 0);
    for (int y = y0; y <= y1; ++y) {
        const uint8_t *colors;
        if (src->mode == kRasterMono1) {
            const uint8_t *row = src->getRow(y - yDest);
            for (int i = 0; i < n; ++i) mono1Row[static_cast<size_t>(i)] = Mono1Bit(row, sx + i) ? 255 : 0;
            colors = mono1Row.data();
        } else {
            colors = src->getRow(y - yDest) + static_cast<ptrdiff_t>(sx) * componentsPerPixel;
        }
        const uint8_t *alphaRow = src->alpha ? src->getAlphaRow(y - yDest) + sx : nullptr;
        if (plainRect) {
            (this->*pipe.run)(&pipe, x0, x1, y, alphaRow, colors);
            continue;
        }
        bool inside;
        if (alphaRow) {
            memcpy(rowShape + x0, alphaRow, static_cast<size_t>(n));
            inside = vectorAntialias ? clipCoverageRow(rowShape, y, x0, x1) : clip->trimSpan(rowShape, y, x0, x1);
        } else {
            memset(rowShape + x0, 255, static_cast<size_t>(n));
            inside = clip->trimSpan(rowShape, y, x0, x1);
        }
        if (inside) (this->*pipe.run)(&pipe, x0, x1, y, rowShape + x0, colors);
    }
    return resultOk;
}

void RasterCore::flattenOverColor(const uint8_t *color) {
    if (!bitmap->alpha) return;
    const int w = bitmap->width, h = bitmap->height;
    const int n = componentsPerPixel;
    if (bitmap->mode == kRasterMono1) {
        for (int y = 0; y < h; ++y) {
            uint8_t *row = bitmap->getRow(y);
            const uint8_t *alpha = bitmap->getAlphaRow(y);
            for (int x = 0; x < w; ++x) {
                const int a = alpha[x];
                const int v = Mono1Bit(row, x) ? 255 : 0;
                SetMono1Bit(row, x, ScaleDown255(v * a + (255 - a) * color[0]) >= 128);
            }
        }
        memset(bitmap->alpha, 255, static_cast<size_t>(w) * static_cast<size_t>(h));
        return;
    }
    std::vector<uint8_t> paper(static_cast<size_t>(w) * n);
    for (int x = 0; x < w; ++x) memcpy(paper.data() + static_cast<size_t>(x) * n, color, static_cast<size_t>(n));
    for (int y = 0; y < h; ++y) {
        if (n == 1)
            FlattenRow<1>(bitmap->getRow(y), bitmap->getAlphaRow(y), w, color, paper.data());
        else
            FlattenRow<3>(bitmap->getRow(y), bitmap->getAlphaRow(y), w, color, paper.data());
    }
}

int RasterCore::copyBackdrop(RasterPixmap *src, int xSrc, int ySrc, int width, int height) {
    if (src->mode != bitmap->mode) return resultModeMismatch;
    // Callers pass a block inside both pixmaps; anything beyond them is
    // left out rather than read or written.
    if (xSrc < 0 || ySrc < 0) return resultOk;
    width = static_cast<int>(std::min<int64_t>({width, bitmap->width, int64_t(src->width) - xSrc}));
    height = static_cast<int>(std::min<int64_t>({height, bitmap->height, int64_t(src->height) - ySrc}));
    if (width <= 0 || height <= 0) return resultOk;
    const int n = componentsPerPixel;
    for (int i = 0; i < height; ++i) {
        const uint8_t *from = src->getRow(ySrc + i);
        uint8_t *to = bitmap->getRow(i);
        if (bitmap->mode == kRasterMono1) {
            for (int j = 0; j < width; ++j) SetMono1Bit(to, j, Mono1Bit(from, xSrc + j));
        } else {
            memcpy(to, from + static_cast<ptrdiff_t>(xSrc) * n, static_cast<size_t>(width) * n);
        }
    }
    if (bitmap->alpha)
        for (int i = 0; i < height; ++i) memset(bitmap->getAlphaRow(i), 0, static_cast<size_t>(width));
    return resultOk;
}
