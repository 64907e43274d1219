#pragma once
// Decoding image files into bitmaps of the layer: JPEG, PNG, GIF (its
// first frame) and BMP, recognised by their signatures. The pixel format
// says what the file held: palette images (PNG, GIF, 1/4/8-bit BMP) become
// indexed bitmaps with their palette (PaletteFlagsHasAlpha when an entry is
// not opaque), grey JPEG and PNG images 8-bit indexed with a grey ramp,
// colour images 24-bit RGB, images with alpha 32-bit ARGB.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "gdiplus/GpBitmap.h"

namespace plat {

// Images larger than this many pixels are refused (OutOfMemory) before any
// pixel memory is taken.
constexpr int64_t kMaxDecodedPixels = int64_t(1) << 27;

// Null with *status UnknownImageFormat for data of no known kind,
// GenericError for damaged data, OutOfMemory for images too large.
std::unique_ptr<Bitmap> DecodeImage(const uint8_t *data, size_t size, Status *status);
// FileNotFound when the file cannot be read.
std::unique_ptr<Bitmap> LoadImageFile(const std::string &path, Status *status);

// The decoders behind DecodeImage (internal), each for data of its kind.
std::unique_ptr<Bitmap> DecodeJpeg(const uint8_t *data, size_t size, Status *status);
std::unique_ptr<Bitmap> DecodePng(const uint8_t *data, size_t size, Status *status);
std::unique_ptr<Bitmap> DecodeGif(const uint8_t *data, size_t size, Status *status);
std::unique_ptr<Bitmap> DecodeBmp(const uint8_t *data, size_t size, Status *status);
// A new bitmap for a decoder, with *status set when it cannot be made.
std::unique_ptr<Bitmap> NewDecodedBitmap(int64_t width, int64_t height, PixelFormat format, Status *status);

}  // namespace plat
