#pragma once
// The output device that paints pages into an anti-aliased pixel buffer
// through a RasterCore. The document's renderer creates one device per
// rendering, binds it with startDocument, lets the page draw itself on it
// and takes the finished bitmap with takeBitmap. Text, images and shadings
// have files of their own (RasterOutputDevText.cpp, RasterOutputDevImage.cpp,
// RasterOutputDevShading.cpp); this file's .cpp holds the page, the state,
// paths, clips and tiling patterns, RasterOutputDevGroup.cpp the
// transparency groups and soft masks.
#include <cstdint>
#include <memory>

#include "core/RefPtr.h"
#include "device/OutputDev.h"
#include "raster/FontSelection.h"
#include "raster/GlyphFront.h"
#include "raster/RasterCore.h"
#include "raster/RasterHalftone.h"
#include "raster/RasterImageCache.h"
#include "raster/SharedFontEngine.h"
#include "raster/T3GlyphCache.h"

struct ColorValue;
class GfxFunctionShading;
class GfxPatchMeshShading;
class RasterFont;
class RasterPixmap;
class RasterVectorPath;
class XRefTable;
struct T3CacheEntry;
struct ShadingPatch;

// One Type 3 glyph being drawn; a procedure may show Type 3 text again.
struct T3GlyphStackEntry {
    int code = 0;
    T3GlyphCache *cache = nullptr;  // one reference, given back with Delete under the list's lock
    // The cell being filled, when the glyph draws into one; entry is its
    // place in the cache (null for a glyph too large to cache).
    bool cellOpen = false;
    int cellX = 0, cellY = 0, cellWidth = 0, cellHeight = 0, cellSize = 0;
    T3CacheEntry *entry = nullptr;
    // What the device drew on before the cell.
    std::unique_ptr<RasterPixmap> savedBitmap;
    std::unique_ptr<RasterCore> savedRaster;
    double originX = 0, originY = 0;
    std::unique_ptr<T3GlyphStackEntry> next;
};

namespace tavro {
// A colour of space as the raster's bytes for colour mode: R, G, B for the
// colour modes, the gray in out[0] for the mono ones; other modes leave out
// as it is.
void ColorToRasterBytes(GfxColorSpace *space, const ColorValue *color, int mode, uint8_t *out);
// The whole-pixel device box of one tiling cell (cellBox through the
// pattern matrix m and the CTM c): its corner and size. False for a cell
// without extent or with broken numbers.
bool TilingCellPixels(const double *m, const double *c, const double *cellBox, double *x, double *y, double *w,
                      double *h);
// Columns and rows of tiling cells drawn together as one stamped block, for
// a lattice step of (xStep, yStep) through toDevice over columns x rows
// cells: copies a few pixels apart keep their places to a fraction of a
// pixel inside a block, where stamping each at a whole pixel would crowd
// or part them. 1 x 1 for steps of kMinStampedStepPixels and more.
void TilingBlockSize(const double *toDevice, double xStep, double yStep, int columns, int rows, int *blockColumns,
                     int *blockRows);
// The pattern matrix m of tiling cell (col, row) of steps xStep, yStep.
void TilingCellMatrix(const double *m, double xStep, double yStep, int64_t col, int64_t row, double *out);
// The box of a block of columns x rows cells of box: from the first cell's
// box to the last one's.
void TilingBlockBox(const double *box, double xStep, double yStep, int columns, int rows, double *out);
// T[i] = f(i / 255) as a byte, for transfer functions of one input.
void BuildTransferTable(Function *f, uint8_t *table);
}  // namespace tavro

class RasterOutputDev : public OutputDev {
public:
    // Cells of a tiling pattern up to this many device pixels are drawn
    // once into a bitmap and stamped; larger ones are drawn cell by cell.
    static constexpr uint64_t kMaxStampedCellPixels = 1000000;
    // The work one tiling fill may do, in pixels: every cell counts its
    // pixels and kCellOverheadPixels for being placed. Above it (a tiny step
    // over a large area would run for hours) the area is filled with the
    // cell's average colour, as it is when a cell is smaller than a pixel.
    static constexpr double kMaxTilingWork = 4e8;
    static constexpr double kCellOverheadPixels = 64;
    // Lattice steps shorter than this (device pixels) are stamped in blocks
    // of cells about kTilingBlockPixels on a side (tavro::TilingBlockSize).
    static constexpr double kMinStampedStepPixels = 8;
    static constexpr double kTilingBlockPixels = 64;
    // A block is drawn this many times finer on a side and averaged down.
    static constexpr int kBlockSupersample = 4;
    // Stamped cells between two asks of the abort callback.
    static constexpr int64_t kAbortCheckCells = 256;
    // Dash values handed to the raster; further values are dropped.
    static constexpr int kMaxDashValues = 20;

