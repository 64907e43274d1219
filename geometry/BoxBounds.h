#pragma once
// The bounds of a box through an affine matrix, for every layer that maps a
// bounding box (devices, the interpreter, appearance writers, page editing).

namespace tavro {

// The bounding box of the four corners of box (x0, y0, x1, y1) through the
// matrix m (a, b, c, d, e, f). A coordinate that comes out NaN (infinite
// terms of both signs) is passed over, whichever corner it is; a bound is
// NaN only when it is NaN at all four corners.
void MapBoxCorners(const double *m, const double *box, double *xMin, double *yMin, double *xMax, double *yMax);

// The same into out (xMin, yMin, xMax, yMax); out may be box.
void MapBoxCorners(const double *m, const double *box, double *out);

}  // namespace tavro
