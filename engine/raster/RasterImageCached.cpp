// Cached image drawing: an image decoded once at the size it covers on the
// device (kept in the document's image cache when an entry is given), of
// which only the visible band is read back and sampled per device pixel.
// The matrix analysis and the band drawer serve the direct routes as well.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "core/Memory.h"
#include "raster/ImageCacheStore.h"
#include "raster/RasterBandRows.h"
#include "raster/RasterClipRegion.h"
#include "raster/RasterCore.h"
#include "raster/RasterImage.h"
#include "raster/RasterImageCache.h"
#include "raster/RasterPixmap.h"

using tavro::AlphaToByte;
using tavro::ClampToInt;

using tavro::FreeDeleter;

namespace {

constexpr double kSingular = 0.000001;
// Sheared matrices this close to singular are left to the general drawer.
constexpr double kShearedSingular = 0.01;
// Extra source samples on each side of a visible band, for interpolation.
constexpr int kBandMargin = 3;
// Bilinear weights are in 8-bit fixed point.
constexpr int kWeightOne = 256;

// Counts the rows a source delivers.
struct CountingSource {
    ImageRowSource source;
    void *data;
    int rows = 0;
    static bool next(void *p, uint8_t *colors, uint8_t *alpha) {
        CountingSource *c = static_cast<CountingSource *>(p);
        const bool got = c->source(c->data, colors, alpha);
        c->rows += got;
        return got;
    }
};

// The weights of a sample and its right, lower and lower right neighbours
// at fractions (fx, fy).
struct BilinearWeights {
    int w00, w10, w01, w11;
    BilinearWeights(int fx, int fy)
        : w00(kWeightOne - fx - fy + ((fx * fy) >> 8)), w10(fx - ((fx * fy) >> 8)), w01(fy - ((fx * fy) >> 8)),
          w11((fx * fy) >> 8) {}
    int operator()(int p00, int p10, int p01, int p11) const {
        return (p00 * w00 + p10 * w10 + p01 * w01 + p11 * w11) >> 8;
    }
};

inline int Bilinear(int p00, int p10, int p01, int p11, int fx, int fy) {
    return BilinearWeights(fx, fy)(p00, p10, p01, p11);
}

}  // namespace

ImageEntryLock::ImageEntryLock(RasterImageCacheEntry *e) : entry(e), stream(e->lockStream()) {}

void ImageEntryLock::unlock() {
    if (entry) entry->unlockStream();
    entry = nullptr;
}

bool ImageEntryLock::failed() const { return !stream || stream->getErrorCode() != 0; }

int BandReadOutcome(const ImageEntryLock &lock, ImageBand &band, ImageAbortCheck abortCheck, void *abortData) {
    int outcome = -1;
    if (lock.failed())
        outcome = RasterCore::resultCacheUnusable;
    else if (abortCheck && abortCheck(abortData))
        outcome = RasterCore::resultOk;
    if (outcome >= 0) {
        free(band.data);
        band.data = nullptr;
    }
    return outcome;
}

