#pragma once
// Paths far outside any surface (internal): Cairo holds device coordinates
// in 24.8 fixed point, so points beyond a few million pixels would wrap
// around. Such paths are flattened and cut to a guard square first, which
// keeps everything that can reach a surface.
#include <vector>

#include "gdiplus/GpMatrix.h"
#include "gdiplus/GpPath.h"

namespace plat {

// Half the side of the guard square, in device pixels: far beyond any
// surface, well inside Cairo's range.
constexpr double kGuardExtent = 4194304;

struct DevicePoint {
    double x, y;
};
struct DeviceFigure {
    std::vector<DevicePoint> points;
    bool closed = false;
};

// True when every point of the path maps through m inside the guard square.
bool PathFitsGuard(const GraphicsPath &path, const Matrix &m);
// The figures of the path in device pixels, curves flattened, cut to the
// guard square: as polygons for filling and clipping (the parts inside
// keep their winding numbers), as open pieces for stroking.
std::vector<DeviceFigure> GuardedFigures(const GraphicsPath &path, const Matrix &m, bool forStroke);

}  // namespace plat
