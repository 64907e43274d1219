#pragma once
// One drawing state of the raster; states form a stack through `next`.
#include <cstdint>
#include <memory>

#include "raster/RasterBlend.h"

#include "raster/RasterClipRegion.h"
#include "raster/RasterHalftone.h"
#include "raster/RasterPixmap.h"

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
    std::unique_ptr<RasterDrawParams> copy() const;

    // Makes the clip the state's own (a copy of a borrowed one) before it
    // is narrowed.
    void ownClipForChange();
    // The soft mask becomes mask, the state's own (null: none).
    void setOwnSoftMask(std::unique_ptr<RasterPixmap> mask);

    double matrix[6];
    uint8_t strokeColor[3];
    uint8_t fillColor[3];
    // The screen, clip and soft mask in use: the state's own (held below)
    // or borrowed from the state it was saved from.
    RasterHalftone *halftone;
    std::unique_ptr<RasterHalftone> ownHalftone;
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
    std::unique_ptr<RasterClipRegion> ownClip;
    RasterPixmap *softMask;
    std::unique_ptr<RasterPixmap> ownSoftMask;
    int nonIsolatedGroup;
    int knockoutGroup;
    uint8_t transferRed[256];
    uint8_t transferGreen[256];
    uint8_t transferBlue[256];
    uint8_t transferGray[256];
    std::unique_ptr<RasterDrawParams> next;  // the state this one was saved from

private:
    // Lets copy() make a state with make_unique and no one else.
    struct CopyKey {
        explicit CopyKey() = default;
    };

public:
    explicit RasterDrawParams(CopyKey) {}

private:
    void initDefaults(int width, int height, int vectorAntialias);
};
