#pragma once
// The GDI+ device's drawing surface: a layer graphics on the canvas's own
// bitmap or lent by the caller, a stack of drawing states in device units,
// the palettes of glyph and mask bitmaps, and the region list of the
// printing modes.
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "gdiplus/GdiplsBitmap.h"
#include "gdiplus/GdiplsPath.h"
#include "gdiplus/GdiplsSettings.h"
#include "gdiplus/GdiplsTargetMode.h"
#include "gdiplus/GpGraphics.h"

class Function;
class GdiplsImageCache;
class GdiplsMaskLayer;
class MaskRowSource;
struct GdiplsImageSource;
class RasterFont;
struct GlyphBitmap;

// A blend mode on byte colours: source s, backdrop b, result r, with count
// components (1 or 3; three are blue, green, red as the pixels hold them).
typedef void (*GdiplsBlendFunc)(const uint8_t *s, const uint8_t *b, uint8_t *r, int count);
// The function of a PDF blend mode (none for Normal and unknown modes).
GdiplsBlendFunc GdiplsBlendFunction(int mode);

// Device rectangles the device was asked to paint and did not.
typedef std::vector<plat::Rect> GdiplsRegionList;

namespace tavro {

struct ImageDrawPlan;

}  // namespace tavro

class GdiplsCanvasState {
public:
    GdiplsCanvasState();
    ~GdiplsCanvasState();
    GdiplsCanvasState(const GdiplsCanvasState &) = delete;
    GdiplsCanvasState &operator=(const GdiplsCanvasState &) = delete;

    // A copy of other for a new level: dash array deep-copied, soft mask
    // shared (not owned), no next level, transfer tables rebuilt.
    static std::unique_ptr<GdiplsCanvasState> copy(const GdiplsCanvasState *other);
    // Stores the four functions (not owned) and fills the table of each
    // present function that is not an identity; absent ones are all zero.
    // One function alone (TR of a single function) serves all four.
    void setTransfer(Function *const *functions);
    // ARGB of three colour bytes at an opacity; the first three transfer
    // tables apply to the device RGB of colours of every space (as on the
    // raster device) when all three functions are present.
    plat::ARGB makeColor(const uint8_t *colour, double opacity, int colourSpaceKind) const;
    // The red, green and blue transfer tables images are drawn through, or
    // null when no transfer function other than the identity is in force.
    const uint8_t (*imageTransfer() const)[256];

    double matrix[6] = {1, 0, 0, -1, 0, 0};
    uint8_t strokeColor[4] = {0, 0, 0, 0};
    uint8_t fillColor[4] = {0, 0, 0, 0};
    GdiplsBlendFunc blendFunction = nullptr;
    double strokeOpacity = 1.0;
    double fillOpacity = 1.0;
    double lineWidth = 0;
    // The width under the matrix's longer axis: zero (with no minimum) for
    // a hairline drawn a full pixel wide.
    double thickestWidth = 0;
    double minLineWidth = 0;
    int lineCap = 0;
    int lineJoin = 0;
    double miterLimit = 10.0;
    std::vector<double> dashArray;
    int dashCount = 0;
    double dashPhase = 0;
    // The soft mask and the layer drawing through it: this level's own
    // (held below) or shared with the level it was saved from.
    GdiplsBitmap *softMask = nullptr;
    std::unique_ptr<GdiplsBitmap> ownSoftMask;
    int softMaskX = 0, softMaskY = 0;
    GdiplsMaskLayer *softMaskLayer = nullptr;
    std::unique_ptr<GdiplsMaskLayer> ownSoftMaskLayer;  // goes before the mask it draws through
    plat::GraphicsState savedState = 0;
    std::unique_ptr<GdiplsCanvasState> next;
    int fillColorSpaceKind = 2;
    int strokeColorSpaceKind = 2;
    Function *transfer[4] = {};
    uint8_t transferTable[4][256] = {};
};

// What lies under a non-isolated group's bitmap: bitmap pixel (x + gx,
// y + gy) is under the group's pixel (gx, gy).
struct GdiplsBackdrop {
    plat::Bitmap *bitmap = nullptr;
    int x = 0, y = 0;
};

class GdiplsCanvas {
public:
    // The page canvas: on the lent graphics, or on an own bitmap of the
    // colour mode's kind.
    GdiplsCanvas(int width, int height, int colorMode, plat::Graphics *graphics, bool printing, GdiplsTargetMode mode);
    // An offscreen canvas owning bitmap; printing unless the mode is Screen.
    GdiplsCanvas(std::unique_ptr<GdiplsBitmap> bitmap, GdiplsTargetMode mode);
    ~GdiplsCanvas();
    GdiplsCanvas(const GdiplsCanvas &) = delete;
    GdiplsCanvas &operator=(const GdiplsCanvas &) = delete;

