#pragma once
// The bounds of a box through an affine matrix, for every layer that maps a
// bounding box (devices, the interpreter, appearance writers, page editing).

namespace tavro {

// The bounding box of the four corners of box (x0, y0, x1, y1) through the
// matrix m (a, b, c, d, e, f). The first corner (x0, y0) starts the bounds,
// so a broken (NaN) first corner gives NaN bounds the callers' checks refuse.
void MapBoxCorners(const double *m, const double *box, double *xMin, double *yMin, double *xMax, double *yMax);

// The same into out (xMin, yMin, xMax, yMax); out may be box.
void MapBoxCorners(const double *m, const double *box, double *out);

}  // namespace tavro
