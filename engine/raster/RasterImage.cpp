// The general image drawer: an image resampled to its device size (box
// averages where it shrinks, replication where it grows) and copied through
// the pipes, or mapped back pixel by pixel under any other matrix. Only the
// part of the resampled image that can reach the clip is ever made.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "core/EngineError.h"
#include "core/Memory.h"
#include "raster/RasterBoxResample.h"
#include "raster/RasterClipRegion.h"
#include "raster/RasterCore.h"
#include "raster/RasterImage.h"
#include "raster/RasterParallelogram.h"
#include "raster/RasterPixmap.h"

using tavro::AlphaToByte;
using tavro::ClampToInt;
using tavro::ResampleAxis;
using tavro::ResampleColumns;
using tavro::ResampleRows;

namespace {

constexpr double kSingular = 0.000001;
// A sheared image resamples the inverse of its visible box: under a nearly
// singular matrix that window is millions of times what can be seen. A
// window beyond both bounds below is not drawn (it would take minutes).
constexpr int64_t kMinTransformedWindow = int64_t(1) << 24;
constexpr int64_t kMaxWindowPerVisiblePixel = 64;

bool Finite(const double *m) {
    for (int i = 0; i < 6; ++i)
        if (!std::isfinite(m[i])) return false;
    return true;
}

// Fills out (colours of c components, and alpha when it has it) from the
// rows the source delivers: each output pixel is the average of its box.
struct ImageResampleSink {
    ImageRowSource source;
    void *data;
    const ResampleColumns &cols;
    int c;
    bool hasAlpha;
    RasterPixmap *out;
    uint8_t *colors, *alpha;
    uint64_t *csum, *asum;

    bool read() { return source(data, colors, alpha); }
    void clear() {
        memset(csum + static_cast<size_t>(cols.lo) * c, 0,
               sizeof(uint64_t) * c * static_cast<size_t>(cols.hi - cols.lo));
        memset(asum + cols.lo, 0, sizeof(uint64_t) * static_cast<size_t>(cols.hi - cols.lo));
    }
    // The loops work on locals: the byte stores could otherwise alias every
    // field and reload it each time.
    void add(int times) const {
        const int lo = cols.lo, hi = cols.hi, comps = c;
        const uint8_t *in = colors;
        uint64_t *sums = csum;
        for (int64_t i = int64_t(lo) * comps; i < int64_t(hi) * comps; ++i) sums[i] += uint64_t(in[i]) * times;
        if (hasAlpha)
            for (int i = lo; i < hi; ++i) asum[i] += uint64_t(alpha[i]) * times;
    }
    void repeat(int r) const {
        memcpy(out->getRow(r), out->getRow(r - 1), static_cast<size_t>(out->width) * c);
        if (hasAlpha) memcpy(out->getAlphaRow(r), out->getAlphaRow(r - 1), static_cast<size_t>(out->width));
    }
    void emit(int r, int count) const {
        uint8_t *outRow = out->getRow(r);
        uint8_t *outAlpha = hasAlpha ? out->getAlphaRow(r) : nullptr;
        const int ow = out->width, comps = c;
        const int *firsts = cols.first.data(), *counts = cols.count.data();
        const uint64_t *colorSums = csum, *alphaSums = asum;
        for (int k = 0; k < ow; ++k) {
            const int n = counts[k], f = firsts[k];
            const uint64_t box = static_cast<uint64_t>(n) * static_cast<uint64_t>(count);
            for (int q = 0; q < comps; ++q) {
                uint64_t s = 0;
                for (int i = 0; i < n; ++i) s += colorSums[static_cast<size_t>(f + i) * comps + q];
                outRow[static_cast<size_t>(k) * comps + q] = tavro::BoxAverage(s, box);
            }
            if (outAlpha) {
                uint64_t s = 0;
                for (int i = 0; i < n; ++i) s += alphaSums[f + i];
                outAlpha[k] = tavro::BoxAverage(s, box);
            }
        }
    }
};

}  // namespace

std::unique_ptr<RasterPixmap> RasterCore::resampleImage(ImageRowSource source, void *data, int srcMode, int components,
                                                        bool hasAlpha, int width, int height, int scaledWidth,
                                                        int scaledHeight) {
    return resampleImageWindow(source, data, srcMode, components, hasAlpha, width, height, scaledWidth, scaledHeight, 0,
                               0, scaledWidth, scaledHeight);
}

