#pragma once
// A 24-bit BMP file of one colour, for image fixtures.
#include <cstdint>
#include <string>

namespace tavro::test {

inline std::string SolidBmp(int width, int height, uint8_t r, uint8_t g, uint8_t b) {
    const int row = (width * 3 + 3) / 4 * 4;
    const uint32_t pixels = uint32_t(row * height), headers = 14 + 40;
    std::string out;
    const auto put = [&out](uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) out += char((v >> (8 * i)) & 0xFF);
    };
    out += "BM";
    put(headers + pixels, 4);
    put(0, 4);
    put(headers, 4);
    put(40, 4);
    put(uint32_t(width), 4);
    put(uint32_t(height), 4);
    put(1, 2);
    put(24, 2);
    put(0, 4);  // no compression
    put(pixels, 4);
    put(2835, 4);  // 72 dpi
    put(2835, 4);
    put(0, 4);
    put(0, 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) out += {char(b), char(g), char(r)};
        out.append(size_t(row - width * 3), '\0');
    }
    return out;
}

}  // namespace tavro::test
