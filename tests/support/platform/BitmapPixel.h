#pragma once
// One pixel of a drawing-layer bitmap, for tests that check what was drawn
// or decoded.
#include "gdiplus/GpBitmap.h"

namespace tavro::test {

// The straight ARGB of pixel (x, y); 0 outside the bitmap.
inline plat::ARGB Pixel(plat::Bitmap *b, int x, int y) {
    plat::ARGB c = 0;
    b->GetPixel(x, y, &c);
    return c;
}

}  // namespace tavro::test
