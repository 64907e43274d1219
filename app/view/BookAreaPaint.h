#pragma once
// The book's part of a window's paint, shared by the page view and the
// full-screen window.
#include "book/BookGeometry.h"

class CPDFBook;

namespace plat {
class Graphics;
}

namespace tavro {

// Draws the book into area (client coordinates) of a window scrolled to
// scroll: page modes lay their pages out in the window's own plane.
void DrawBookArea(CPDFBook &book, plat::Graphics &g, const BookRect &area, BookPoint scroll);

}  // namespace tavro
