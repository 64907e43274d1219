#pragma once
// The annotations of the player's books drawn over page images: over the
// pages of the shown spread while a page turns, and over the pages the
// turning leaf shows (the one it uncovers and its back). Only the models
// the page bitmaps leave out are drawn.
#include "book/BookGeometry.h"

class CPDFBook;
namespace plat {
class Graphics;
}

namespace tavro {

// The page's annotation models over its image placed at rect, the image
// turned by the view's rotation (0, 90, 180 or 270 degrees).
void DrawPageAnnotations(CPDFBook &book, plat::Graphics *graphics, int page, int rotation, const plat::ui::Rect &rect);
// Every page of the shown spread at its place in the layout.
void DrawVisibleAnnotations(CPDFBook &book, plat::Graphics *graphics);

}  // namespace tavro
