#pragma once
// The sections of a transformed image's or mask's parallelogram between its
// vertices, top to bottom, which the image and stencil fills walk row by
// row: each has rows y0..y1, a left edge from vertex a0 to a1 and a right
// edge from b0 to b1.
#include <cmath>
#include <cstdint>

namespace tavro {

struct ParallelogramSection {
    int64_t y0, y1;
    int a0, a1, b0, b1;
};

// Vertices closer than this in y lie on one row.
constexpr double kParallelogramSameRow = 0.000001;

// Splits the parallelogram of the four vertices (in order round it) into
// one section (a side lies on a row) or three, into `sections`, and gives
// the count. Rows come from the fill's rounding: first(y) is the first row
// of a section beginning at y, end(y) one past the last row of a section
// ending at y; flatFirst and flatEnd do the same for the one-section case.
// A parallelogram one row high gets a row more, and *thin is set: the
// caller then clips each row.
template <class First, class End, class FlatFirst, class FlatEnd>
int SplitParallelogram(const double *vx, const double *vy, First first, End end, FlatFirst flatFirst, FlatEnd flatEnd,
                       ParallelogramSection *sections, bool *thin) {
    int t = 0;
    for (int k = 1; k < 4; ++k)
        if (vy[k] < vy[t]) t = k;
    {
        const int prev = (t + 3) & 3;
        if (std::fabs(vy[t] - vy[prev]) <= kParallelogramSameRow && vy[(t + 1) & 3] > vy[prev]) t = prev;
    }
    const int tp = (t + 1) & 3, t2 = (t + 2) & 3, tm = (t + 3) & 3;
    int count;
    if (std::fabs(vy[t] - vy[tp]) <= kParallelogramSameRow) {
        count = 1;
        const bool right = vx[tp] > vx[t];
        sections[0] = {flatFirst(vy[t]), int64_t(flatEnd(vy[t2])) - 1, right ? t : tp, right ? tm : t2, right ? tp : t,
                       right ? t2 : tm};
    } else {
        count = 3;
        const bool tmIsLeft = !(vx[tm] > vx[tp]);
        const int L = tmIsLeft ? tm : tp, R = tmIsLeft ? tp : tm;
        sections[0] = {first(vy[t]), 0, t, L, t, R};
        sections[2] = {0, int64_t(end(vy[t2])) - 1, L, t2, R, t2};
        if (vy[tm] > vy[tp]) {
            const int64_t y0 = first(vy[tp]);
            sections[2].y0 = end(vy[tm]);
            sections[1] =
                tmIsLeft ? ParallelogramSection{y0, 0, t, tm, tp, t2} : ParallelogramSection{y0, 0, tp, t2, t, tm};
        } else {
            const int64_t y0 = first(vy[tm]);
            sections[2].y0 = end(vy[tp]);
            sections[1] =
                tmIsLeft ? ParallelogramSection{y0, 0, tm, t2, t, tp} : ParallelogramSection{y0, 0, t, tp, tm, t2};
        }
        sections[0].y1 = sections[1].y0 - 1;
        sections[1].y1 = sections[2].y0 - 1;
    }
    *thin = false;
    if (count == 1 && sections[0].y0 == sections[0].y1) {
        ++sections[0].y1;
        *thin = true;
    } else if (count == 3 && sections[0].y0 == sections[2].y1) {
        ++sections[1].y1;
        *thin = true;
    }
    return count;
}

}  // namespace tavro
