#pragma once
// Plane geometry shared by the annotation models, text selections, path
// geometry and the appearance generators: points, lines, segments, angles,
// quadrilaterals and parallelograms in double precision, in whatever units
// the caller works in. Nothing here allocates or links anything of ours.

struct TFPoint {
    double x = 0;
    double y = 0;
};

// 0 when the points are equal, else the Euclidean distance.
double PointDistance(double x1, double y1, double x2, double y2);

// Brings the angle into (-pi, pi] in place.
void NormalizeAngle(double &angle);

// a - b brought into (-pi, pi].
double AngleDelta(double a, double b);

// Whether p lies left of the directed line a -> b (y up); nearly
// horizontal and nearly vertical lines compare coordinates.
bool IsLeftOfEdge(TFPoint a, TFPoint b, TFPoint p);

// A 2 x 2 matrix, row by row.
struct TMatrix2x2 {
    double m11 = 1, m12 = 0, m21 = 0, m22 = 1;
};

// m = m x k.
void MultiplyMatrix2x2(TMatrix2x2 &m, const TMatrix2x2 &k);

// The line a x + b y + c = 0; made from points or a point and an angle it
// is normalised: a = 1, or a = 0 and b = 1.
class TLine {
public:
    TLine() = default;
    TLine(TFPoint p, TFPoint q);
    TLine(TFPoint p, double angle);
    void SetThroughPoints(double x1, double y1, double x2, double y2);

    virtual TLine Perpendicular(TFPoint p) const;
    virtual TFPoint ProjectPoint(TFPoint p) const;
    // (0, 0) when the lines do not meet (for a segment: when it does not
    // reach the other line).
    virtual TFPoint Intersect(const TLine &other) const;
    virtual double DistanceTo(TFPoint p) const;
    virtual bool Crosses(const TLine &other) const;

    double a = 0, b = 0, c = 0;
};

// A segment from (x1, y1) to (x2, y2) with the line through its points.
class TLineSeg : public TLine {
public:
    TLineSeg() = default;
    TLineSeg(TFPoint start, TFPoint end);
    TLineSeg(double sx, double sy, double ex, double ey) : TLineSeg(TFPoint{sx, sy}, TFPoint{ex, ey}) {}

    double DistanceTo(TFPoint p) const override;
    bool Crosses(const TLine &other) const override;
    // Collinear segments never intersect; touching at an end does.
    virtual bool IntersectsSegment(const TLineSeg &s) const;
    // 1 left of the segment (counter-clockwise, y up) or on its line beyond
    // the end, -1 right of it or before the start, 0 on it (ends included).
    int ClassifyPoint(double x, double y) const;

    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

// A quadrilateral p0 p1 p2 p3 with its bounding box; rectangles are
// x0, y0, x1, y1 with x0 <= x1 and y0 <= y1. The tests against rectangles
// take the corners counter-clockwise, as Convex gives them.
struct TQuad {
    TQuad() : TQuad(nullptr) {}
    // Eight numbers x0, y0 ... x3, y3; null gives all corners at (0, 0).
    explicit TQuad(const double *coords);
    TQuad(TFPoint p0, TFPoint p1, TFPoint p2, TFPoint p3);
    // The four points in convex order, counter-clockwise (their hull): a
    // quad given in QuadPoints' Z order or as a bow tie covers the whole
    // quadrilateral its points span. A point inside the triangle of the
    // other three gives way to a repeated hull corner.
    static TQuad Convex(const double *coords);

    // Inside or on an edge (a convex quad, either way round).
    bool ContainsPoint(double x, double y) const;
    // Each corner through the matrix (a b c d e f), in convex order again.
    TQuad Transformed(const double *m) const;

    bool ContainsRect(const double *r) const;
    bool EdgesCrossRect(const double *r) const;
    bool Overlaps(const double *r) const;

    TFPoint p[4];
    double xMin = 0, yMin = 0, xMax = 0, yMax = 0;

private:
    void ComputeBounds();
    // Every corner is a corner of the bounding box: the quad is its box.
    bool IsAxisAligned() const;
};

// A parallelogram: origin, side vector v (across the text line) and base
// vector h (along it). Corners: origin, +h, +h+v, +v.
struct TOrientedBox {
    double x1 = 0, y1 = 0;
    double vx = 0, vy = 0;
    double hx = 0, hy = 0;

    // x0, y0, x1, y1.
    void GetBounds(double *out) const;
    bool HitTest(double x, double y) const;
};
