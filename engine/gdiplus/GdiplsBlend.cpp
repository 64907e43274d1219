// The blend modes of the GDI+ device on byte colours (blue, green, red for
// three components).
#include <cmath>
#include <cstdlib>

#include "gdiplus/GdiplsCanvas.h"
#include "raster/RasterBlend.h"
#include "raster/RasterPixmap.h"

namespace {

typedef int (*Separable)(int s, int b);

int Multiply(int s, int b) { return s * b / 255; }
int Screen(int s, int b) { return s + b - s * b / 255; }
int HardLight(int s, int b) { return s >= 128 ? 255 - 2 * (255 - s) * (255 - b) / 255 : 2 * s * b / 255; }
int Overlay(int s, int b) { return HardLight(b, s); }
int Darken(int s, int b) { return s < b ? s : b; }
int Lighten(int s, int b) { return s > b ? s : b; }
int ColorDodge(int s, int b) { return s == 255 ? 255 : std::min(b * 255 / (255 - s), 255); }
int ColorBurn(int s, int b) {
    if (s == 0) return 0;
    const int x = (255 - b) * 255 / s;
    return x > 255 ? 0 : 255 - x;
}
int SoftLight(int s, int b) {
    if (s < 128) return b - (255 - 2 * s) * b * (255 - b) / 65025;
    const int x = b < 64 ? ((16 * b - 3060) * b / 255 + 1020) * b / 255 : int(std::sqrt(255.0 * b));
    return b + (2 * s - 255) * (x - b) / 255;
}
int Difference(int s, int b) { return std::abs(s - b); }
int Exclusion(int s, int b) { return s + b - 2 * s * b / 255; }

template <Separable F>
void Blend(const uint8_t *s, const uint8_t *b, uint8_t *r, int count) {
    for (int i = 0; i < count; ++i) r[i] = uint8_t(F(s[i], b[i]));
}

// The non-separable modes read red, green, blue from the third, second and
// first byte; one component gives the backdrop.
template <RasterBlendFunc F>
void BlendRgb(const uint8_t *s, const uint8_t *b, uint8_t *r, int count) {
    if (count < 3) {
        r[0] = b[0];
        return;
    }
    const uint8_t sr[3] = {s[2], s[1], s[0]}, br[3] = {b[2], b[1], b[0]};
    uint8_t out[3];
    F(sr, br, out, tavro::kRasterRGB8);
    r[0] = out[2];
    r[1] = out[1];
    r[2] = out[0];
}

}  // namespace

GdiplsBlendFunc GdiplsBlendFunction(int mode) {
    static const GdiplsBlendFunc table[16] = {
        nullptr,
        Blend<Multiply>,
        Blend<Screen>,
        Blend<Overlay>,
        Blend<Darken>,
        Blend<Lighten>,
        Blend<ColorDodge>,
        Blend<ColorBurn>,
        Blend<HardLight>,
        Blend<SoftLight>,
        Blend<Difference>,
        Blend<Exclusion>,
        BlendRgb<BlendHue>,
        BlendRgb<BlendSaturation>,
        BlendRgb<BlendColor>,
        BlendRgb<BlendLuminosity>,
    };
    return mode >= 0 && mode < 16 ? table[mode] : nullptr;
}
