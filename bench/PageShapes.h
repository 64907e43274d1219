#pragma once
// Shapes over a page for the path benchmarks of both devices.
#include <cmath>

namespace tavro::bench {

constexpr int kPageW = 1240, kPageH = 1754;  // A4 at 150 dpi

// A star polygon of many spikes over most of the page, traced into any
// path with moveTo and lineTo (the caller closes it): long slanted edges,
// many crossings per row.
template <class Path>
void TraceStar(Path &p, int spikes) {
    const double cx = kPageW / 2.0, cy = kPageH / 2.0;
    for (int i = 0; i < 2 * spikes; ++i) {
        const double a = M_PI * i / spikes, r = (i & 1) ? 200 : 600;
        const double x = cx + r * std::cos(a), y = cy + r * std::sin(a);
        if (i == 0)
            p.moveTo(x, y);
        else
            p.lineTo(x, y);
    }
}

}  // namespace tavro::bench