    // colorMode as the pixmap's (tavro::kRasterMono1 ... kRasterBGR8);
    // paper is R, G, B.
    RasterOutputDev(int colorMode, const uint8_t *paper, bool topDown, bool antialias);
    ~RasterOutputDev() override;

    // Binds the device to a document and to the font engine and Type 3
    // caches its other devices share (null: the device makes its own).
    void startDocument(XRefTable *xref, SharedFontEngine *engine, T3CacheList *caches);
    // Hands the page bitmap to the caller; a 1 x 1 bitmap takes its place
    // until the next page.
    std::unique_ptr<RasterPixmap> takeBitmap();
    // Puts an owner's bitmap in place of the current one (with clearToPaper
    // false, the next page of the same size draws over it).
    void setBitmap(std::unique_ptr<RasterPixmap> replacement);
    void setTextColorOverride(const uint8_t *rgb, bool onlyBlack);

    RasterPixmap *getBitmap() const { return bitmap.get(); }
    RasterCore *getRaster() const { return raster.get(); }
    int getColorMode() const { return colorMode; }
    bool getVectorAntialias() const { return vectorAntialias; }
    SharedFontEngine *getFontEngine() const { return fontEngine.get(); }
    T3CacheList *getT3Caches() const { return t3Caches.get(); }
    int getOffscreenDepth() const { return offscreenDepth; }

    // --- what the device wants
    bool isTopDown() override { return topDownRows; }
    bool wantsGlyphCalls() override { return true; }
    bool handlesTilingPatterns() override { return true; }
    bool handlesShadings() override { return true; }
    bool interpretsType3Glyphs() override { return true; }
    bool needsNonText() override { return true; }

    // --- page
    // Looks through the page for what reads the page's alpha (see
    // PageBackdrop.h); the next beginPage goes by it.
    bool acceptPageSlice(DocPage *page, double hDPI, double vDPI, int rotate, bool useMediaBox, bool crop, int sliceX,
                         int sliceY, int sliceW, int sliceH, bool printing, AbortCheckFn abortCheck,
                         void *abortData) override;
    void beginPage(int pageNum, GfxDrawState *state) override;
    void finishPage() override;

    // --- graphics state
    void pushState(GfxDrawState *state) override;
    void popState(GfxDrawState *state) override;
    void allStateChanged(GfxDrawState *state) override;
    void matrixChanged(GfxDrawState *state, double m11, double m12, double m21, double m22, double m31,
                       double m32) override;
    void lineDashChanged(GfxDrawState *state) override;
    void lineJoinChanged(GfxDrawState *state) override;
    void lineCapChanged(GfxDrawState *state) override;
    void miterLimitChanged(GfxDrawState *state) override;
    void lineWidthChanged(GfxDrawState *state) override;
    void fillColorChanged(GfxDrawState *state) override;
    void strokeColorChanged(GfxDrawState *state) override;
    void blendModeChanged(GfxDrawState *state) override;
    void fillOpacityChanged(GfxDrawState *state) override;
    void strokeOpacityChanged(GfxDrawState *state) override;
    void transferChanged(GfxDrawState *state) override;
    void fontChanged(GfxDrawState *state) override;

    // --- paths and clips
    void strokePath(GfxDrawState *state) override;
    void fillPath(GfxDrawState *state) override;
    void fillPathEvenOdd(GfxDrawState *state) override;
    void clipToPath(GfxDrawState *state) override;
    void clipToPathEvenOdd(GfxDrawState *state) override;
    void clipToStrokedPath(GfxDrawState *state) override;
    bool isObjectVisible(double x0, double y0, double x1, double y1, int kind, const double *matrix,
                         GfxDrawState *state, const ObjRef *ref) override;
    void setPatternPainting(bool on) override;

    // --- shadings and patterns
    bool fillFunctionShading(GfxDrawState *state, GfxShading *shading) override;
    bool fillAxialShading(GfxDrawState *state, GfxShading *shading) override;
    bool fillRadialShading(GfxDrawState *state, GfxShading *shading) override;
    bool fillGouraudShading(GfxDrawState *state, GfxShading *shading) override;
    bool fillPatchMeshShading(GfxDrawState *state, GfxShading *shading) override;
    void fillTilingPattern(GfxDrawState *state, ContentInterpreter *interp, PDFValue *cellContent, int paintType,
                           GfxResourceScope *cellResources, const double *matrix, const double *cellBox, int x0, int y0,
                           int x1, int y1, double xStep, double yStep) override;

