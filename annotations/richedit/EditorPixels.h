#pragma once
// Pixel work the in-place editors share on the view's back buffer: the
// pixels a quadrilateral covers, the darkening of a selection, a quad's
// corners as client points, and the Hangul ranges whose composed character
// shows as a box.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "book/BookGeometry.h"
#include "book/BookPaint.h"
#include "geometry/PlaneGeometry.h"
#include "view/ViewDC.h"

namespace tavro {

// Runs pixel(x, y, p) for every pixel of the buffer inside the clip whose
// box meets the quad's bounds grown by grow.
template <typename Pixel>
void EachPixelIn(const ViewDC &dc, const TQuad &q, double grow, Pixel pixel) {
    const plat::ui::Rect clip = dc.clip.isEmpty() ? plat::ui::Rect{0, 0, dc.pixels.width, dc.pixels.height} : dc.clip;
    const int x0 = std::max({clip.left, 0, int(std::floor(q.xMin - grow))});
    const int y0 = std::max({clip.top, 0, int(std::floor(q.yMin - grow))});
    const int x1 = std::min({clip.right, dc.pixels.width, int(std::ceil(q.xMax + grow)) + 1});
    const int y1 = std::min({clip.bottom, dc.pixels.height, int(std::ceil(q.yMax + grow)) + 1});
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            pixel(x, y, reinterpret_cast<uint32_t *>(dc.pixels.pixels + y * dc.pixels.stride) + x);
}

// What lies below times the colour, per channel (a highlight that darkens).
inline uint32_t DarkenPixel(uint32_t dst, uint32_t rgb) {
    auto ch = [&](int shift) { return ((((rgb >> shift) & 0xFF) * ((dst >> shift) & 0xFF)) / 255) << shift; };
    return (dst & 0xFF000000) | ch(16) | ch(8) | ch(0);
}

inline std::vector<BookPoint> QuadCorners(const TQuad &q) {
    std::vector<BookPoint> p;
    for (const TFPoint &c : q.p) p.push_back({int(std::lround(c.x)), int(std::lround(c.y))});
    return p;
}

// The selection darkens what it covers by this colour; a composition and
// the caret show in XOR white.
constexpr uint32_t kEditorSelectionRgb = 0x99C9EF;
constexpr uint32_t kEditorXorWhite = 0xFFFFFF;

// One line's selection band: outlined while a composition runs, else
// darkened.
inline void PaintSelectionBand(const ViewDC &dc, const TQuad &q, bool composing) {
    if (composing) {
        const std::vector<BookPoint> p = QuadCorners(q);
        for (int i = 0; i < 4; ++i) XorLinePixels(dc.pixels, p[size_t(i)], p[size_t(i + 1) % 4], 1, kEditorXorWhite);
        return;
    }
    EachPixelIn(dc, q, 0, [&](int x, int y, uint32_t *p) {
        if (q.ContainsPoint(x + 0.5, y + 0.5)) *p = DarkenPixel(*p, kEditorSelectionRgb);
    });
}

// The caret, inverted; the Hangul syllable being composed shows as an
// inverted box.
inline void PaintCaret(const ViewDC &dc, const TQuad &q, bool composingHangul) {
    if (composingHangul) {
        const std::vector<BookPoint> p = QuadCorners(q);
        XorPolygonPixels(dc.pixels, p.data(), 4, kEditorXorWhite);
        return;
    }
    EachPixelIn(dc, q, 0, [&](int x, int y, uint32_t *p) {
        if (q.ContainsPoint(x + 0.5, y + 0.5)) *p ^= kEditorXorWhite;
    });
}

// Hangul syllables, Jamo and compatibility Jamo.
inline bool IsComposedHangul(uint32_t c) {
    return (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0x1100 && c <= 0x11FF) || (c >= 0x3130 && c <= 0x318F);
}

}  // namespace tavro
