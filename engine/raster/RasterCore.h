#pragma once
// The drawing engine under the raster output device: draws into a pixmap it
// does not own and keeps a stack of drawing states.
#include <cstdint>
#include <memory>

#include "geometry/StrokeOutline.h"
#include "raster/RasterDrawParams.h"
#include "raster/RasterImage.h"
#include "raster/RasterPaintPipe.h"

class Function;
class GlyphFront;
class PDFValue;
class RasterFont;
class RasterImageCacheEntry;
class XRefTable;
class RasterHalftone;
class RasterPixmap;
class RasterSpanScanner;
struct RasterRectangleSamples;
struct GlyphBitmap;
struct RasterHalftoneParams;
class RasterVectorPath;

// The device's abort callback: nonzero stops long image work.
typedef int (*RasterAbortCheck)(void *data);

// Reads the next row of a one-bit mask as w bytes (1 paints); false when the
// mask has no more rows (the buffer is then left alone).
typedef bool (*RasterStencilRowReader)(void *data, uint8_t *row);
struct RasterStencilWindow;

class RasterCore {
public:
    enum : int {
        resultOk = 0,
        resultEmptyPath = 2,
        resultNothingSaved = 4,
        resultCacheUnusable = 5,
        resultNoGlyph = 6,
        resultModeMismatch = 7,
        resultSingularMatrix = 8
    };

    RasterCore(RasterPixmap *bitmap, int vectorAntialias, const RasterHalftoneParams *halftoneParams,
               RasterAbortCheck abortCheck, void *abortCheckData);
    // Nested rasters (groups, soft masks, pattern cells, Type 3 glyphs) take
    // a copy of the screen of the raster they belong to.
    RasterCore(RasterPixmap *bitmap, int vectorAntialias, const RasterHalftone &halftone, RasterAbortCheck abortCheck,
               void *abortCheckData);
    ~RasterCore();
    RasterCore(const RasterCore &) = delete;
    RasterCore &operator=(const RasterCore &) = delete;

    // Pushes a copy of the current state (what the device's save does).
    void saveState();
    int restoreState();

    // color holds three bytes laid out as fillColor.
    void clear(const uint8_t *color);
    void setFillColor(const uint8_t *color);
    void setFillAlpha(double alpha);
    void setLineDash(double phase, const double *array, int count);
    // The current state's soft mask becomes mask (null: none).
    void setSoftMask(std::unique_ptr<RasterPixmap> mask);
    void flushGlyphBatch();

    // Path geometry (user space in, user space out).
    std::unique_ptr<RasterVectorPath> flattenCurves(const RasterVectorPath *path, double flatness,
                                                    const double *matrix);
    std::unique_ptr<RasterVectorPath> buildDashedPath(const RasterVectorPath *path);
    std::unique_ptr<RasterVectorPath> buildStrokeOutline(const RasterVectorPath *path, double lineWidth);
    // Narrows the current state's clip, copying a borrowed one first.
    int clipToPath(const RasterVectorPath *path, int evenOdd);

