#pragma once
// The rasterizer's path: a flat list of points with one flag byte each.
#include <cstdint>

struct RasterPathPoint {
    double x, y;
};

// Two parallel device-axis edges (segments edge0 and edge1) whose points
// firstPoint..lastPoint are snapped to pixel boundaries by stroke adjustment.
struct RasterPathHint {
    int edge0, edge1, firstPoint, lastPoint;
};

class RasterVectorPath {
public:
    enum : uint8_t {
        flagFirst = 1,   // first point of a subpath
        flagLast = 2,    // last point of a subpath
        flagClosed = 4,  // on the first and last point of a closed subpath
        flagCurve = 8,   // Bezier control point
    };
    enum : int { resultOk = 0, resultNoCurrentPoint = 1, resultMoveAfterMove = 3 };

    explicit RasterVectorPath(int initialCapacity = 0);
    ~RasterVectorPath();
    RasterVectorPath(const RasterVectorPath &) = delete;
    RasterVectorPath &operator=(const RasterVectorPath &) = delete;

    void grow(int extra);
    int moveTo(double x, double y);
    int lineTo(double x, double y);
    int curveTo(double x1, double y1, double x2, double y2, double x3, double y3);
    int close(int force);
    void addHint(int edge0, int edge1, int firstPoint, int lastPoint);
    int append(const RasterVectorPath *other);
    void offset(double dx, double dy);

    bool hasOpenSubpath() const { return subpathStart != length; }
    int getLength() const { return length; }

    RasterPathPoint *points;
    uint8_t *flags;
    int length;
    int capacity;
    int subpathStart;
    int curveCount;
    RasterPathHint *hints;
    int hintCount;
    int hintCapacity;
};
