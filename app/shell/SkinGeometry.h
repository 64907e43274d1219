#pragma once
// Rectangles and points of skinned windows, in client pixels, with edges as
// Windows gives them (right and bottom just outside). Kept apart from the
// window seam's and the drawing layer's own types so that skin code can
// reach both.
#include <algorithm>

namespace tavro {

struct SkinPoint {
    int x = 0;
    int y = 0;
    friend bool operator==(const SkinPoint &, const SkinPoint &) = default;
};

struct SkinRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int width() const { return right - left; }
    int height() const { return bottom - top; }
    bool empty() const { return right <= left || bottom <= top; }
    bool contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
    SkinRect offset(int dx, int dy) const { return {left + dx, top + dy, right + dx, bottom + dy}; }
    SkinRect inflated(int by) const { return {left - by, top - by, right + by, bottom + by}; }
    friend bool operator==(const SkinRect &, const SkinRect &) = default;
};

inline SkinRect Intersect(const SkinRect &a, const SkinRect &b) {
    SkinRect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
               std::min(a.bottom, b.bottom)};
    return r.empty() ? SkinRect{} : r;
}

}  // namespace tavro
