#pragma once
// What painting a book shares with its window: the book's thickness, the
// centre shadow's width, the window paint itself (the view's side of the
// paint contract) and exact XOR feedback on a window's pixels.
#include <cstdint>

#include "book/BookGeometry.h"

class CPDFBook;

namespace tavro {

// Thickness of one page at 100 %, and of a whole book at most.
constexpr double kPageThickness = 0.1152;
constexpr double kMaxBookThickness = 50;

// The thickness of one page of a book of pageCount pages at 100 %.
double BookPageThickness(int pageCount);
// The centre shadow's width in pixels at a zoom.
int CenterShadowWidth(int zoom, int shadowSize);

// Premultiplied 32-bit ARGB pixels lent by a window.
struct PixelBuffer {
    uint8_t *pixels = nullptr;
    int width = 0;
    int height = 0;
    int stride = 0;
    explicit operator bool() const { return pixels && width > 0 && height > 0; }
};

// XORs the RGB of every pixel whose centre lies inside the polygon (even-odd
// rule); a second call restores them. Returns the pixels changed as a
// rectangle (empty when none).
BookRect XorPolygonPixels(const PixelBuffer &buffer, const BookPoint *points, int count, uint32_t rgb);
// A line of the given width between two points, XORed the same way.
BookRect XorLinePixels(const PixelBuffer &buffer, BookPoint a, BookPoint b, float width, uint32_t rgb);

// Paints the book into the window's pixels as the window's paint would:
// the visible rectangle stored, render requests allowed after the first
// paint, page modes drawn with the origin at the scroll position.
void PaintBookWindow(CPDFBook &book, const PixelBuffer &window);

}  // namespace tavro
