#pragma once
// Integer pixel rectangles, points and sizes of the book's layout, client
// and image spaces (right and bottom edges exclusive, as window rectangles).
#include <algorithm>
#include <cstdint>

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

struct BookRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;

    int32_t width() const { return right - left; }
    int32_t height() const { return bottom - top; }
    bool isEmpty() const { return right <= left || bottom <= top; }
    bool contains(int32_t x, int32_t y) const { return x >= left && x < right && y >= top && y < bottom; }
    bool intersects(const BookRect &o) const {
        return std::max(left, o.left) < std::min(right, o.right) && std::max(top, o.top) < std::min(bottom, o.bottom);
    }
    // The area both share; empty (all zero) when they do not meet.
    BookRect intersected(const BookRect &o) const {
        if (!intersects(o)) return {};
        return {std::max(left, o.left), std::max(top, o.top), std::min(right, o.right), std::min(bottom, o.bottom)};
    }
    BookRect offset(int32_t dx, int32_t dy) const { return {left + dx, top + dy, right + dx, bottom + dy}; }
    BookRect inflated(int32_t d) const { return {left - d, top - d, right + d, bottom + d}; }
    // Left <= right and top <= bottom.
    BookRect normalized() const {
        return {std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom)};
    }
    bool operator==(const BookRect &o) const {
        return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
    }
};

}  // namespace tavro
