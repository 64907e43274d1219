#include "raster/RasterBlend.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "content/GfxColorSpace.h"

namespace {

inline int Components(int mode) { return mode >= 2 ? 3 : 1; }
// x / 255 rounded, for 0 <= x <= 255 * 255 * 2.
inline int M(int x) { return (x + (x >> 8) + 128) >> 8; }
// v * w / 255 rounded.
inline int W(int v, int w) {
    const int t = v * w + 128;
    return ((t >> 8) + t) >> 8;
}

template <class F>
inline void Separable(const uint8_t *src, const uint8_t *dest, uint8_t *blend, int mode, F f) {
    const int n = Components(mode);
    for (int i = 0; i < n; ++i) blend[i] = static_cast<uint8_t>(f(src[i], dest[i]));
}

}  // namespace

void BlendMultiply(const uint8_t *src, const uint8_t *dest, uint8_t *blend, int mode) {
    Separable(src, dest, blend, mode, [](int s, int d) { return M(s * d); });
}

void BlendScreen(const uint8_t *src, const uint8_t *dest, uint8_t *blend, int mode) {
    Separable(src, dest, blend, mode, [](int s, int d) { return s + d - M(s * d); });
}

void BlendOverlay(const uint8_t *src, const uint8_t *dest, uint8_t *blend, int mode) {
    Separable(src, dest, blend, mode,
              [](int s, int d) { return d < 128 ? M(2 * s * d) : 255 - 2 * M((255 - s) * (255 - d)); });
}

void BlendDarken(const uint8_t *src, const uint8_t *dest, uint8_t *blend, int mode) {
    Separable(src, dest, blend, mode, [](int s, int d) { return std::min(s, d); });
}

void BlendLighten(const uint8_t *src, const uint8_t *dest, uint8_t *blend, int mode) {
    Separable(src, dest, blend, mode, [](int s, int d) { return std::max(s, d); });
}

void BlendColorDodge(const uint8_t *src, const uint8_t *dest, uint8_t *blend, int mode) {
    Separable(src, dest, blend, mode, [](int s, int d) { return s == 255 ? 255 : std::min(255, d * 255 / (255 - s)); });
}

void BlendColorBurn(const uint8_t *src, const uint8_t *dest, uint8_t *blend, int mode) {
    Separable(src, dest, blend, mode, [](int s, int d) {
        if (d == 255) return 255;
        return s > 255 - d ? 255 - ((255 - d) * 510 + s) / (2 * s) : 0;
    });
}

void BlendHardLight(const uint8_t *src, const uint8_t *dest, uint8_t *blend, int mode) {
    Separable(src, dest, blend, mode,
              [](int s, int d) { return s < 128 ? 2 * s * d / 255 : 255 + 2 * (d - 255) * (255 - s) / 255; });
}

void BlendSoftLight(const uint8_t *src, const uint8_t *dest, uint8_t *blend, int mode) {
    Separable(src, dest, blend, mode, [](int s, int d) {
        if (s < 128) return d - (255 - 2 * s) * (255 - d) * d / 65025;
        const int D = d < 64 ? ((16 * d - 3060) * d / 255 + 1020) * d / 255 : static_cast<int>(std::sqrt(d * 255.0));
        return d + (2 * s - 255) * (D - d) / 255;
    });
}

void BlendDifference(const uint8_t *src, const uint8_t *dest, uint8_t *blend, int mode) {
    Separable(src, dest, blend, mode, [](int s, int d) { return s > d ? s - d : d - s; });
}

void BlendExclusion(const uint8_t *src, const uint8_t *dest, uint8_t *blend, int mode) {
    Separable(src, dest, blend, mode, [](int s, int d) { return s + d - 2 * s * d / 255; });
}

int BlendSat(int r, int g, int b) { return std::max({r, g, b}) - std::min({r, g, b}); }

void BlendSetSat(int r, int g, int b, int sat, int *rOut, int *gOut, int *bOut) {
    int c[3] = {r, g, b};
    int lo, mid, hi;  // indexes of the smallest, middle and largest
    if (r < g) {
        lo = 0;
        mid = 1;
    } else {
        lo = 1;
        mid = 0;
    }
    if (b > c[mid]) {
        hi = 2;
    } else if (b > c[lo]) {
        hi = mid;
        mid = 2;
    } else {
        hi = mid;
        mid = lo;
        lo = 2;
    }
    if (c[hi] > c[lo]) {
        c[mid] = (c[mid] - c[lo]) * sat / (c[hi] - c[lo]);
        c[hi] = sat;
    } else {
        c[mid] = c[hi] = 0;
    }
    c[lo] = 0;
    *rOut = c[0];
    *gOut = c[1];
    *bOut = c[2];
}

