#include "gdiplus/GpImageCodec.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace plat {

std::unique_ptr<Bitmap> NewDecodedBitmap(int64_t width, int64_t height, PixelFormat format, Status *status) {
    if (width <= 0 || height <= 0) {
        *status = GenericError;
        return nullptr;
    }
    if (width > Bitmap::kMaxSide || height > Bitmap::kMaxSide || width * height > kMaxDecodedPixels) {
        *status = OutOfMemory;
        return nullptr;
    }
    std::unique_ptr<Bitmap> b = Bitmap::Create(int(width), int(height), format);
    if (!b) *status = OutOfMemory;
    return b;
}

std::unique_ptr<Bitmap> DecodeImage(const uint8_t *data, size_t size, Status *status) {
    Status local = Ok;
    if (!status) status = &local;
    *status = Ok;
    auto starts = [&](const char *sig, size_t n) { return size >= n && memcmp(data, sig, n) == 0; };
    std::unique_ptr<Bitmap> b;
    if (!data) {
        *status = InvalidParameter;
    } else if (starts("\xFF\xD8\xFF", 3)) {
        b = DecodeJpeg(data, size, status);
    } else if (starts("\x89PNG\r\n\x1A\n", 8)) {
        b = DecodePng(data, size, status);
    } else if (starts("GIF87a", 6) || starts("GIF89a", 6)) {
        b = DecodeGif(data, size, status);
    } else if (starts("BM", 2)) {
        b = DecodeBmp(data, size, status);
    } else {
        *status = UnknownImageFormat;
    }
    if (!b && *status == Ok) *status = GenericError;
    return b;
}

std::unique_ptr<Bitmap> LoadImageFile(const std::string &path, Status *status) {
    Status local = Ok;
    if (!status) status = &local;
    FILE *f = fopen(path.c_str(), "rb");
    if (!f) {
        *status = FileNotFound;
        return nullptr;
    }
    std::vector<uint8_t> bytes;
    uint8_t buf[65536];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) bytes.insert(bytes.end(), buf, buf + n);
    fclose(f);
    return DecodeImage(bytes.data(), bytes.size(), status);
}

}  // namespace plat
