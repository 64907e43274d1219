#pragma once
// The painting step the interpreter's shading fills share: one solid piece
// in the current path.
#include "content/GfxColorSpace.h"
#include "device/OutputDev.h"

class GfxDrawState;
class GfxShading;

namespace tavro {

// Pieces stop splitting at this depth or below this device size.
constexpr int kShadingMaxDepth = 6;
constexpr double kShadingMinPieceSize = 4;

// Fills the state's current path (nonzero winding) in color, then clears it.
void FillShadingPiece(GfxDrawState *state, OutputDev *out, const ColorValue &color);
// Appends the closed polygon of count points (x, y pairs) to the path.
void AppendShadingPolygon(GfxDrawState *state, const double *points, int count);
// The device bounding box of up to four points (x, y pairs) through the CTM.
void ShadingDeviceBox(const GfxDrawState *state, const double *points, int count, double *width, double *height);

// Clips the state and the device to the shading's BBox when it has one.
void ClipToShadingBBox(GfxDrawState *state, OutputDev *out, const GfxShading *shading);
// Makes the shading's colour space the fill colour space.
void UseShadingColorSpace(GfxDrawState *state, OutputDev *out, const GfxShading *shading);

}  // namespace tavro
