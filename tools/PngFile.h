#pragma once
// Eight-bit PNG files for the developer tools and the rendering tests:
// gray, RGB or (written only) RGB with alpha rows top to bottom.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tavro {

struct PngImage {
    int width = 0, height = 0;
    int channels = 3;  // 1 gray, 3 RGB, 4 RGB and alpha
    std::vector<uint8_t> pixels;
};

// False (with a message in *error when given) when the file cannot be
// written.
bool WritePng(const std::string &path, const PngImage &image, std::string *error = nullptr);
// The same from rows held elsewhere: row y starts at firstRow + y * stride
// (a negative stride for a bottom-up buffer), each width * channels bytes.
bool WritePngRows(const std::string &path, int width, int height, int channels, const uint8_t *firstRow,
                  ptrdiff_t stride, std::string *error = nullptr);
// Reads a PNG as 8-bit RGB (gray and palette images are expanded, alpha is
// dropped after compositing over white).
bool ReadPngRgb(const std::string &path, PngImage *out, std::string *error = nullptr);

}  // namespace tavro
