// PNG files through libpng's simplified reader.
#include <cstring>
#include <vector>

#include <png.h>

#include "gdiplus/GpImageCodec.h"

namespace plat {

std::unique_ptr<Bitmap> DecodePng(const uint8_t *data, size_t size, Status *status) {
    png_image image;
    memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, data, size)) {
        *status = GenericError;
        return nullptr;
    }
    PixelFormat format;
    const bool palette = image.format & PNG_FORMAT_FLAG_COLORMAP;
    if (palette) {
        image.format = PNG_FORMAT_BGRA_COLORMAP;
        format = PixelFormat8bppIndexed;
    } else if (image.format & PNG_FORMAT_FLAG_ALPHA) {
        image.format = PNG_FORMAT_BGRA;
        format = PixelFormat32bppARGB;
    } else if (image.format & PNG_FORMAT_FLAG_COLOR) {
        image.format = PNG_FORMAT_BGR;
        format = PixelFormat24bppRGB;
    } else {
        image.format = PNG_FORMAT_GRAY;
        format = PixelFormat8bppIndexed;
    }
    std::unique_ptr<Bitmap> bitmap = NewDecodedBitmap(image.width, image.height, format, status);
    if (!bitmap) {
        png_image_free(&image);
        return nullptr;
    }
    BitmapData locked;
    bitmap->LockBits(nullptr, ImageLockModeWrite, format, &locked);
    std::vector<uint8_t> colormap(palette ? PNG_IMAGE_COLORMAP_SIZE(image) : 0);
    const bool ok =
        png_image_finish_read(&image, nullptr, locked.Scan0, locked.Stride, palette ? colormap.data() : nullptr) != 0;
    bitmap->UnlockBits(&locked);
    if (!ok) {
        png_image_free(&image);
        *status = GenericError;
        return nullptr;
    }
    // Grey samples keep the grey ramp a new 8-bit indexed bitmap starts with.
    if (palette) {
        ColorPalette p;
        for (png_uint_32 i = 0; i < image.colormap_entries && i < 256; ++i) {
            const uint8_t *e = &colormap[4 * i];
            p.Entries.push_back(MakeARGB(e[3], e[2], e[1], e[0]));
            if (e[3] != 255) p.Flags |= PaletteFlagsHasAlpha;
        }
        bitmap->SetPalette(p);
    }
    *status = Ok;
    return bitmap;
}

}  // namespace plat