    // --- text and Type 3 glyphs
    void showGlyph(GfxDrawState *state, double x, double y, double dx, double dy, double originX, double originY,
                   uint32_t code, int codeBytes, const uint32_t *unicode, int unicodeCount) override;
    void textObjectEnded(GfxDrawState *state) override;
    void pushTextPosition(GfxDrawState *state) override;
    void popTextPosition(GfxDrawState *state) override;
    bool beginType3Glyph(GfxDrawState *state, double x, double y, double dx, double dy, uint32_t code,
                         const uint32_t *unicode, int unicodeCount) override;
    void endType3Glyph(GfxDrawState *state) override;
    void glyphWidthSet(GfxDrawState *state, double wx, double wy) override;
    void glyphBoxSet(GfxDrawState *state, double wx, double wy, double llx, double lly, double urx,
                     double ury) override;

    // --- images
    bool acceptImage(GfxDrawState *state, GfxXObject *image) override;
    void paintImage(GfxDrawState *state, PDFValue *stream, int width, int height, ImageColorLookup *colors,
                    const int32_t *maskColors, bool inlineImage) override;
    void paintImageMask(GfxDrawState *state, PDFValue *stream, int width, int height, bool invert,
                        bool inlineImage) override;
    void maskFromImageMask(GfxDrawState *state, PDFValue *stream, int width, int height, bool invert,
                           bool inlineImage) override;
    void paintMaskedImage(GfxDrawState *state, PDFValue *stream, int width, int height, ImageColorLookup *colors,
                          PDFValue *maskStream, int maskWidth, int maskHeight, bool maskInvert) override;
    void paintSoftMaskedImage(GfxDrawState *state, PDFValue *stream, int width, int height, ImageColorLookup *colors,
                              PDFValue *maskStream, int maskWidth, int maskHeight, ImageColorLookup *maskColors,
                              const double *matte) override;
    // The row conversion of an 8-bit image for a colour mode (0: none).
    static int chooseFastConversion(const ImageColorLookup *colors, int mode);

    // --- transparency groups and soft masks
    void beginGroup(GfxDrawState *state, const double *box, GfxColorSpace *blendSpace, bool isolated, bool knockout,
                    bool forSoftMask) override;
    void endGroup(GfxDrawState *state) override;
    void compositeGroup(GfxDrawState *state, const double *box) override;
    void applySoftMask(GfxDrawState *state, const double *box, bool alpha, Function *transfer,
                       const int32_t *backdrop) override;
    void removeSoftMask(GfxDrawState *state) override;
    bool useEmptySoftMask(GfxDrawState *state) override;

    // The state's current path as a raster path; dropLoneStarts leaves out
    // subpaths of a single point (fills, clips).
    static std::unique_ptr<RasterVectorPath> toVectorPath(GfxDrawState *state, bool dropLoneStarts);

    // Settings the owner writes between renderings.
    bool clearToPaper = true;
    bool withAlpha = true;
    bool keepTransparent = false;
    tavro::RefPtr<RasterImageCache> imageCache;  // may be null
    RasterAbortCheck abortCheck = nullptr;
    void *abortCheckData = nullptr;

private:
    // One transparency group, newest first. While it is open the device
    // draws into its bitmap and the entry keeps what lies below; once ended
    // the entry holds the group's bitmap until it is composited or made a
    // mask.
    struct GroupEntry {
        int x = 0, y = 0;  // top-left pixel on the bitmap below
        std::unique_ptr<RasterPixmap> bitmap;
        GfxColorSpace *blendingSpace = nullptr;  // not owned
        bool isolated = false;
        std::unique_ptr<RasterPixmap> savedBitmap;
        std::unique_ptr<RasterCore> savedRaster;
        std::unique_ptr<GroupEntry> next;
    };

