#pragma once
// An independent area oracle for polygon operations: point sampling on a
// grid with the even-odd rule over straight outlines, with no code shared
// with the operations under test.
#include <cmath>
#include <functional>
#include <vector>

namespace tavro::test {

struct Poly {
    std::vector<double> xy;  // x0, y0, x1, y1, ... (implicitly closed)
};

// Even-odd inside test over the given outlines.
inline bool InsideEvenOdd(const std::vector<Poly> &polys, double x, double y) {
    bool in = false;
    for (const Poly &p : polys) {
        size_t n = p.xy.size() / 2;
        for (size_t i = 0, j = n - 1; i < n; j = i++) {
            double xi = p.xy[2 * i], yi = p.xy[2 * i + 1], xj = p.xy[2 * j], yj = p.xy[2 * j + 1];
            if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) in = !in;
        }
    }
    return in;
}

// Counts grid samples (cell centres, `step` apart over the box) where the two
// predicates disagree, and where the first holds.
struct SampleCounts {
    long differ = 0;
    long inside = 0;
    long total = 0;
};

inline SampleCounts CompareSamples(double x0, double y0, double x1, double y1, double step,
                                   const std::function<bool(double, double)> &a,
                                   const std::function<bool(double, double)> &b) {
    SampleCounts c;
    for (double y = y0 + step / 2; y < y1; y += step)
        for (double x = x0 + step / 2; x < x1; x += step) {
            bool ia = a(x, y), ib = b(x, y);
            c.inside += ia;
            c.differ += ia != ib;
            ++c.total;
        }
    return c;
}

// Signed area by the shoelace formula (counter-clockwise positive, y up).
inline double SignedArea(const Poly &p) {
    double s = 0;
    size_t n = p.xy.size() / 2;
    for (size_t i = 0, j = n - 1; i < n; j = i++) s += p.xy[2 * j] * p.xy[2 * i + 1] - p.xy[2 * i] * p.xy[2 * j + 1];
    return s / 2;
}

}  // namespace tavro::test
