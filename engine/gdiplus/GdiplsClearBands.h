#pragma once
// Finding the non-transparent parts of an offscreen bitmap, so that a
// printer is sent only those. The functions read a locked 32-bit bitmap
// (alpha in the fourth byte of each pixel); rectangles are in the pixels
// of the whole image and are limited to the locked window.
#include <vector>

#include "gdiplus/GpBitmap.h"

typedef std::vector<plat::Rect> GdiplsRectList;

// The smallest rectangle inside rect holding every pixel of nonzero alpha;
// rect itself when it holds none.
plat::Rect ContentBounds(const plat::BitmapData &bitmap, const plat::Rect &rect);
// Start row (column) of the longest run of rows (columns) fully
// transparent inside rect, or -1; rectangles of 600 pixels or less on a
// side have none.
int FindClearRowBand(const plat::BitmapData &bitmap, const plat::Rect &rect);
int FindClearColumnBand(const plat::BitmapData &bitmap, const plat::Rect &rect);
// Appends rectangles covering the content of rect, cut along clear bands
// at most four levels deep; true when it split.
bool SplitByClearBands(const plat::BitmapData &bitmap, int depth, GdiplsRectList *list, const plat::Rect &rect);
