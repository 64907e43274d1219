#pragma once
// Image masks painted pixel by pixel into an own 32-bit page bitmap, the
// path of the old systems whose GDI+ drew masks badly: every device pixel
// is mapped back into the mask, kept inside the graphics' clip, softened
// with a 3 x 3 average and blended in the fill colour. Masks larger than
// their footprint are first reduced by area averaging. A false answer
// leaves the mask to ordinary GDI+ drawing.
#include <cstdint>
#include <memory>

#include "gdiplus/GpGraphics.h"

// The mask (1-bit or 8-bit coverage) through the image matrix into the
// clipped device rectangle of page, in colour.
bool RasterizeMask(plat::Bitmap *page, plat::Graphics *graphics, plat::Bitmap *mask, const double *matrix,
                   plat::ARGB colour, const plat::Rect &clipped);
// The same for a 1-bit mask of maskWidth x maskHeight held as a grid of
// columns x rows tiles, row by row.
bool RasterizeTiledMask(plat::Bitmap *page, plat::Graphics *graphics, int columns, int rows, plat::Bitmap *const *tiles,
                        int maskWidth, int maskHeight, const double *matrix, plat::ARGB colour,
                        const plat::Rect &clipped);
// The locked source reduced to newWidth x newHeight (each at most the
// source's): 32-bit and 24-bit sources keep their format, others become
// 8-bit indexed. Null when it cannot be made or locked.
std::unique_ptr<plat::Bitmap> DownscaleBitmap(const plat::BitmapData &source, int newWidth, int newHeight);
// A locked 1-bit tile grid reduced to one 8-bit indexed bitmap; null also
// when the tiles are not 1-bit.
std::unique_ptr<plat::Bitmap> DownscaleTiledMask(int columns, int rows, const plat::BitmapData *tiles, int maskWidth,
                                                 int maskHeight, int newWidth, int newHeight);
// For each of n positions the nearest of m: floor(i m / n + 0.5) within
// 0 .. m - 1, the last entry m - 1. Null when memory runs out.
std::unique_ptr<int[]> NearestIndexMap(int n, int m);
// Row of the locked mask: a 1-bit row unpacked into buffer (0xFF for set
// bits), any other row as it is.
const uint8_t *UnpackMaskRow(const plat::BitmapData &mask, int row, uint8_t *buffer);
// Coverage 0 .. 255 of one pixel: 255 for a set bit, else the first byte.
int MaskCoverageAt(const plat::BitmapData &mask, int x, int y);