std::unique_ptr<RasterPixmap> RasterCore::resampleImageWindow(ImageRowSource source, void *data, int srcMode,
                                                              int components, bool hasAlpha, int width, int height,
                                                              int64_t scaledWidth, int64_t scaledHeight, int64_t wx,
                                                              int64_t wy, int64_t ww, int64_t wh) {
    (void)srcMode;  // sources deliver red-green-blue order, which the pipes take
    if (width <= 0 || height <= 0 || ww <= 0 || wh <= 0 || ww > INT32_MAX || wh > INT32_MAX) return nullptr;
    if (wx < 0 || wy < 0 || wx + ww > scaledWidth || wy + wh > scaledHeight) return nullptr;
    const int c = components;
    if (!tavro::SizeFits(ww * wh, c + 1)) return nullptr;
    std::unique_ptr<RasterPixmap> out =
        RasterPixmap::create(static_cast<int>(ww), static_cast<int>(wh), 1,
                             c == 1 ? tavro::kRasterMono8 : tavro::kRasterRGB8, hasAlpha, true);
    if (!out) return nullptr;
    // The source's rows and per-column sums: sized by the image width,
    // which TryAllocArray bounds.
    std::unique_ptr<uint8_t, decltype(&free)> row(static_cast<uint8_t *>(tavro::TryAllocArray(width, c + 1)), free);
    std::unique_ptr<uint64_t, decltype(&free)> sums(
        static_cast<uint64_t *>(tavro::TryAllocArray(width, sizeof(uint64_t) * (c + 1))), free);
    if (!row || !sums) return nullptr;
    memset(row.get(), 0, static_cast<size_t>(width) * (c + 1));
    uint8_t *colors = row.get(), *alpha = row.get() + static_cast<size_t>(width) * c;
    uint64_t *csum = sums.get(), *asum = sums.get() + static_cast<size_t>(width) * c;

    const ResampleColumns cols(ResampleAxis{width, scaledWidth, false}, wx, static_cast<int>(ww));
    ImageResampleSink sink{source, data, cols, c, hasAlpha, out.get(), colors, alpha, csum, asum};
    ResampleRows(ResampleAxis{height, scaledHeight, false}, wy, static_cast<int>(wh), sink);
    return out;
}

void RasterCore::uprightImageBox(const double *mat, int64_t *x0, int64_t *y0, int64_t *x1, int64_t *y1) {
    const bool flipped = mat[3] < 0;
    *x0 = tavro::ImageEdgeStart(mat[4]);
    *x1 = std::max(tavro::ImageEdgeEnd(mat[4] + mat[0]), *x0 + 1);
    *y0 = tavro::ImageEdgeStart(flipped ? mat[5] + mat[3] : mat[5]);
    *y1 = std::max(tavro::ImageEdgeEnd(flipped ? mat[5] : mat[5] + mat[3]), *y0 + 1);
}

