#pragma once
// The drawing engine under the raster output device: draws into a pixmap it
// does not own and keeps a stack of drawing states.
#include <cstdint>

#include "raster/RasterDrawParams.h"

class RasterHalftone;
class RasterPixmap;
struct GlyphBitmap;
struct RasterHalftoneParams;
class RasterVectorPath;

// The device's abort callback: nonzero stops long image work.
typedef int (*RasterAbortCheck)(void *data);

class RasterCore {
public:
    enum : int { resultOk = 0, resultNothingSaved = 4 };

    RasterCore(RasterPixmap *bitmap, int vectorAntialias, const RasterHalftoneParams *halftoneParams,
               RasterAbortCheck abortCheck, void *abortCheckData);
    // Nested rasters (groups, soft masks, pattern cells, Type 3 glyphs) take
    // a copy of the screen of the raster they belong to.
    RasterCore(RasterPixmap *bitmap, int vectorAntialias, const RasterHalftone &halftone,
               RasterAbortCheck abortCheck, void *abortCheckData);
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
    void setSoftMask(RasterPixmap *mask);
    void flushGlyphBatch();

    // Path geometry (user space in, user space out; the caller deletes).
    RasterVectorPath *flattenCurves(const RasterVectorPath *path, double flatness, const double *matrix);
    RasterVectorPath *buildDashedPath(const RasterVectorPath *path);
    RasterVectorPath *buildStrokeOutline(const RasterVectorPath *path, double lineWidth);
    // Narrows the current state's clip, copying a borrowed one first.
    int clipToPath(const RasterVectorPath *path, int evenOdd);

    RasterDrawParams *getState() const { return state; }
    RasterPixmap *getBitmap() const { return bitmap; }

    RasterPixmap *bitmap;
    int componentsPerPixel;
    RasterDrawParams *state;
    uint8_t *rowShape;
    RasterPixmap *groupBackdrop;
    int groupBackdropX, groupBackdropY;
    RasterPixmap *coverageBuffer;
    uint8_t coverageAlpha[17];
    double minLineWidth;
    int touchedXMin, touchedYMin, touchedXMax, touchedYMax;
    int vectorAntialias;
    int patternPainting;
    GlyphBitmap *glyphBatch;
    RasterAbortCheck abortCheck;
    void *abortCheckData;
    // Curve flattening scratch: two of 1025 x 3 doubles, one of 1025 ints.
    double *flattenPoints0;
    double *flattenPoints1;
    int *flattenLevels;

private:
    void init(RasterPixmap *bitmap, int vectorAntialias, RasterAbortCheck abortCheck, void *abortCheckData);
};
