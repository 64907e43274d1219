#pragma once
// Points, sizes and rectangles of the window seam, in device pixels. They
// live apart in plat::ui: the drawing layer's plat::Point and plat::Rect
// are other types.
#include <algorithm>

namespace plat::ui {

struct Point {
    int x = 0;
    int y = 0;
    friend bool operator==(const Point &, const Point &) = default;
};

struct Size {
    int width = 0;
    int height = 0;
    friend bool operator==(const Size &, const Size &) = default;
};

// The one integer rectangle of the program: window, layout, page bitmap
// and tile areas alike. Edges as Windows gives them: right and bottom lie
// just outside.
struct Rect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int width() const { return right - left; }
    int height() const { return bottom - top; }
    bool isEmpty() const { return right <= left || bottom <= top; }
    bool contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
    bool contains(Point p) const { return contains(p.x, p.y); }
    bool intersects(const Rect &o) const {
        return std::max(left, o.left) < std::min(right, o.right) && std::max(top, o.top) < std::min(bottom, o.bottom);
    }
    // The area both share; empty (all zero) when they do not meet.
    Rect intersected(const Rect &o) const {
        if (!intersects(o)) return {};
        return {std::max(left, o.left), std::max(top, o.top), std::min(right, o.right), std::min(bottom, o.bottom)};
    }
    Rect offset(int dx, int dy) const { return {left + dx, top + dy, right + dx, bottom + dy}; }
    Rect inflated(int d) const { return {left - d, top - d, right + d, bottom + d}; }
    // Left <= right and top <= bottom.
    Rect normalized() const {
        return {std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom)};
    }
    friend bool operator==(const Rect &, const Rect &) = default;
};

// The rectangle spanned by two corners in any order.
inline Rect RectFromCorners(Point a, Point b) {
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

}  // namespace plat::ui