    // Pushes a copy of the current state and saves the graphics' state.
    void saveState();
    // Drops the top state after restoring the graphics; nonzero on the
    // bottom state (nothing changes).
    int restoreState();
    void setFillColor(const uint8_t *bytes) { memcpy(state->fillColor, bytes, 4); }
    void setStrokeColor(const uint8_t *bytes) { memcpy(state->strokeColor, bytes, 4); }
    void setLineDash(double phase, const double *entries, int count);
    // Alpha 0 on an own bitmap writes the colour with alpha 0 into every
    // pixel; otherwise the surface is filled with the colour at alpha.
    void clear(const uint8_t *colour, int alpha);

    // Painting and clipping with device paths (status 2 for empty paths).
    int strokePath(const GdiplsPath &path);
    int fillPath(const GdiplsPath &path, bool evenOdd, const uint8_t *colour);
    // area (device pixels) in a gradient or mesh brush whose colours carry
    // the opacity, through the blend mode and the open knockout object:
    // one fill where a shading would take a fill per piece.
    int fillWithBrush(const plat::Brush &brush, const plat::GraphicsPath &area);
    int clipToPath(const GdiplsPath &path, bool evenOdd);
    int clipToStrokedPath(const GdiplsPath &path);

    // Glyphs (GdiplsCanvasText.cpp), at the device-space origin (xt, yt).
    // The font's bitmap of code in the fill colour; status 6 when the font
    // gives none.
    int drawGlyph(int code, RasterFont *font, double xt, double yt);
    // A coverage or 1-bit glyph bitmap whose origin sits at (x, y) inside.
    int drawGlyphBitmap(double xt, double yt, const GlyphBitmap &glyph);
    // The outline in the stroke colour at alpha (0-255), under a bitmap
    // glyph to embolden it.
    int strokeGlyphOutline(int code, RasterFont *font, int alpha, double xt, double yt);
    // A glyph too large for bitmaps, filled and stroked by the render mode.
    int drawGlyphOutline(int code, RasterFont *font, int renderMode, double xt, double yt);
    // The glyph filled as text in its own program, where the graphics
    // keeps text (a PDF page) and the font is a FreeType one; text is what
    // it says. False, with nothing drawn, where the glyph is to be drawn
    // another way.
    bool showGlyphText(int code, RasterFont *font, double xt, double yt, std::u32string_view text);
    // Anti-aliasing configured, no dash, and fill and stroke of one ARGB.
    bool fillEqualsStroke() const;

    // Images (GdiplsCanvasImage.cpp). m maps the unit square, (0, 0) at the
    // image's top-left sample, to device space. The integer corners P0
    // (top-left), P1 (top-right), P2 (bottom-left) and the device bounds
    // limited to the canvas; false when m is degenerate or the image is
    // not visible. With coverAll (image masks), an image along the axes
    // takes every pixel row and column it reaches into, as the reference
    // renderer fits masks to whole pixels; others round to the nearest.
    bool imageParallelogram(const double *m, plat::Point *points, plat::Rect *clipped, bool coverAll = false) const;
    // Colour keys are two ARGB colours (the alpha bytes are not compared):
    // pixels between them drop out. masked tells that the bitmap carries a
    // mask (printers with a region list record such images); width and
    // height are the image's own.
    //
    // The cached entry of name, a bitmap or a tile grid, at the fill
    // opacity: 0 when drawn or not visible, 11 when the name is not cached.
    int drawCachedImage(GdiplsImageCache *cache, const std::string &name, int width, int height, const double *m,
                        const plat::ARGB *key, bool masked);
    // bitmap into the image's parallelogram, at opacity.
    int drawBitmap(plat::Bitmap *bitmap, int width, int height, const double *m, const plat::ARGB *key, bool masked,
                   double opacity);
    // A grid of columns x rows tile bitmaps (row by row; null tiles have
    // nothing to draw) spread over the parallelogram.
    int drawTiledBitmap(int columns, int rows, plat::Bitmap *const *tiles, int width, int height, const double *m,
                        const plat::ARGB *key, bool masked, double opacity);
    // An image the converters did not take, converted here; kept in the
    // cache under name when it is larger than a thumbnail and name is set.
    void drawImageDirect(GdiplsImageSource *source, int width, int height, const double *m, const plat::ARGB *key,
                         GdiplsImageCache *cache, const std::string &name);
    // The image composed with the cached mask of maskName, kept under
    // maskName + "X"; matte is red, green, blue bytes or null.
    void drawMaskedImageDirect(GdiplsImageSource *source, int width, int height, const double *m,
                               GdiplsImageCache *cache, const std::string &maskName, const uint8_t *matte);
    // A stencil mask read from its rows, painted in the fill colour.
    void drawImageMask(MaskRowSource *rows, int width, int height, const double *m);
    // The cached mask of name painted in the fill colour: 0, or 11 when the
    // name is not cached.
    int drawCachedMask(GdiplsImageCache *cache, const std::string &name, int width, int height, const double *m);
    // Masks are painted pixel by pixel into the own bitmap (a device
    // setting).
    void setSoftwareMasks(bool on) { softwareMasks = on; }

