#include "gdiplus/GpImageAttributes.h"

#include <cmath>

namespace plat {

namespace {

uint8_t ToByte(float v) {
    if (!(v > 0)) return 0;
    if (v >= 1) return 255;
    return uint8_t(std::lround(v * 255));
}

bool InRange(uint8_t v, uint8_t a, uint8_t b) { return v >= (a < b ? a : b) && v <= (a < b ? b : a); }

}  // namespace

void ImageAttributes::Apply(ARGB *pixels, int count) const {
    const auto &m = colorMatrix.m;
    for (int i = 0; i < count; ++i) {
        const ARGB c = pixels[i];
        if (hasKey && InRange(RedOf(c), RedOf(keyLow), RedOf(keyHigh)) &&
            InRange(GreenOf(c), GreenOf(keyLow), GreenOf(keyHigh)) &&
            InRange(BlueOf(c), BlueOf(keyLow), BlueOf(keyHigh))) {
            pixels[i] = 0;
            continue;
        }
        if (!hasMatrix) continue;
        const float v[4] = {RedOf(c) / 255.0f, GreenOf(c) / 255.0f, BlueOf(c) / 255.0f, AlphaOf(c) / 255.0f};
        float out[4];
        for (int j = 0; j < 4; ++j)
            out[j] = v[0] * m[0][j] + v[1] * m[1][j] + v[2] * m[2][j] + v[3] * m[3][j] + m[4][j];
        pixels[i] = MakeARGB(ToByte(out[3]), ToByte(out[0]), ToByte(out[1]), ToByte(out[2]));
    }
}

}  // namespace plat
