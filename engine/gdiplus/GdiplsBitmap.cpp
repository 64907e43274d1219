#include "gdiplus/GdiplsBitmap.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <vector>

std::unique_ptr<plat::Bitmap> CreateGdipBitmap(int width, int height, plat::PixelFormat format) {
    return plat::Bitmap::Create(width, height, format);
}

int RoundHalfUp(double x) { return int(std::floor(x + 0.5)); }

GdiplsBitmap::GdiplsBitmap(int w, int h, int k) : width(w), height(h), kind(k) {
    if (kind == kindGrey) {
        image = CreateGdipBitmap(w, h, plat::PixelFormat8bppIndexed);
        if (image) {
            plat::ColorPalette palette;
            palette.Flags = plat::PaletteFlagsHasAlpha;
            for (int i = 0; i < 256; ++i)
                palette.Entries.push_back(plat::MakeARGB(uint8_t(i), uint8_t(i), uint8_t(i), uint8_t(i)));
            image->SetPalette(palette);
        }
    } else if (kind == kindARGB) {
        image = CreateGdipBitmap(w, h, plat::PixelFormat32bppARGB);
    }
}

void GdiplsBitmap::extractCoverage(uint8_t *buffer) const {
    if (kind != kindARGB || !image) return;
    const GdiplsLockedBits lock(image.get(), nullptr, plat::ImageLockModeRead, plat::PixelFormat24bppRGB);
    if (!lock.ok) return;
    const plat::BitmapData &data = lock.data;
    for (int y = 0; y < height; ++y) {
        const uint8_t *row = data.Scan0 + size_t(y) * data.Stride;
        for (int x = 0; x < width; ++x)
            buffer[size_t(y) * width + x] = uint8_t(255 - (row[3 * x] + row[3 * x + 1] + row[3 * x + 2]) / 3);
    }
}

MaskDownsampler::MaskDownsampler(int kA, int widthA, int height) : k(kA > 0 ? kA : 1), width(widthA > 0 ? widthA : 0) {
    // Sides near the int limit must not overflow on the way.
    outWidth = int((int64_t(width) + k - 1) / k);
    outHeight = int((height > 0 ? int64_t(height) + k - 1 : 0) / k);
    outStride = (outWidth + 3) / 4 * 4;
    out = std::make_unique<uint8_t[]>(size_t(outStride));
    sums = std::make_unique<int[]>(size_t(outWidth > 0 ? outWidth : 1));
}

bool MaskDownsampler::addRow(const uint8_t *row, int rowBytes) {
    if (k % 8 == 0) {
        const int bytes = std::min((width + 7) / 8, rowBytes);
        for (int i = 0; i < bytes; ++i) sums[size_t(i / (k / 8))] += std::popcount(unsigned(row[i]));
    } else {
        const int pixels = std::min(width, rowBytes * 8);
        for (int x = 0; x < pixels; ++x) sums[size_t(x / k)] += (row[x >> 3] >> (7 - (x & 7))) & 1;
    }
    if (++rowsAdded < k) return false;
    for (int i = 0; i < outWidth; ++i) {
        out[size_t(i)] = uint8_t(sums[size_t(i)] * 255 / (k * k));
        sums[size_t(i)] = 0;
    }
    rowsAdded = 0;
    return true;
}

bool MaskDownsampler::flush() {
    if (rowsAdded == 0) return false;
    for (int i = 0; i < outWidth; ++i) {
        out[size_t(i)] = uint8_t(sums[size_t(i)] * 255 / (k * rowsAdded));
        sums[size_t(i)] = 0;
    }
    rowsAdded = 0;
    return true;
}

std::unique_ptr<GdiplsBitmap> AverageBlocks(plat::Bitmap *fine, int s, int ox, int oy, int w, int h) {
    auto out = std::make_unique<GdiplsBitmap>(w, h, GdiplsBitmap::kindARGB);
    plat::Bitmap *outImage = out->getImage();
    if (!fine || !outImage || s < 1) return nullptr;
    plat::BitmapData f, o;
    if (fine->LockBits(nullptr, plat::ImageLockModeRead, plat::PixelFormat32bppPARGB, &f) != plat::Ok) return nullptr;
    if (outImage->LockBits(nullptr, plat::ImageLockModeWrite, plat::PixelFormat32bppPARGB, &o) != plat::Ok) {
        fine->UnlockBits(&f);
        return nullptr;
    }
    // Premultiplied, so a plain mean.
    std::vector<int> sums(size_t(o.Width) * 4);
    for (int r = 0; r < int(o.Height); ++r) {
        std::fill(sums.begin(), sums.end(), 0);
        for (int fr = std::max(0, r * s + oy); fr < std::min(int(f.Height), (r + 1) * s + oy); ++fr) {
            const uint8_t *in = f.Scan0 + size_t(fr) * f.Stride;
            for (int c = 0; c < int(o.Width); ++c)
                for (int fc = std::max(0, c * s + ox); fc < std::min(int(f.Width), (c + 1) * s + ox); ++fc)
                    for (int k = 0; k < 4; ++k) sums[size_t(c) * 4 + k] += in[4 * fc + k];
        }
        uint8_t *row = o.Scan0 + size_t(r) * o.Stride;
        for (size_t i = 0; i < sums.size(); ++i) row[i] = uint8_t((sums[i] + s * s / 2) / (s * s));
    }
    outImage->UnlockBits(&o);
    fine->UnlockBits(&f);
    return out;
}