    // Layers (GdiplsCanvasLayer.cpp). Draws bitmap (w x h pixels, each
    // sx x sy device pixels) with its corner at device (x, y), at the fill
    // opacity and through the blend function against the own bitmap;
    // unclipped skips the limiting to the canvas.
    void compositeBitmap(GdiplsBitmap *bitmap, int x, int y, int w, int h, int sx, int sy, bool unclipped);
    // Ends the soft mask this state level installed (drawing its layer) and
    // installs mask (owned; null for none) at device (x, y): later drawing
    // at this level and above goes into a layer multiplied by it, and by
    // outside (0-255) beyond the mask's bitmap.
    void setSoftMask(std::unique_ptr<GdiplsBitmap> mask, int x, int y, int outside = 0);
    // Blends of a non-isolated group's canvas see its parent's pixels too.
    void setUnderBackdrop(const GdiplsBackdrop &under) { underBackdrop = under; }
    const GdiplsBackdrop &getUnderBackdrop() const { return underBackdrop; }
    // The own bitmap over what lies under it, in area (device pixels of
    // this canvas, pixels beyond either transparent): the backdrop of a
    // non-isolated group inside this one. Null when nothing lies under.
    std::unique_ptr<plat::Bitmap> composedWithUnder(const plat::Rect &area) const;
    // A knockout group's canvas: each object (one paint operation, held by
    // a GdiplsKnockoutObject) replaces, by its shape, what the group's
    // earlier objects left, and blends only with the group's backdrop.
    void setKnockout(bool on) { knockout = on; }
    bool isKnockout() const { return knockout; }
    // Opens the object (nested calls join the outermost); stroke picks the
    // opacity that the object's shape is measured against. A group's
    // bitmap (group) brings alpha of its own: its shape is measured against
    // the highest alpha it drew.
    void beginKnockoutObject(bool stroke, bool group = false);
    void endKnockoutObject();

    // Blends layer (d's size) by the state's blend function against what
    // lies at d: the own bitmap (transparent inside a knockout object, with
    // what lies under a non-isolated group), or a copy of a lent target's
    // pixels; false when the target cannot be read.
    bool blendLayer(plat::Bitmap *layer, const plat::Rect &d);

    // Detaches the own bitmap (null when drawing on a lent graphics).
    std::unique_ptr<GdiplsBitmap> takeBitmap();

    GdiplsCanvasState *getState() const { return state.get(); }
    plat::Graphics *getGraphics() const { return graphics; }
    GdiplsBitmap *getBitmap() const { return ownBitmap.get(); }
    int getWidth() const { return width; }
    int getHeight() const { return height; }
    bool isPrinting() const { return printing; }
    GdiplsTargetMode getMode() const { return mode; }
    void setRegionList(GdiplsRegionList *list) { regionList = list; }
    GdiplsRegionList *getRegionList() const { return regionList; }

