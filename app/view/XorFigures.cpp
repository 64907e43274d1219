#include "view/XorFigures.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace tavro {

namespace {

constexpr int kHatchSize = 8;
constexpr uint32_t kRgbMask = 0x00FFFFFF;

// 0x00BBGGRR to the RGB bits of a 0xAARRGGBB pixel.
uint32_t PixelBits(uint32_t colorRef) {
    return (colorRef & 0xFF) << 16 | (colorRef & 0xFF00) | (colorRef >> 16 & 0xFF);
}

// XORs every pixel of the bounds the figure holds: gaps with the colour,
// hatch lines with the hatch colour (black: no change).
plat::ui::Rect XorInside(const PixelBuffer &buffer, plat::ui::Rect bounds, const std::function<bool(int, int)> &inside,
                         uint32_t bits, bool hatched, uint32_t hatchBits = 0) {
    if (!buffer) return {};
    bounds = bounds.intersected({0, 0, buffer.width, buffer.height});
    plat::ui::Rect changed;
    bool any = false;
    for (int y = bounds.top; y < bounds.bottom; ++y) {
        auto *row = reinterpret_cast<uint32_t *>(buffer.pixels + size_t(y) * size_t(buffer.stride));
        for (int x = bounds.left; x < bounds.right; ++x) {
            if (!inside(x, y)) continue;
            row[x] ^= (hatched && IsHatchPixel(x, y) ? hatchBits : bits) & kRgbMask;
            changed = any ? plat::ui::Rect{std::min(changed.left, x), std::min(changed.top, y),
                                           std::max(changed.right, x + 1), std::max(changed.bottom, y + 1)}
                          : plat::ui::Rect{x, y, x + 1, y + 1};
            any = true;
        }
    }
    return changed;
}

// The squared distance from a pixel centre to a segment.
double SegmentDistance2(double px, double py, BookPoint a, BookPoint b) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double len2 = dx * dx + dy * dy;
    double t = len2 > 0 ? ((px - a.x) * dx + (py - a.y) * dy) / len2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    const double qx = a.x + t * dx - px, qy = a.y + t * dy - py;
    return qx * qx + qy * qy;
}

}  // namespace

bool IsHatchPixel(int x, int y) {
    // Back diagonal lines ("/"), one pixel wide, every 8 pixels.
    const int m = ((x + y) % kHatchSize + kHatchSize) % kHatchSize;
    return m == kHatchSize - 1;
}

plat::ui::Rect XorHatchedRectangle(const PixelBuffer &buffer, const plat::ui::Rect &rect, int width,
                                   uint32_t colorRef) {
    return XorHatchedRectangle(buffer, rect, width, colorRef, 0);
}

plat::ui::Rect XorHatchedRectangle(const PixelBuffer &buffer, const plat::ui::Rect &rect, int width, uint32_t colorRef,
                                   uint32_t hatchColorRef) {
    const plat::ui::Rect r = rect.normalized();
    if (r.left == r.right && r.top == r.bottom) return {};
    // The pen is centred on the outline from (left, top) to (right, bottom).
    const int lo = width / 2, hi = width - lo;
    const plat::ui::Rect outer{r.left - lo, r.top - lo, r.right + hi, r.bottom + hi};
    const plat::ui::Rect inner{r.left + hi, r.top + hi, r.right - lo, r.bottom - lo};
    return XorInside(
        buffer, outer, [&](int x, int y) { return !inner.contains(x, y); }, PixelBits(colorRef), true,
        PixelBits(hatchColorRef));
}

plat::ui::Rect XorHatchedEllipse(const PixelBuffer &buffer, const plat::ui::Rect &rect, int width, uint32_t colorRef) {
    const plat::ui::Rect r = rect.normalized();
    if (r.left == r.right && r.top == r.bottom) return {};
    const double cx = (r.left + r.right) / 2.0, cy = (r.top + r.bottom) / 2.0;
    const double a = r.width() / 2.0, b = r.height() / 2.0, half = width / 2.0;
    const auto within = [&](double px, double py, double ra, double rb) {
        if (ra <= 0 || rb <= 0) return false;
        const double u = (px - cx) / ra, v = (py - cy) / rb;
        return u * u + v * v <= 1;
    };
    const int grow = width / 2 + 1;
    return XorInside(
        buffer, r.inflated(grow),
        [&](int x, int y) {
            const double px = x + 0.5, py = y + 0.5;
            return within(px, py, a + half, b + half) && !within(px, py, a - half, b - half);
        },
        PixelBits(colorRef), true);
}

plat::ui::Rect XorHatchedPolyline(const PixelBuffer &buffer, const std::vector<BookPoint> &points, int width,
                                  uint32_t colorRef) {
    if (points.size() < 2) return {};
    plat::ui::Rect bounds{points[0].x, points[0].y, points[0].x, points[0].y};
    for (BookPoint p : points)
        bounds = {std::min(bounds.left, p.x), std::min(bounds.top, p.y), std::max(bounds.right, p.x),
                  std::max(bounds.bottom, p.y)};
    const double half2 = (width / 2.0) * (width / 2.0);
    // The union of the segments as a mask, so a pixel where two meet
    // changes once; each segment marks only its own box.
    const plat::ui::Rect box = bounds.inflated(width).intersected({0, 0, buffer.width, buffer.height});
    if (box.isEmpty()) return {};
    std::vector<uint8_t> mask(size_t(box.width()) * size_t(box.height()));
    for (size_t i = 1; i < points.size(); ++i) {
        const BookPoint a = points[i - 1], b = points[i];
        const plat::ui::Rect seg =
            plat::ui::Rect{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x) + 1, std::max(a.y, b.y) + 1}
                .inflated(width)
                .intersected(box);
        for (int y = seg.top; y < seg.bottom; ++y)
            for (int x = seg.left; x < seg.right; ++x)
                if (SegmentDistance2(x + 0.5, y + 0.5, a, b) <= half2)
                    mask[size_t(y - box.top) * size_t(box.width()) + size_t(x - box.left)] = 1;
    }
    return XorInside(
        buffer, box,
        [&](int x, int y) { return mask[size_t(y - box.top) * size_t(box.width()) + size_t(x - box.left)] != 0; },
        PixelBits(colorRef), true);
}

plat::ui::Rect XorSquare(const PixelBuffer &buffer, const plat::ui::Rect &rect, bool filled) {
    const plat::ui::Rect r = rect.normalized();
    if (r.isEmpty()) return {};
    return XorInside(
        buffer, r,
        [&](int x, int y) { return filled || x == r.left || x == r.right - 1 || y == r.top || y == r.bottom - 1; },
        kRgbMask, false);
}

plat::ui::Rect XorDottedFrame(const PixelBuffer &buffer, const plat::ui::Rect &rect) {
    const plat::ui::Rect r = rect.normalized();
    if (r.width() < 1 || r.height() < 1) return {};
    return XorInside(
        buffer, r,
        [&](int x, int y) {
            const bool edge = x == r.left || x == r.right - 1 || y == r.top || y == r.bottom - 1;
            return edge && (x + y) % 2 == 0;
        },
        kRgbMask, false);
}

}  // namespace tavro
