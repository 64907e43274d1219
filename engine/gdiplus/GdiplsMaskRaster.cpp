#include "gdiplus/GdiplsMaskRaster.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <new>
#include <vector>

#include "gdiplus/GdiplsBitmap.h"
#include "gdiplus/GdiplsCanvas.h"

namespace {

constexpr double kMinDeterminant = 1e-6;
// Fixed-point unit of the area weights.
constexpr int kWeightOne = 1024;
constexpr int kWeightShift = 10;
// Below this product of the reduction factors each source pixel is split
// by area between target pixels; above, nearest-pixel boxes are averaged.
constexpr int kAreaWeightingLimit = 64;

// Where the mask lands: the matrix, its determinant and the footprint in
// device pixels.
struct MaskGeometry {
    double a, b, c, d, e, det;
    int roundedF;
    int spanW, spanH;

    bool init(const double *m) {
        a = m[0];
        b = m[1];
        c = m[2];
        d = m[3];
        e = m[4];
        det = a * d - b * c;
        if (!(std::fabs(det) >= kMinDeterminant) || !std::isfinite(det) || !std::isfinite(e) || !std::isfinite(m[5]))
            return false;
        double u, v;
        if (std::fabs(b) <= std::fabs(a)) {
            u = a;
            v = d - b * c / a;
        } else {
            u = -b;
            v = c - a * d / b;
        }
        roundedF = RoundHalfUp(m[5]);
        const double w = std::fabs(double(RoundHalfUp(e + u)) - RoundHalfUp(e)) + 1;
        const double h = std::fabs(double(RoundHalfUp(m[5] + v)) - roundedF) + 1;
        // A footprint beyond any bitmap side is a broken matrix.
        if (!(w <= plat::Bitmap::kMaxSide) || !(h <= plat::Bitmap::kMaxSide)) return false;
        spanW = int(w);
        spanH = int(h);
        return true;
    }
    // The mask pixel of device pixel (x, y) for a mask of wm x hm.
    void toMask(int x, int y, int wm, int hm, int *sx, int *sy) const {
        const double dx = x - e, dy = double(y) - roundedF;
        const double fx = std::floor((dx * d - dy * c) / det * wm);
        const double fy = std::floor((-dx * b + dy * a) / det * hm);
        *sx = fx >= 0 && fx < wm ? int(fx) : -1;
        *sy = fy >= 0 && fy < hm ? int(fy) : -1;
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

// A page bitmap's work rectangle locked for reading and writing in its own
// format; direct formats with straight colours only.
struct PageLock {
    plat::Bitmap *page;
    plat::BitmapData data;
    int bytes = 0;
    bool ok = false;
    PageLock(plat::Bitmap *p, const plat::Rect &work) : page(p) {
        bytes = BytesPerPixel(p->GetPixelFormat());
        if (bytes == 0 || work.Width <= 0 || work.Height <= 0) return;
        ok = p->LockBits(&work, plat::ImageLockModeRead | plat::ImageLockModeWrite, p->GetPixelFormat(), &data) ==
             plat::Ok;
    }
    ~PageLock() {
        if (ok) page->UnlockBits(&data);
    }
};

struct MaskLock {
    plat::Bitmap *mask;
    plat::BitmapData data;
    bool ok;
    explicit MaskLock(plat::Bitmap *m) : mask(m) {
        ok = m && m->LockBits(nullptr, plat::ImageLockModeRead, m->GetPixelFormat(), &data) == plat::Ok;
    }
    ~MaskLock() {
        if (ok) mask->UnlockBits(&data);
    }
};

// Blends smoothed coverage k of colour into one page pixel (B, G, R[, A]).
void BlendPixel(uint8_t *p, int bytes, int k, plat::ARGB colour) {
    const int a = plat::AlphaOf(colour);
    const int alpha = a == 255 ? k : k * a / 255;
    if (alpha <= 0) return;
    const uint8_t rgb[3] = {plat::BlueOf(colour), plat::GreenOf(colour), plat::RedOf(colour)};
    for (int i = 0; i < 3; ++i) p[i] = alpha >= 255 ? rgb[i] : uint8_t((alpha * rgb[i] + (255 - alpha) * p[i]) / 255);
    if (bytes == 4) p[3] = 255;
}

// Maps, clips, softens and blends the coverage into the locked work
// rectangle, row by row with three rows of coverage.
void PaintCoverage(PageLock &page, const plat::Rect &work, plat::Graphics *graphics, const MaskGeometry &g, int wm,
                   int hm, const std::function<int(int, int)> &coverage, plat::ARGB colour) {
    const int w = work.Width, h = work.Height;
    std::vector<int> rows[3] = {std::vector<int>(w), std::vector<int>(w), std::vector<int>(w)};
    auto compute = [&](int r, std::vector<int> &out) {
        const int y = work.Y + r;
        for (int i = 0; i < w; ++i) {
            const int x = work.X + i;
            int sx = 0, sy = 0;
            g.toMask(x, y, wm, hm, &sx, &sy);
            out[i] = sx >= 0 && sy >= 0 && graphics->IsVisible(x, y) ? coverage(sx, sy) : 0;
        }
    };
    std::vector<int> columnSums(w);
    compute(0, rows[1]);
    for (int r = 0; r < h; ++r) {
        std::vector<int> &prev = rows[0], &cur = rows[1], &next = rows[2];
        if (r + 1 < h) compute(r + 1, next);
        const int rowCount = 1 + (r > 0) + (r + 1 < h);
        for (int i = 0; i < w; ++i) columnSums[i] = cur[i] + (r > 0 ? prev[i] : 0) + (r + 1 < h ? next[i] : 0);
        uint8_t *row = page.data.Scan0 + size_t(r) * page.data.Stride;
        for (int i = 0; i < w; ++i) {
            const int sum = columnSums[i] + (i > 0 ? columnSums[i - 1] : 0) + (i + 1 < w ? columnSums[i + 1] : 0);
            if (sum == 0) continue;
            const int columnCount = 1 + (i > 0) + (i + 1 < w);
            BlendPixel(row + size_t(i) * page.bytes, page.bytes, sum / (rowCount * columnCount), colour);
        }
        std::swap(rows[0], rows[1]);
        std::swap(rows[1], rows[2]);
    }
}

// How source index i of a length-s axis splits between target t (weight
// current) and t + 1 (weight next) of a length-n axis, area by area.
struct AxisSplit {
    std::vector<int> target, current, next;
    AxisSplit(int s, int n) : target(s), current(s), next(s) {
        const double ratio = double(s) / n;
        int t = 0;
        double boundary = ratio;
        for (int i = 0; i < s; ++i) {
            target[i] = t;
            current[i] = kWeightOne;
            next[i] = 0;
            if (t < n - 1 && i >= boundary - 1) {
                next[i] = std::clamp(int((i - (boundary - 1)) * kWeightOne), 0, kWeightOne);
                current[i] = kWeightOne - next[i];
                ++t;
                boundary = (t + 1) * ratio;
            }
        }
    }
};

// Reads source row y as s x channels bytes.
typedef std::function<bool(int, uint8_t *)> RowReader;

// The reduction of an s x t source of channels bytes a pixel into an n x m
// bitmap of format.
std::unique_ptr<plat::Bitmap> Reduce(int s, int t, int channels, plat::PixelFormat format, const RowReader &read, int n,
                                     int m) {
    if (s <= 0 || t <= 0 || n <= 0 || m <= 0 || n > s || m > t) return nullptr;
    std::unique_ptr<plat::Bitmap> out = plat::Bitmap::Create(n, m, format);
    if (!out) return nullptr;
    plat::BitmapData data;
    if (out->LockBits(nullptr, plat::ImageLockModeWrite, format, &data) != plat::Ok) return nullptr;
    const size_t rowValues = size_t(n) * channels;
    std::vector<uint8_t> source(size_t(s) * channels);
    std::vector<int64_t> sums[2] = {std::vector<int64_t>(rowValues), std::vector<int64_t>(rowValues)};
    auto finish = [&](int row, std::vector<int64_t> &values, const std::function<int64_t(int)> &divisor) {
        uint8_t *dst = data.Scan0 + size_t(row) * data.Stride;
        for (size_t k = 0; k < rowValues; ++k) {
            const int64_t dv = std::max<int64_t>(1, divisor(int(k / channels)));
            dst[k] = uint8_t(std::clamp<int64_t>((values[k] + dv / 2) / dv, 0, 255));
        }
        std::fill(values.begin(), values.end(), 0);
    };
    if ((s / n) * (t / m) < kAreaWeightingLimit) {
        const AxisSplit columns(s, n), rows(t, m);
        const double rx = double(s) / n, ry = double(t) / m;
        const int64_t d = std::max<int64_t>(1, int64_t(rx * kWeightOne * ry));
        auto divisor = [d](int) { return d; };
        int open = 0;  // the target row in sums[0]
        for (int y = 0; y < t; ++y) {
            if (!read(y, source.data())) break;
            const int ty = rows.target[y];
            while (open < ty) {
                finish(open++, sums[0], divisor);
                std::swap(sums[0], sums[1]);
            }
            for (int x = 0; x < s; ++x) {
                const int tx = columns.target[x];
                for (int k = 0; k < channels; ++k) {
                    const int64_t v = source[size_t(x) * channels + k];
                    const int64_t rowWeights[2] = {rows.current[y], rows.next[y]};
                    const int64_t colWeights[2] = {columns.current[x], columns.next[x]};
                    for (int dy = 0; dy < 2; ++dy)
                        for (int dx = 0; dx < 2; ++dx) {
                            if (rowWeights[dy] == 0 || colWeights[dx] == 0) continue;
                            sums[dy][size_t(tx + dx) * channels + k] +=
                                (v * rowWeights[dy] * colWeights[dx]) >> kWeightShift;
                        }
                }
            }
        }
        for (int row = open; row < m && row < open + 2; ++row) {
            finish(row, sums[0], divisor);
            std::swap(sums[0], sums[1]);
        }
    } else {
        const std::unique_ptr<int[]> columnMap = NearestIndexMap(s, n), rowMap = NearestIndexMap(t, m);
        if (!columnMap || !rowMap) {
            out->UnlockBits(&data);
            return nullptr;
        }
        std::vector<int> columnCount(n), rowCount(m);
        for (int x = 0; x < s; ++x) ++columnCount[columnMap[x]];
        for (int y = 0; y < t; ++y) ++rowCount[rowMap[y]];
        int open = 0;
        for (int y = 0; y < t; ++y) {
            if (!read(y, source.data())) break;
            while (open < rowMap[y]) {
                const int count = rowCount[open];
                finish(open++, sums[0], [&](int tx) { return int64_t(columnCount[tx]) * count; });
            }
            for (int x = 0; x < s; ++x)
                for (int k = 0; k < channels; ++k)
                    sums[0][size_t(columnMap[x]) * channels + k] += source[size_t(x) * channels + k];
        }
        const int count = rowCount[open];
        finish(open, sums[0], [&](int tx) { return int64_t(columnCount[tx]) * count; });
    }
    out->UnlockBits(&data);
    return out;
}

// Which tile column (row) holds each mask column (row), from the sizes of
// the tiles of the first row (column).
bool TileTables(int columns, int rows, const plat::BitmapData *tiles, int maskWidth, int maskHeight,
                std::vector<int> *columnOf, std::vector<int> *columnStart, std::vector<int> *rowOf,
                std::vector<int> *rowStart) {
    columnOf->assign(maskWidth, -1);
    rowOf->assign(maskHeight, -1);
    columnStart->assign(columns, 0);
    rowStart->assign(rows, 0);
    int x = 0;
    for (int c = 0; c < columns; ++c) {
        (*columnStart)[c] = x;
        for (int i = 0; i < tiles[c].Width && x < maskWidth; ++i) (*columnOf)[x++] = c;
    }
    int y = 0;
    for (int r = 0; r < rows; ++r) {
        (*rowStart)[r] = y;
        for (int i = 0; i < tiles[size_t(r) * columns].Height && y < maskHeight; ++i) (*rowOf)[y++] = r;
    }
    return x == maskWidth && y == maskHeight;
}

// A tile's coverage; a tile smaller than its row's and column's first
// tiles reads as clear beyond its edge.
int TileCoverage(const plat::BitmapData &tile, int x, int y) {
    return x < tile.Width && y < tile.Height ? MaskCoverageAt(tile, x, y) : 0;
}

}  // namespace

std::unique_ptr<int[]> NearestIndexMap(int n, int m) {
    if (n <= 0 || m <= 0) return nullptr;
    std::unique_ptr<int[]> map(new (std::nothrow) int[size_t(n)]);
    if (!map) return nullptr;
    for (int i = 0; i < n; ++i) map[i] = std::clamp(RoundHalfUp(double(i) * m / n), 0, m - 1);
    map[n - 1] = m - 1;
    return map;
}

const uint8_t *UnpackMaskRow(const plat::BitmapData &mask, int row, uint8_t *buffer) {
    const uint8_t *src = mask.Scan0 + size_t(row) * mask.Stride;
    if (mask.Format != plat::PixelFormat1bppIndexed) return src;
    for (int x = 0; x < mask.Width; ++x) buffer[x] = (src[x >> 3] >> (7 - (x & 7))) & 1 ? 0xFF : 0;
    return buffer;
}

int MaskCoverageAt(const plat::BitmapData &mask, int x, int y) {
    const uint8_t *row = mask.Scan0 + size_t(y) * mask.Stride;
    switch (mask.Format) {
        case plat::PixelFormat1bppIndexed: return (row[x >> 3] >> (7 - (x & 7))) & 1 ? 255 : 0;
        case plat::PixelFormat8bppIndexed: return row[x];
        default: return row[size_t(x) * std::max(1, BytesPerPixel(mask.Format))];
    }
}

std::unique_ptr<plat::Bitmap> DownscaleBitmap(const plat::BitmapData &source, int newWidth, int newHeight) {
    int channels = BytesPerPixel(source.Format);
    plat::PixelFormat format = source.Format;
    if (channels == 0) {
        channels = 1;
        format = plat::PixelFormat8bppIndexed;
    }
    if (channels == 1 && source.Format != plat::PixelFormat1bppIndexed && source.Format != plat::PixelFormat8bppIndexed)
        return nullptr;
    std::vector<uint8_t> unpacked(std::max(0, source.Width));
    const RowReader read = [&](int y, uint8_t *row) {
        const uint8_t *src = UnpackMaskRow(source, y, unpacked.data());
        memcpy(row, src, size_t(source.Width) * channels);
        return true;
    };
    return Reduce(source.Width, source.Height, channels, format, read, newWidth, newHeight);
}

std::unique_ptr<plat::Bitmap> DownscaleTiledMask(int columns, int rows, const plat::BitmapData *tiles, int maskWidth,
                                                 int maskHeight, int newWidth, int newHeight) {
    if (columns <= 0 || rows <= 0 || maskWidth <= 0 || maskHeight <= 0) return nullptr;
    for (int i = 0; i < columns * rows; ++i)
        if (tiles[i].Format != plat::PixelFormat1bppIndexed) return nullptr;
    std::vector<int> columnOf, columnStart, rowOf, rowStart;
    if (!TileTables(columns, rows, tiles, maskWidth, maskHeight, &columnOf, &columnStart, &rowOf, &rowStart))
        return nullptr;
    const RowReader read = [&](int y, uint8_t *row) {
        const int r = rowOf[y];
        for (int x = 0; x < maskWidth; ++x) {
            const int c = columnOf[x];
            row[x] = uint8_t(TileCoverage(tiles[size_t(r) * columns + c], x - columnStart[c], y - rowStart[r]));
        }
        return true;
    };
    return Reduce(maskWidth, maskHeight, 1, plat::PixelFormat8bppIndexed, read, newWidth, newHeight);
}

bool RasterizeMask(plat::Bitmap *page, plat::Graphics *graphics, plat::Bitmap *mask, const double *matrix,
                   plat::ARGB colour, const plat::Rect &clipped) {
    MaskGeometry g;
    if (!page || !graphics || !mask || !g.init(matrix)) return false;
    const plat::Rect work = WorkRect(clipped, page->GetWidth(), page->GetHeight());
    PageLock pageLock(page, work);
    if (!pageLock.ok) return false;
    MaskLock maskLock(mask);
    if (!maskLock.ok) return false;
    const plat::BitmapData *sampled = &maskLock.data;
    std::unique_ptr<plat::Bitmap> reduced;
    std::unique_ptr<MaskLock> reducedLock;
    if (mask->GetWidth() > g.spanW || mask->GetHeight() > g.spanH) {
        reduced =
            DownscaleBitmap(maskLock.data, std::min(mask->GetWidth(), g.spanW), std::min(mask->GetHeight(), g.spanH));
        if (reduced) {
            reducedLock = std::make_unique<MaskLock>(reduced.get());
            if (!reducedLock->ok) return true;
            sampled = &reducedLock->data;
        }
    }
    const plat::BitmapData &m = *sampled;
    PaintCoverage(
        pageLock, work, graphics, g, m.Width, m.Height, [&m](int x, int y) { return MaskCoverageAt(m, x, y); }, colour);
    return true;
}

bool RasterizeTiledMask(plat::Bitmap *page, plat::Graphics *graphics, int columns, int rows, plat::Bitmap *const *tiles,
                        int maskWidth, int maskHeight, const double *matrix, plat::ARGB colour,
                        const plat::Rect &clipped) {
    MaskGeometry g;
    if (!page || !graphics || !tiles || columns <= 0 || rows <= 0 || maskWidth <= 0 || maskHeight <= 0 ||
        !g.init(matrix))
        return false;
    // The tiles first: a mask larger than its footprint is reduced into
    // one bitmap, which is painted as a single mask.
    const size_t count = size_t(columns) * rows;
    std::vector<std::unique_ptr<MaskLock>> locks;
    std::vector<plat::BitmapData> data;
    for (size_t i = 0; i < count; ++i) {
        locks.push_back(std::make_unique<MaskLock>(tiles[i]));
        if (!locks.back()->ok) return false;
        data.push_back(locks.back()->data);
    }
    if (maskWidth > g.spanW || maskHeight > g.spanH) {
        std::unique_ptr<plat::Bitmap> reduced =
            DownscaleTiledMask(columns, rows, data.data(), maskWidth, maskHeight, std::min(maskWidth, g.spanW),
                               std::min(maskHeight, g.spanH));
        locks.clear();
        return reduced && RasterizeMask(page, graphics, reduced.get(), matrix, colour, clipped);
    }
    const plat::Rect work = WorkRect(clipped, page->GetWidth(), page->GetHeight());
    PageLock pageLock(page, work);
    if (!pageLock.ok) return false;
    std::vector<int> columnOf, columnStart, rowOf, rowStart;
    if (!TileTables(columns, rows, data.data(), maskWidth, maskHeight, &columnOf, &columnStart, &rowOf, &rowStart))
        return false;
    for (const plat::BitmapData &d : data)
        if (d.Format != plat::PixelFormat1bppIndexed) return false;
    PaintCoverage(
        pageLock, work, graphics, g, maskWidth, maskHeight,
        [&](int x, int y) {
            const int c = columnOf[x], r = rowOf[y];
            return TileCoverage(data[size_t(r) * columns + c], x - columnStart[c], y - rowStart[r]);
        },
        colour);
    return true;
}

bool GdiplsCanvas::rasterizeMask(plat::Bitmap *mask, const double *m, plat::ARGB colour) {
    if (!mask || printing || !ownBitmap || !ownBitmap->getImage() || !graphics) return false;
    if (mask->GetWidth() <= 1 || mask->GetHeight() <= 1 || !tavro::ReadGdiplsSettings().rasterizeMasks) return false;
    plat::Rect clipped;
    if (!imageParallelogram(m, nullptr, &clipped)) return true;  // nothing of it shows
    return RasterizeMask(ownBitmap->getImage(), graphics, mask, m, colour, clipped);
}
