#pragma once
// Glyph cache keys and coverage glyphs for the glyph store tests.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "raster/GlyphBitmap.h"
#include "raster/RasterGlyphCache.h"

namespace tavro::test {

// A key that differs from another only in its code field.
inline GlyphKey GlyphKeyOf(int code) {
    GlyphKey k;
    GlyphKeyWriter w(&k);
    for (int i = 0; i < 14; ++i) w.put32(i == 13 ? code : i);
    w.put16(1);
    w.put16(0);
    return k;
}

// A coverage glyph of w x h pixels, every byte value; the caller frees its
// data (freeData is set).
inline GlyphBitmap CoverageGlyph(int w, int h, uint8_t value) {
    GlyphBitmap g;
    g.w = w;
    g.h = h;
    g.aa = true;
    g.data = static_cast<uint8_t *>(malloc(size_t(w) * h));
    memset(g.data, value, size_t(w) * h);
    g.freeData = true;
    return g;
}

}  // namespace tavro::test
