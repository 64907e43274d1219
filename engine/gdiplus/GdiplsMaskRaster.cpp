#include "gdiplus/GdiplsMaskRaster.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "gdiplus/GdiplsBitmap.h"

namespace tavro {

namespace {

constexpr double kMinDeterminant = 1e-6;
constexpr int kFull = 255;
// Larger coverage grids are left to the drawing layer.
constexpr int64_t kMaxCoveragePixels = int64_t(1) << 24;

// Coverage bytes of a mask, Wm x Hm, row by row.
struct Coverage {
    int width = 0, height = 0;
    std::vector<uint8_t> bytes;
    uint8_t at(int x, int y) const { return bytes[size_t(y) * size_t(width) + size_t(x)]; }
};

// The mask's coverage, reduced by box averaging to at most w x h.
bool ReadCoverage(plat::Bitmap *mask, int w, int h, Coverage *out) {
    plat::BitmapData d;
    const plat::PixelFormat format = mask->GetPixelFormat();
    if (format != plat::PixelFormat1bppIndexed && format != plat::PixelFormat8bppIndexed) return false;
    if (mask->LockBits(nullptr, plat::ImageLockModeRead, format, &d) != plat::Ok) return false;
    const int mw = d.Width, mh = d.Height;
    auto sample = [&](int x, int y) -> int {
        const uint8_t *row = d.Scan0 + size_t(y) * size_t(d.Stride);
        if (format == plat::PixelFormat8bppIndexed) return row[x];
        return (row[x >> 3] >> (7 - (x & 7)) & 1) ? kFull : 0;
    };
    const int ow = std::min(mw, w), oh = std::min(mh, h);
    if (int64_t(ow) * oh > kMaxCoveragePixels) {
        mask->UnlockBits(&d);
        return false;
    }
    out->width = ow;
    out->height = oh;
    out->bytes.assign(size_t(ow) * size_t(oh), 0);
    if (ow == mw && oh == mh) {
        for (int y = 0; y < mh; ++y)
            for (int x = 0; x < mw; ++x) out->bytes[size_t(y) * ow + x] = uint8_t(sample(x, y));
    } else {
        const std::vector<int> cols = NearestIndexMap(mw, ow), rows = NearestIndexMap(mh, oh);
        std::vector<int64_t> sums(out->bytes.size(), 0);
        std::vector<int> colCount(size_t(ow), 0), rowCount(size_t(oh), 0);
        for (int x = 0; x < mw; ++x) ++colCount[size_t(cols[size_t(x)])];
        for (int y = 0; y < mh; ++y) ++rowCount[size_t(rows[size_t(y)])];
        for (int y = 0; y < mh; ++y)
            for (int x = 0; x < mw; ++x) sums[size_t(rows[size_t(y)]) * ow + cols[size_t(x)]] += sample(x, y);
        for (int y = 0; y < oh; ++y)
            for (int x = 0; x < ow; ++x) {
                const int64_t n = int64_t(colCount[size_t(x)]) * rowCount[size_t(y)];
                out->bytes[size_t(y) * ow + x] = uint8_t(n ? sums[size_t(y) * ow + x] / n : 0);
            }
    }
    mask->UnlockBits(&d);
    return true;
}

}  // namespace

std::vector<int> NearestIndexMap(int n, int m) {
    std::vector<int> map(size_t(std::max(n, 0)));
    for (int i = 0; i < n; ++i)
        map[size_t(i)] = std::clamp(int(std::floor(double(i) * m / n + 0.5)), 0, std::max(m - 1, 0));
    if (n > 0) map.back() = std::max(m - 1, 0);
    return map;
}

bool RasterizeMask(plat::Bitmap *page, const plat::Graphics &graphics, plat::Bitmap *mask, const double *m,
                   plat::ARGB colour, const plat::Rect &clipped) {
    const double a = m[0], b = m[1], c = m[2], d = m[3], e = m[4], f = m[5];
    const double det = a * d - b * c;
    if (std::fabs(det) < kMinDeterminant || !page || !mask) return false;
    const bool flat = std::fabs(b) <= std::fabs(a);
    const double u = flat ? a : -b, v = flat ? d - b * c / a : c - a * d / b;
    const int spanW = std::abs(RoundHalfUp(e + u) - RoundHalfUp(e)) + 1;
    const int spanH = std::abs(RoundHalfUp(f + v) - RoundHalfUp(f)) + 1;
    const int x0 = std::max(clipped.X - 1, 0), y0 = std::max(clipped.Y - 1, 0);
    const int x1 = std::min(clipped.X + clipped.Width + 1, page->GetWidth());
    const int y1 = std::min(clipped.Y + clipped.Height + 1, page->GetHeight());
    if (x1 <= x0 || y1 <= y0) return true;
    Coverage cov;
    if (!ReadCoverage(mask, spanW, spanH, &cov)) return false;
    const plat::Rect work{x0, y0, x1 - x0, y1 - y0};
    plat::BitmapData p;
    if (page->LockBits(&work, plat::ImageLockModeRead | plat::ImageLockModeWrite, plat::PixelFormat32bppARGB, &p) !=
        plat::Ok)
        return false;
    const double fy = RoundHalfUp(f);
    auto coverageRow = [&](int y, std::vector<int> *row) {
        for (int x = x0; x < x1; ++x) {
            const double dx = x - e, dy = y - fy;
            const double mx = std::floor((dx * d - dy * c) / det * cov.width);
            const double my = std::floor((-dx * b + dy * a) / det * cov.height);
            const bool inside = mx >= 0 && my >= 0 && mx < cov.width && my < cov.height && graphics.IsVisible(x, y);
            (*row)[size_t(x - x0)] = inside ? cov.at(int(mx), int(my)) : 0;
        }
    };
    const int w = x1 - x0;
    std::vector<int> prev(size_t(w), 0), cur(size_t(w), 0), next(size_t(w), 0);
    coverageRow(y0, &cur);
    const uint32_t A = colour >> 24;
    for (int y = y0; y < y1; ++y) {
        if (y + 1 < y1) coverageRow(y + 1, &next);
        const int rowsCounted = (y > y0) + 1 + (y + 1 < y1);
        auto *out = reinterpret_cast<plat::ARGB *>(p.Scan0 + size_t(y - y0) * size_t(p.Stride));
        for (int x = 0; x < w; ++x) {
            int sum = 0, colsCounted = 0;
            for (int k = std::max(x - 1, 0); k <= std::min(x + 1, w - 1); ++k) {
                ++colsCounted;
                sum += cur[size_t(k)] + (y > y0 ? prev[size_t(k)] : 0) + (y + 1 < y1 ? next[size_t(k)] : 0);
            }
            if (sum == 0) continue;
            const uint32_t k = uint32_t(sum / (rowsCounted * colsCounted));
            const uint32_t alpha = A == kFull ? k : k * A / kFull;
            if (alpha == 0) continue;
            if (alpha == kFull) {
                out[x] = colour | 0xFF000000u;
                continue;
            }
            const plat::ARGB old = out[x];
            plat::ARGB blended = 0xFF000000u;
            for (int shift = 0; shift <= 16; shift += 8) {
                const uint32_t cc = colour >> shift & 0xFF, oc = old >> shift & 0xFF;
                blended |= ((alpha * cc + (kFull - alpha) * oc) / kFull) << shift;
            }
            out[x] = blended;
        }
        std::swap(prev, cur);
        std::swap(cur, next);
    }
    page->UnlockBits(&p);
    return true;
}

}  // namespace tavro