int RasterCore::computeImageGeometry(const double *m, ImageGeometry *g) const {
    for (int i = 0; i < 6; ++i)
        if (!std::isfinite(m[i])) return resultSingularMatrix;
    if (!(std::fabs(m[0] * m[3] - m[1] * m[2]) >= kSingular)) return resultSingularMatrix;
    *g = ImageGeometry();
    int64_t x0, x1, y0, y1, sw, sh;
    if (m[1] == 0 && m[2] == 0 && m[0] > 0) {
        x0 = tavro::ImageEdgeStart(m[4]);
        x1 = std::max(tavro::ImageEdgeEnd(m[0] + m[4]), x0 + 1);
        if (m[3] > 0) {
            y0 = tavro::ImageEdgeStart(m[5]);
            y1 = std::max(tavro::ImageEdgeEnd(m[5] + m[3]), y0 + 1);
        } else {
            y0 = tavro::ImageEdgeStart(m[5] + m[3]);
            y1 = std::max(tavro::ImageEdgeEnd(m[5]), y0 + 1);
        }
        sw = x1 - x0;
        sh = y1 - y0;
        g->scaleX = m[0];
        g->scaleY = m[3];
    } else {
        const double vx[4] = {m[4], m[2] + m[4], m[0] + m[2] + m[4], m[0] + m[4]};
        const double vy[4] = {m[5], m[3] + m[5], m[1] + m[3] + m[5], m[1] + m[5]};
        x0 = y0 = INT64_MAX;
        x1 = y1 = INT64_MIN;
        for (int i = 0; i < 4; ++i) {
            x0 = std::min<int64_t>(x0, tavro::ImageEdgeStart(vx[i]));
            x1 = std::max<int64_t>(x1, tavro::ImageEdgeEnd(vx[i]));
            y0 = std::min<int64_t>(y0, tavro::ImageEdgeStart(vy[i]));
            y1 = std::max<int64_t>(y1, tavro::ImageEdgeEnd(vy[i]));
        }
        auto extent = [](double d, double o) -> int64_t {
            const double lo = std::min(o, o + d), hi = std::max(o, o + d);
            return std::max<int64_t>(tavro::ImageEdgeEnd(hi) - tavro::ImageEdgeStart(lo), 1);
        };
        x1 = std::max(x1, x0 + 1);
        y1 = std::max(y1, y0 + 1);
        sw = std::max(extent(m[0], m[4]), extent(m[1], m[5]));
        sh = std::max(extent(m[2], m[4]), extent(m[3], m[5]));
        g->swap = std::fabs(m[1]) > std::fabs(m[0]);
        if (g->swap) {
            g->scaleX = -m[1];
            g->scaleY = m[2] - m[0] * m[3] / m[1];
            g->shearX = -(m[3] / g->scaleY);
            g->shearY = -(m[0] / m[1]);
        } else {
            g->scaleX = m[0];
            g->scaleY = m[3] - m[1] * m[2] / m[0];
            g->shearX = m[2] / g->scaleY;
            g->shearY = m[1] / m[0];
        }
    }
    // Sizes beyond the int range cannot be drawn by these routes.
    if (sw > INT32_MAX || sh > INT32_MAX) return resultSingularMatrix;
    g->scaledWidth = static_cast<int>(std::max<int64_t>(sw, 1));
    g->scaledHeight = static_cast<int>(std::max<int64_t>(sh, 1));
    g->xDir = g->scaleX < 0 ? -1 : 1;
    g->yDir = g->scaleY < 0 ? -1 : 1;
    // Column and row 0 lie at the pixel the image covers next to its origin:
    // the one after the origin where the image runs forward along a device
    // axis, the one before it where the image runs backward.
    const bool backX = g->swap ? g->yDir < 0 : g->xDir < 0;
    const bool backY = g->swap ? g->xDir > 0 : g->yDir < 0;
    g->originX = backX ? ClampToInt(tavro::ImageEdgeEnd(m[4]) - 1) : tavro::ImageEdgeStart(m[4]);
    g->originY = backY ? ClampToInt(tavro::ImageEdgeEnd(m[5]) - 1) : tavro::ImageEdgeStart(m[5]);
    g->x0 = ClampToInt(x0);
    g->x1 = ClampToInt(x1);
    g->y0 = ClampToInt(y0);
    g->y1 = ClampToInt(y1);
    g->clipResult = state->clip->classifyRect(g->x0, g->y0, ClampToInt(x1 - 1), ClampToInt(y1 - 1));
    return resultOk;
}

