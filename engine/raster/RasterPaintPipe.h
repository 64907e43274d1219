#pragma once
// The pixel pipe: set up once per drawing operation, then handed one span at
// a time. Also the numeric helpers the whole rasterizer shares.
#include <cmath>
#include <cstdint>

class RasterCore;
struct RasterPaintPipe;

// A span painter: (pipe, x0, x1, y, shape, colors) with x0..x1 inclusive;
// shape (one byte per column) and colors (componentsPerPixel bytes per column,
// red-green-blue order) point at column x0 or are null.
typedef void (RasterCore::*RasterSpanPainter)(RasterPaintPipe *pipe, int x0, int x1, int y, const uint8_t *shape,
                                              const uint8_t *colors);

// How the result colour is formed (see the general painter).
enum PipeResultRule : int {
    OpaqueBlendMono = 0,
    OpaqueBlendRGB = 1,
    AlphaMono = 2,
    AlphaRGB = 3,
    AlphaBlendMono = 4,
    AlphaBlendRGB = 5,
};

struct RasterPaintPipe {
    uint8_t sourceAlpha;
    uint8_t sourceColor[3];
    int opaque;        // nothing transparent takes part
    int opaqueShaped;  // the same, but with a shape row
    PipeResultRule resultRule;
    int compositesNonIsolated;
    RasterSpanPainter run;
    // The state's transfer tables give every value back unchanged (worked
    // out only for the opaque shaped painters without an alpha plane, the
    // only ones that read it; false for the others).
    bool identityTransfer;
};

// (x + (x >> 8) + 128) >> 8: a product of two bytes scaled back to a byte.
// Exact for x = 255 * a; one low for 24 of the 65536 products.
inline int ScaleDown255(int x) { return (x + (x >> 8) + 128) >> 8; }

// Directed conversions of doubles to int. Values beyond the int range
// saturate (they come from file coordinates), NaN gives INT_MIN + 1.
inline int RasterSaturate(double f) {
    if (!(f > -2147483647.0)) return -2147483647;
    return f < 2147483647.0 ? static_cast<int>(f) : 2147483647;
}
inline int RasterFloor(double v) { return RasterSaturate(std::floor(v)); }
inline int RasterCeil(double v) { return RasterSaturate(std::ceil(v)); }
// Halves round up, also below zero: -2.5 gives -2.
inline int RasterRound(double v) { return RasterFloor(v + 0.5); }
// An edge this close to a pixel (or sample) boundary lies on it: device
// coordinates carry rounding noise from the page matrix (120 points at
// 150 dpi are 250.00000000000003 pixels, 0.1 x 38.4 points at 300 dpi
// 16.000000000000004), which must not add a whole row or column.
constexpr double kRasterEdgeSlack = 1e-6;
inline int RasterEdgeFloor(double v) { return RasterFloor(v + kRasterEdgeSlack); }
inline int RasterEdgeCeil(double v) { return RasterCeil(v - kRasterEdgeSlack); }
inline double RasterHypot(double dx, double dy) { return dx == 0 ? std::fabs(dy) : std::sqrt(dx * dx + dy * dy); }

// Pixel extents of image masks: an extent from a to b covers the pixels
// stencilLower(a) .. stencilUpper(b) - 1. In glyph mode both round to the
// nearest pixel with halves going down, so a glyph keeps its rounded size.
// Both saturate like the conversions they build on.
inline int stencilLower(bool glyphMode, double v) {
    return glyphMode ? RasterSaturate(std::ceil(v + 0.5) - 1) : RasterEdgeFloor(v);
}
inline int stencilUpper(bool glyphMode, double v) {
    return glyphMode ? RasterSaturate(std::ceil(v + 0.5) - 1) : RasterEdgeCeil(v);
}

namespace tavro {
// An opacity 0..1 as the pipes' source alpha byte.
inline int AlphaToByte(double alpha) {
    const int a = RasterRound(alpha * 255);
    return a < 0 ? 0 : (a > 255 ? 255 : a);
}
// A 64-bit pixel coordinate held to the int range of the conversions above.
inline int ClampToInt(int64_t v) {
    return v < -2147483647 ? -2147483647 : (v > 2147483647 ? 2147483647 : static_cast<int>(v));
}

// One-bit rows: column 0 is bit 7 of the first byte.
inline bool Mono1Bit(const uint8_t *row, int x) { return (row[x >> 3] >> (7 - (x & 7))) & 1; }
inline void SetMono1Bit(uint8_t *row, int x, bool on) {
    const uint8_t bit = static_cast<uint8_t>(0x80 >> (x & 7));
    if (on)
        row[x >> 3] |= bit;
    else
        row[x >> 3] &= static_cast<uint8_t>(~bit);
}
}  // namespace tavro
