#pragma once
// Splitting offscreen bitmaps for printers: the content bounds of an area
// of a locked 32-bit bitmap (alpha in the fourth byte of each pixel), and
// its pieces between wide fully transparent bands.
#include <vector>

#include "gdiplus/GpBitmap.h"

namespace tavro {

// The smallest rectangle inside rect holding every pixel of nonzero alpha;
// rect itself when there is none.
plat::Rect ContentBounds(const plat::BitmapData &bitmap, const plat::Rect &rect);
// The first row (column) of the longest run of clear rows (columns) at
// least 200 pixels inside rect, or -1 (also for rects of at most 600
// pixels either way).
int FindClearRowBand(const plat::BitmapData &bitmap, const plat::Rect &rect);
int FindClearColumnBand(const plat::BitmapData &bitmap, const plat::Rect &rect);
// Appends rectangles covering the content of rect, split at clear bands
// down to depth 5; true when it split.
bool SplitByClearBands(const plat::BitmapData &bitmap, int depth, std::vector<plat::Rect> *list,
                       const plat::Rect &rect);

}  // namespace tavro