    // Pixel pipes. color is three bytes or null (the spans then bring
    // colour rows); the painters below are what `run` may hold.
    void initPaintPipe(RasterPaintPipe *pipe, const uint8_t *color, uint8_t sourceAlpha, bool usesShape,
                       bool compositesNonIsolated);
    // shapes maps covered samples (0 to 16) to shape values; null: coverageAlpha.
    void paintCoverageRow(RasterPaintPipe *pipe, int x0, int x1, int y, const uint8_t *shapes = nullptr);
    bool clipCoverageRow(uint8_t *shapeRow, int y, int x0, int x1);
    void paintSpanMono1(RasterPaintPipe *pipe, int x0, int x1, int y, const uint8_t *shape, const uint8_t *colors);
    void paintSpanMono8(RasterPaintPipe *pipe, int x0, int x1, int y, const uint8_t *shape, const uint8_t *colors);
    void paintSpanRGB(RasterPaintPipe *pipe, int x0, int x1, int y, const uint8_t *shape, const uint8_t *colors);
    void paintSpanBGR(RasterPaintPipe *pipe, int x0, int x1, int y, const uint8_t *shape, const uint8_t *colors);
    void paintSpanOpaqueMono1(RasterPaintPipe *pipe, int x0, int x1, int y, const uint8_t *shape,
                              const uint8_t *colors);
    void paintSpanOpaqueMono8(RasterPaintPipe *pipe, int x0, int x1, int y, const uint8_t *shape,
                              const uint8_t *colors);
    void paintSpanOpaqueRGB(RasterPaintPipe *pipe, int x0, int x1, int y, const uint8_t *shape, const uint8_t *colors);
    void paintSpanOpaqueBGR(RasterPaintPipe *pipe, int x0, int x1, int y, const uint8_t *shape, const uint8_t *colors);
    void paintSpanShapedMono1(RasterPaintPipe *pipe, int x0, int x1, int y, const uint8_t *shape,
                              const uint8_t *colors);
    void paintSpanShapedMono8(RasterPaintPipe *pipe, int x0, int x1, int y, const uint8_t *shape,
                              const uint8_t *colors);
    void paintSpanShapedRGB(RasterPaintPipe *pipe, int x0, int x1, int y, const uint8_t *shape, const uint8_t *colors);
    void paintSpanShapedBGR(RasterPaintPipe *pipe, int x0, int x1, int y, const uint8_t *shape, const uint8_t *colors);
    void paintSpanShapedAlphaMono1(RasterPaintPipe *pipe, int x0, int x1, int y, const uint8_t *shape,
                                   const uint8_t *colors);
    void paintSpanShapedAlphaMono8(RasterPaintPipe *pipe, int x0, int x1, int y, const uint8_t *shape,
                                   const uint8_t *colors);
    void paintSpanShapedAlphaRGB(RasterPaintPipe *pipe, int x0, int x1, int y, const uint8_t *shape,
                                 const uint8_t *colors);
    void paintSpanShapedAlphaBGR(RasterPaintPipe *pipe, int x0, int x1, int y, const uint8_t *shape,
                                 const uint8_t *colors);
    void paintSpanSoftMaskMono8(RasterPaintPipe *pipe, int x0, int x1, int y, const uint8_t *shape,
                                const uint8_t *colors);
    void paintSpanSoftMaskRGB(RasterPaintPipe *pipe, int x0, int x1, int y, const uint8_t *shape,
                              const uint8_t *colors);
    void paintSpanSoftMaskAlphaMono8(RasterPaintPipe *pipe, int x0, int x1, int y, const uint8_t *shape,
                                     const uint8_t *colors);
    void paintSpanSoftMaskAlphaRGB(RasterPaintPipe *pipe, int x0, int x1, int y, const uint8_t *shape,
                                   const uint8_t *colors);

    // Whole pixmaps: a finished group or tile through the pipes, the page
    // over its paper colour, a backdrop into a new group pixmap.
    int compositePixmap(RasterPixmap *src, int xDest, int yDest, int width, int height, bool compositesNonIsolated);
    void flattenOverColor(const uint8_t *color);
    int copyBackdrop(RasterPixmap *src, int xSrc, int ySrc, int width, int height);

    // Vector painting and text. Fill adjustment may add hints to the path.
    int fillPath(RasterVectorPath *path, int evenOdd);
    int fillWithColor(RasterVectorPath *path, int evenOdd, const uint8_t *color, double alpha);
    int strokePath(RasterVectorPath *path);
    int fillChar(double x, double y, int code, RasterFont *font);
    // Pre-tests that let the device skip invisible objects (matrix null:
    // the state's own).
    bool isBoxVisible(bool stroke, const double *matrix, double x0, double y0, double x1, double y1) const;
    bool isGlyphVisible(double x, double y, const RasterFont *font) const;
    bool isPixelBoxVisible(int x, int y, int w, int h) const;

