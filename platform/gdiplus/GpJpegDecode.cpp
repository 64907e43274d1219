// JPEG files through libjpeg; errors jump back out of the library.
#include <csetjmp>
#include <cstdio>
#include <vector>

#include <jpeglib.h>

#include "gdiplus/GpImageCodec.h"

namespace plat {

namespace {

struct JumpError {
    jpeg_error_mgr mgr;
    jmp_buf jump;
};

void ErrorExit(j_common_ptr info) { longjmp(reinterpret_cast<JumpError *>(info->err)->jump, 1); }
void NoMessage(j_common_ptr) {}

// Adobe files store CMYK inverted; either way, plain conversion to RGB.
void CmykRowToBgr(const uint8_t *cmyk, int width, bool inverted, uint8_t *bgr) {
    for (int x = 0; x < width; ++x) {
        int c = cmyk[4 * x], m = cmyk[4 * x + 1], y = cmyk[4 * x + 2], k = cmyk[4 * x + 3];
        if (!inverted) {
            c = 255 - c;
            m = 255 - m;
            y = 255 - y;
            k = 255 - k;
        }
        bgr[3 * x] = uint8_t(y * k / 255);
        bgr[3 * x + 1] = uint8_t(m * k / 255);
        bgr[3 * x + 2] = uint8_t(c * k / 255);
    }
}

}  // namespace

std::unique_ptr<Bitmap> DecodeJpeg(const uint8_t *data, size_t size, Status *status) {
    jpeg_decompress_struct info;
    JumpError err;
    info.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = ErrorExit;
    err.mgr.output_message = NoMessage;
    // Everything that must be released after a jump lives outside the
    // jumping frame's locals.
    std::unique_ptr<Bitmap> bitmap;
    std::vector<uint8_t> row;
    BitmapData locked;
    bool isLocked = false;
    if (setjmp(err.jump)) {
        if (isLocked) bitmap->UnlockBits(&locked);
        jpeg_destroy_decompress(&info);
        *status = GenericError;
        return nullptr;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
    jpeg_read_header(&info, TRUE);
    const bool grey = info.num_components == 1;
    const bool cmyk = info.num_components == 4;
    info.out_color_space = grey ? JCS_GRAYSCALE : cmyk ? JCS_CMYK : JCS_RGB;
    bitmap = NewDecodedBitmap(info.image_width, info.image_height, grey ? PixelFormat8bppIndexed : PixelFormat24bppRGB,
                              status);
    if (!bitmap) {
        jpeg_destroy_decompress(&info);
        return nullptr;
    }
    // A new 8-bit indexed bitmap already holds the grey ramp.
    jpeg_start_decompress(&info);
    const PixelFormat format = bitmap->GetPixelFormat();
    bitmap->LockBits(nullptr, ImageLockModeWrite, format, &locked);
    isLocked = true;
    row.resize(size_t(info.output_width) * info.output_components);
    const bool inverted = info.saw_Adobe_marker;
    while (info.output_scanline < info.output_height) {
        const JDIMENSION y = info.output_scanline;
        JSAMPROW rows[1] = {row.data()};
        jpeg_read_scanlines(&info, rows, 1);
        uint8_t *dst = locked.Scan0 + size_t(y) * locked.Stride;
        const int w = int(info.output_width);
        if (grey) {
            std::copy(row.begin(), row.begin() + w, dst);
        } else if (cmyk) {
            CmykRowToBgr(row.data(), w, inverted, dst);
        } else {
            for (int x = 0; x < w; ++x) {
                dst[3 * x] = row[3 * x + 2];
                dst[3 * x + 1] = row[3 * x + 1];
                dst[3 * x + 2] = row[3 * x];
            }
        }
    }
    jpeg_finish_decompress(&info);
    isLocked = false;
    bitmap->UnlockBits(&locked);
    jpeg_destroy_decompress(&info);
    *status = Ok;
    return bitmap;
}

}  // namespace plat
