#include "gdiplus/GdiplsMaskRaster.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "gdiplus/GdiplsBitmap.h"

namespace tavro {

namespace {

constexpr double kMinDeterminant = 1e-6;
constexpr int kFull = 255;
// Fixed-point unit of the area weights.
constexpr int kWeightOne = 1024;
constexpr int kWeightShift = 10;
// Below this product of the reduction factors each source pixel is split
// by area between target pixels; from it on, nearest-pixel boxes are
// averaged.
constexpr int kAreaWeightingLimit = 64;
// Reductions beyond this many pixels are not made: the mask is sampled as
// it is (the work stays bounded by the work rectangle either way).
constexpr int64_t kMaxReducedPixels = int64_t(1) << 24;

// Where the mask lands: the matrix, its determinant and the footprint in
// device pixels.
struct MaskGeometry {
    double a = 0, b = 0, c = 0, d = 0, e = 0, det = 0;
    int roundedF = 0;
    int spanW = 0, spanH = 0;

    bool init(const double *m) {
        a = m[0];
        b = m[1];
        c = m[2];
        d = m[3];
        e = m[4];
        det = a * d - b * c;
        if (!(std::fabs(det) >= kMinDeterminant) || !std::isfinite(det) || !std::isfinite(e) || !std::isfinite(m[5]))
            return false;
        const bool flat = std::fabs(b) <= std::fabs(a);
        const double u = flat ? a : -b, v = flat ? d - b * c / a : c - a * d / b;
        roundedF = RoundHalfUp(m[5]);
        const double w = std::fabs(double(RoundHalfUp(e + u)) - RoundHalfUp(e)) + 1;
        const double h = std::fabs(double(RoundHalfUp(m[5] + v)) - roundedF) + 1;
        // A footprint beyond any bitmap side is a broken matrix.
        if (!(w <= plat::Bitmap::kMaxSide) || !(h <= plat::Bitmap::kMaxSide)) return false;
        spanW = int(w);
        spanH = int(h);
        return true;
    }
    // The mask pixel of device pixel (x, y) for a mask of wm x hm; false
    // outside the mask.
    bool toMask(int x, int y, int wm, int hm, int *sx, int *sy) const {
        const double dx = x - e, dy = double(y) - roundedF;
        const double fx = std::floor((dx * d - dy * c) / det * wm);
        const double fy = std::floor((-dx * b + dy * a) / det * hm);
        if (!(fx >= 0 && fx < wm && fy >= 0 && fy < hm)) return false;
        *sx = int(fx);
        *sy = int(fy);
        return true;
    }
};

// The clipped rectangle grown by a pixel on every side, within the page.
plat::Rect WorkRect(const plat::Rect &clipped, int pageW, int pageH) {
    const int x0 = std::max(0, clipped.X - 1), y0 = std::max(0, clipped.Y - 1);
    const int x1 = std::min(pageW, clipped.X + clipped.Width + 1), y1 = std::min(pageH, clipped.Y + clipped.Height + 1);
    return plat::Rect{x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

int BytesPerPixel(plat::PixelFormat f) {
    switch (f) {
        case plat::PixelFormat32bppARGB: return 4;
        case plat::PixelFormat24bppRGB: return 3;
        default: return 0;
    }
}

// A mask locked for reading in its own format.
std::unique_ptr<GdiplsLockedBits> LockMask(plat::Bitmap *mask) {
    return std::make_unique<GdiplsLockedBits>(mask, nullptr, plat::ImageLockModeRead, mask->GetPixelFormat());
}

// Blends smoothed coverage k of colour into one page pixel (B, G, R[, A]).
void BlendPixel(uint8_t *p, int bytes, int k, plat::ARGB colour) {
    const int a = plat::AlphaOf(colour);
    const int alpha = a == kFull ? k : k * a / kFull;
    if (alpha <= 0) return;
    const uint8_t rgb[3] = {plat::BlueOf(colour), plat::GreenOf(colour), plat::RedOf(colour)};
    for (int i = 0; i < 3; ++i)
        p[i] = alpha >= kFull ? rgb[i] : uint8_t((alpha * rgb[i] + (kFull - alpha) * p[i]) / kFull);
    if (bytes == 4) p[3] = kFull;
}

// Maps, clips, softens and blends the coverage into the locked work
// rectangle, row by row with three rows of coverage; coverage(sx, sy)
// reads a pixel of the wm x hm mask.
template <typename CoverageFn>
void PaintCoverage(const plat::BitmapData &page, int bytes, const plat::Rect &work, const plat::Graphics &graphics,
                   const MaskGeometry &g, int wm, int hm, const CoverageFn &coverage, plat::ARGB colour) {
    const int w = work.Width, h = work.Height;
    std::vector<int> prev(size_t(w), 0), cur(size_t(w), 0), next(size_t(w), 0), columnSums(size_t(w), 0);
    auto compute = [&](int r, std::vector<int> &out) {
        const int y = work.Y + r;
        for (int i = 0; i < w; ++i) {
            const int x = work.X + i;
            int sx = 0, sy = 0;
            out[size_t(i)] = g.toMask(x, y, wm, hm, &sx, &sy) && graphics.IsVisible(x, y) ? coverage(sx, sy) : 0;
        }
    };
    compute(0, cur);
    for (int r = 0; r < h; ++r) {
        const bool above = r > 0, below = r + 1 < h;
        if (below) compute(r + 1, next);
        const int rowCount = 1 + above + below;
        for (int i = 0; i < w; ++i)
            columnSums[size_t(i)] = cur[size_t(i)] + (above ? prev[size_t(i)] : 0) + (below ? next[size_t(i)] : 0);
        uint8_t *row = page.Scan0 + size_t(r) * size_t(page.Stride);
        for (int i = 0; i < w; ++i) {
            const bool left = i > 0, right = i + 1 < w;
            const int sum = columnSums[size_t(i)] + (left ? columnSums[size_t(i - 1)] : 0) +
                            (right ? columnSums[size_t(i + 1)] : 0);
            if (sum == 0) continue;
            const int columnCount = 1 + left + right;
            BlendPixel(row + size_t(i) * size_t(bytes), bytes, sum / (rowCount * columnCount), colour);
        }
        std::swap(prev, cur);
        std::swap(cur, next);
    }
}

// How source index i of a length-s axis splits between target[i] (weight
// current[i]) and the target after it (weight next[i]) of a length-n axis:
// the first index at or past each boundary (less one) is split by area.
struct AxisSplit {
    std::vector<int> target, current, next;
    AxisSplit(int s, int n) : target(size_t(s)), current(size_t(s)), next(size_t(s)) {
        const double ratio = double(s) / n;
        int t = 0;
        double boundary = ratio;
        for (int i = 0; i < s; ++i) {
            target[size_t(i)] = t;
            current[size_t(i)] = kWeightOne;
            next[size_t(i)] = 0;
            if (t < n - 1 && i >= boundary - 1) {
                next[size_t(i)] = std::clamp(int((i - (boundary - 1)) * kWeightOne), 0, kWeightOne);
                current[size_t(i)] = kWeightOne - next[size_t(i)];
                ++t;
                boundary = (t + 1) * ratio;
            }
        }
    }
};

// The reduction of an s x t source of channels bytes a pixel, read row by
// row through read(y, row), into an n x m bitmap of format.
template <typename RowReader>
std::unique_ptr<plat::Bitmap> Reduce(int s, int t, int channels, plat::PixelFormat format, const RowReader &read, int n,
                                     int m) {
    if (s <= 0 || t <= 0 || n <= 0 || m <= 0 || n > s || m > t) return nullptr;
    std::unique_ptr<plat::Bitmap> out = plat::Bitmap::Create(n, m, format);
    if (!out) return nullptr;
    GdiplsLockedBits target(out.get(), nullptr, plat::ImageLockModeWrite, format);
    if (!target.ok) return nullptr;
    const size_t rowValues = size_t(n) * size_t(channels);
    std::vector<uint8_t> source(size_t(s) * size_t(channels));
    std::vector<int64_t> sums[2] = {std::vector<int64_t>(rowValues, 0), std::vector<int64_t>(rowValues, 0)};
    // Writes target row of sums[0], each value divided by divisor(column),
    // and moves the next row's sums up.
    auto finish = [&](int row, const auto &divisor) {
        uint8_t *dst = target.data.Scan0 + size_t(row) * size_t(target.data.Stride);
        for (size_t k = 0; k < rowValues; ++k) {
            const int64_t dv = std::max<int64_t>(1, divisor(int(k / size_t(channels))));
            dst[k] = uint8_t(std::clamp<int64_t>((sums[0][k] + dv / 2) / dv, 0, kFull));
        }
        std::fill(sums[0].begin(), sums[0].end(), 0);
        std::swap(sums[0], sums[1]);
    };
    if ((s / n) * (t / m) < kAreaWeightingLimit) {
        const AxisSplit columns(s, n), rows(t, m);
        const int64_t area = std::max<int64_t>(1, int64_t(double(s) / n * kWeightOne * (double(t) / m)));
        auto divisor = [area](int) { return area; };
        int open = 0;  // the target row whose sums are in sums[0]
        for (int y = 0; y < t; ++y) {
            read(y, source.data());
            for (; open < rows.target[size_t(y)]; ++open) finish(open, divisor);
            const int64_t rowWeights[2] = {rows.current[size_t(y)], rows.next[size_t(y)]};
            for (int x = 0; x < s; ++x) {
                const int tx = columns.target[size_t(x)];
                const int64_t colWeights[2] = {columns.current[size_t(x)], columns.next[size_t(x)]};
                for (int k = 0; k < channels; ++k) {
                    const int64_t v = source[size_t(x) * size_t(channels) + size_t(k)];
                    for (int dy = 0; dy < 2; ++dy)
                        for (int dx = 0; dx < 2; ++dx) {
                            if (rowWeights[dy] == 0 || colWeights[dx] == 0) continue;
                            sums[dy][size_t(tx + dx) * size_t(channels) + size_t(k)] +=
                                (v * rowWeights[dy] * colWeights[dx]) >> kWeightShift;
                        }
                }
            }
        }
        for (; open < m; ++open) finish(open, divisor);
    } else {
        const std::vector<int> columnMap = NearestIndexMap(s, n), rowMap = NearestIndexMap(t, m);
        std::vector<int> columnCount(size_t(n), 0), rowCount(size_t(m), 0);
        for (int x = 0; x < s; ++x) ++columnCount[size_t(columnMap[size_t(x)])];
        for (int y = 0; y < t; ++y) ++rowCount[size_t(rowMap[size_t(y)])];
        int open = 0;
        auto boxes = [&](int tx) { return int64_t(columnCount[size_t(tx)]) * rowCount[size_t(open)]; };
        for (int y = 0; y < t; ++y) {
            read(y, source.data());
            for (; open < rowMap[size_t(y)]; ++open) finish(open, boxes);
            for (int x = 0; x < s; ++x)
                for (int k = 0; k < channels; ++k)
                    sums[0][size_t(columnMap[size_t(x)]) * size_t(channels) + size_t(k)] +=
                        source[size_t(x) * size_t(channels) + size_t(k)];
        }
        for (; open < m; ++open) finish(open, boxes);
    }
    return out;
}

// Which tile column (row) holds each mask column (row), and where each
// starts, from the widths of the first row's tiles and the heights of the
// first column's; false when they do not add up to the mask.
struct TileTables {
    std::vector<int> columnOf, columnStart, rowOf, rowStart;
    bool init(int columns, int rows, const plat::BitmapData *tiles, int maskWidth, int maskHeight) {
        columnOf.assign(size_t(maskWidth), 0);
        rowOf.assign(size_t(maskHeight), 0);
        columnStart.assign(size_t(columns), 0);
        rowStart.assign(size_t(rows), 0);
        int x = 0;
        for (int c = 0; c < columns; ++c) {
            columnStart[size_t(c)] = x;
            for (int i = 0; i < tiles[c].Width && x < maskWidth; ++i) columnOf[size_t(x++)] = c;
        }
        int y = 0;
        for (int r = 0; r < rows; ++r) {
            rowStart[size_t(r)] = y;
            for (int i = 0; i < tiles[size_t(r) * size_t(columns)].Height && y < maskHeight; ++i)
                rowOf[size_t(y++)] = r;
        }
        return x == maskWidth && y == maskHeight;
    }
    // Coverage of mask pixel (x, y); a tile smaller than its row's and
    // column's first tiles reads as clear beyond its edge.
    int coverage(const plat::BitmapData *tiles, int columns, int x, int y) const {
        const int c = columnOf[size_t(x)], r = rowOf[size_t(y)];
        const plat::BitmapData &tile = tiles[size_t(r) * size_t(columns) + size_t(c)];
        const int tx = x - columnStart[size_t(c)], ty = y - rowStart[size_t(r)];
        return tx < tile.Width && ty < tile.Height ? MaskCoverageAt(tile, tx, ty) : 0;
    }
};

bool AllOneBit(const plat::BitmapData *tiles, size_t count) {
    for (size_t i = 0; i < count; ++i)
        if (tiles[i].Format != plat::PixelFormat1bppIndexed) return false;
    return true;
}

}  // namespace

std::vector<int> NearestIndexMap(int n, int m) {
    if (n <= 0 || m <= 0) return {};
    std::vector<int> map(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) map[size_t(i)] = std::clamp(RoundHalfUp(double(i) * m / n), 0, m - 1);
    map.back() = m - 1;
    return map;
}

const uint8_t *UnpackMaskRow(const plat::BitmapData &mask, int row, uint8_t *buffer) {
    const uint8_t *src = mask.Scan0 + size_t(row) * size_t(mask.Stride);
    if (mask.Format != plat::PixelFormat1bppIndexed) return src;
    for (int x = 0; x < mask.Width; ++x) buffer[x] = (src[x >> 3] >> (7 - (x & 7))) & 1 ? kFull : 0;
    return buffer;
}

int MaskCoverageAt(const plat::BitmapData &mask, int x, int y) {
    const uint8_t *row = mask.Scan0 + size_t(y) * size_t(mask.Stride);
    switch (mask.Format) {
        case plat::PixelFormat1bppIndexed: return (row[x >> 3] >> (7 - (x & 7))) & 1 ? kFull : 0;
        case plat::PixelFormat8bppIndexed: return row[x];
        default: return row[size_t(x) * size_t(std::max(1, BytesPerPixel(mask.Format)))];
    }
}

std::unique_ptr<plat::Bitmap> DownscaleBitmap(const plat::BitmapData &source, int newWidth, int newHeight) {
    int channels = BytesPerPixel(source.Format);
    plat::PixelFormat format = source.Format;
    if (channels == 0) {
        if (source.Format != plat::PixelFormat1bppIndexed && source.Format != plat::PixelFormat8bppIndexed)
            return nullptr;
        channels = 1;
        format = plat::PixelFormat8bppIndexed;
    }
    std::vector<uint8_t> unpacked(size_t(std::max(0, source.Width)));
    auto read = [&](int y, uint8_t *row) {
        memcpy(row, UnpackMaskRow(source, y, unpacked.data()), size_t(source.Width) * size_t(channels));
    };
    return Reduce(source.Width, source.Height, channels, format, read, newWidth, newHeight);
}

std::unique_ptr<plat::Bitmap> DownscaleTiledMask(int columns, int rows, const plat::BitmapData *tiles, int maskWidth,
                                                 int maskHeight, int newWidth, int newHeight) {
    if (!tiles || columns <= 0 || rows <= 0 || maskWidth <= 0 || maskHeight <= 0) return nullptr;
    if (!AllOneBit(tiles, size_t(columns) * size_t(rows))) return nullptr;
    TileTables tables;
    if (!tables.init(columns, rows, tiles, maskWidth, maskHeight)) return nullptr;
    auto read = [&](int y, uint8_t *row) {
        for (int x = 0; x < maskWidth; ++x) row[x] = uint8_t(tables.coverage(tiles, columns, x, y));
    };
    return Reduce(maskWidth, maskHeight, 1, plat::PixelFormat8bppIndexed, read, newWidth, newHeight);
}

bool RasterizeMask(plat::Bitmap *page, const plat::Graphics &graphics, plat::Bitmap *mask, const double *m,
                   plat::ARGB colour, const plat::Rect &clipped) {
    MaskGeometry g;
    if (!page || !mask || !g.init(m)) return false;
    const int bytes = BytesPerPixel(page->GetPixelFormat());
    const plat::Rect work = WorkRect(clipped, page->GetWidth(), page->GetHeight());
    if (bytes == 0 || work.Width <= 0 || work.Height <= 0) return bytes != 0;
    GdiplsLockedBits pageLock(page, &work, plat::ImageLockModeRead | plat::ImageLockModeWrite, page->GetPixelFormat());
    if (!pageLock.ok) return false;
    std::unique_ptr<GdiplsLockedBits> maskLock = LockMask(mask);
    if (!maskLock->ok) return false;
    std::unique_ptr<plat::Bitmap> reduced;
    std::unique_ptr<GdiplsLockedBits> reducedLock;
    const int mw = mask->GetWidth(), mh = mask->GetHeight();
    if (mw > g.spanW || mh > g.spanH) {
        const int rw = std::min(mw, g.spanW), rh = std::min(mh, g.spanH);
        if (int64_t(rw) * rh <= kMaxReducedPixels) reduced = DownscaleBitmap(maskLock->data, rw, rh);
        if (reduced) {
            reducedLock = LockMask(reduced.get());
            if (!reducedLock->ok) return true;
        }
    }
    const plat::BitmapData &sampled = reducedLock ? reducedLock->data : maskLock->data;
    PaintCoverage(
        pageLock.data, bytes, work, graphics, g, sampled.Width, sampled.Height,
        [&sampled](int x, int y) { return MaskCoverageAt(sampled, x, y); }, colour);
    return true;
}

bool RasterizeTiledMask(plat::Bitmap *page, const plat::Graphics &graphics, int columns, int rows,
                        plat::Bitmap *const *tiles, int maskWidth, int maskHeight, const double *m, plat::ARGB colour,
                        const plat::Rect &clipped) {
    MaskGeometry g;
    if (!page || !tiles || columns <= 0 || rows <= 0 || maskWidth <= 0 || maskHeight <= 0 || !g.init(m)) return false;
    const size_t count = size_t(columns) * size_t(rows);
    std::vector<std::unique_ptr<GdiplsLockedBits>> locks;
    std::vector<plat::BitmapData> data;
    for (size_t i = 0; i < count; ++i) {
        if (!tiles[i]) return false;
        locks.push_back(LockMask(tiles[i]));
        if (!locks.back()->ok) return false;
        data.push_back(locks.back()->data);
    }
    // A mask larger than its footprint is reduced into one bitmap, which
    // is painted as a single mask.
    if (maskWidth > g.spanW || maskHeight > g.spanH) {
        const int rw = std::min(maskWidth, g.spanW), rh = std::min(maskHeight, g.spanH);
        if (int64_t(rw) * rh > kMaxReducedPixels) return false;
        std::unique_ptr<plat::Bitmap> reduced =
            DownscaleTiledMask(columns, rows, data.data(), maskWidth, maskHeight, rw, rh);
        return reduced && RasterizeMask(page, graphics, reduced.get(), m, colour, clipped);
    }
    const int bytes = BytesPerPixel(page->GetPixelFormat());
    TileTables tables;
    if (bytes == 0 || !AllOneBit(data.data(), count) || !tables.init(columns, rows, data.data(), maskWidth, maskHeight))
        return false;
    const plat::Rect work = WorkRect(clipped, page->GetWidth(), page->GetHeight());
    if (work.Width <= 0 || work.Height <= 0) return true;
    GdiplsLockedBits pageLock(page, &work, plat::ImageLockModeRead | plat::ImageLockModeWrite, page->GetPixelFormat());
    if (!pageLock.ok) return false;
    PaintCoverage(
        pageLock.data, bytes, work, graphics, g, maskWidth, maskHeight,
        [&](int x, int y) { return tables.coverage(data.data(), columns, x, y); }, colour);
    return true;
}

}  // namespace tavro