bool RasterCore::visibleSourceRect(const double *m, int x0, int x1, int y0, int y1, int sw, int sh, int tw, int th,
                                   int *rx0, int *ry0, int *rx1, int *ry1) {
    const double det = m[0] * m[3] - m[1] * m[2];
    if (!(std::fabs(det) >= kSingular) || sw <= 0 || sh <= 0) return false;
    // The offsets are from the origin pixel; the true origin lies within it,
    // which the margin covers.
    const double ox = m[4] - std::floor(m[4]), oy = m[5] - std::floor(m[5]);
    int64_t uMin = INT64_MAX, uMax = INT64_MIN, vMin = INT64_MAX, vMax = INT64_MIN;
    for (int c = 0; c < 4; ++c) {
        const double x = ((c & 1) ? x1 : x0) - ox, y = ((c & 2) ? y1 : y0) - oy;
        const double uf = std::floor((x * m[3] / det - y * m[2] / det) * sw + 0.5);
        const double vf = std::floor((-x * m[1] / det + y * m[0] / det) * sh + 0.5);
        const int64_t u = static_cast<int64_t>(std::clamp(uf, -4e18, 4e18)) * tw / sw;
        const int64_t v = static_cast<int64_t>(std::clamp(vf, -4e18, 4e18)) * th / sh;
        uMin = std::min(uMin, u);
        uMax = std::max(uMax, u);
        vMin = std::min(vMin, v);
        vMax = std::max(vMax, v);
    }
    if (uMax < uMin || vMax < vMin) return false;
    *rx0 = static_cast<int>(std::clamp<int64_t>(uMin - kBandMargin, 0, tw));
    *rx1 = static_cast<int>(std::clamp<int64_t>(uMax + kBandMargin + 1, 0, tw));
    *ry0 = static_cast<int>(std::clamp<int64_t>(vMin - kBandMargin, 0, th));
    *ry1 = static_cast<int>(std::clamp<int64_t>(vMax + kBandMargin + 1, 0, th));
    return *rx0 < *rx1 && *ry0 < *ry1;
}

bool RasterCore::pollAbort(int work) {
    if (!abortCheck) return false;
    callbackPixelCount += work;
    if (callbackPixelCount <= tavro::kImageAbortInterval) return false;
    if (abortCheck(abortCheckData)) return true;
    callbackPixelCount = 0;
    return false;
}

void RasterCore::drawImageBand(const ImageGeometry &g, const double *m, const ImageBand &band, int tw, int th,
                               bool bilinear, bool roundedTables, int cx0, int cy0, int cx1, int cy1,
                               ImageBandSink &sink) {
    // The common component counts get pixel loops of their own.
    switch (band.components) {
        case 1: return drawImageBandOf<1>(g, m, band, tw, th, bilinear, roundedTables, cx0, cy0, cx1, cy1, sink);
        case 3: return drawImageBandOf<3>(g, m, band, tw, th, bilinear, roundedTables, cx0, cy0, cx1, cy1, sink);
        case 4: return drawImageBandOf<4>(g, m, band, tw, th, bilinear, roundedTables, cx0, cy0, cx1, cy1, sink);
        default: return drawImageBandOf<0>(g, m, band, tw, th, bilinear, roundedTables, cx0, cy0, cx1, cy1, sink);
    }
}

