#pragma once
// The output device that draws every interpreter call at once through our
// drawing layer: into its own 32-bit ARGB page bitmap, which the caller
// takes afterwards, or onto a graphics the caller lends (a printer's).
//
// Target modes (given with the target graphics before each page):
//   0  screen pages, tiles and thumbnails, own bitmap;
//  -1  thumbnails with the print usage of optional content: as 0, but
//      offscreen canvases count as printing;
//   1  printing onto the lent graphics without a region list;
//   2  printing a page as one image into the own bitmap;
//   3  printing onto a PostScript printer, with a region list;
//   4  printing onto any other printer, with a region list.
// In modes 3 and 4 what the device cannot paint on the printer is
// recorded as device rectangles in the region list, which the caller
// renders again as bitmaps.
#include <cstdint>
#include <functional>
#include <memory>

#include "content/GfxColorSpace.h"
#include "core/RefPtr.h"
#include "device/OutputDev.h"
#include "gdiplus/GdiplsBitmap.h"
#include "gdiplus/GdiplsCanvas.h"
#include "gdiplus/GdiplsImageCache.h"
#include "gdiplus/GdiplsPath.h"

class GfxGouraudTriangleShading;
class GfxPathData;
class RasterFont;
class T3CacheList;
struct GdiplsGroupFrame;
struct GdiplsT3Frame;
struct T3CacheEntry;
class SharedFontEngine;
class XRefTable;

class GdiplsOutputDev : public OutputDev {
public:
    // Four bytes R, G, B and a fourth; all four 255 means no paper fill.
    explicit GdiplsOutputDev(const uint8_t *paperColor);
    ~GdiplsOutputDev() override;

    // Deletes the canvas; graphics null draws into an own bitmap.
    void setTarget(plat::Graphics *graphics, GdiplsTargetMode mode);
    void setCacheName(const char *name);
    const char *getCacheName() const { return cacheName; }
    // Binds the document and takes a reference on the font engine (making
    // one when none is given), releasing the previous one.
    void startDocument(XRefTable *xref, SharedFontEngine *fontEngine);
    // The page bitmap, handed over; null after drawing into a lent
    // graphics, before any page, or when cancelled. The canvas goes.
    std::unique_ptr<GdiplsBitmap> takeBitmap();
    // The number that keys an image: a reference's object number, the
    // "_RefNum_" integer of a stream's or dictionary's entries, else a
    // number for the value object itself.
    static intptr_t imageNumber(const PDFValue *value);
    // A device-space path of the interpreter's user-space path; fills drop
    // subpaths of one point.
    static std::unique_ptr<GdiplsPath> convertPath(GfxDrawState *state, const GfxPathData *path, bool forFill);
    // Three bytes of 16.16 components.
    static void getRGBBytes(const RGBValue *rgb, uint8_t *bytes);

    // --- capabilities
    bool isTopDown() override { return true; }
    bool wantsGlyphCalls() override { return true; }
    bool handlesTilingPatterns() override { return true; }
    bool handlesShadings() override;
    bool handlesFormReferences() override { return false; }
    bool takesImageXObjects() override { return false; }
    bool interpretsType3Glyphs() override { return true; }
    bool needsNonText() override { return true; }
    bool needsHiddenCharCount() override { return false; }
    bool acceptPageSlice(DocPage *, double, double, int, bool, bool, int, int, int, int, bool, AbortCheckFn,
                         void *) override {
        return true;
    }
    bool acceptImage(GfxDrawState *, GfxXObject *) override { return true; }
    bool useEmptySoftMask(GfxDrawState *) override { return false; }
    bool isObjectVisible(double, double, double, double, int, const double *, GfxDrawState *, const ObjRef *) override {
        return true;
    }

