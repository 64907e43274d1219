#pragma once
// The areas of redaction are the annotation model's quads (corners in
// convex order, TQuad::Convex); these meet them with the engine's boxes.
#include "core/TBox.h"
#include "geometry/PlaneGeometry.h"

inline TBox QuadBounds(const TQuad &q) { return TBox(q.xMin, q.yMin, q.xMax, q.yMax); }

// The quad and the box share a point (touching counts).
inline bool QuadOverlaps(const TQuad &q, const TBox &b) {
    const double r[4] = {b.x0, b.y0, b.x1, b.y1};
    return q.Overlaps(r);
}

// The box lies inside the quad.
inline bool QuadContains(const TQuad &q, const TBox &b) {
    const double r[4] = {b.x0, b.y0, b.x1, b.y1};
    return q.ContainsRect(r);
}

// A quad of the corners (x0, y0) .. (x3, y3) in convex order.
inline TQuad ConvexQuad(double x0, double y0, double x1, double y1, double x2, double y2, double x3, double y3) {
    const double c[8] = {x0, y0, x1, y1, x2, y2, x3, y3};
    return TQuad::Convex(c);
}
