// The raster core's path geometry over the geometry library, with the
// current state's style and clip, and the clip operation that copies a
// shared clip before narrowing it.
#include "geometry/RasterVectorPath.h"
#include "geometry/StrokeOutline.h"
#include "raster/RasterClipRegion.h"
#include "raster/RasterCore.h"

std::unique_ptr<RasterVectorPath> RasterCore::flattenCurves(const RasterVectorPath *path, double flatness,
                                                            const double *matrix) {
    return tavro::FlattenPathCurves(path, flatness, matrix, flattenScratch);
}

std::unique_ptr<RasterVectorPath> RasterCore::buildDashedPath(const RasterVectorPath *path) {
    return tavro::DashPath(path, strokeStyle(), state->clip->bounds());
}

std::unique_ptr<RasterVectorPath> RasterCore::buildStrokeOutline(const RasterVectorPath *path, double lineWidth) {
    return tavro::StrokeOutline(path, lineWidth, strokeStyle(), state->clip->bounds(), flattenScratch);
}

tavro::StrokeStyle RasterCore::strokeStyle() const {
    const RasterDrawParams *st = state.get();
    tavro::StrokeStyle s;
    s.matrix = st->matrix;
    s.flatness = st->flatness;
    s.lineWidth = st->lineWidth;
    s.lineCap = st->lineCap;
    s.lineJoin = st->lineJoin;
    s.miterLimit = st->miterLimit;
    s.strokeAdjust = st->strokeAdjust != 0;
    s.dashArray = st->dashArray;
    s.dashCount = st->dashCount;
    s.dashPhase = st->dashPhase;
    s.minLineWidth = minLineWidth;
    return s;
}

int RasterCore::clipToPath(const RasterVectorPath *path, int evenOdd) {
    state->ownClipForChange();
    return state->clip->clipToPath(path, state->matrix, evenOdd, state->flatness);
}
