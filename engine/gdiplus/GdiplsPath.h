#pragma once
// The GDI+ device's path: points in device space with one flag byte each
// (the flag bits of the interpreter's paths), converted into layer paths
// for drawing.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "gdiplus/GpPath.h"

class RasterFont;
class RasterVectorPath;

enum GdiplsPathFlag : uint8_t {
    gdiplsPathFirst = 1,
    gdiplsPathLast = 2,
    gdiplsPathClosed = 4,
    gdiplsPathCurve = 8,
};

struct GdiplsPoint {
    double x, y;
};

class GdiplsPath {
public:
    explicit GdiplsPath(int capacity = 0);
    // A glyph outline (device pixels, y up) with y negated.
    explicit GdiplsPath(const RasterVectorPath *glyphPath);

    // Room for n more points: the capacity starts at 32 and doubles.
    void grow(int n);
    // Starts a subpath; after a start point that has nothing after it yet,
    // the new point is dropped (the first one stays).
    void moveTo(double x, double y);
    // 1 without a current point (nothing added), else 0.
    int lineTo(double x, double y);
    int curveTo(double x1, double y1, double x2, double y2, double x3, double y3);
    // Closes the current subpath with a line back to its start unless the
    // last point is the start.
    void close();
    void append(const GdiplsPath &other);
    void offset(double dx, double dy);
    // Figures, lines, Beziers and closings into a layer path.
    void addToGdiplusPath(plat::GraphicsPath *path) const;

    int getLength() const { return int(points.size()); }
    int getCapacity() const { return capacity; }
    int getSubpathStart() const { return subpathStart; }
    const GdiplsPoint &point(int i) const { return points[size_t(i)]; }
    uint8_t flag(int i) const { return flags[size_t(i)]; }

private:
    void add(double x, double y, uint8_t flag);

    std::vector<GdiplsPoint> points;
    std::vector<uint8_t> flags;
    int capacity = 0;
    int subpathStart = 0;
};

// The glyph outline of code in device pixels (y down) at (dx, dy), or null.
std::unique_ptr<GdiplsPath> GdiplsGlyphOutline(RasterFont *font, int code, double dx, double dy);