template <int Comps>
void RasterCore::drawImageBandOf(const ImageGeometry &g, const double *m, const ImageBand &band, int tw, int th,
                                 bool bilinear, bool roundedTables, int cx0, int cy0, int cx1, int cy1,
                                 ImageBandSink &sink) {
    const int comps = Comps ? Comps : band.components, bw = band.width(), bh = band.height();
    const int spanMax = cx1 - cx0 + 1;
    if (spanMax <= 0 || bw <= 0 || bh <= 0) return;
    std::vector<uint8_t> colors(static_cast<size_t>(spanMax) * comps), alphas(static_cast<size_t>(spanMax));
    // Device pixel k from band pixel (c, r), or from it and its right, lower
    // and lower right neighbours by the weights (fx, fy).
    auto put = [&](int k, int c, int r, int fx, int fy, bool interpolate) {
        const uint8_t *p0 = band.colorRow(r) + static_cast<size_t>(c) * comps;
        const uint8_t *a0 = band.hasAlpha ? band.alphaRow(r) + c : nullptr;
        uint8_t *out = colors.data() + static_cast<size_t>(k) * comps;
        if (interpolate) {
            const uint8_t *p1 = p0 + static_cast<size_t>(bw) * comps;
            for (int q = 0; q < comps; ++q)
                out[q] = static_cast<uint8_t>(Bilinear(p0[q], p0[q + comps], p1[q], p1[q + comps], fx, fy));
            if (a0)
                alphas[static_cast<size_t>(k)] =
                    static_cast<uint8_t>(Bilinear(a0[0], a0[1], a0[bw], a0[bw + 1], fx, fy));
        } else {
            for (int q = 0; q < comps; ++q) out[q] = p0[q];
            if (a0) alphas[static_cast<size_t>(k)] = *a0;
        }
    };
    auto emit = [&](int y, int x0, int x1) {
        sink.row(y, x0, x1, colors.data() + static_cast<size_t>(x0 - cx0) * comps,
                 band.hasAlpha ? alphas.data() + (x0 - cx0) : nullptr);
        return pollAbort(bw);
    };
    const bool scaling = tw != g.scaledWidth || th != g.scaledHeight;

    if (g.sheared()) {
        const double det = m[0] * m[3] - m[1] * m[2];
        for (int y = cy0; y <= cy1; ++y) {
            int first = -1, last = -1;
            const double yc = y + 0.5 - m[5];
            for (int x = cx0; x <= cx1; ++x) {
                const double xc = x + 0.5 - m[4];
                const double u = (xc * m[3] / det - yc * m[2] / det) * tw - band.rx0;
                const double v = (-xc * m[1] / det + yc * m[0] / det) * th - band.ry0;
                const double fu = std::floor(u), fv = std::floor(v);
                if (!(fu >= 0 && fu < bw && fv >= 0 && fv < bh)) continue;
                const int c = static_cast<int>(fu), r = static_cast<int>(fv);
                const bool interpolate = bilinear && c + 1 < bw && r + 1 < bh;
                put(x - cx0, c, r, static_cast<int>((u - fu) * kWeightOne), static_cast<int>((v - fv) * kWeightOne),
                    interpolate);
                if (first < 0) first = x;
                last = x;
            }
            if (first >= 0 && emit(y, first, last)) return;
        }
        return;
    }

    // Without shear the band column depends on one device axis and the band
    // row on the other, so each is worked out once per device column and
    // once per row; tables over the scaled size would be sized by the device
    // size of the whole image, most of which may lie outside the clip.
    // Without swap x runs along image columns, with swap along image rows.
    struct AxisStep {
        int index;   // into the band
        int weight;  // of the next sample, for interpolation
        bool inside;
    };
    auto step = [&](int64_t s, int scaledSize, int size, int bandStart, int bandSize) -> AxisStep {
        if (s < 0 || s >= scaledSize) return {0, 0, false};
        const int index =
            (scaling ? IndexTableEntry(s, scaledSize, size, roundedTables) : static_cast<int>(s)) - bandStart;
        if (index < 0 || index >= bandSize) return {0, 0, false};
        const int weight =
            scaling && bilinear
                ? static_cast<int>((PositionTableEntry(s, scaledSize, size) - bandStart - index) * kWeightOne)
                : 0;
        return {index, weight, true};
    };
    std::vector<AxisStep> columnSteps(static_cast<size_t>(spanMax));
    for (int x = cx0; x <= cx1; ++x) {
        const int64_t s = int64_t(x - g.originX) * (g.swap ? g.yDir : g.xDir);
        columnSteps[size_t(x - cx0)] =
            g.swap ? step(s, g.scaledHeight, th, band.ry0, bh) : step(s, g.scaledWidth, tw, band.rx0, bw);
    }
    // Each device row reads one band row (and the next, to interpolate),
    // or with swap one band column: the band is then turned so that its
    // columns are rows, which gives the same samples and weights (the
    // bilinear weights are symmetric in the two axes). A row is expanded
    // once and shown again on each device row that reads it with the same
    // weight.
    std::vector<uint8_t> turnedData;
    ImageBand turned;
    if (g.swap) turned = tavro::TurnedBand(band, &turnedData);
    const ImageBand &rowBand = g.swap ? turned : band;
    const int rowCount = rowBand.height(), columnCount = rowBand.width();
    std::vector<tavro::BandColumnTap> taps(columnSteps.size());
    for (size_t i = 0; i < taps.size(); ++i) {
        const AxisStep &u = columnSteps[i];
        taps[i] = {u.index, std::clamp(u.weight, 0, kWeightOne), u.index + 1 < columnCount, u.inside};
    }
    auto rowStep = [&](int y) {
        return g.swap ? step(int64_t(g.originY - y) * g.xDir, g.scaledWidth, tw, band.rx0, bw)
                      : step(int64_t(y - g.originY) * g.yDir, g.scaledHeight, th, band.ry0, bh);
    };
    tavro::BandRowExpander<Comps> rows(rowBand, taps, comps);
    if (rows.firstColumn() < 0) return;
    const int first = cx0 + rows.firstColumn(), last = cx0 + rows.lastColumn();
    int shownRow = -1, shownWeight = -1;
    for (int y = cy0; y <= cy1; ++y) {
        const AxisStep v = rowStep(y);
        if (!v.inside) continue;
        const bool rowInterpolates = scaling && bilinear && v.index + 1 < rowCount;
        const int fy = rowInterpolates ? std::clamp(v.weight, 0, kWeightOne) : -1;
        if (v.index != shownRow || fy != shownWeight) {
            if (rowInterpolates) {
                // Rows a band row pair serves once are blended straight.
                const bool once = y == cy1 || rowStep(y + 1).index != v.index;
                rows.blend(v.index, fy, once, colors.data(), alphas.data());
            } else {
                rows.nearest(v.index, colors.data(), alphas.data());
            }
            shownRow = v.index;
            shownWeight = fy;
        }
        if (emit(y, first, last)) return;
    }
}

