#pragma once
// What the interpreter's own shading fills and the raster device's share:
// when two colours count as the same and their midpoint, the user-space box
// of a shading, and the split of a patch into quarters.
#include <cstdint>

#include "content/GfxColorSpace.h"

#include "raster/OutputDev.h"

class GfxDrawState;
class GfxPatchMeshShading;
class GfxShading;
struct ShadingPatch;

namespace tavro {

// Largest component difference of two colours the interpreter's fills treat
// as equal (1/256 of the full range).
constexpr FixedColorComp kShadingCloseDelta = 0x100;

// True when each of the first count components of a and b differ by at most
// delta.
inline bool ShadingColorsClose(const ColorValue &a, const ColorValue &b, int count, FixedColorComp delta) {
    for (int i = 0; i < count && i < kMaxColorComps; ++i) {
        const int64_t d = int64_t(a.c[i]) - b.c[i];
        if (d > delta || d < -delta) return false;
    }
    return true;
}

// (a + b) / 2 per component, truncating towards zero; the sum is taken in 64
// bits since mesh colours without functions are not clipped.
inline void AverageShadingColors(const ColorValue &a, const ColorValue &b, ColorValue *out) {
    for (int i = 0; i < kMaxColorComps; ++i) out->c[i] = FixedColorComp((int64_t(a.c[i]) + b.c[i]) / 2);
}

// Maps (x, y) through the six numbers m.
inline void TransformShadingPoint(const double *m, double x, double y, double *tx, double *ty) {
    *tx = m[0] * x + m[2] * y + m[4];
    *ty = m[1] * x + m[3] * y + m[5];
}

// The user-space box of a function shading's mapped domain, of a triangle
// mesh's vertices or of a patch mesh's boundary control points; false for
// other types and for meshes without triangles or patches.
bool GetShadingBox(const GfxShading *shading, double *box);

// Asks the device whether the state's clip box in user space is visible;
// box (may be null) receives the clip box.
bool ShadingClipBoxVisible(OutputDev *out, GfxDrawState *state, double *box);

// The colour of a stored patch corner: parametric meshes keep t in the first
// component.
void GetShadingPatchColor(const GfxPatchMeshShading *shading, const ColorValue &stored, ColorValue *color);

// Start depth of a patch mesh's subdivision: large meshes are split less.
int PatchMeshStartDepth(int patches);

// The four quarters of a patch (first index 0 to 1/2 and second index 0 to
// 1/2, then first 1/2 to 1, then second 1/2 to 1, then both), halved by de
// Casteljau's construction, with corner colours from the edge midpoints and
// the centre.
void SplitShadingPatch(const ShadingPatch &patch, ShadingPatch *quarters);

}  // namespace tavro
