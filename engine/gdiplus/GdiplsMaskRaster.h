#pragma once
// Masks painted pixel by pixel into a 32-bit page bitmap instead of
// through the drawing layer (a device setting, for the platform version
// whose layer draws masks badly): each device pixel mapped back into the
// mask, the graphics' clip honoured per pixel, the edges softened by a
// 3 x 3 average, the fill colour blended in. Masks larger than their
// device footprint are first reduced by area averaging. A false answer
// leaves the mask to ordinary drawing.
#include <cstdint>
#include <memory>
#include <vector>

#include "gdiplus/GpGraphics.h"

namespace tavro {

// For each of n positions the nearest of m: floor(i m / n + 0.5) limited
// to 0 .. m - 1, the last always m - 1; empty when either is not positive.
std::vector<int> NearestIndexMap(int n, int m);
// Row of the locked mask: a 1-bit row unpacked into buffer (0xFF for set
// bits, one byte a pixel), any other row as it is.
const uint8_t *UnpackMaskRow(const plat::BitmapData &mask, int row, uint8_t *buffer);
// Coverage 0 .. 255 of one pixel: 255 for a set bit, else the first byte.
int MaskCoverageAt(const plat::BitmapData &mask, int x, int y);
// The locked source reduced to newWidth x newHeight (each at most the
// source's): 32-bit and 24-bit sources keep their format, masks become
// 8-bit indexed. Null when it cannot be made or locked.
std::unique_ptr<plat::Bitmap> DownscaleBitmap(const plat::BitmapData &source, int newWidth, int newHeight);
// A locked 1-bit tile grid (columns x rows tiles, row by row) of a
// maskWidth x maskHeight mask reduced to one 8-bit indexed bitmap; null
// when it cannot be made or the tiles are not 1-bit.
std::unique_ptr<plat::Bitmap> DownscaleTiledMask(int columns, int rows, const plat::BitmapData *tiles, int maskWidth,
                                                 int maskHeight, int newWidth, int newHeight);
// Paints mask (1-bit or 8-bit coverage) under the image matrix m in colour
// over the clipped device rectangle; false when the caller must draw it
// another way.
bool RasterizeMask(plat::Bitmap *page, const plat::Graphics &graphics, plat::Bitmap *mask, const double *m,
                   plat::ARGB colour, const plat::Rect &clipped);
// The same for a 1-bit mask of maskWidth x maskHeight held as a grid of
// columns x rows tiles, row by row.
bool RasterizeTiledMask(plat::Bitmap *page, const plat::Graphics &graphics, int columns, int rows,
                        plat::Bitmap *const *tiles, int maskWidth, int maskHeight, const double *m, plat::ARGB colour,
                        const plat::Rect &clipped);

}  // namespace tavro