namespace {

// Colour rows through the pipe, with the image's alpha and the clip paths
// as shape where needed.
struct PipeSink : ImageBandSink {
    RasterCore &raster;
    RasterPaintPipe pipe;
    bool useShape, pathClip;
    PipeSink(RasterCore &r, bool useShapeA, bool pathClipA) : raster(r), useShape(useShapeA), pathClip(pathClipA) {
        raster.initPaintPipe(&pipe, nullptr, static_cast<uint8_t>(AlphaToByte(r.state->fillAlpha)), useShapeA, false);
    }
    void row(int y, int x0, int x1, const uint8_t *colors, const uint8_t *alpha) override {
        uint8_t *shape = nullptr;
        if (useShape) {
            shape = raster.rowShape + x0;
            if (alpha)
                memcpy(shape, alpha, static_cast<size_t>(x1 - x0 + 1));
            else
                memset(shape, 0xFF, static_cast<size_t>(x1 - x0 + 1));
            if (pathClip) {
                const bool inside = raster.vectorAntialias ? raster.clipCoverageRow(raster.rowShape, y, x0, x1)
                                                           : raster.state->clip->trimSpan(raster.rowShape, y, x0, x1);
                if (!inside) return;
            }
        }
        (raster.*pipe.run)(&pipe, x0, x1, y, shape, colors);
    }
};

}  // namespace

