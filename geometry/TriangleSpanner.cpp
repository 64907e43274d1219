#include "geometry/TriangleSpanner.h"

#include <utility>

namespace {

// (num * step) / den truncated towards zero. The product is taken in 64
// bits: a 32-bit product overflows for rows and widths of a few tens of
// thousands of pixels, and the quotient always lies between 0 and step.
int32_t ScaleStep(int32_t num, int32_t step, int32_t den) {
    return static_cast<int32_t>(static_cast<int64_t>(num) * step / den);
}

}  // namespace

void EdgePairSpanner::Init(int32_t x0A, int32_t y0A, int32_t x1A, int32_t y1A, int32_t x2A, int32_t y2A) {
    x0 = x0A;
    y0 = y0A;
    x1 = x1A;
    y1 = y1A;
    x2 = x2A;
    y2 = y2A;
    dy = y2 - y0;
    if (y1 == y2) {
        dxL = x1 - x0;
        dxR = x2 - x0;
    } else {
        dxL = x2 - x0;
        dxR = x2 - x1;
    }
}

void EdgePairSpanner::GetSpan(int32_t y, int32_t *xl, int32_t *xr) const {
    if (y1 == y2) {
        if (dy == 0) {
            *xl = x1;
            *xr = x2;
            return;
        }
        *xl = ScaleStep(y - y0, dxL, dy) + x0;
        *xr = ScaleStep(y - y0, dxR, dy) + x0;
        return;
    }
    if (dy == 0) {
        *xl = x0;
        *xr = x1;
        return;
    }
    *xl = ScaleStep(y - y0, dxL, dy) + x0;
    *xr = ScaleStep(y - y1, dxR, dy) + x1;
}

void TriangleSpanner::SortVertices() {
    if (y0 > y1) {
        std::swap(x0, x1);
        std::swap(y0, y1);
    }
    if (y0 > y2) {
        std::swap(x0, x2);
        std::swap(y0, y2);
    }
    if (y1 > y2) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    if (y1 == y2 && x1 > x2) {
        std::swap(x1, x2);
    } else if (y0 == y1 && x0 > x1) {
        std::swap(x0, x1);
    }
}

void TriangleSpanner::Init(int32_t x0A, int32_t y0A, int32_t x1A, int32_t y1A, int32_t x2A, int32_t y2A) {
    pairA = EdgePairSpanner();
    pairB = EdgePairSpanner();
    x0 = x0A;
    y0 = y0A;
    x1 = x1A;
    y1 = y1A;
    x2 = x2A;
    y2 = y2A;
    count = 1;
    SortVertices();
    top = y0;
    if (y1 == y2 || y1 == y0) {
        pairA.Init(x0, y0, x1, y1, x2, y2);
        return;
    }
    // The long edge P0-P2 at row y1; it lies between x0 and x2, so the
    // truncation stays in range.
    const int32_t xm = static_cast<int32_t>(
        static_cast<double>(y1 - y0) / static_cast<double>(y2 - y0) * static_cast<double>(x2 - x0) + x0);
    if (xm < x1) {
        pairA.Init(x0, y0, xm, y1, x1, y1);
        pairB.Init(xm, y1, x1, y1, x2, y2);
    } else {
        pairA.Init(x0, y0, x1, y1, xm, y1);
        pairB.Init(x1, y1, xm, y1, x2, y2);
    }
    count = 2;
}

bool TriangleSpanner::GetSpan(int32_t y, int32_t *xl, int32_t *xr) const {
    if (y < y0 || y > y2) return false;
    if (count > 1 && y >= y1)
        pairB.GetSpan(y, xl, xr);
    else
        pairA.GetSpan(y, xl, xr);
    return true;
}
