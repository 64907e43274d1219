#pragma once
// An affine transform of the layer: x' = m11 x + m21 y + dx,
// y' = m12 x + m22 y + dy.
#include "gdiplus/GpTypes.h"

namespace plat {

enum MatrixOrder : int { MatrixOrderPrepend = 0, MatrixOrderAppend = 1 };

struct Matrix {
    double m11 = 1, m12 = 0, m21 = 0, m22 = 1, dx = 0, dy = 0;

    Matrix() = default;
    Matrix(double a, double b, double c, double d, double e, double f) : m11(a), m12(b), m21(c), m22(d), dx(e), dy(f) {}

    bool IsIdentity() const { return m11 == 1 && m12 == 0 && m21 == 0 && m22 == 1 && dx == 0 && dy == 0; }
    // Prepend applies other before this transform, Append after it.
    void Multiply(const Matrix &other, MatrixOrder order = MatrixOrderPrepend);
    void Translate(double x, double y, MatrixOrder order = MatrixOrderPrepend);
    void Scale(double sx, double sy, MatrixOrder order = MatrixOrderPrepend);
    // InvalidParameter (and no change) when the transform is singular.
    Status Invert();
    void TransformPoint(double *x, double *y) const;
    void TransformPoints(PointF *points, int count) const;
};

// The product that applies first, then second.
Matrix Concat(const Matrix &first, const Matrix &second);

}  // namespace plat
