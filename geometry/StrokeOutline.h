#pragma once
// Flattening, dashing and stroke outlines of point-and-flag paths: user
// space in, user space out, under a style and the device area a stroke can
// show in. The rasterizer strokes with them and the GDI+ layer clips to
// their outlines, so both draw a stroke alike. Every result is new and the
// caller's to delete.
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "geometry/CurveFlattening.h"
#include "geometry/RasterVectorPath.h"

namespace tavro {

// What a stroke is made with, as the raster state holds it.
struct StrokeStyle {
    const double *matrix = nullptr;  // user to device, six entries
    double flatness = 1;
    double lineWidth = 0;  // how far a dash may reach beyond the area
    int lineCap = kLineCapButt;
    int lineJoin = kLineJoinMiter;
    double miterLimit = 10;
    bool strokeAdjust = false;  // hint the pieces for pixel snapping
    const double *dashArray = nullptr;
    int dashCount = 0;
    double dashPhase = 0;
    double minLineWidth = 0;  // device pixels that widen the dash reach
};

// The device box a stroke can show in and the pixels it spans; pieces
// wholly outside are left out.
struct StrokeArea {
    double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    int pixelXMin = 0, pixelYMin = 0, pixelXMax = -1, pixelYMax = -1;

    bool isEmpty() const { return pixelXMin > pixelXMax || pixelYMin > pixelYMax; }
    // Whether the pixels x0..x1, y0..y1 lie wholly outside.
    bool outside(int x0, int y0, int x1, int y1) const {
        return isEmpty() || xMin >= x1 + 1.0 || xMax <= x0 || yMin >= y1 + 1.0 || yMax <= y0;
    }
    int64_t pixelCount() const {
        return static_cast<int64_t>(pixelXMax - pixelXMin + 1) * static_cast<int64_t>(pixelYMax - pixelYMin + 1);
    }
};

// The path with every curve made of straight pieces within flatness in
// device space.
std::unique_ptr<RasterVectorPath> FlattenPathCurves(const RasterVectorPath *path, double flatness, const double *matrix,
                                                    CurveScratch &scratch);
// The dashes of a flattened path (empty without a usable pattern); only what
// can reach the area is cut, and dashes too fine to see become solid.
std::unique_ptr<RasterVectorPath> DashPath(const RasterVectorPath *path, const StrokeStyle &style,
                                           const StrokeArea &area);
// The outline of stroking the path lineWidth wide (dashed by the style), as
// closed pieces that fill with the nonzero rule.
std::unique_ptr<RasterVectorPath> StrokeOutline(const RasterVectorPath *path, double lineWidth,
                                                const StrokeStyle &style, const StrokeArea &area,
                                                CurveScratch &scratch);

}  // namespace tavro