    // Shading pieces: solid triangles in the fill colour and alpha, whole
    // pixels without anti-aliasing (matrix null: device coordinates).
    int fillTriangle(double x0, double y0, double x1, double y1, double x2, double y2, const double *matrix);
    // count triangles as 6 * count doubles.
    int fillTriangles(const double *points, int count, const double *matrix);
    // The band between circle A and circle B (a disc when B is A's centre
    // with radius 0) as segments straight pieces; the tables hold cos and
    // sin of 2 pi k / segments for k = 0 to segments, work 12 * segments
    // doubles.
    int fillAnnulus(int segments, double *work, const double *cosTable, const double *sinTable, const double *matrix,
                    double xa, double ya, double ra, double xb, double yb, double rb);

    // Stencils: one-bit masks through the image matrix mat (unit square to
    // device pixels) and rendered glyphs at a device pixel.
    int fillImageMask(RasterStencilRowReader reader, void *readerData, int w, int h, const double *mat, bool glyphMode);
    bool isImageVisible(const double *mat) const;
    // The mask resampled to scaledWidth x scaledHeight coverage bytes, or only
    // the window of it given (null when the result cannot be allocated).
    static std::unique_ptr<RasterPixmap> resampleStencil(RasterStencilRowReader reader, void *readerData, int srcWidth,
                                                         int srcHeight, int64_t scaledWidth, int64_t scaledHeight,
                                                         const RasterStencilWindow *window = nullptr);
    int drawGlyphBitmap(int x, int y, const GlyphBitmap *glyph);
    // Reverses the rows of an image of width x height (components bytes a
    // pixel) and of its alpha plane.
    static void flipImageRows(RasterPixmap *image, int width, int height, int components);

    // Images. drawImage resamples through the pipes under any matrix; the
    // cached and direct routes return nonzero when the caller is to fall
    // back to the next route (drawImage last).
    int drawImage(ImageRowSource source, void *data, int srcMode, bool hasAlpha, int width, int height,
                  const double *mat);
    // The device pixels [x0, x1) x [y0, y1) drawImage gives an image under an
    // upright matrix (mat[1] and mat[2] zero, mat[0] above zero).
    static void uprightImageBox(const double *mat, int64_t *x0, int64_t *y0, int64_t *x1, int64_t *y1);
    static std::unique_ptr<RasterPixmap> resampleImage(ImageRowSource source, void *data, int srcMode, int components,
                                                       bool hasAlpha, int width, int height, int scaledWidth,
                                                       int scaledHeight);
    // Only the window [wx, wx + ww) x [wy, wy + wh) of the resampled image.
    static std::unique_ptr<RasterPixmap> resampleImageWindow(ImageRowSource source, void *data, int srcMode,
                                                             int components, bool hasAlpha, int width, int height,
                                                             int64_t scaledWidth, int64_t scaledHeight, int64_t wx,
                                                             int64_t wy, int64_t ww, int64_t wh);
    int drawImageCached(ImageRowSource source, void *data, int srcMode, bool hasAlpha, int width, int height,
                        const double *mat, RasterImageCacheEntry *entry);
    int computeImageGeometry(const double *mat, ImageGeometry *geo) const;
    // The part of a target-size image that reaches the device rectangle
    // x0..x1 x y0..y1 (offsets from the origin pixel), with a margin.
    static bool visibleSourceRect(const double *mat, int x0, int x1, int y0, int y1, int scaledWidth, int scaledHeight,
                                  int tw, int th, int *rx0, int *ry0, int *rx1, int *ry1);
    int drawCachedStencil(XRefTable *xref, PDFValue *stream, int width, int height, const double *mat, bool invert,
                          RasterImageCacheEntry *entry);
    int drawCachedLookupImage(XRefTable *xref, PDFValue *stream, int width, int height, const double *mat,
                              int colorMode, const uint8_t *lookup, int bits, RasterImageCacheEntry *entry);
    // Draws a decoded band of a target-size image through the cached
    // drawing modes, handing each device row of samples
    // in the box cx0..cx1 x cy0..cy1 to the sink.
    void drawImageBand(const ImageGeometry &geo, const double *mat, const ImageBand &band, int tw, int th,
                       bool bilinear, bool roundedTables, int cx0, int cy0, int cx1, int cy1, ImageBandSink &sink);
    int drawDirectColorImage(XRefTable *xref, PDFValue *stream, int width, int height, const double *mat,
                             int components, Function *const *transfer, RasterImageCacheEntry *entry);

