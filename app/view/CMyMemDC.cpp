#include "view/CMyMemDC.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// A window larger than this on either side is refused (16384 is beyond
// any screen and keeps a buffer under 1 GiB).
constexpr int kMaxSide = 16384;
constexpr uint32_t kOpaque = 0xFF000000;

}  // namespace

bool CMyMemDC::Resize(int width, int height) {
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) {
        data_.clear();
        width_ = height_ = 0;
        return false;
    }
    if (width == width_ && height == height_) return true;
    try {
        data_.assign(size_t(width) * size_t(height), kOpaque);
    } catch (const std::bad_alloc &) {
        data_.clear();
        width_ = height_ = 0;
        return false;
    }
    width_ = width;
    height_ = height;
    return true;
}

std::vector<plat::ui::Rect> CMyMemDC::Scroll(int dx, int dy) {
    const plat::ui::Rect all{0, 0, width_, height_};
    if (dx == 0 && dy == 0) return {};
    if (std::abs(dx) >= width_ || std::abs(dy) >= height_) return {all};
    const int w = width_ - std::abs(dx), h = height_ - std::abs(dy);
    const int srcX = dx < 0 ? -dx : 0, dstX = dx > 0 ? dx : 0;
    const auto copyRow = [&](int dstY, int srcY) {
        std::memmove(data_.data() + size_t(dstY) * size_t(width_) + size_t(dstX),
                     data_.data() + size_t(srcY) * size_t(width_) + size_t(srcX), size_t(w) * 4);
    };
    // Rows move in the order that never reads a row already overwritten.
    if (dy > 0) {
        for (int y = h - 1; y >= 0; --y) copyRow(y + dy, y);
    } else {
        for (int y = 0; y < h; ++y) copyRow(y, y - dy);
    }
    std::vector<plat::ui::Rect> uncovered;
    if (dy > 0) uncovered.push_back({0, 0, width_, dy});
    if (dy < 0) uncovered.push_back({0, height_ + dy, width_, height_});
    const int top = std::max(0, dy), bottom = std::min(height_, height_ + dy);
    if (dx > 0) uncovered.push_back({0, top, dx, bottom});
    if (dx < 0) uncovered.push_back({width_ + dx, top, width_, bottom});
    return uncovered;
}

void CMyMemDC::Fill(const plat::ui::Rect &rect, uint32_t colorRef) {
    const plat::ui::Rect r = rect.intersected({0, 0, width_, height_});
    const uint32_t argb = kOpaque | (colorRef & 0xFF) << 16 | (colorRef & 0xFF00) | (colorRef >> 16 & 0xFF);
    for (int y = r.top; y < r.bottom; ++y)
        std::fill_n(data_.data() + size_t(y) * size_t(width_) + size_t(r.left), size_t(r.width()), argb);
}
