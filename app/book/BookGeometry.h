#pragma once
// Integer pixel points and sizes of the book's layout, client and image
// spaces; their rectangles are the window seam's plat::ui::Rect (right and
// bottom edges exclusive, as window rectangles).
#include <cstdint>

#include "ui/core/Geometry.h"

namespace tavro {

struct BookPoint {
    int32_t x = 0;
    int32_t y = 0;
    bool operator==(const BookPoint &o) const { return x == o.x && y == o.y; }
};

struct BookSize {
    int32_t width = 0;
    int32_t height = 0;
    bool operator==(const BookSize &o) const { return width == o.width && height == o.height; }
};

}  // namespace tavro
