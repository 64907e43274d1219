#pragma once
// The page view's back buffer: premultiplied 32-bit ARGB pixels kept
// between paints, so a paint recomposes only what became invalid and a
// scroll moves the pixels it keeps.
#include <cstdint>
#include <vector>

#include "book/BookGeometry.h"
#include "book/BookPaint.h"

class CMyMemDC {
public:
    // False when the size is not positive or too large to allocate.
    bool Resize(int width, int height);
    int width() const { return width_; }
    int height() const { return height_; }
    tavro::PixelBuffer pixels() { return {reinterpret_cast<uint8_t *>(data_.data()), width_, height_, width_ * 4}; }
    const uint32_t *row(int y) const { return data_.data() + size_t(y) * size_t(width_); }

    // Moves the pixels by (dx, dy); returns the strips they uncover (at
    // most two), which the caller repaints.
    std::vector<plat::ui::Rect> Scroll(int dx, int dy);
    // Fills a rectangle with an opaque 0x00BBGGRR colour.
    void Fill(const plat::ui::Rect &rect, uint32_t colorRef);

private:
    std::vector<uint32_t> data_;
    int width_ = 0;
    int height_ = 0;
};