    // --- page and state
    void beginPage(int pageNum, GfxDrawState *state) override;
    void pushState(GfxDrawState *state) override;
    void popState(GfxDrawState *state) override;
    void allStateChanged(GfxDrawState *state) override;
    void matrixChanged(GfxDrawState *state, double, double, double, double, double, double) override;
    void lineDashChanged(GfxDrawState *state) override;
    void lineJoinChanged(GfxDrawState *state) override;
    void lineCapChanged(GfxDrawState *state) override;
    void miterLimitChanged(GfxDrawState *state) override;
    void lineWidthChanged(GfxDrawState *state) override;
    void fillColorSpaceChanged(GfxDrawState *state) override;
    void strokeColorSpaceChanged(GfxDrawState *state) override;
    void fillColorChanged(GfxDrawState *state) override;
    void strokeColorChanged(GfxDrawState *state) override;
    void blendModeChanged(GfxDrawState *state) override;
    void fillOpacityChanged(GfxDrawState *state) override;
    void strokeOpacityChanged(GfxDrawState *state) override;
    void transferChanged(GfxDrawState *state) override;
    void fontChanged(GfxDrawState *) override { fontOutOfDate = true; }

    // --- text (GdiplsOutputDevText.cpp)
    void showGlyph(GfxDrawState *state, double x, double y, double dx, double dy, double originX, double originY,
                   uint32_t code, int codeBytes, const uint32_t *unicode, int unicodeCount) override;
    void textObjectEnded(GfxDrawState *state) override;
    void pushTextPosition(GfxDrawState *state) override;
    void popTextPosition(GfxDrawState *state) override;
    bool beginType3Glyph(GfxDrawState *state, double x, double y, double dx, double dy, uint32_t code,
                         const uint32_t *unicode, int unicodeCount) override;
    void glyphWidthSet(GfxDrawState *, double, double) override {}
    void glyphBoxSet(GfxDrawState *state, double wx, double wy, double llx, double lly, double urx,
                     double ury) override;
    void endType3Glyph(GfxDrawState *state) override;

    // --- paths and clips
    void strokePath(GfxDrawState *state) override;
    void fillPath(GfxDrawState *state) override;
    void fillPathEvenOdd(GfxDrawState *state) override;
    void clipToPath(GfxDrawState *state) override;
    void clipToPathEvenOdd(GfxDrawState *state) override;
    void clipToStrokedPath(GfxDrawState *state) override;

    // Shadings (GdiplsOutputDevShading.cpp), reached only when
    // handlesShadings answers true. On the own pixels: axial and radial ones
    // as gradients, meshes as mesh fills, function shadings as an image.
    // Under transparency on printers: recorded in the region list. On a page
    // that keeps vectors and without transparency, as gradients and meshes.
    // What none of these takes is left to the interpreter.
    bool fillFunctionShading(GfxDrawState *state, GfxShading *shading) override;
    bool fillAxialShading(GfxDrawState *state, GfxShading *shading) override;
    bool fillRadialShading(GfxDrawState *state, GfxShading *shading) override;
    bool fillGouraudShading(GfxDrawState *state, GfxShading *shading) override;
    bool fillPatchMeshShading(GfxDrawState *state, GfxShading *shading) override;

    // --- tiling patterns (GdiplsOutputDevPattern.cpp)
    void fillTilingPattern(GfxDrawState *state, ContentInterpreter *interp, PDFValue *cellContent, int paintType,
                           GfxResourceScope *cellResources, const double *matrix, const double *cellBox, int x0, int y0,
                           int x1, int y1, double xStep, double yStep) override;
    // Cells of a tiling fill drawn together into one stamped bitmap.
    struct TilingBlock {
        int columns = 1, rows = 1;
        double xStep = 0, yStep = 0;
    };
    // The cell (or a block of cells from the first on) drawn into an ARGB
    // bitmap with (cx, cy) at its origin, or null.
    std::unique_ptr<GdiplsBitmap> drawTilingCell(GfxDrawState *state, ContentInterpreter *interp, PDFValue *content,
                                                 GfxResourceScope *resources, const double *matrix, const double *box,
                                                 double cx, double cy, double w, double h,
                                                 const TilingBlock *block = nullptr);
    // Drawing into a new ARGB bitmap of w x h pixels whose top-left pixel
    // is device (cx, cy): the page canvas set aside, uncoloured patterns'
    // colours carried over, draw run; null when no bitmap could be made.
    std::unique_ptr<GdiplsBitmap> drawOffscreen(GfxDrawState *state, double cx, double cy, double w, double h,
                                                const std::function<void()> &draw);
    // A block of cells drawn RasterOutputDev::kBlockSupersample times finer
    // and averaged down to its device box (*x, *y, *w, *h), or null.
    std::unique_ptr<GdiplsBitmap> drawTilingBlock(GfxDrawState *state, ContentInterpreter *interp, PDFValue *content,
                                                  GfxResourceScope *resources, const double *matrix, const double *box,
                                                  const TilingBlock &block, double *x, double *y, double *w, double *h);
    // On the own pixels: a tile of the lattice drawn once and repeated over
    // the clip as one fill (GdiplsOutputDevRepeat.cpp); false, with nothing
    // drawn, for tiles too large or cells too many for one tile.
    bool fillTilingRepeated(GfxDrawState *state, ContentInterpreter *interp, PDFValue *content,
                            GfxResourceScope *resources, const double *matrix, const double *box, double xStep,
                            double yStep);
    // The cells' area filled with the cell's average colour, its coverage
    // spread over a step of stepPixels device pixels.
    void fillTilingAverage(GfxDrawState *state, ContentInterpreter *interp, PDFValue *content,
                           GfxResourceScope *resources, const double *matrix, const double *box, int x0, int y0, int x1,
                           int y1, double xStep, double yStep, double w, double h, double stepPixels);
    // The pieces of a subdivided shading abut: drawn anti-aliased, every
    // seam would show the backdrop, so they are drawn without.
    void setPatternPainting(bool on) override;

