#pragma once
// A view's back buffer filled with a pattern no figure repeats, and its
// pixels row by row, for tests that check XOR feedback leaves it as it was.
// Header only: its users link the view core.
#include <cstdint>
#include <vector>

#include "view/CMyMemDC.h"

namespace tavro::test {

struct PatternedBuffer {
    PatternedBuffer(int width, int height) {
        buffer.Resize(width, height);
        auto *p = reinterpret_cast<uint32_t *>(buffer.pixels().pixels);
        for (int i = 0; i < width * height; ++i) p[i] = 0xFF000000 | uint32_t(i * 2654435761u >> 8);
    }
    std::vector<uint32_t> Pixels() const {
        std::vector<uint32_t> all;
        for (int y = 0; y < buffer.height(); ++y) all.insert(all.end(), buffer.row(y), buffer.row(y) + buffer.width());
        return all;
    }

    CMyMemDC buffer;
};

}  // namespace tavro::test