int RasterCore::drawImage(ImageRowSource source, void *data, int srcMode, bool hasAlpha, int width, int height,
                          const double *mat) {
    const int mode = bitmap->mode;
    const bool monoOk = (mode == tavro::kRasterMono1 || mode == tavro::kRasterMono8) && srcMode == tavro::kRasterMono8;
    const bool colorOk = (mode == tavro::kRasterRGB8 || mode == tavro::kRasterBGR8) && srcMode == mode;
    if (!monoOk && !colorOk) return resultModeMismatch;
    if (!Finite(mat) || !(std::fabs(mat[0] * mat[3] - mat[1] * mat[2]) >= kSingular)) return resultSingularMatrix;
    if (width <= 0 || height <= 0) return resultOk;
    const int comps = tavro::RasterComponents(srcMode);
    if (!(mat[1] == 0 && mat[2] == 0 && mat[0] > 0)) {
        drawImageTransformed(source, data, srcMode, comps, hasAlpha, width, height, mat);
        return resultOk;
    }
    const bool flipped = mat[3] < 0;
    int64_t x0, y0, x1, y1;
    uprightImageBox(mat, &x0, &y0, &x1, &y1);
    const RasterClipRegion *clip = state->clip;
    const int clipResult = clip->classifyRect(ClampToInt(x0), ClampToInt(y0), ClampToInt(x1 - 1), ClampToInt(y1 - 1));
    if (clipResult == RasterClipRegion::rectOutside) return resultOk;
    // Only the part inside the clip's box (and the pixmap) is resampled.
    const int64_t wx0 = std::max<int64_t>({x0, clip->pixelXMin, 0});
    const int64_t wx1 = std::min<int64_t>({x1, int64_t(clip->pixelXMax) + 1, bitmap->width});
    const int64_t wy0 = std::max<int64_t>({y0, clip->pixelYMin, 0});
    const int64_t wy1 = std::min<int64_t>({y1, int64_t(clip->pixelYMax) + 1, bitmap->height});
    if (wx0 >= wx1 || wy0 >= wy1) return resultOk;
    // A flipped image's first rows land at the bottom of the rectangle.
    const int64_t sy = flipped ? y1 - wy1 : wy0 - y0;
    std::unique_ptr<RasterPixmap> scaled = resampleImageWindow(source, data, srcMode, comps, hasAlpha, width, height,
                                                               x1 - x0, y1 - y0, wx0 - x0, sy, wx1 - wx0, wy1 - wy0);
    if (!scaled) return resultOk;
    if (flipped) flipImageRows(scaled.get(), scaled->width, scaled->height, comps);
    drawImagePixmap(scaled.get(), hasAlpha, static_cast<int>(wx0), static_cast<int>(wy0), clipResult);
    return resultOk;
}

void RasterCore::drawImagePixmap(RasterPixmap *image, bool hasAlpha, int xd, int yd, int clipResult) {
    const int w = image->width, h = image->height;
    const RasterClipRegion *clip = state->clip;
    int x0 = 0, y0 = 0, x1 = w, y1 = h;
    if (clipResult != RasterClipRegion::rectInside) {
        if (clip->pathCount > 0) {
            x0 = x1 = w;
            y0 = y1 = h;
        } else {
            x0 = std::max(0, RasterCeil(clip->xMin) - xd);
            y0 = std::max(0, RasterCeil(clip->yMin) - yd);
            x1 = std::max(x0, std::min(w, RasterFloor(clip->xMax) - xd));
            y1 = std::max(y0, std::min(h, RasterFloor(clip->yMax) - yd));
        }
    }
    const int comps = tavro::RasterComponents(image->mode);
    if (x0 < w && y0 < h && x0 < x1 && y0 < y1) {
        RasterPaintPipe pipe;
        initPaintPipe(&pipe, nullptr, static_cast<uint8_t>(AlphaToByte(state->fillAlpha)), hasAlpha, false);
        for (int y = y0; y < y1; ++y)
            (this->*pipe.run)(&pipe, xd + x0, xd + x1 - 1, yd + y, hasAlpha ? image->getAlphaRow(y) + x0 : nullptr,
                              image->getRow(y) + static_cast<size_t>(x0) * comps);
    }
    if (y0 > 0) drawImagePixmapClipped(image, hasAlpha, 0, 0, xd, yd, w, y0);
    if (y1 < h) drawImagePixmapClipped(image, hasAlpha, 0, y1, xd, yd + y1, w, h - y1);
    if (x0 > 0 && y0 < y1) drawImagePixmapClipped(image, hasAlpha, 0, y0, xd, yd + y0, x0, y1 - y0);
    if (x1 < w && y0 < y1) drawImagePixmapClipped(image, hasAlpha, x1, y0, xd + x1, yd + y0, w - x1, y1 - y0);
}

