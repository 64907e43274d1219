#include "raster/RasterFont.h"

#include <cstring>

#include "raster/GlyphBitmap.h"
#include "raster/GlyphFront.h"
#include "raster/RasterFontFile.h"
#include "raster/RasterGlyphCache.h"

RasterFont::~RasterFont() {
    if (file) file->release();
}

void RasterFont::makeGlyphKey(int /*code*/, int /*xFraction*/, int /*yFraction*/, GlyphKey *key) {
    memset(key->bytes, 0, sizeof key->bytes);
}

bool RasterFont::sameMatrices(const double *otherM, const double *otherT) const {
    for (int i = 0; i < 4; ++i)
        if (m[i] != otherM[i] || t[i] != otherT[i]) return false;
    return true;
}

bool RasterFont::fetchGlyph(int code, int xFraction, int yFraction, GlyphBitmap *out, GlyphFront *front) {
    if (!antialias || glyphCellHeight > kMaxSubpixelCellHeight) xFraction = yFraction = 0;
    GlyphKey key;
    if (glyphCache) {
        makeGlyphKey(code, xFraction, yFraction, &key);
        // A blank is remembered as an entry without a bitmap.
        if (front && front->find(key, out)) return out->w > 0 && out->h > 0;
        if (glyphCache->lookup(key, out)) {
            if (front) front->put(key, *out);
            return out->w > 0 && out->h > 0;
        }
    }
    GlyphBitmap glyph;
    if (!renderGlyph(code, xFraction, yFraction, &glyph)) {
        // A glyph that gives no bitmap (a space, a missing glyph) gives none
        // the next time either; without the entry every space would go
        // through the font file's lock, which render threads take in turn.
        // A failure after the size was known (no memory) is not kept.
        if (glyphCache && glyph.w <= 0 && glyph.h <= 0) {
            glyphCache->store(key, glyph);
            if (front) front->put(key, glyph);
        }
        return false;
    }
    if (glyphCache && glyph.w <= glyphCellWidth && glyph.h <= glyphCellHeight) {
        glyphCache->store(key, glyph);
        if (front) front->put(key, glyph);
    }
    *out = glyph;
    out->freeData = true;
    return true;
}