void BlendClipColor(int r, int g, int b, uint8_t *rOut, uint8_t *gOut, uint8_t *bOut) {
    const int l = tavro::BlendLum(r, g, b);
    const int n = std::min({r, g, b});
    const int x = std::max({r, g, b});
    if (n < 0) {
        r = l + (r - l) * l / (l - n);
        g = l + (g - l) * l / (l - n);
        b = l + (b - l) * l / (l - n);
    } else if (x > 255) {
        r = l + (r - l) * (255 - l) / (x - l);
        g = l + (g - l) * (255 - l) / (x - l);
        b = l + (b - l) * (255 - l) / (x - l);
    }
    *rOut = static_cast<uint8_t>(r);
    *gOut = static_cast<uint8_t>(g);
    *bOut = static_cast<uint8_t>(b);
}

void BlendSetLum(int r, int g, int b, int lum, uint8_t *rOut, uint8_t *gOut, uint8_t *bOut) {
    const int delta = lum - tavro::BlendLum(r, g, b);
    BlendClipColor(r + delta, g + delta, b + delta, rOut, gOut, bOut);
}

void BlendHue(const uint8_t *src, const uint8_t *dest, uint8_t *blend, int mode) {
    if (Components(mode) == 1) {
        blend[0] = dest[0];
        return;
    }
    int r, g, b;
    BlendSetSat(src[0], src[1], src[2], BlendSat(dest[0], dest[1], dest[2]), &r, &g, &b);
    BlendSetLum(r, g, b, tavro::BlendLum(dest[0], dest[1], dest[2]), &blend[0], &blend[1], &blend[2]);
}

void BlendSaturation(const uint8_t *src, const uint8_t *dest, uint8_t *blend, int mode) {
    if (Components(mode) == 1) {
        blend[0] = dest[0];
        return;
    }
    int r, g, b;
    BlendSetSat(dest[0], dest[1], dest[2], BlendSat(src[0], src[1], src[2]), &r, &g, &b);
    BlendSetLum(r, g, b, tavro::BlendLum(dest[0], dest[1], dest[2]), &blend[0], &blend[1], &blend[2]);
}

void BlendColor(const uint8_t *src, const uint8_t *dest, uint8_t *blend, int mode) {
    if (Components(mode) == 1) {
        blend[0] = dest[0];
        return;
    }
    BlendSetLum(src[0], src[1], src[2], tavro::BlendLum(dest[0], dest[1], dest[2]), &blend[0], &blend[1], &blend[2]);
}

void BlendLuminosity(const uint8_t *src, const uint8_t *dest, uint8_t *blend, int mode) {
    if (Components(mode) == 1) {
        blend[0] = dest[0];
        return;
    }
    BlendSetLum(dest[0], dest[1], dest[2], tavro::BlendLum(src[0], src[1], src[2]), &blend[0], &blend[1], &blend[2]);
}

RasterBlendFunc tavro::BlendFunctionForMode(int blendMode) {
    static const RasterBlendFunc table[16] = {
        nullptr,         BlendMultiply,   BlendScreen,    BlendOverlay,    BlendDarken,     BlendLighten,
        BlendColorDodge, BlendColorBurn,  BlendHardLight, BlendSoftLight,  BlendDifference, BlendExclusion,
        BlendHue,        BlendSaturation, BlendColor,     BlendLuminosity,
    };
    return blendMode >= 0 && blendMode < 16 ? table[blendMode] : nullptr;
}

void RgbToGrayRow(const uint8_t *src, uint8_t *dst, int count) {
    for (int i = 0; i < count; ++i, src += 3)
        dst[i] = static_cast<uint8_t>((77 * src[0] + 150 * src[1] + 28 * src[2] + 255) >> 8);
}

void InvertedRgbToGrayRow(const uint8_t *src, uint8_t *dst, int count) {
    for (int i = 0; i < count; ++i, src += 3)
        dst[i] = static_cast<uint8_t>((65280 - 77 * src[0] - 150 * src[1] - 28 * src[2]) >> 8);
}

void CmykToGrayRow(const uint8_t *src, uint8_t *dst, int count) {
    for (int i = 0; i < count; ++i, src += 4) {
        const int n = W(src[0], 77) + W(src[1], 150) + W(src[2], 28) + src[3];
        dst[i] = static_cast<uint8_t>(n < 255 ? 255 - n : 0);
    }
}

void InvertedCmykToGrayRow(const uint8_t *src, uint8_t *dst, int count) {
    for (int i = 0; i < count; ++i, src += 4) {
        const int n = W(255 - src[0], 77) + W(255 - src[1], 150) + W(255 - src[2], 28) + (255 - src[3]);
        dst[i] = static_cast<uint8_t>(n < 255 ? 255 - n : 0);
    }
}

void InvertedCmykToRgbRow(const uint8_t *src, uint8_t *dst, int count) {
    uint8_t prev[4];
    for (int i = 0; i < count; ++i, src += 4, dst += 3) {
        if (i > 0 && memcmp(src, prev, 4) == 0) {
            dst[0] = dst[-3];
            dst[1] = dst[-2];
            dst[2] = dst[-1];
            continue;
        }
        memcpy(prev, src, 4);
        tavro::CmykPixelToRgb(255 - src[0], 255 - src[1], 255 - src[2], 255 - src[3], dst);
    }
}