void RasterCore::drawImagePixmapClipped(RasterPixmap *image, bool hasAlpha, int xs, int ys, int xd, int yd, int w,
                                        int h) {
    if (xd < 0) {
        xs -= xd;
        w += xd;
        xd = 0;
    }
    if (yd < 0) {
        ys -= yd;
        h += yd;
        yd = 0;
    }
    w = std::min(w, bitmap->width - xd);
    h = std::min(h, bitmap->height - yd);
    if (w <= 0 || h <= 0) return;
    const int comps = tavro::RasterComponents(image->mode);
    RasterPaintPipe pipe;
    initPaintPipe(&pipe, nullptr, static_cast<uint8_t>(AlphaToByte(state->fillAlpha)), true, false);
    const RasterClipRegion *clip = state->clip;
    for (int r = 0; r < h; ++r) {
        const int y = yd + r;
        if (hasAlpha)
            memcpy(rowShape + xd, image->getAlphaRow(ys + r) + xs, static_cast<size_t>(w));
        else
            memset(rowShape + xd, 0xFF, static_cast<size_t>(w));
        if (vectorAntialias)
            clipCoverageRow(rowShape, y, xd, xd + w - 1);
        else
            clip->trimSpan(rowShape, y, xd, xd + w - 1);
        (this->*pipe.run)(&pipe, xd, xd + w - 1, y, rowShape + xd,
                          image->getRow(ys + r) + static_cast<size_t>(xs) * comps);
    }
}

