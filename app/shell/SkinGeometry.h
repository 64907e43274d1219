#pragma once
// Rectangles and points of skinned windows, in client pixels, with edges as
// Windows gives them (right and bottom just outside): the book's own
// integer types, not the window seam's (plat::ui::Rect) or the drawing
// layer's (plat::Rect).
#include "book/BookGeometry.h"

namespace tavro {

using SkinPoint = BookPoint;
using SkinRect = plat::ui::Rect;

}  // namespace tavro
