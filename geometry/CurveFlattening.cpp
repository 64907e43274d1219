#include "geometry/CurveFlattening.h"

#include "geometry/GeometryMemory.h"

namespace tavro {

void EnsureCurveScratch(double *&xs, double *&ys, int *&next) {
    if (xs) return;
    xs = static_cast<double *>(ResizeGeometryArray(nullptr, 3 * kCurveSlots, sizeof(double)));
    ys = static_cast<double *>(ResizeGeometryArray(nullptr, 3 * kCurveSlots, sizeof(double)));
    next = static_cast<int *>(ResizeGeometryArray(nullptr, kCurveSlots, sizeof(int)));
}

}  // namespace tavro
