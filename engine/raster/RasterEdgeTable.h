#pragma once
// Paths transformed to device pixels and flattened into line segments
// (hairlines), plus the stroke adjustment that the scanner and the stroke
// builders share.
#include <cmath>
#include <cstdint>

#include "geometry/CurveFlattening.h"
#include "geometry/RasterVectorPath.h"

namespace tavro {

// Bound on the segments one path may be scanned into, so hostile curves or
// coordinates end in a coarser drawing, never exhaustion.
constexpr int kMaxEdgeSegments = 1 << 23;

// Snapping of one hinted pair of edges to pixel boundaries.
struct RasterStrokeAdjust {
    int firstPoint, lastPoint;
    int vertical;  // 1: x is adjusted, 0: y is adjusted
    double lo0, hi0, loMid, hiMid, lo1, hi1;
    double target0, target1, targetMid;

    // Windows and targets for edges at e0 and e1 (any order).
    void setEdges(double e0, double e1) {
        if (e1 < e0) {
            const double t = e0;
            e0 = e1, e1 = t;
        }
        const double m = (e0 + e1) * 0.5;
        lo0 = e0 - 0.01, hi0 = e0 + 0.01;
        loMid = m - 0.01, hiMid = m + 0.01;
        lo1 = e1 - 0.01, hi1 = e1 + 0.01;
        target0 = std::floor(e0 + 0.5);
        double t1 = std::floor(e1 + 0.5);
        // Keep at least one pixel between the two edges.
        if (t1 == target0) t1 += 1;
        target1 = t1 - 0.01;
        targetMid = (target0 + target1) * 0.5;
    }
    double adjust(double c) const {
        if (lo0 < c && c < hi0) return target0;
        if (loMid < c && c < hiMid) return targetMid;
        if (lo1 < c && c < hi1) return target1;
        return c;
    }
    void apply(RasterPathPoint &p) const {
        if (vertical)
            p.x = adjust(p.x);
        else
            p.y = adjust(p.y);
    }
};

// Transforms every point of `path` by `m` into `out` (path->length entries)
// and applies the path's hints when all of them are axis-parallel in device
// space.
void TransformPathPoints(const RasterVectorPath *path, const double *m, RasterPathPoint *out);

}  // namespace tavro

struct RasterEdgeSegment {
    double x0, y0, x1, y1;
    double dxdy, dydx;
    int flags;
};

// A path in device pixels as straight segments, for hairline strokes.
class RasterEdgeTable {
public:
    enum : int { flagHorizontal = 1, flagVertical = 2, flagFlipped = 4 };

    RasterEdgeTable(const RasterVectorPath *path, const double *matrix, double flatness);
    ~RasterEdgeTable();
    RasterEdgeTable(const RasterEdgeTable &) = delete;
    RasterEdgeTable &operator=(const RasterEdgeTable &) = delete;

    void addSegment(double x0, double y0, double x1, double y1);

    RasterEdgeSegment *segments;
    int count;
    int capacity;
    double *curveXs;
    double *curveYs;
    int *curveNext;
};
