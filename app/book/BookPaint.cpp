#include "book/BookPaint.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "book/CPDFBook.h"
#include "book/CPDFBookView.h"
#include "gdiplus/GpGraphics.h"

namespace tavro {

namespace {

constexpr uint32_t kRgbMask = 0x00FFFFFF;

}  // namespace

plat::ui::Rect XorPolygonPixels(const PixelBuffer &buffer, const BookPoint *points, int count, uint32_t rgb) {
    if (!buffer || count < 3) return {};
    int top = points[0].y, bottom = points[0].y;
    for (int i = 1; i < count; ++i) top = std::min(top, points[i].y), bottom = std::max(bottom, points[i].y);
    top = std::max(top, 0);
    bottom = std::min(bottom, buffer.height);
    plat::ui::Rect changed{buffer.width, buffer.height, 0, 0};
    std::vector<double> crossings;
    for (int y = top; y < bottom; ++y) {
        const double cy = y + 0.5;  // pixel centres
        crossings.clear();
        for (int i = 0; i < count; ++i) {
            const BookPoint &p = points[i], &q = points[(i + 1) % count];
            if ((p.y <= cy) == (q.y <= cy)) continue;
            crossings.push_back(p.x + (cy - p.y) * (q.x - p.x) / double(q.y - p.y));
        }
        std::sort(crossings.begin(), crossings.end());
        auto *row = reinterpret_cast<uint32_t *>(buffer.pixels + ptrdiff_t(y) * buffer.stride);
        for (size_t i = 0; i + 1 < crossings.size(); i += 2) {
            const int x0 = std::max(0, int(std::ceil(crossings[i] - 0.5)));
            const int x1 = std::min(buffer.width, int(std::ceil(crossings[i + 1] - 0.5)));
            if (x0 >= x1) continue;
            for (int x = x0; x < x1; ++x) row[x] ^= rgb & kRgbMask;
            changed = {std::min(changed.left, x0), std::min(changed.top, y), std::max(changed.right, x1),
                       std::max(changed.bottom, y + 1)};
        }
    }
    return changed.isEmpty() ? plat::ui::Rect{} : changed;
}

plat::ui::Rect XorLinePixels(const PixelBuffer &buffer, BookPoint a, BookPoint b, float width, uint32_t rgb) {
    const double dx = b.x - a.x, dy = b.y - a.y, length = std::hypot(dx, dy);
    const double half = width / 2.0;
    // A point gives a square of the pen's width.
    const double nx = length > 0 ? -dy / length * half : half, ny = length > 0 ? dx / length * half : 0;
    const double ex = 0, ey = length > 0 ? 0 : half;
    const BookPoint quad[4] = {{int32_t(std::lround(a.x + nx - ex)), int32_t(std::lround(a.y + ny - ey))},
                               {int32_t(std::lround(b.x + nx + ex)), int32_t(std::lround(b.y + ny + ey))},
                               {int32_t(std::lround(b.x - nx + ex)), int32_t(std::lround(b.y - ny + ey))},
                               {int32_t(std::lround(a.x - nx - ex)), int32_t(std::lround(a.y - ny - ey))}};
    return XorPolygonPixels(buffer, quad, 4, rgb);
}

void PaintBookWindow(CPDFBook &book, const PixelBuffer &window) {
    if (!window) return;
    std::unique_ptr<plat::Graphics> g =
        plat::Graphics::FromPixels(window.pixels, window.width, window.height, window.stride);
    if (!g) return;
    const BookPoint scroll = book.m_bookView ? book.m_bookView->GetScrollPos() : BookPoint{};
    book.BeginWindowPaint({scroll.x, scroll.y, scroll.x + window.width, scroll.y + window.height}, true);
    if (IsPageMode(book.m_viewMode)) {
        plat::Matrix origin;
        origin.Translate(-scroll.x, -scroll.y);
        g->SetTransform(origin);
        book.Draw(g.get(), scroll.x, scroll.y, scroll.x + window.width, scroll.y + window.height);
    } else {
        book.Draw(g.get(), 0, 0, window.width, window.height);
    }
    book.EndWindowPaint();
}

}  // namespace tavro
