#pragma once
// The areas of redaction are the annotation model's quads (corners in
// convex order, TQuad::Convex); these meet them with the engine's boxes.
#include <algorithm>
#include <cmath>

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

// The two convex quads share more than an edge or a corner: no edge of
// either separates them by less than slack (separating axes). A glyph
// turned off the axes is tested by its own outline, never its bounds.
inline bool QuadsOverlap(const TQuad &a, const TQuad &b, double slack) {
    for (const TQuad *q : {&a, &b})
        for (int i = 0; i < 4; ++i) {
            const TFPoint &p0 = q->p[i], &p1 = q->p[(i + 1) % 4];
            const double nx = p0.y - p1.y, ny = p1.x - p0.x, length = std::hypot(nx, ny);
            if (!(length > 0)) continue;
            double lo[2] = {INFINITY, INFINITY}, hi[2] = {-INFINITY, -INFINITY};
            for (int k = 0; k < 2; ++k)
                for (const TFPoint &c : (k ? b : a).p) {
                    const double d = (c.x * nx + c.y * ny) / length;
                    lo[k] = std::min(lo[k], d);
                    hi[k] = std::max(hi[k], d);
                }
            if (hi[0] <= lo[1] + slack || hi[1] <= lo[0] + slack) return false;
        }
    return true;
}