    plat::ColorPalette maskPalette, alphaRampPalette, glyphPalette;
    std::unique_ptr<plat::ColorPalette> boldGlyphPalettes[tavro::kBoldGlyphPairs];

private:
    void configureGraphics();
    // The device bounds of the corners P (four), limited to the canvas into
    // clipped, and P0 to P2 into points; false when nothing is visible.
    bool finishParallelogram(const plat::Point *P, plat::Point *points, plat::Rect *clipped) const;
    // Draws the mask layer that state installed onto its target and
    // makes that target the graphics again.
    void finishMaskLayer(GdiplsCanvasState *s);
    // Under a blend mode, draw paints into a layer over bounds (device
    // pixels, grown by one), which is blended against the own bitmap or the
    // target's pixels and drawn source-over; false (nothing drawn) under
    // Normal or when the target cannot be read.
    bool drawBlended(const plat::Rect &bounds, const std::function<void(plat::Graphics &)> &draw);
    // The source rectangle of image drawn to d through a layer, faded by
    // opacity and blended; false when nothing could be blended.
    bool compositeBlended(plat::Bitmap *image, const plat::RectF &source, const plat::Rect &d, double opacity);
    // The lent target's pixels at d, or null when they cannot be read.
    std::unique_ptr<plat::Bitmap> captureTarget(const plat::Rect &d) const;
    // The backdrop blends read: the own bitmap, or none (transparent) while
    // a knockout object draws into its layer.
    plat::Bitmap *blendBackdrop() const;
    // r grown by a pixel on every side (anti-aliased edges), within the
    // canvas; empty when nothing of it is on the canvas.
    plat::Rect grownOnCanvas(const plat::Rect &r) const;
    // Notes device bounds that the open knockout object draws in.
    void noteDrawn(const plat::Rect &r);
    void buildPalettes();
    // The stroke pen of the current state; clipping pens are opaque black.
    plat::Pen makePen(bool forClip) const;
    // The pen's width in device pixels.
    double penWidth(bool forClip) const;
    void styleStrokePen(plat::Pen *pen) const;
    // The decisions shared by bitmaps and tile grids: corners, the region
    // pass of printers, opacity, colour key and blend layer; false when
    // there is nothing to draw.
    bool planImage(int width, int height, const double *m, const plat::ARGB *key, bool masked, double opacity,
                   tavro::ImageDrawPlan *plan);
    // One bitmap (or tile) into the corners P as the plan says.
    int drawPlanned(const tavro::ImageDrawPlan &plan, plat::Bitmap *bitmap, const plat::Point *P);
    // A mask bitmap whose palette is set, into the corners P.
    void drawMaskBitmap(plat::Bitmap *mask, int width, int height, const double *m, const plat::Point *P,
                        const plat::Rect &clipped, plat::ARGB colour);

    std::unique_ptr<GdiplsBitmap> ownBitmap;
    std::unique_ptr<GdiplsCanvasState> state;  // the top of the stack of levels
    std::unique_ptr<plat::Graphics> ownGraphics;
    int width, height, colorMode;
    bool printing;
    GdiplsTargetMode mode;
    plat::Graphics *graphics = nullptr;
    GdiplsRegionList *regionList = nullptr;
    GdiplsBackdrop underBackdrop;
    bool softwareMasks = false;
    bool knockout = false;
    int knockoutDepth = 0;
    // The open object's alpha byte; 0 when it draws straight on the canvas.
    int knockoutAlpha = 0;
    bool knockoutGroupObject = false;
    plat::Rect knockoutArea;
    // The bounds the open object's drawing noted, when it noted any.
    plat::Rect knockoutDrawn;
    bool knockoutNoted = false;
    std::unique_ptr<plat::Bitmap> knockoutImage;
    std::unique_ptr<plat::Graphics> knockoutGraphics;
};

// Drawing under a blend mode: the caller draws with the canvas's world
// coordinates into a layer over dest (device pixels on the canvas's own
// bitmap); apply blends it against what lies there and draws it onto the
// canvas, or answers false (nothing drawn) when there is no layer or the
// target cannot be read.
class GdiplsBlendLayer {
public:
    GdiplsBlendLayer(GdiplsCanvas *canvas, const plat::Rect &dest);
    ~GdiplsBlendLayer();
    GdiplsBlendLayer(const GdiplsBlendLayer &) = delete;
    GdiplsBlendLayer &operator=(const GdiplsBlendLayer &) = delete;
    // Null when the layer could not be made.
    plat::Graphics *getGraphics() const { return graphics.get(); }
    bool apply();

private:
    GdiplsCanvas *canvas;
    plat::Rect dest;
    std::unique_ptr<plat::Bitmap> image;
    std::unique_ptr<plat::Graphics> graphics;
};

// One object of a knockout group, for as long as the holder lives (a
// no-op on other canvases).
class GdiplsKnockoutObject {
public:
    GdiplsKnockoutObject(GdiplsCanvas *canvasA, bool stroke, bool group = false) : canvas(canvasA) {
        if (canvas) canvas->beginKnockoutObject(stroke, group);
    }
    ~GdiplsKnockoutObject() {
        if (canvas) canvas->endKnockoutObject();
    }
    GdiplsKnockoutObject(const GdiplsKnockoutObject &) = delete;
    GdiplsKnockoutObject &operator=(const GdiplsKnockoutObject &) = delete;

private:
    GdiplsCanvas *canvas;
};

// True when the layer path is a rectangle (4 or 5 points, axis-parallel
// edges) less than 2 units wide or high; rect receives it.
bool IsThinRectPath(const plat::GraphicsPath &path, plat::RectF *rect);
