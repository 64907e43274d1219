#pragma once
// One font program at one glyph-to-device matrix, as the raster draws it:
// glyph bitmaps (cached when the glyph cell is small enough) and outlines.
// The font engine derives the FreeType font from it.
#include <cstdint>

class RasterFontFile;
class RasterGlyphCache;
class RasterVectorPath;
struct GlyphBitmap;

class RasterFont {
public:
    RasterFont() = default;
    virtual ~RasterFont() = default;
    RasterFont(const RasterFont &) = delete;
    RasterFont &operator=(const RasterFont &) = delete;

    // The glyph of code at quarter-pixel offsets; the caller frees the data
    // of the result when its freeData is set.
    virtual bool fetchGlyph(int code, int xFraction, int yFraction, GlyphBitmap *out);
    virtual bool renderGlyph(int code, int xFraction, int yFraction, GlyphBitmap *out) = 0;
    // A new path in pixels relative to the glyph origin, or null.
    virtual RasterVectorPath *glyphOutline(int code) = 0;
    virtual bool glyphExists(int /*code*/) { return false; }

    int referenceCount = 1;
    RasterFontFile *file = nullptr;
    double m[4] = {1, 0, 0, 1};  // glyph space to device pixels, y down
    double t[4] = {1, 0, 0, 1};  // text matrix
    bool antialias = false;
    int xMin = 0, yMin = 0, xMax = 0, yMax = 0;  // pixel box of any glyph
    RasterGlyphCache *glyphCache = nullptr;      // null: cells too large to cache
    int glyphCellWidth = 0, glyphCellHeight = 0;
    int glyphCellSize = 0;
};