    void readHalftoneParams();
    // A raster on target with the device's settings, the configuration's
    // minimum line width and a copy of the current raster's screen.
    std::unique_ptr<RasterCore> newNestedRaster(RasterPixmap *target, RasterAbortCheck check, void *checkData) const;
    void paintPath(GfxDrawState *state, bool stroke, bool evenOdd);
    void clipPath(GfxDrawState *state, bool evenOdd);
    // One tiling fill: the cell content and where its copies go.
    struct TilingCells {
        ContentInterpreter *interp;
        PDFValue *content;
        GfxResourceScope *resources;
        const double *matrix;
        const double *box;
        int x0, y0, x1, y1;  // columns x0..x1 - 1, rows y0..y1 - 1
        double xStep, yStep;
        // Cells drawn into one stamped bitmap, from its first one on.
        int blockColumns = 1, blockRows = 1;
    };
    // The cell (a block of cells) drawn once into a bitmap of w x h at
    // device (cellX, cellY) and stamped, or drawn through the interpreter
    // once per cell.
    void stampTilingCells(GfxDrawState *state, const TilingCells &t, int cellX, int cellY, int w, int h);
    // The cell (the block of cells) drawn into a bitmap of its own with its
    // top-left pixel at the origin (null when it cannot be made).
    std::unique_ptr<RasterPixmap> drawTilingCell(GfxDrawState *state, const TilingCells &t, int cellX, int cellY, int w,
                                                 int h);
    // A block of cells of w x h device pixels at (cellX, cellY), drawn
    // kBlockSupersample times finer and averaged down (null when it cannot
    // be made).
    std::unique_ptr<RasterPixmap> drawTilingBlock(GfxDrawState *state, const TilingCells &t, int cellX, int cellY,
                                                  int w, int h);
    // The cells' area filled with the cell's average colour, its coverage
    // spread over a step of stepPixels device pixels.
    void fillTilingAverage(GfxDrawState *state, const TilingCells &t, int cellX, int cellY, int w, int h,
                           double stepPixels);
    // At most maxCells of the cells, in order.
    void drawTilingCells(const TilingCells &t, int64_t maxCells);
    bool aborted() const { return abortCheck && abortCheck(abortCheckData); }
    // A new eight-bit mask the size of the current bitmap, all 0.
    std::unique_ptr<RasterPixmap> newMask() const;
    void popGroup();
    // Text (RasterOutputDevText.cpp).
    void selectFont(GfxDrawState *state);
    // The fallback face for a glyph the state's CID font lacks (one
    // reference), or null.
    RasterFont *getFallbackFont(GfxDrawState *state);
    bool isType3GlyphVisible(GfxDrawState *state, int code);
    void drawCachedGlyph(const T3CacheEntry *entry, bool antialiased);

    // Shadings (RasterOutputDevShading.cpp). A shading paints into a group
    // of its own when an anti-aliased clip, opacity, blend mode or soft mask
    // asks for one; true when the group was begun.
    bool beginShadingGroup(GfxDrawState *state, const double *clipBox);
    void endShadingGroup(GfxDrawState *state, const double *clipBox, bool group);
    void setShadingPieceColor(GfxDrawState *state, const ColorValue &color);
    // The second visibility test, of the shading's own user-space box.
    bool shadingBoxVisible(GfxDrawState *state, GfxShading *shading);
    // c: the corners (x0, y0), (x0, y1), (x1, y0), (x1, y1).
    void fillFunctionCell(GfxDrawState *state, GfxFunctionShading *shading, const ColorValue *c, int depth, double x0,
                          double y0, double x1, double y1);
    // p: three device points.
    void fillGouraudCell(GfxDrawState *state, const ColorValue &c0, const ColorValue &c1, const ColorValue &c2,
                         int compCount, int depth, const double *p);
    // patch: control points in device space.
    void fillPatchCell(GfxDrawState *state, GfxPatchMeshShading *shading, const ShadingPatch &patch, int compCount,
                       int depth);

    int colorMode;
    int rowAlignment = 1;
    bool topDownRows;
    bool antialias;
    bool vectorAntialias;
    uint8_t paperColor[3];
    // Set by acceptPageSlice for the page that follows it; a page begun
    // without one keeps its alpha plane.
    bool pageNeedsBackdrop = true;
    RasterHalftoneParams halftone;
    XRefTable *xref = nullptr;
    std::unique_ptr<RasterPixmap> bitmap;
    std::unique_ptr<RasterCore> raster;
    tavro::RefPtr<SharedFontEngine> fontEngine;
    tavro::RefPtr<T3CacheList> t3Caches;

    // text and Type 3 glyph state
    std::unique_ptr<T3GlyphStackEntry> t3DrawStack;
    bool t3MetricsSet = false;
    // The selected font, fontSelection's (or the fallback face of one glyph).
    RasterFont *font = nullptr;
    FontSelection fontSelection;
    // Glyphs this device drew lately, for each page's raster.
    std::unique_ptr<GlyphFront> glyphFront;
    bool fontStale = false;
    std::unique_ptr<RasterVectorPath> pendingTextClip;
    // Outlines of text filled with a pattern and stroked: stroked once the
    // pattern has filled them (between pushTextPosition and popTextPosition
    // the interpreter fills the clip they make), in the colour they had.
    std::unique_ptr<RasterVectorPath> pendingTextStroke;
    uint8_t pendingStrokeColor[3] = {};
    bool fillingTextPattern = false;
    void strokePendingText();

    std::unique_ptr<GroupEntry> groupStack;
    int offscreenDepth = 0;

    // glyph colour replacement
    const uint8_t *textColorOverride = nullptr;
    uint8_t textColorOverrideValue[3] = {};
    bool overrideOnlyBlack = true;
};
