#pragma once
// The current path of a graphics state: one growable array of points with
// one flag byte each, and its bounding box in user space. Shared by
// reference count once a painting operation keeps it.
#include <cstdint>

#include "core/RefPtr.h"

enum GfxPathFlag : uint8_t {
    pathFirst = 1,   // first point of a subpath
    pathLast = 2,    // last point of a subpath
    pathClosed = 4,  // the subpath is closed (on its first and last points)
    pathCurve = 8,   // Bezier control point
};

class GfxPathData {
public:
    GfxPathData() = default;
    GfxPathData(const GfxPathData &) = delete;
    GfxPathData &operator=(const GfxPathData &) = delete;

    // A new path with the same points, flags, subpath start and box, its
    // capacity equal to its length.
    tavro::RefPtr<GfxPathData> copy() const;

    void addRef();
    // Drops one reference; frees both arrays and the path at 0.
    void release();
    int32_t getRefCount() const { return refCount; }

    // Room for n more points.
    void reserve(int n);
    // Starts a subpath (replacing a start point that has nothing after it).
    void moveTo(double x, double y);
    void lineTo(double x, double y);
    void curveTo(double x1, double y1, double x2, double y2, double x3, double y3);
    void closePath();
    // Drops a trailing lone start point and shrinks the arrays to the length.
    void compact();
    // Empties the path; arrays of a modest size are kept for the next one.
    void clear();

    int getLength() const { return length; }
    int getCapacity() const { return capacity; }
    int getSubpathStart() const { return subpathStart; }
    double getX(int i) const { return points[2 * i]; }
    double getY(int i) const { return points[2 * i + 1]; }
    const double *getPoints() const { return points; }
    uint8_t getFlags(int i) const { return flags[i]; }
    const uint8_t *getFlagArray() const { return flags; }
    // The box of the points that belong to segments (user space).
    void getBBox(double *xMinA, double *yMinA, double *xMaxA, double *yMaxA) const {
        *xMinA = xMin;
        *yMinA = yMin;
        *xMaxA = xMax;
        *yMaxA = yMax;
    }
    bool isEmpty() const { return length == 0; }

private:
    ~GfxPathData();
    void append(double x, double y, uint8_t flag);
    void addToBox(double x, double y);
    // A lone start point enters the box once a segment leaves it; after a
    // close, a segment starts a new subpath at the closing point.
    void beginSegment();

    int32_t refCount = 1;
    double *points = nullptr;
    uint8_t *flags = nullptr;
    int length = 0;
    int capacity = 0;
    int subpathStart = 0;
    double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    bool hasBox = false;
};
