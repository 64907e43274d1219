#pragma once
// What painting a book shares with its window: the book's thickness, the
// centre shadow's width, the window paint itself (the view's side of the
// paint contract) and exact XOR feedback on a window's pixels.
#include <array>
#include <cstdint>
#include <vector>

#include "book/BookGeometry.h"

class CPDFBook;
class CTextSelection;

namespace tavro {

// Thickness of one page at 100 %, and of a whole book at most.
constexpr double kPageThickness = 0.1152;
constexpr double kMaxBookThickness = 50;

// The thickness of one page of a book of pageCount pages at 100 %.
double BookPageThickness(int pageCount);
// The centre shadow's width in pixels at a zoom.
int CenterShadowWidth(int zoom, int shadowSize);

// The pages a running page turn reveals: under the leaf and the one after
// it (0 none), the tool's flag, and the page whose tags the leaf carries.
struct PageTurnPages {
    int page = 0;
    int nextPage = 0;
    int flag = 0;
    int tagPage = 0;
    bool operator==(const PageTurnPages &) const = default;
};
// For view mode 1 or 2, the turn's direction bits, the first shown page
// and the page count.
PageTurnPages PageTurnPagesFor(int mode, bool rightToLeftSideBySide, int direction, int firstShown, int pageCount);
// Where the page-turn tool draws from: the layout's corner; a single page
// turns over a leaf the size of the page above it (stacked) or left of it
// (left to right).
BookPoint PageTurnOrigin(const plat::ui::Rect &layout, int mode, bool stacked, bool rightToLeft);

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
plat::ui::Rect XorPolygonPixels(const PixelBuffer &buffer, const BookPoint *points, int count, uint32_t rgb);
// A line of the given width between two points, XORed the same way.
plat::ui::Rect XorLinePixels(const PixelBuffer &buffer, BookPoint a, BookPoint b, float width, uint32_t rgb);

// A text selection's quads as painted pieces: origin, baseline edge, and
// the edge from the bottom to the top of the text, in page space.
std::vector<std::array<double, 6>> SelectionPieces(const CTextSelection &selection);

// Paints the book into the window's pixels as the window's paint would:
// the visible rectangle stored, render requests allowed after the first
// paint, page modes drawn with the origin at the scroll position.
void PaintBookWindow(CPDFBook &book, const PixelBuffer &window);

}  // namespace tavro
