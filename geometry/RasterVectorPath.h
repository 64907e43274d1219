#pragma once
// The rasterizer's path: a flat list of points with one flag byte each.
#include <cmath>
#include <cstdint>

struct RasterPathPoint {
    double x, y;
};

namespace tavro {

// Line cap and line join styles, numbered as PDF numbers them.
enum RasterLineCap { kLineCapButt = 0, kLineCapRound = 1, kLineCapProjecting = 2 };
enum RasterLineJoin { kLineJoinMiter = 0, kLineJoinRound = 1, kLineJoinBevel = 2 };
// How far a projecting cap's corner reaches, in half line widths (about
// the square root of 2).
constexpr double kProjectingCapReach = 1.414;

// One straight piece of a stroke in user space, as both the span scanner
// and the stroke outline build it.
struct StrokeFrame {
    double ax, ay, bx, by;  // the ends
    double ux, uy;          // unit direction
    double ox, oy;          // half-width offset to the left of the direction
};

// The frame of the segment from a to b for half the line width.
inline StrokeFrame MakeStrokeFrame(const RasterPathPoint &a, const RasterPathPoint &b, double halfWidth) {
    StrokeFrame f;
    f.ax = a.x;
    f.ay = a.y;
    f.bx = b.x;
    f.by = b.y;
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double len = dy == 0 ? std::fabs(dx) : std::sqrt(dx * dx + dy * dy);
    f.ux = dx / len;
    f.uy = dy / len;
    f.ox = -halfWidth * f.uy;
    f.oy = halfWidth * f.ux;
    return f;
}

}  // namespace tavro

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