    // --- groups and soft masks (GdiplsOutputDevGroup.cpp)
    void beginGroup(GfxDrawState *state, const double *box, GfxColorSpace *blendSpace, bool isolated, bool knockout,
                    bool forSoftMask) override;
    void endGroup(GfxDrawState *state) override;
    void compositeGroup(GfxDrawState *state, const double *box) override;
    void applySoftMask(GfxDrawState *state, const double *box, bool alpha, Function *transfer,
                       const int32_t *backdrop) override;
    void removeSoftMask(GfxDrawState *state) override;

    // --- images (GdiplsOutputDevImage.cpp)
    void paintImage(GfxDrawState *state, PDFValue *stream, int width, int height, ImageColorLookup *colors,
                    const int32_t *maskColors, bool inlineImage) override;
    void paintImageMask(GfxDrawState *state, PDFValue *stream, int width, int height, bool invert,
                        bool inlineImage) override;
    // Installs the stencil as the soft mask of the current state level.
    void maskFromImageMask(GfxDrawState *state, PDFValue *stream, int width, int height, bool invert,
                           bool inlineImage) override;
    void paintMaskedImage(GfxDrawState *state, PDFValue *stream, int width, int height, ImageColorLookup *colors,
                          PDFValue *maskStream, int maskWidth, int maskHeight, bool maskInvert) override;
    void paintSoftMaskedImage(GfxDrawState *state, PDFValue *stream, int width, int height, ImageColorLookup *colors,
                              PDFValue *maskStream, int maskWidth, int maskHeight, ImageColorLookup *maskColors,
                              const double *matte) override;
    GdiplsImageCache *getImageCache() const { return imageCache.get(); }
    // Paints image masks pixel by pixel into the own page bitmap instead of
    // through the drawing layer (off by default).
    void setSoftwareMasks(bool on) { softwareMasks = on; }