    RasterDrawParams *getState() const { return state.get(); }
    RasterPixmap *getBitmap() const { return bitmap; }

    RasterPixmap *bitmap;  // not owned
    int componentsPerPixel;
    std::unique_ptr<RasterDrawParams> state;  // the top of the stack of states
    uint8_t *rowShape;
    RasterPixmap *groupBackdrop;
    int groupBackdropX, groupBackdropY;
    std::unique_ptr<RasterPixmap> coverageBuffer;
    uint8_t coverageAlpha[17];
    double minLineWidth;
    int touchedXMin, touchedYMin, touchedXMax, touchedYMax;
    int vectorAntialias;
    int patternPainting;
    std::unique_ptr<GlyphBitmap> glyphBatch;
    // Glyphs this raster drew lately, made with the first glyph, unless
    // deviceGlyphFront (the front its device keeps across pages) is set.
    std::unique_ptr<GlyphFront> glyphFront;
    GlyphFront *deviceGlyphFront = nullptr;
    int glyphBatchStride;  // bytes between the batch's rows (at least its width)
    RasterAbortCheck abortCheck;
    void *abortCheckData;
    int callbackPixelCount;  // work since the abort callback was last asked
    tavro::CurveScratch flattenScratch;

private:
    // The current state's stroke style for the geometry library.
    tavro::StrokeStyle strokeStyle() const;
    void strokeThin(RasterVectorPath *path);
    void strokeThick(RasterVectorPath *path, double width);
    // A stroke of width under a scale that differs by direction, at least
    // minLineWidth wide in device space along every piece; thinEverywhere
    // when the width is below the minimum in every direction.
    void strokeWithMinimum(RasterVectorPath *path, double width, bool thinEverywhere);
    void fillSpans(RasterSpanScanner *scanner, const uint8_t *color, uint8_t alpha, bool antialias,
                   const uint8_t *shapes = nullptr);
    // An anti-aliased stroke of a couple of pixels or less under a uniform
    // scale s: a pen at least a pixel's worth of samples wide whose ink
    // follows the width, with coverage in proportion to the samples covered.
    void strokeFaint(RasterVectorPath *path, double width, double s);
    // An anti-aliased fill of one rectangle; false when the clip has paths
    // (the scan then masks each row).
    bool fillRectangle(const RasterRectangleSamples &rect, const uint8_t *color, uint8_t alpha);
    bool adjustFill(RasterVectorPath *path, std::unique_ptr<RasterVectorPath> &replacement) const;
    void addToGlyphBatch(int x0, int y0, GlyphBitmap *glyph);
    void fillStencilTransformed(RasterStencilRowReader reader, void *readerData, int w, int h, const double *mat,
                                bool glyphMode);
    void drawStencilCoverage(RasterPixmap *stencil, int xDest, int yDest, int clipResult);
    void drawImagePixmap(RasterPixmap *image, bool hasAlpha, int xd, int yd, int clipResult);
    void drawImagePixmapClipped(RasterPixmap *image, bool hasAlpha, int xs, int ys, int xd, int yd, int w, int h);
    void drawImageTransformed(ImageRowSource source, void *data, int srcMode, int comps, bool hasAlpha, int width,
                              int height, const double *mat);
    bool pollAbort(int work);
    // drawImageBand for bands of Comps components (0: any count).
    template <int Comps>
    void drawImageBandOf(const ImageGeometry &geo, const double *mat, const ImageBand &band, int tw, int th,
                         bool bilinear, bool roundedTables, int cx0, int cy0, int cx1, int cy1, ImageBandSink &sink);
    void init(RasterPixmap *bitmap, int vectorAntialias, RasterAbortCheck abortCheck, void *abortCheckData);
};
