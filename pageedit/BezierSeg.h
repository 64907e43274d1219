#pragma once
// One straight or cubic segment of an outline, with the evaluation,
// splitting, measuring and extremum searches that outlines need, and the
// intersection of two segments into crossing records.
#include <array>
#include <cstdint>

#include "core/TBox.h"
#include "geometry/PlaneGeometry.h"

#include "pageedit/PolygonEdge.h"

struct TBezierSeg {
    TFPoint p0, p1, p2, p3;
    TBox box;  // of the control polygon: x0 = xmin, y0 = ymin, x1 = xmax, y1 = ymax
    int isLine = 0;

    TBezierSeg() = default;
    TBezierSeg(TFPoint a, TFPoint b, TFPoint c, TFPoint d);

    void InitCubic(TFPoint a, TFPoint b, TFPoint c, TFPoint d);
    void InitLine(TFPoint a, TFPoint b);

    TFPoint PointAt(double t) const;
    // The two halves at t.
    std::array<TBezierSeg, 2> SplitAt(double t) const;
    // The two halves at t without allocating.
    void SplitInto(double t, TBezierSeg &first, TBezierSeg &second) const;

    double Length() const;
    int Flatness() const;
    // Grows box to hold the curve's bulge (the on-curve geometry).
    void ExtendBox(TBox &bounds) const;

    // Subdivision searches: the parameter of the best place found, or -1;
    // best is updated when a better place is found.
    double FindMaxY(double tol, double &best) const;
    double FindMinY(double tol, double &best) const;
    double FindMaxX(double tol, double &best) const;
    double FindMinX(double tol, double &best) const;
    // The same, restricted to sub-pieces whose box straddles the line at y.
    double FindMaxXAt(double y, double tol, double &best) const;
    double FindMinXAt(double y, double tol, double &best) const;

private:
    void computeBox();
};

double SubdivisionLength(int depth, TFPoint p0, TFPoint p1, TFPoint p2, TFPoint p3);

// Appends the crossings of A (over parameters tA0..tA1) and B (tB0..tB1) to
// list as new PolygonEdge records; returns how many were appended.
int IntersectSegments(PolygonEdgeList &list, float tA0, const TBezierSeg &A, const TBezierSeg &B, float tA1, float tB0,
                      float tB1, int depth);

// 0: the segments a1-a2 and b1-b2 do not meet; 1: they meet at out;
// 2: they are collinear (out untouched).
int SegmentIntersect(TFPoint &out, TFPoint a1, TFPoint a2, TFPoint b1, TFPoint b2);
