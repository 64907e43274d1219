#pragma once
// A plain 32-bit image: premultiplied ARGB words, rows top to bottom, no padding.
#include <cstdint>
#include <vector>

namespace plat {

struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;  // width * height words, 0xAARRGGBB
    bool empty() const { return width <= 0 || height <= 0; }
    friend bool operator==(const Image &, const Image &) = default;
};

}  // namespace plat
