#include "PngFile.h"

#include <png.h>

#include <cstdio>
#include <memory>

namespace tavro {

namespace {

struct FileCloser {
    void operator()(FILE *f) const { fclose(f); }
};
using FileHolder = std::unique_ptr<FILE, FileCloser>;

void SetError(std::string *error, const std::string &text) {
    if (error) *error = text;
}

// libpng reports failures through longjmp; its messages land here.
void PngErrorHandler(png_structp png, png_const_charp message) {
    auto *error = static_cast<std::string *>(png_get_error_ptr(png));
    if (error) *error = message ? message : "libpng error";
    png_longjmp(png, 1);
}

void PngWarningHandler(png_structp, png_const_charp) {}

// A pixel count a PNG header may announce before rows are allocated.
constexpr uint64_t kMaxReadPixels = uint64_t(1) << 28;

}  // namespace

bool WritePng(const std::string &path, const PngImage &image, std::string *error) {
    if (image.width <= 0 || image.height <= 0 ||
        image.pixels.size() < size_t(image.width) * image.height * image.channels) {
        SetError(error, "bad image");
        return false;
    }
    return WritePngRows(path, image.width, image.height, image.channels, image.pixels.data(),
                        ptrdiff_t(image.width) * image.channels, error);
}

bool WritePngRows(const std::string &path, int width, int height, int channels, const uint8_t *firstRow,
                  ptrdiff_t stride, std::string *error) {
    if (width <= 0 || height <= 0 || (channels != 1 && channels != 3 && channels != 4) || !firstRow) {
        SetError(error, "bad image");
        return false;
    }
    FileHolder file(fopen(path.c_str(), "wb"));
    if (!file) {
        SetError(error, "cannot create " + path);
        return false;
    }
    std::string message;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &message, PngErrorHandler, PngWarningHandler);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        SetError(error, "out of memory");
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        SetError(error, message);
        return false;
    }
    png_init_io(png, file.get());
    // Rendered pages compress well enough with the fastest setting and one
    // filter: choosing a filter per row costs more than it saves, and on
    // photographs level 3 takes twice as long as level 1 for 6 % less.
    png_set_compression_level(png, 1);
    png_set_filter(png, 0, PNG_FILTER_UP);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8,
                 channels == 1   ? PNG_COLOR_TYPE_GRAY
                 : channels == 4 ? PNG_COLOR_TYPE_RGB_ALPHA
                                 : PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) png_write_row(png, const_cast<png_bytep>(firstRow + stride * y));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    if (fflush(file.get()) != 0) {
        SetError(error, "cannot write " + path);
        return false;
    }
    return true;
}

bool ReadPngRgb(const std::string &path, PngImage *out, std::string *error) {
    FileHolder file(fopen(path.c_str(), "rb"));
    if (!file) {
        SetError(error, "cannot open " + path);
        return false;
    }
    std::string message;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &message, PngErrorHandler, PngWarningHandler);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        SetError(error, "out of memory");
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        SetError(error, message);
        return false;
    }
    png_init_io(png, file.get());
    png_read_info(png, info);
    const png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
    if (w == 0 || h == 0 || uint64_t(w) * h > kMaxReadPixels) png_error(png, "image too large");
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_color_16 white = {0, 255, 255, 255, 255};
    png_set_background(png, &white, PNG_BACKGROUND_GAMMA_SCREEN, 0, 1.0);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != size_t(w) * 3) png_error(png, "unexpected pixel layout");
    out->width = int(w);
    out->height = int(h);
    out->channels = 3;
    out->pixels.assign(size_t(w) * h * 3, 0);
    for (png_uint_32 y = 0; y < h; ++y) png_read_row(png, out->pixels.data() + size_t(y) * w * 3, nullptr);
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

}  // namespace tavro
