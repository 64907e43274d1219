#pragma once
// How images are recoloured while they are drawn: a 5 x 5 colour matrix
// over straight (r, g, b, a, 1) row vectors in 0..1 and a colour-key range
// whose pixels become transparent.
#include "gdiplus/GpTypes.h"

namespace plat {

struct ColorMatrix {
    float m[5][5] = {{1, 0, 0, 0, 0}, {0, 1, 0, 0, 0}, {0, 0, 1, 0, 0}, {0, 0, 0, 1, 0}, {0, 0, 0, 0, 1}};
};

class ImageAttributes {
public:
    void SetColorMatrix(const ColorMatrix &matrix) {
        colorMatrix = matrix;
        hasMatrix = true;
    }
    void ClearColorMatrix() { hasMatrix = false; }
    // A pixel whose red, green and blue each lie within the bounds of low
    // and high (inclusive; alpha is not compared) is drawn transparent.
    void SetColorKey(ARGB low, ARGB high) {
        keyLow = low;
        keyHigh = high;
        hasKey = true;
    }
    void ClearColorKey() { hasKey = false; }

    bool IsIdentity() const { return !hasMatrix && !hasKey; }
    // Applies the key, then the matrix, to straight pixels.
    void Apply(ARGB *pixels, int count) const;

    bool hasMatrix = false, hasKey = false;
    ColorMatrix colorMatrix;
    ARGB keyLow = 0, keyHigh = 0;
};

}  // namespace plat
