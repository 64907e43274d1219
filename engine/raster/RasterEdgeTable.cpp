#include "raster/RasterEdgeTable.h"

#include <cstdlib>
#include <vector>

#include "core/Memory.h"

namespace tavro {

void TransformPathPoints(const RasterVectorPath *path, const double *m, RasterPathPoint *out) {
    const int n = path->length;
    for (int i = 0; i < n; ++i) {
        const double x = path->points[i].x, y = path->points[i].y;
        out[i].x = m[0] * x + m[2] * y + m[4];
        out[i].y = m[1] * x + m[3] * y + m[5];
    }
    if (path->hintCount <= 0 || n <= 0) return;
    std::vector<RasterStrokeAdjust> records(static_cast<size_t>(path->hintCount));
    for (int h = 0; h < path->hintCount; ++h) {
        const RasterPathHint &hint = path->hints[h];
        // A hint that names points the path lacks is as unusable as a slanted one.
        if (hint.edge0 < 0 || hint.edge0 >= n || hint.edge1 < 0 || hint.edge1 >= n) return;
        const RasterPathPoint &a0 = out[hint.edge0], &a1 = out[hint.edge0 + 1 < n ? hint.edge0 + 1 : hint.edge0];
        const RasterPathPoint &b0 = out[hint.edge1], &b1 = out[hint.edge1 + 1 < n ? hint.edge1 + 1 : hint.edge1];
        RasterStrokeAdjust &r = records[static_cast<size_t>(h)];
        if (a0.x == a1.x && b0.x == b1.x) {
            r.vertical = 1;
            r.setEdges(a0.x, b0.x);
        } else if (a0.y == a1.y && b0.y == b1.y) {
            r.vertical = 0;
            r.setEdges(a0.y, b0.y);
        } else {
            return;  // a slanted hint: the path is drawn unadjusted
        }
        r.firstPoint = hint.firstPoint < 0 ? 0 : (hint.firstPoint >= n ? n - 1 : hint.firstPoint);
        r.lastPoint = hint.lastPoint < 0 ? 0 : (hint.lastPoint >= n ? n - 1 : hint.lastPoint);
    }
    for (const RasterStrokeAdjust &r : records)
        for (int i = r.firstPoint; i <= r.lastPoint; ++i) r.apply(out[i]);
}

}  // namespace tavro

RasterEdgeTable::RasterEdgeTable(const RasterVectorPath *path, const double *matrix, double flatness)
    : segments(nullptr), count(0), capacity(0), curveXs(nullptr), curveYs(nullptr), curveNext(nullptr) {
    const int n = path->length;
    if (n <= 0) return;
    RasterPathPoint *pts = static_cast<RasterPathPoint *>(AllocArray(n, sizeof(RasterPathPoint)));
    tavro::TransformPathPoints(path, matrix, pts);
    double cx = 0, cy = 0;
    int i = 0;
    while (i < n) {
        const uint8_t f = path->flags[i];
        if (f & RasterVectorPath::flagFirst) {
            cx = pts[i].x, cy = pts[i].y;
            ++i;
        } else if ((f & RasterVectorPath::flagCurve) && i + 2 < n) {
            tavro::EnsureCurveScratch(curveXs, curveYs, curveNext);
            tavro::FlattenCurve(curveXs, curveYs, curveNext, cx, cy, pts[i].x, pts[i].y, pts[i + 1].x, pts[i + 1].y,
                                pts[i + 2].x, pts[i + 2].y, flatness, nullptr,
                                [this](double xa, double ya, double xb, double yb) { addSegment(xa, ya, xb, yb); });
            cx = pts[i + 2].x, cy = pts[i + 2].y;
            i += 3;
        } else {
            addSegment(cx, cy, pts[i].x, pts[i].y);
            cx = pts[i].x, cy = pts[i].y;
            ++i;
        }
    }
    free(pts);
}

RasterEdgeTable::~RasterEdgeTable() {
    free(segments);
    free(curveXs);
    free(curveYs);
    free(curveNext);
}

void RasterEdgeTable::addSegment(double x0, double y0, double x1, double y1) {
    if (count == capacity) {
        if (capacity >= tavro::kMaxEdgeSegments) return;
        capacity = capacity > 0 ? 2 * capacity : 32;
        segments = static_cast<RasterEdgeSegment *>(ReallocArray(segments, capacity, sizeof(RasterEdgeSegment)));
    }
    RasterEdgeSegment &s = segments[count++];
    s.x0 = x0, s.y0 = y0, s.x1 = x1, s.y1 = y1;
    s.flags = 0;
    s.dxdy = s.dydx = 0;
    if (y0 == y1) s.flags |= flagHorizontal;
    if (x0 == x1) s.flags |= flagVertical;
    if (y0 > y1) s.flags |= flagFlipped;
    if (!(s.flags & (flagHorizontal | flagVertical))) {
        s.dxdy = (x1 - x0) / (y1 - y0);
        s.dydx = 1.0 / s.dxdy;
    }
}
