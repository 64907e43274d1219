#pragma once
// A quadrilateral with its bounding box, as redaction marks and text
// selections give them. The corners are kept in convex order (one turning
// direction), so a quad given in Z order or as a bow tie still covers the
// whole quadrilateral its four points span.
#include "core/TBox.h"

struct RedactQuad {
    RedactQuad() = default;
    // Corners (x0, y0) .. (x3, y3).
    RedactQuad(double x0, double y0, double x1, double y1, double x2, double y2, double x3, double y3);
    RedactQuad(const RedactQuad &other) = default;
    RedactQuad &operator=(const RedactQuad &other) = default;

    // True when the quad and the box share at least a point (touching
    // counts).
    bool Overlaps(const TBox &box) const;
    // True when every corner of the box lies inside or on the quad.
    bool ContainsRect(const TBox &box) const;
    bool ContainsPoint(double x, double y) const;

    // Each corner through the matrix (a b c d e f), the box recomputed.
    RedactQuad Transformed(const double *m) const;

    double x[4] = {};
    double y[4] = {};
    TBox bounds;

private:
    void orderCorners();
};
