#pragma once
// Bitmaps of the drawing layer as RGB images and single pixels, for tests
// of what the application renders (header only: users link the layer).
#include <cstdint>

#include "gdiplus/GpBitmap.h"
#include "support/ImageCompare.h"

namespace tavro::test {

// The bitmap's colours (alpha dropped); empty for none.
inline RgbImage LayerBitmapToRgb(plat::Bitmap *bitmap) {
    RgbImage image;
    plat::BitmapData data;
    if (!bitmap || bitmap->LockBits(nullptr, plat::ImageLockModeRead, plat::PixelFormat24bppRGB, &data) != plat::Ok)
        return image;
    image.width = data.Width;
    image.height = data.Height;
    image.pixels.resize(size_t(image.width) * image.height * 3);
    for (int y = 0; y < image.height; ++y) {
        const uint8_t *row = data.Scan0 + ptrdiff_t(y) * data.Stride;
        uint8_t *out = image.pixels.data() + size_t(y) * image.width * 3;
        for (int x = 0; x < image.width; ++x) {
            out[3 * x] = row[3 * x + 2];
            out[3 * x + 1] = row[3 * x + 1];
            out[3 * x + 2] = row[3 * x];
        }
    }
    bitmap->UnlockBits(&data);
    return image;
}

// Straight ARGB of one pixel (0 when it cannot be read).
inline plat::ARGB LayerPixel(plat::Bitmap *bitmap, int x, int y) {
    plat::ARGB c = 0;
    if (bitmap) bitmap->GetPixel(x, y, &c);
    return c;
}

}  // namespace tavro::test
