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
    // A blank is remembered as an entry without a bitmap.
    if (glyphCache) {
        makeGlyphKey(code, xFraction, yFraction, &key);
        if (front) {
            const SharedGlyph *kept = front->find(key);
            tavro::RefPtr<SharedGlyph> shared;
            if (!kept && (shared = glyphCache->find(key))) {
                kept = shared.get();
                front->put(std::move(shared));
            }
            if (kept) {
                *out = kept->view();
                return !kept->blank();
            }
        } else if (glyphCache->lookup(key, out)) {
            return out->w > 0 && out->h > 0;
        }
    }
    GlyphBitmap glyph;
    if (!renderGlyph(code, xFraction, yFraction, &glyph)) {
        // A glyph that gives no bitmap (a space, a missing glyph) gives none
        // the next time either; without the entry every space would go
        // through FreeType again. A failure after the size was known (no
        // memory) is not kept.
        if (glyphCache && glyph.w <= 0 && glyph.h <= 0) keep(key, &glyph, front);
        return false;
    }
    if (glyphCache && glyph.w <= glyphCellWidth && glyph.h <= glyphCellHeight) {
        keep(key, &glyph, front);
    }
    *out = glyph;
    return true;
}

void RasterFont::keep(const GlyphKey &key, GlyphBitmap *glyph, GlyphFront *front) {
    if (!front) {
        glyphCache->store(key, *glyph);
        glyph->freeData = glyph->data != nullptr;
        return;
    }
    // The front and the cache share the rendered glyph; the caller's record
    // is a view of it while the front keeps it.
    tavro::RefPtr<SharedGlyph> shared = SharedGlyph::adopt(key, glyph);
    glyphCache->store(shared);
    front->put(std::move(shared));
}
