// JPEG 2000 images of gray and RGB colour spaces decoded by OpenJPEG
// straight into bitmaps of the GDI+ image cache, without the JPXDecode
// filter's interleaved byte stream.
#include <openjpeg.h>

#include <cstring>
#include <vector>

#include "core/Memory.h"
#include "core/Stream.h"
#include "core/decode/JPXStream.h"
#include "gdiplus/GdiplsBitmap.h"
#include "gdiplus/GdiplsImageCache.h"
#include "gdiplus/GdiplsImageConvert.h"
#include "raster/RasterImage.h"

namespace {

constexpr int kRGBComponents = 3;
constexpr int kGrayLevels = 256;
constexpr uint8_t kOpaque = 255;
// Samples over all components the decoder may allocate for one image: a
// few times the one bitmap it may fill.
constexpr int64_t kMaxJPXSamples = GdiplsImageCache::kMaxBitmapBytes * 4;

}  // namespace

std::unique_ptr<plat::Bitmap> DecodeJPXToBitmap(Stream *jpxStream) {
    tavro::JPXImagePtr image = tavro::DecodeJPXSource(jpxStream, 0, true, kMaxJPXSamples);
    if (!image || !image->comps || image->numcomps == 0) return nullptr;
    // Samples of any precision and sign to bytes.
    NormalizeJPXComponents(image.get());
    // Three colour components are red, green and blue (smaller ones
    // upsampled; an alpha channel after them is left out); anything else
    // shows its first component as gray.
    int bits = 0, mode = 0;
    jpxStream->queryImageParams(&bits, &mode);
    const bool rgb = JPXColorComponentCount(image.get(), mode) == kRGBComponents;
    const int comps = rgb ? kRGBComponents : 1;
    tavro::JPXRowAssembler rows;
    if (!rows.init(image.get(), comps)) return nullptr;
    const int width = rows.getWidth(), height = rows.getHeight();
    if (tavro::CheckedMul(tavro::CheckedMul(width, height), comps) > GdiplsImageCache::kMaxBitmapBytes) return nullptr;
    const plat::PixelFormat format = rgb ? plat::PixelFormat24bppRGB : plat::PixelFormat8bppIndexed;
    std::unique_ptr<plat::Bitmap> bitmap = CreateGdipBitmap(width, height, format);
    plat::BitmapData data;
    if (!bitmap || bitmap->LockBits(nullptr, plat::ImageLockModeWrite, format, &data) != plat::Ok) return nullptr;
    std::vector<uint8_t> row(size_t(width) * size_t(comps));
    for (int y = 0; y < height; ++y) {
        rows.row(y, row.data());
        uint8_t *out = data.Scan0 + size_t(y) * size_t(data.Stride);
        if (!rgb) {
            memcpy(out, row.data(), row.size());
            continue;
        }
        tavro::RGBToBGR(row.data(), width, out, kRGBComponents);
    }
    bitmap->UnlockBits(&data);
    return bitmap;
}

std::string GdiplsImageCache::convertJPXImage(Stream *jpxStream, intptr_t n, int width, int height, bool gray) {
    const std::string key = imageKey(n);
    if (lookup(key)) return key;
    const int64_t estimate = tavro::CheckedMul(tavro::CheckedMul(width, height), gray ? 1 : kRGBComponents);
    if (!jpxStream || width <= 0 || height <= 0 || estimate < 0 || estimate > kMaxBitmapBytes) return std::string();
    std::unique_ptr<plat::Bitmap> bitmap = DecodeJPXToBitmap(jpxStream);
    if (!bitmap) return std::string();
    std::unique_ptr<plat::ColorPalette> palette;
    if (bitmap->GetPixelFormat() == plat::PixelFormat8bppIndexed) {
        palette = std::make_unique<plat::ColorPalette>();
        for (int i = 0; i < kGrayLevels; ++i)
            palette->Entries.push_back(plat::MakeARGB(kOpaque, uint8_t(i), uint8_t(i), uint8_t(i)));
        bitmap->SetPalette(*palette);
    }
    return storeConversion(key, std::move(bitmap), std::move(palette));
}
