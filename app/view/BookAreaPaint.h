#pragma once
// The book's part of a window's paint, shared by the page view and the
// full-screen window.
#include <memory>
#include <vector>

#include "book/BookGeometry.h"
#include "book/BookPaint.h"

class CLayerBase;
class CPDFBook;
class CToolBase;

namespace plat {
class Graphics;
}

namespace tavro {

// Draws the book into area (client coordinates) of a window scrolled to
// scroll: page modes lay their pages out in the window's own plane.
void DrawBookArea(CPDFBook &book, plat::Graphics &g, const plat::ui::Rect &area, BookPoint scroll);

// A window's paint of area into buffer through g: the book's pages, then
// the layers from the last to the first, then the tool (when there is one);
// the ring of pixels around area stays as it was.
void DrawWindowArea(CPDFBook &book, plat::Graphics &g, const PixelBuffer &buffer, const plat::ui::Rect &area,
                    BookPoint scroll, const std::vector<std::unique_ptr<CLayerBase>> &layers, CToolBase *tool);

}  // namespace tavro