    // --- own operations
    bool isOk() const { return !cancelled; }
    void cancel() { cancelled = true; }
    GdiplsTargetMode getTargetMode() const { return targetMode; }
    void setSuppressDrawing(int value) { suppressDrawing = value; }
    // Whether the user-space box keeps a positive area on the canvas.
    bool isBoxVisible(GfxDrawState *state, const double *box) const;
    // Modes 0 and 2: false. Otherwise the clip bounds are recorded in the
    // region list (when there is one) and the answer is true.
    bool recordClipRegion();
    // A printing caller lends its list before the page and takes it back
    // (setRegionList(nullptr)) before deleting the device.
    void setRegionList(GdiplsRegionList *list);
    GdiplsRegionList *getRegionList() const { return regionList; }
    GdiplsCanvas *getCanvas() const { return canvas.get(); }
    bool isFontOutOfDate() const { return fontOutOfDate; }
    // Glyphs the device filled as text in their programs, and glyphs it
    // marked otherwise (bitmaps, outlines, Type 3, clips, invisible text):
    // a printed page whose glyphs all went as text needs no searchable
    // text laid over it.
    int getGlyphsAsText() const { return glyphsAsText; }
    int getGlyphsNotText() const { return glyphsNotText; }
    // Where the glyphs filled as text lie (device pixels, each from its
    // origin across its advance): the words there need no searchable copy.
    const std::vector<plat::Rect> &getTextBoxes() const { return textBoxes; }

private:
    // A blend mode or a fill opacity: printers take the shading as a region.
    bool shadingTakesRegion() const;
    // A page that keeps vectors, and no transparency: shadings are drawn.
    bool keepsShadings() const;
    // A triangle corner of a parameterised mesh on the device.
    struct ParameterCorner {
        double x, y, t;
    };
    // The triangle added to brush, split into quarters until the mesh's
    // functions are linear over each (or it is small); false beyond the
    // brush's triangle limit.
    bool splitParameterised(const GfxGouraudTriangleShading *mesh, const ParameterCorner *corners, int depth,
                            plat::MeshGradientBrush *brush) const;
    // The device colour of a shading's colour.
    plat::ARGB shadingColor(const GfxShading *shading, const ColorValue &c) const;
    // The screen modes and the page printed as an image: the device draws
    // its own bitmap's pixels.
    bool drawsOwnPixels() const;
    // Axial, radial and mesh shadings are drawn as one brush fill.
    bool brushesShadings() const;
    // The clip's bounds filled with brush, as one knockout object.
    void fillClipWithBrush(const plat::Brush &brush);
    // The colours of an axial or radial shading at its parameter from t0
    // to t1, as gradient stops, sampled finely enough for a parameter that
    // runs over extent device pixels.
    std::vector<std::pair<float, plat::ARGB>> gradientStops(const GfxShading *shading, double t0, double t1,
                                                            double extent) const;
    void fill(GfxDrawState *state, bool evenOdd);
    void clip(GfxDrawState *state, bool evenOdd);
    void updateFont(GfxDrawState *state);
    void drawType3Glyph(const T3CacheEntry &entry, const uint8_t *data, double xt, double yt);
    void deleteType3Caches();
    // Gives back the current font and the font engine.
    void releaseFontEngine();
    // Pops the top group frame, handing it over.
    std::unique_ptr<GdiplsGroupFrame> popGroup();
    void deleteGroupFrames();
    // An image composed with its mask (stencil when maskColors is null).
    void paintComposedImage(GfxDrawState *state, PDFValue *stream, int width, int height, ImageColorLookup *colors,
                            PDFValue *maskStream, int maskWidth, int maskHeight, bool maskInvert,
                            ImageColorLookup *maskColors, const double *matte);

    int colorMode = 2;
    bool antialias = true;
    // The configuration's minimum line width, in device pixels.
    double minLineWidth = 0;
    uint8_t paperColor[4];
    XRefTable *xref = nullptr;
    std::unique_ptr<GdiplsCanvas> canvas;
    tavro::RefPtr<SharedFontEngine> fontEngine;
    RasterFont *currentFont = nullptr;
    bool fontOutOfDate = true;
    std::unique_ptr<GdiplsPath> textClip;
    // Outlines of text filled with a pattern and stroked: stroked once the
    // pattern has filled them (between pushTextPosition and popTextPosition
    // the interpreter fills the clip they make).
    std::unique_ptr<GdiplsPath> pendingTextStroke;
    bool fillingTextPattern = false;
    void strokePendingText();
    // Type 3 glyph coverage per font and matrix, most recently used first.
    tavro::RefPtr<T3CacheList> type3Caches;
    std::unique_ptr<GdiplsT3Frame> type3Frames;
    std::unique_ptr<GdiplsGroupFrame> groupFrames;
    bool cancelled = false;
    char cacheName[256] = {};
    plat::Graphics *targetGraphics = nullptr;
    GdiplsTargetMode targetMode = GdiplsTargetMode::Screen;
    int suppressDrawing = 0;
    int glyphsAsText = 0, glyphsNotText = 0;
    std::vector<plat::Rect> textBoxes;
    GdiplsRegionList *regionList = nullptr;           // lent by the caller, or ownRegionList
    std::unique_ptr<GdiplsRegionList> ownRegionList;  // made by beginPage when none was lent
    int smoothingBeforePattern = -1;
    std::unique_ptr<GdiplsImageCache> imageCache;
    bool softwareMasks = false;
};