void RasterCore::drawImageTransformed(ImageRowSource source, void *data, int srcMode, int comps, bool hasAlpha,
                                      int width, int height, const double *mat) {
    const double vx[4] = {mat[4], mat[2] + mat[4], mat[0] + mat[2] + mat[4], mat[0] + mat[4]};
    const double vy[4] = {mat[5], mat[3] + mat[5], mat[1] + mat[3] + mat[5], mat[1] + mat[5]};
    int64_t xMin = INT64_MAX, xMax = INT64_MIN, yMin = INT64_MAX, yMax = INT64_MIN;
    for (int i = 0; i < 4; ++i) {
        xMin = std::min<int64_t>(xMin, tavro::ImageEdgeStart(vx[i]));
        xMax = std::max<int64_t>(xMax, tavro::ImageEdgeEnd(vx[i]));
        yMin = std::min<int64_t>(yMin, tavro::ImageEdgeStart(vy[i]));
        yMax = std::max<int64_t>(yMax, tavro::ImageEdgeEnd(vy[i]));
    }
    const RasterClipRegion *clip = state->clip;
    xMax = std::max(xMax, xMin + 1);
    yMax = std::max(yMax, yMin + 1);
    int clipResult = clip->classifyRect(ClampToInt(xMin), ClampToInt(yMin), ClampToInt(xMax - 1), ClampToInt(yMax - 1));
    if (clipResult == RasterClipRegion::rectOutside) return;
    auto extent = [](double d, double o) -> int64_t {
        return tavro::ImageEdgeEnd(std::max(o, o + d)) - tavro::ImageEdgeStart(std::min(o, o + d));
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

    // What can be seen: the parallelogram's box inside the clip's box and
    // the pixmap; the image is resampled only over the inverse of it.
    const int64_t bx0 = std::max<int64_t>({xMin, clip->pixelXMin, 0});
    const int64_t bx1 = std::min<int64_t>({xMax - 1, clip->pixelXMax, int64_t(bitmap->width) - 1});
    const int64_t by0 = std::max<int64_t>({yMin, clip->pixelYMin, 0});
    const int64_t by1 = std::min<int64_t>({yMax - 1, clip->pixelYMax, int64_t(bitmap->height) - 1});
    if (bx0 > bx1 || by0 > by1) return;
    double uMin = 0, uMax = 0, vMin = 0, vMax = 0;
    for (int c = 0; c < 4; ++c) {
        const double px = ((c & 1) ? bx1 + 1 : bx0) - mat[4], py = ((c & 2) ? by1 + 1 : by0) - mat[5];
        const double u = px * ir00 + py * ir10, v = px * ir01 + py * ir11;
        uMin = c == 0 ? u : std::min(uMin, u);
        uMax = c == 0 ? u : std::max(uMax, u);
        vMin = c == 0 ? v : std::min(vMin, v);
        vMax = c == 0 ? v : std::max(vMax, v);
    }
    auto toScaled = [](double v, int64_t size) -> int64_t {
        if (!(v > 0)) return 0;
        return v < double(size - 1) ? int64_t(std::floor(v)) : size - 1;
    };
    const int64_t su0 = std::max<int64_t>(toScaled(uMin, scaledWidth) - 1, 0);
    const int64_t su1 = std::min<int64_t>(toScaled(uMax, scaledWidth) + 1, scaledWidth - 1);
    const int64_t sv0 = std::max<int64_t>(toScaled(vMin, scaledHeight) - 1, 0);
    const int64_t sv1 = std::min<int64_t>(toScaled(vMax, scaledHeight) + 1, scaledHeight - 1);
    const double window = double(su1 - su0 + 1) * double(sv1 - sv0 + 1);
    const double visible = double(bx1 - bx0 + 1) * double(by1 - by0 + 1);
    if (window > double(kMinTransformedWindow) && window > visible * double(kMaxWindowPerVisiblePixel)) {
        EmitEngineError(errSyntaxError, -1, "Image matrix is too close to singular - image not drawn");
        return;
    }
    std::unique_ptr<RasterPixmap> scaled =
        resampleImageWindow(source, data, srcMode, comps, hasAlpha, width, height, scaledWidth, scaledHeight, su0, sv0,
                            su1 - su0 + 1, sv1 - sv0 + 1);
    if (!scaled) return;

    // Sections of the parallelogram between its vertices, top to bottom.
    auto first = [](double y) -> int64_t { return RasterFloor(y); };
    auto end = [](double y) { return int64_t(RasterFloor(y)) + 1; };
    tavro::ParallelogramSection sections[3];
    bool thin;
    const int sectionCount = tavro::SplitParallelogram(vx, vy, first, end, first, end, sections, &thin);
    if (thin) clipResult = RasterClipRegion::rectPartial;

    RasterPaintPipe pipe;
    initPaintPipe(&pipe, nullptr, static_cast<uint8_t>(AlphaToByte(state->fillAlpha)), true, false);
    std::vector<uint8_t> colors(static_cast<size_t>(bitmap->width) * 3);
    const int pw = bitmap->width;
    for (int k = 0; k < sectionCount; ++k) {
        const tavro::ParallelogramSection &s = sections[k];
        const double dxdya = (vx[s.a1] - vx[s.a0]) / (vy[s.a1] - vy[s.a0]);
        const double dxdyb = (vx[s.b1] - vx[s.b0]) / (vy[s.b1] - vy[s.b0]);
        for (int64_t y = std::max(s.y0, by0); y <= std::min(s.y1, by1); ++y) {
            const double yc = y + 0.5;
            const double ea = vx[s.a0] + (yc - vy[s.a0]) * dxdya, eb = vx[s.b0] + (yc - vy[s.b0]) * dxdyb;
            if (!std::isfinite(ea) || !std::isfinite(eb)) continue;  // an edge without height
            int64_t xa = RasterFloor(ea), xb = int64_t(RasterFloor(eb)) + 1;
            if (xa > xb) continue;
            if (xa == xb) ++xb;
            if (xa >= pw || xb < 0) continue;
            xa = std::max<int64_t>(xa, 0);
            xb = std::min<int64_t>(xb, pw);
            const int ix0 = static_cast<int>(xa), ix1 = static_cast<int>(xb - 1), iy = static_cast<int>(y);
            memset(rowShape + ix0, 0xFF, static_cast<size_t>(ix1 - ix0 + 1));
            if (clipResult != RasterClipRegion::rectInside) {
                const bool inside =
                    vectorAntialias ? clipCoverageRow(rowShape, iy, ix0, ix1) : clip->trimSpan(rowShape, iy, ix0, ix1);
                if (!inside) continue;
            }
            for (int x = ix0; x <= ix1; ++x) {
                const double xc = x + 0.5;
                const int64_t u = std::clamp<int64_t>(
                    toScaled((xc - mat[4]) * ir00 + (yc - mat[5]) * ir10, scaledWidth) - su0, 0, scaled->width - 1);
                const int64_t v = std::clamp<int64_t>(
                    toScaled((xc - mat[4]) * ir01 + (yc - mat[5]) * ir11, scaledHeight) - sv0, 0, scaled->height - 1);
                const uint8_t *p = scaled->getRow(static_cast<int>(v)) + u * comps;
                memcpy(&colors[static_cast<size_t>(x - ix0) * comps], p, static_cast<size_t>(comps));
                if (hasAlpha) {
                    const int sh = rowShape[x] * scaled->getAlphaRow(static_cast<int>(v))[u];
                    rowShape[x] = static_cast<uint8_t>(ScaleDown255(sh));
                }
            }
            (this->*pipe.run)(&pipe, ix0, ix1, iy, rowShape + ix0, colors.data());
        }
    }
}
