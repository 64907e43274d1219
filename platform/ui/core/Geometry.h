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

// Edges as Windows gives them: right and bottom lie just outside.
struct Rect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int width() const { return right - left; }
    int height() const { return bottom - top; }
    bool empty() const { return right <= left || bottom <= top; }
    bool contains(Point p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
    friend bool operator==(const Rect &, const Rect &) = default;
};

// The rectangle spanned by two corners in any order.
inline Rect RectFromCorners(Point a, Point b) {
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

}  // namespace plat::ui
