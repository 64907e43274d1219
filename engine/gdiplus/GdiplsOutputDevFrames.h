#pragma once
// The GDI+ device's stacks of open Type 3 glyphs and transparency groups,
// newest first; each frame owns the one below it.
#include <memory>

#include "gdiplus/GdiplsBitmap.h"
#include "gdiplus/GdiplsCanvas.h"
#include "gdiplus/GpBitmap.h"
#include "raster/T3GlyphCache.h"

class GfxColorSpace;

// One Type 3 glyph whose procedure runs; procedures may show Type 3 text.
struct GdiplsT3Frame {
    int code = 0;
    double xt = 0, yt = 0;          // the glyph origin on the page
    T3GlyphCache *cache = nullptr;  // one reference, given back with Delete
    // The cell being painted (its box, and its data once extracted); cached
    // names the way it was given in the cache.
    bool cellOpen = false;
    T3CacheEntry cell;
    T3CacheEntry *cached = nullptr;
    std::unique_ptr<GdiplsCanvas> savedCanvas;
    double savedE = 0, savedF = 0;
    std::unique_ptr<GdiplsT3Frame> next;
};

// One open transparency group.
struct GdiplsGroupFrame {
    int x = 0, y = 0;                    // the bitmap's device origin
    int compositeX = 0, compositeY = 0;  // where the bitmap is composited
    int sx = 1, sy = 1;                  // device pixels a bitmap pixel
    std::unique_ptr<GdiplsBitmap> bitmap;
    std::unique_ptr<GdiplsCanvas> savedCanvas;
    // What lies under a non-isolated group inside another one: that group
    // over what lies under it.
    std::unique_ptr<plat::Bitmap> under;
    // The group's colour space (not owned), for a soft mask's backdrop.
    GfxColorSpace *blendSpace = nullptr;
    std::unique_ptr<GdiplsGroupFrame> next;
};
