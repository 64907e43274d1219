#include "raster/RasterDrawParams.h"

#include <cstdlib>
#include <cstring>

#include "core/Memory.h"
#include "raster/RasterClipRegion.h"
#include "raster/RasterHalftone.h"
#include "raster/RasterPixmap.h"

void RasterDrawParams::initDefaults(int width, int height, int vectorAntialias) {
    static const double identity[6] = {1, 0, 0, 1, 0, 0};
    memcpy(matrix, identity, sizeof(matrix));
    memset(strokeColor, 0, sizeof(strokeColor));
    memset(fillColor, 0, sizeof(fillColor));
    halftone = nullptr;
    blendFunction = nullptr;
    strokeAlpha = 1.0;
    fillAlpha = 1.0;
    lineWidth = 0.0;
    lineCap = 0;
    lineJoin = 0;
    miterLimit = 10.0;
    flatness = 1.0;
    dashArray = nullptr;
    dashCount = 0;
    dashPhase = 0.0;
    strokeAdjust = 0;
    ownClip = std::make_unique<RasterClipRegion>(vectorAntialias, 0, 0, width, height);
    clip = ownClip.get();
    softMask = nullptr;
    nonIsolatedGroup = 0;
    knockoutGroup = 0;
    for (int i = 0; i < 256; ++i) transferRed[i] = static_cast<uint8_t>(i);
    memcpy(transferGreen, transferRed, 256);
    memcpy(transferBlue, transferRed, 256);
    memcpy(transferGray, transferRed, 256);
}

RasterDrawParams::RasterDrawParams(int width, int height, int vectorAntialias,
                                   const RasterHalftoneParams *halftoneParams) {
    initDefaults(width, height, vectorAntialias);
    ownHalftone = std::make_unique<RasterHalftone>(halftoneParams);
    halftone = ownHalftone.get();
}

RasterDrawParams::RasterDrawParams(int width, int height, int vectorAntialias, const RasterHalftone &halftoneToCopy) {
    initDefaults(width, height, vectorAntialias);
    ownHalftone = halftoneToCopy.copy();
    halftone = ownHalftone.get();
}

std::unique_ptr<RasterDrawParams> RasterDrawParams::copy() const {
    auto p = std::make_unique<RasterDrawParams>(CopyKey());
    memcpy(p->matrix, matrix, sizeof(matrix));
    memcpy(p->strokeColor, strokeColor, sizeof(strokeColor));
    memcpy(p->fillColor, fillColor, sizeof(fillColor));
    p->halftone = halftone;
    p->blendFunction = blendFunction;
    p->strokeAlpha = strokeAlpha;
    p->fillAlpha = fillAlpha;
    p->lineWidth = lineWidth;
    p->lineCap = lineCap;
    p->lineJoin = lineJoin;
    p->miterLimit = miterLimit;
    p->flatness = flatness;
    p->dashArray = nullptr;
    if (dashCount > 0 && dashArray) {
        p->dashArray = static_cast<double *>(AllocArray(dashCount, sizeof(double)));
        memcpy(p->dashArray, dashArray, sizeof(double) * dashCount);
    }
    p->dashCount = p->dashArray ? dashCount : 0;
    p->dashPhase = dashPhase;
    p->strokeAdjust = strokeAdjust;
    p->clip = clip;
    p->softMask = softMask;
    p->nonIsolatedGroup = nonIsolatedGroup;
    p->knockoutGroup = knockoutGroup;
    memcpy(p->transferRed, transferRed, 256);
    memcpy(p->transferGreen, transferGreen, 256);
    memcpy(p->transferBlue, transferBlue, 256);
    memcpy(p->transferGray, transferGray, 256);
    return p;
}

void RasterDrawParams::ownClipForChange() {
    if (ownClip) return;
    ownClip = clip->copy();
    clip = ownClip.get();
}

void RasterDrawParams::setOwnSoftMask(std::unique_ptr<RasterPixmap> mask) {
    ownSoftMask = std::move(mask);
    softMask = ownSoftMask.get();
}

RasterDrawParams::~RasterDrawParams() { free(dashArray); }
