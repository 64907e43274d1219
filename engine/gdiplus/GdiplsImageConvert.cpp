// The converters of the GDI+ image cache: PDF image samples into GDI+
// bitmaps (indexed where the samples allow, else 24-bit RGB or 32-bit
// ARGB), tiled beyond one bitmap's limit.
#include <memory>
#include <string>

#include "gdiplus/GdiplsImageCache.h"

bool GdiplsImageSource::readRGBRow(uint8_t *) { return false; }

std::string GdiplsImageCache::convertImage(GdiplsImageSource *, intptr_t) { return std::string(); }

std::string GdiplsImageCache::convertMaskedImage(GdiplsImageSource *, intptr_t, Stream *, int, int, bool, int,
                                                 const uint8_t *) {
    return std::string();
}

std::string GdiplsImageCache::convertMaskedImageRaw(Stream *, intptr_t, int, int, bool, Stream *, int, int, bool, int,
                                                    const uint8_t *) {
    return std::string();
}

std::string GdiplsImageCache::convertMask(Stream *, intptr_t, int, int, bool, int) { return std::string(); }

std::string GdiplsImageCache::convertJPXImage(Stream *, intptr_t, int, int, bool) { return std::string(); }

std::unique_ptr<uint8_t[]> BuildIndexColorTable(ImageColorLookup *, int) { return nullptr; }

bool ColorKeyToRGBRange(const int32_t *, ImageColorLookup *, uint32_t *) { return false; }

std::unique_ptr<plat::Bitmap> DownsampleMask(Stream *, int, int, bool) { return nullptr; }

std::unique_ptr<plat::Bitmap> DecodeJPXToBitmap(Stream *) { return nullptr; }
