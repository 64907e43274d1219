#pragma once
// A FreeType font file at one matrix: glyph bitmaps through FT_Render_Glyph
// and outlines through FT_Outline_Decompose, both on a face the file lends
// the calling thread alone (RasterFTFontFile::FaceLease).
#include "raster/RasterFont.h"

#include <ft2build.h>
#include FT_FREETYPE_H

class RasterFTFontFile;

class RasterFTFont : public RasterFont {
public:
    // Takes one reference on file.
    RasterFTFont(RasterFTFontFile *file, const double *m, const double *t);

    void makeGlyphKey(int code, int xFraction, int yFraction, GlyphKey *key) override;
    bool fetchGlyph(int code, int xFraction, int yFraction, GlyphBitmap *out, GlyphFront *front = nullptr) override;
    bool renderGlyph(int code, int xFraction, int yFraction, GlyphBitmap *out) override;
    std::unique_ptr<RasterVectorPath> glyphOutline(int code) override;
    bool glyphExists(int code) override;

    int size;
    FT_Matrix matrix;         // m in 16.16, scaled by 64 (em = 1024 pixels)
    FT_Matrix outlineMatrix;  // t / textScale likewise
    double textScale;

private:
    RasterFTFontFile *ftFile() const;
};
