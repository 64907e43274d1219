#pragma once
// Blend modes on 8-bit components and row conversions between colour models.
#include <cstdint>

// (source, backdrop, result, pixmap colour mode); colour modes hold R, G, B
// in that order whatever the pixmap's byte order.
typedef void (*RasterBlendFunc)(const uint8_t *src, const uint8_t *dest, uint8_t *blend, int mode);

void BlendMultiply(const uint8_t *src, const uint8_t *dest, uint8_t *blend, int mode);
void BlendScreen(const uint8_t *src, const uint8_t *dest, uint8_t *blend, int mode);
void BlendOverlay(const uint8_t *src, const uint8_t *dest, uint8_t *blend, int mode);
void BlendDarken(const uint8_t *src, const uint8_t *dest, uint8_t *blend, int mode);
void BlendLighten(const uint8_t *src, const uint8_t *dest, uint8_t *blend, int mode);
void BlendColorDodge(const uint8_t *src, const uint8_t *dest, uint8_t *blend, int mode);
void BlendColorBurn(const uint8_t *src, const uint8_t *dest, uint8_t *blend, int mode);
void BlendHardLight(const uint8_t *src, const uint8_t *dest, uint8_t *blend, int mode);
void BlendSoftLight(const uint8_t *src, const uint8_t *dest, uint8_t *blend, int mode);
void BlendDifference(const uint8_t *src, const uint8_t *dest, uint8_t *blend, int mode);
void BlendExclusion(const uint8_t *src, const uint8_t *dest, uint8_t *blend, int mode);
void BlendHue(const uint8_t *src, const uint8_t *dest, uint8_t *blend, int mode);
void BlendSaturation(const uint8_t *src, const uint8_t *dest, uint8_t *blend, int mode);
void BlendColor(const uint8_t *src, const uint8_t *dest, uint8_t *blend, int mode);
void BlendLuminosity(const uint8_t *src, const uint8_t *dest, uint8_t *blend, int mode);

// Building blocks of the non-separable modes, on signed components.
int BlendSat(int r, int g, int b);
void BlendSetSat(int r, int g, int b, int sat, int *rOut, int *gOut, int *bOut);
void BlendClipColor(int r, int g, int b, uint8_t *rOut, uint8_t *gOut, uint8_t *bOut);
void BlendSetLum(int r, int g, int b, int lum, uint8_t *rOut, uint8_t *gOut, uint8_t *bOut);

// Row conversions: (source row, destination row, pixel count). "Inverted"
// sources hold 255 minus each component.
void RgbToGrayRow(const uint8_t *src, uint8_t *dst, int count);
void InvertedRgbToGrayRow(const uint8_t *src, uint8_t *dst, int count);
void CmykToGrayRow(const uint8_t *src, uint8_t *dst, int count);
void InvertedCmykToGrayRow(const uint8_t *src, uint8_t *dst, int count);
void InvertedCmykToRgbRow(const uint8_t *src, uint8_t *dst, int count);

namespace tavro {
// Lum(r, g, b) of the non-separable modes.
inline int BlendLum(int r, int g, int b) { return (77 * r + 150 * g + 28 * b + 255) >> 8; }
// The blend function of a graphics-state blend mode (0 Normal .. 15
// Luminosity); null for Normal and for numbers outside the table.
RasterBlendFunc BlendFunctionForMode(int blendMode);
}  // namespace tavro
