#pragma once
// One font program at one glyph-to-device matrix, as the raster draws it:
// glyph bitmaps (cached when the glyph cell is small enough) and outlines.
// The font engine derives the FreeType font from it.
#include <cstdint>
#include <memory>

class GlyphFront;
class RasterFontFile;
class RasterGlyphCache;
class RasterVectorPath;
struct GlyphBitmap;
struct GlyphKey;

class RasterFont {
public:
    RasterFont() = default;
    // Drops the font's reference on its file.
    virtual ~RasterFont();
    RasterFont(const RasterFont &) = delete;
    RasterFont &operator=(const RasterFont &) = delete;

    // The glyph cache's key of a glyph; the base writes an all-zero key.
    virtual void makeGlyphKey(int code, int xFraction, int yFraction, GlyphKey *key);
    // The glyph of code at quarter-pixel offsets; the caller frees the data
    // of the result when its freeData is set. A cached glyph is looked for
    // in front first, when given, and kept there (the result then points
    // into it until the front's next put).
    virtual bool fetchGlyph(int code, int xFraction, int yFraction, GlyphBitmap *out, GlyphFront *front = nullptr);
    virtual bool renderGlyph(int code, int xFraction, int yFraction, GlyphBitmap *out) = 0;
    // A new path in pixels relative to the glyph origin, or null.
    virtual std::unique_ptr<RasterVectorPath> glyphOutline(int code) = 0;
    virtual bool glyphExists(int /*code*/) { return false; }
    // Exact equality of both matrices.
    bool sameMatrices(const double *otherM, const double *otherT) const;

    // Keeps a rendered glyph (or blank) in the glyph cache, and in front
    // when given; glyph's freeData then tells whether its data is still the
    // caller's.
    void keep(const GlyphKey &key, GlyphBitmap *glyph, GlyphFront *front);

    // Sub-pixel positions serve small anti-aliased glyphs only.
    static constexpr int kMaxSubpixelCellHeight = 50;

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
