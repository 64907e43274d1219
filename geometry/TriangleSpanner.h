#pragma once
// Turns a triangle with integer vertices into one horizontal span per
// integer row. The triangle is split at its middle vertex into at most two
// trapezoids with one horizontal side each; the rasterizer's shading fills,
// the image-mask writer and the content rewriter walk their rows. Vertices
// stay within +-2^29 so that their differences fit 32 bits.
#include <cstdint>

// A trapezoid with one horizontal side: flat bottom when y1 == y2 (apex P0,
// left edge P0-P1, right edge P0-P2), otherwise flat top (y0 == y1; left
// edge P0-P2, right edge P1-P2).
struct EdgePairSpanner {
    int32_t x0 = 0, y0 = 0;
    int32_t x1 = 0, y1 = 0;
    int32_t x2 = 0, y2 = 0;
    int32_t dy = 0;   // y2 - y0
    int32_t dxL = 0;  // x difference of the left edge
    int32_t dxR = 0;  // x difference of the right edge

    void Init(int32_t x0A, int32_t y0A, int32_t x1A, int32_t y1A, int32_t x2A, int32_t y2A);
    // The span of row y; no range check: callers ask only for the
    // trapezoid's own rows.
    void GetSpan(int32_t y, int32_t *xl, int32_t *xr) const;
};

struct TriangleSpanner {
    int32_t x0 = 0, y0 = 0;
    int32_t x1 = 0, y1 = 0;
    int32_t x2 = 0, y2 = 0;
    int32_t top = 0;  // y0 after sorting
    int32_t count = 1;
    EdgePairSpanner pairA;  // y0 to y1, or the whole triangle
    EdgePairSpanner pairB;  // y1 to y2 when count is 2

    // Orders the vertices by y; on a horizontal first or last edge the
    // smaller x comes first.
    void SortVertices();
    void Init(int32_t x0A, int32_t y0A, int32_t x1A, int32_t y1A, int32_t x2A, int32_t y2A);
    // False (outputs untouched) when y is above the top vertex or below the
    // bottom one; rows y0 and y2 are included, row y1 belongs to the lower
    // trapezoid.
    bool GetSpan(int32_t y, int32_t *xl, int32_t *xr) const;
};
