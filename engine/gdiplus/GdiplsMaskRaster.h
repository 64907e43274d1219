#pragma once
// Masks painted pixel by pixel into a 32-bit page bitmap instead of
// through the drawing layer (a device setting, for the platform version
// whose layer draws masks badly): each device pixel mapped back into the
// mask, the graphics' clip honoured per pixel, the edges softened by a
// 3 x 3 average, the fill colour blended in.
#include <memory>
#include <vector>

#include "gdiplus/GpGraphics.h"

namespace tavro {

// For each of n positions the nearest of m: floor(i m / n + 0.5) limited
// to 0 .. m - 1, the last always m - 1.
std::vector<int> NearestIndexMap(int n, int m);
// Paints mask (1-bit or 8-bit coverage) under the image matrix m in colour
// over the clipped device rectangle; false when the caller must draw it
// another way.
bool RasterizeMask(plat::Bitmap *page, const plat::Graphics &graphics, plat::Bitmap *mask, const double *m,
                   plat::ARGB colour, const plat::Rect &clipped);

}  // namespace tavro
