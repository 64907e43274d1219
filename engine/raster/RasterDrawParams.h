#pragma once
// One drawing state of the raster; states form a stack through `next`.
#include <cstdint>

#include "raster/RasterBlend.h"

class RasterClipRegion;
class RasterHalftone;
class RasterPixmap;
struct RasterHalftoneParams;

class RasterDrawParams {
public:
    // The bottom state of a raster over a width x height pixmap; null
    // halftone parameters select the built-in default screen.
    RasterDrawParams(int width, int height, int vectorAntialias, const RasterHalftoneParams *halftoneParams);
    // The same with a copy of an existing screen (nested rasters).
    RasterDrawParams(int width, int height, int vectorAntialias, const RasterHalftone &halftoneToCopy);
    ~RasterDrawParams();
    RasterDrawParams(const RasterDrawParams &) = delete;
    RasterDrawParams &operator=(const RasterDrawParams &) = delete;

    // A saved copy: halftone, clip and soft mask are shared (borrowed), the
    // dash array is duplicated, next is null.
    RasterDrawParams *copy() const;

    double matrix[6];
    uint8_t strokeColor[3];
    uint8_t fillColor[3];
    RasterHalftone *halftone;
    int halftoneBorrowed;
    RasterBlendFunc blendFunction;
    double strokeAlpha;
    double fillAlpha;
    double lineWidth;
    int lineCap;
    int lineJoin;
    double miterLimit;
    double flatness;
    double *dashArray;
    int dashCount;
    double dashPhase;
    int strokeAdjust;
    RasterClipRegion *clip;
    int clipBorrowed;
    RasterPixmap *softMask;
    int ownsSoftMask;
    int nonIsolatedGroup;
    int knockoutGroup;
    uint8_t transferRed[256];
    uint8_t transferGreen[256];
    uint8_t transferBlue[256];
    uint8_t transferGray[256];
    RasterDrawParams *next;

private:
    RasterDrawParams() = default;
    void initDefaults(int width, int height, int vectorAntialias);
};
