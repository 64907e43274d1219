#include "raster/RasterFont.h"

#include "raster/GlyphBitmap.h"

namespace {
// Sub-pixel positions serve small anti-aliased glyphs only.
constexpr int kMaxSubpixelCellHeight = 50;
}  // namespace

bool RasterFont::fetchGlyph(int code, int xFraction, int yFraction, GlyphBitmap *out) {
    if (!antialias || glyphCellHeight > kMaxSubpixelCellHeight) xFraction = yFraction = 0;
    // Cache lookups and stores join here with the glyph cache.
    GlyphBitmap glyph;
    if (!renderGlyph(code, xFraction, yFraction, &glyph)) return false;
    *out = glyph;
    out->freeData = true;
    return true;
}
