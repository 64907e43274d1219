#include "gdiplus/GpMatrix.h"

#include <cmath>

namespace plat {

Matrix Concat(const Matrix &a, const Matrix &b) {
    return Matrix(a.m11 * b.m11 + a.m12 * b.m21, a.m11 * b.m12 + a.m12 * b.m22, a.m21 * b.m11 + a.m22 * b.m21,
                  a.m21 * b.m12 + a.m22 * b.m22, a.dx * b.m11 + a.dy * b.m21 + b.dx,
                  a.dx * b.m12 + a.dy * b.m22 + b.dy);
}

void Matrix::Multiply(const Matrix &other, MatrixOrder order) {
    *this = order == MatrixOrderPrepend ? Concat(other, *this) : Concat(*this, other);
}

void Matrix::Translate(double x, double y, MatrixOrder order) { Multiply(Matrix(1, 0, 0, 1, x, y), order); }

void Matrix::Scale(double sx, double sy, MatrixOrder order) { Multiply(Matrix(sx, 0, 0, sy, 0, 0), order); }

Status Matrix::Invert() {
    const double det = m11 * m22 - m12 * m21;
    if (det == 0 || !std::isfinite(det)) return InvalidParameter;
    const Matrix inv(m22 / det, -m12 / det, -m21 / det, m11 / det, (m21 * dy - m22 * dx) / det,
                     (m12 * dx - m11 * dy) / det);
    *this = inv;
    return Ok;
}

void Matrix::TransformPoint(double *x, double *y) const {
    const double tx = m11 * *x + m21 * *y + dx;
    *y = m12 * *x + m22 * *y + dy;
    *x = tx;
}

void Matrix::TransformPoints(PointF *points, int count) const {
    for (int i = 0; i < count; ++i) {
        double x = points[i].X, y = points[i].Y;
        TransformPoint(&x, &y);
        points[i].X = float(x);
        points[i].Y = float(y);
    }
}

}  // namespace plat
