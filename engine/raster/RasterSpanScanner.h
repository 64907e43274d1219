#pragma once
// Scan converter of paths and wide strokes into per-row intersection lists:
// spans of a row, 4 x 4 anti-aliased coverage rows, point tests. Clip regions
// keep finished scanners as their clip paths.
#include <cstdint>

#include "geometry/RasterVectorPath.h"

class RasterPixmap;

namespace tavro {

// Anti-aliased scanning samples every pixel on a kAASize x kAASize grid.
constexpr int kAASize = 4;
constexpr int kAAShift = 2;
static_assert(kAASize == 1 << kAAShift);

}  // namespace tavro

// On row y the boundary covers columns x0..x1 (x1 = x0 - 1 when it lies
// exactly on a column boundary); count is its winding share.
struct RasterIntersection {
    int y, x0, x1, count;
};

// What an anti-aliased scan of one axis-aligned rectangle gives, worked
// out without scanning (RectangleSamples below): every covered sample row
// holds the same run of columns.
struct RasterRectangleSamples {
    int rowLo, rowHi;  // covered sample rows, inside the clip's rows
    int colLo, colHi;  // covered sample columns, kept within one of the clip's
    // The pixel box the scan reports (its bounding box, rows within the clip).
    int boxX0, boxY0, boxX1, boxY1;
};

namespace tavro {

// True when path under matrix is a single closed subpath of four edges along
// the device axes with some area; out is then what an anti-aliased scan
// clipped to the pixel box would give (rowLo > rowHi when it covers
// nothing). Other paths give false and are scanned.
bool RectangleSamples(const RasterVectorPath *path, const double *matrix, int clipYMin, int clipYMax, int clipXMin,
                      int clipXMax, RasterRectangleSamples *out);

}  // namespace tavro

class RasterSpanScanner {
public:
    // The clip bounds are the integer pixel bounds of the current clip.
    RasterSpanScanner(int evenOdd, int antialias, int clipYMin, int clipYMax, int clipXMin, int clipXMax);
    ~RasterSpanScanner();
    RasterSpanScanner(const RasterSpanScanner &) = delete;
    RasterSpanScanner &operator=(const RasterSpanScanner &) = delete;

    void addPath(const RasterVectorPath *path, double flatness, const double *matrix);
    void addStroke(const RasterVectorPath *path, const double *matrix, int lineCap, int lineJoin, int strokeAdjust,
                   double flatness, double lineWidth, double miterLimit);
    // Device pixels; scaled to samples here when anti-aliased.
    void addSegment(double x0, double y0, double x1, double y1);
    void addCurve(double x0, double y0, double x1, double y1, double x2, double y2, double x3, double y3);
    void finish();

    void coverageBounds(int &x0, int &y0, int &x1, int &y1) const;
    // Scanner units (samples when anti-aliased).
    bool test(int x, int y) const;
    bool containsPixel(int x, int y) const { return test(x, y); }
    bool nextSpan(int y, int &x0, int &x1);
    void fillCoverageRow(RasterPixmap *coverageBuffer, int &x0, int &x1, int y) const;
    void maskCoverageRow(RasterPixmap *coverageBuffer, int &x0, int &x1, int y) const;
    bool trimSpan(uint8_t *rowShape, int y, int x0, int x1) const;

    int evenOdd;
    int antialias;
    int xMin, yMin, xMax, yMax;                  // what was added, in scanner units; empty when xMin > xMax
    int clipYMin, clipYMax, clipXMin, clipXMax;  // in scanner units
    int pixelClipYMin, pixelClipYMax, pixelClipXMin, pixelClipXMax;
    // Halvings of a curve far larger than the clip (see addCurve).
    static constexpr int kMaxCurveSplits = 24;
    static constexpr double kCurveSplitRatio = 4;
    static constexpr double kCurveSplitSlack = 64;
    int curveSplitDepth = 0;
    RasterIntersection *intersections;
    int intersectionCount;
    int intersectionCapacity;
    int *rowStart;
    int cursorRow, cursorIndex, cursorCount;
    double *curveXs;
    double *curveYs;
    int *curveNext;

    // Wide-stroke state.
    double strokeMatrix[6];
    double flatness;  // of the path or stroke being added
    double strokeWidth;
    int strokeCap, strokeJoin, strokeAdjustOn;
    double strokeMiterLimit;
    double strokeExtent;
    // Set once one piece of the stroke covers the whole clip: the clip
    // rectangle then stands for the rest of the stroke.
    bool strokeCoversClip = false;

private:
    inline bool inside(int count) const { return evenOdd ? (count & 1) != 0 : count != 0; }
    inline void addIntersection(int y, int x0, int x1, int count);
    inline void extendBox(int x, int y);
    template <class F>
    void walkRow(int y, F &&f) const;

    struct StrokeSegment;
    void strokeSubpath(const RasterPathPoint *pts, int n, bool closed);
    void strokeJoinAt(const StrokeSegment &prev, const StrokeSegment &cur);
    void strokeDot(double x, double y);
    bool strokeCulled(double x0, double y0, double x1, double y1) const;
    void toDevice(double x, double y, double &dx, double &dy) const {
        dx = strokeMatrix[0] * x + strokeMatrix[2] * y + strokeMatrix[4];
        dy = strokeMatrix[1] * x + strokeMatrix[3] * y + strokeMatrix[5];
    }
    void addPolygon(const double *xy, int n);
    // True when the piece from a to b (user space; half width h, extended
    // by h at a projecting end, a capsule with round ends) holds every
    // corner of the clip.
    bool pieceCoversClip(const RasterPathPoint &a, const RasterPathPoint &b, bool startCap, bool endCap) const;
    // Adds the clip rectangle turning the way the stroke's pieces turn.
    void addClipRectangle();

    int bbXMin, bbYMin, bbXMax, bbYMax;
    bool full;                      // stopped taking intersections (size bound)
    RasterPathPoint *strokePoints;  // one flattened subpath, reused
    int strokePointCapacity;
};