int RasterCore::drawImageCached(ImageRowSource source, void *data, int srcMode, bool hasAlpha, int width, int height,
                                const double *mat, RasterImageCacheEntry *entry) {
    const int mode = bitmap->mode;
    if (!((mode == tavro::kRasterMono8 && srcMode == tavro::kRasterMono8) ||
          (mode == tavro::kRasterRGB8 && srcMode == tavro::kRasterRGB8)))
        return resultModeMismatch;
    if (abortCheck && abortCheck(abortCheckData)) return resultOk;
    if (width <= 0 || height <= 0) return resultOk;
    ImageGeometry g;
    if (computeImageGeometry(mat, &g) != resultOk) return resultSingularMatrix;
    if (g.clipResult == RasterClipRegion::rectOutside) return resultOk;
    if (g.sheared() && std::fabs(mat[0] * mat[3] - mat[1] * mat[2]) <= kShearedSingular) return resultSingularMatrix;
    const RasterClipRegion *clip = state->clip;
    const int cx0 = std::max({g.x0, clip->pixelXMin, 0}), cy0 = std::max({g.y0, clip->pixelYMin, 0});
    const int cx1 = std::min({g.x1 - 1, clip->pixelXMax, bitmap->width - 1});
    const int cy1 = std::min({g.y1 - 1, clip->pixelYMax, bitmap->height - 1});
    if (cx0 > cx1 || cy0 > cy1) return resultOk;
    const bool pathClip = clip->pathCount > 0 && g.clipResult == RasterClipRegion::rectPartial;
    const int comps = tavro::RasterComponents(srcMode);
    const int bpp = (comps + (hasAlpha ? 1 : 0)) * 8;
    const bool smooth = vectorAntialias != 0;
    // The device rectangle as offsets from the origin pixel.
    const int dx0 = cx0 - g.originX, dx1 = cx1 + 1 - g.originX, dy0 = cy0 - g.originY, dy1 = cy1 + 1 - g.originY;
    ImageBand band;
    int tw = 0, th = 0;
    bool sourceUsed = false;
    if (entry && (width >= tavro::kImageCacheMinSide || height >= tavro::kImageCacheMinSide)) {
        ImageEntryLock lock(entry);
        if (!lock.get()) return resultCacheUnusable;
        if (abortCheck && abortCheck(abortCheckData)) return resultOk;
        int64_t cols = std::min(width, g.scaledWidth), rows = std::min(height, g.scaledHeight);
        tavro::ReduceImageCopySize(cols, rows, comps);
        const bool fits = entry->filled && entry->bitsPerPixel == bpp && entry->width >= cols && entry->height >= rows;
        if (!fits) {
            if (!source) return resultCacheUnusable;
            entry->filled = false;
            sourceUsed = true;
            lock.get()->seekTo(0);
            if (lock.failed()) return resultCacheUnusable;
            CountingSource counted{source, data};
            DecodeImageRegion(CountingSource::next, &counted, width, height, static_cast<int>(cols),
                              static_cast<int>(rows), comps, 0, 0, 0, 0, hasAlpha, lock.get(), abortCheck,
                              abortCheckData, smooth);
            if (lock.failed()) return resultCacheUnusable;
            if (abortCheck && abortCheck(abortCheckData)) return resultOk;
            // An image that gave no row at all is not kept (nor drawn).
            if (counted.rows == 0) return resultOk;
            entry->store(nullptr, static_cast<int>(cols), static_cast<int>(rows), bpp);
            if (!entry->filled) return resultCacheUnusable;
        }
        tw = std::min(g.scaledWidth, entry->width);
        th = std::min(g.scaledHeight, entry->height);
        int rx0, ry0, rx1, ry1;
        if (!visibleSourceRect(mat, dx0, dx1, dy0, dy1, g.scaledWidth, g.scaledHeight, tw, th, &rx0, &ry0, &rx1, &ry1))
            return resultOk;
        lock.get()->seekTo(0);
        if (lock.failed()) return resultCacheUnusable;
        ImageByteInput input(lock.get());
        band = ReadCachedImageRegion(input, entry->width, entry->height, tw, th, comps, nullptr, rx0, ry0, rx1, ry1,
                                     hasAlpha, nullptr, abortCheck, abortCheckData, smooth);
        const int outcome = BandReadOutcome(lock, band, abortCheck, abortCheckData);
        if (outcome >= 0) return outcome;
    }
    if (!band.data) {
        // Already read into the cache above: the source has nothing left.
        if (!source || sourceUsed) return resultSingularMatrix;
        auto side = [](int scaled, int size) {
            return scaled <= tavro::kImageCopySide && scaled <= size ? scaled : std::min(size, tavro::kImageCopySide);
        };
        tw = side(g.scaledWidth, width);
        th = side(g.scaledHeight, height);
        int rx0, ry0, rx1, ry1;
        if (!visibleSourceRect(mat, dx0, dx1, dy0, dy1, g.scaledWidth, g.scaledHeight, tw, th, &rx0, &ry0, &rx1, &ry1))
            return resultOk;
        band = DecodeImageRegion(source, data, width, height, tw, th, comps, rx0, ry0, rx1, ry1, hasAlpha, nullptr,
                                 abortCheck, abortCheckData, smooth);
        if (abortCheck && abortCheck(abortCheckData)) {
            free(band.data);
            return resultOk;
        }
        if (!band.data) return resultSingularMatrix;
    }
    std::unique_ptr<uint8_t, FreeDeleter> bandData(band.data);
    const int savedAA = vectorAntialias;
    vectorAntialias = savedAA && clip->pathCount > 0;
    const bool bilinear = savedAA && width > tavro::kImageCacheMinSide && height > tavro::kImageCacheMinSide;
    PipeSink sink(*this, hasAlpha || pathClip, pathClip);
    drawImageBand(g, mat, band, tw, th, bilinear, !savedAA, cx0, cy0, cx1, cy1, sink);
    vectorAntialias = savedAA;
    touchedXMin = std::min(touchedXMin, cx0);
    touchedYMin = std::min(touchedYMin, cy0);
    touchedXMax = std::max(touchedXMax, cx1);
    touchedYMax = std::max(touchedYMax, cy1);
    return resultOk;
}
