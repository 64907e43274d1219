#pragma once
// What the interpreter's own shading fills and the raster device's share:
// when two colours count as the same and their midpoint, the user-space box
// of a shading, and the split of a patch into quarters.
#include <cstdint>
#include <functional>

#include "content/GfxColorSpace.h"

#include "device/OutputDev.h"

class GfxAxialShading;
class GfxDrawState;
class GfxFunctionShading;
class GfxPatchMeshShading;
class GfxRadialShading;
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

// True when each of four colours in order round a cell is close to the
// next, the last to the first.
inline bool RingColorsClose(const ColorValue *c, int count, FixedColorComp delta) {
    for (int i = 0; i < 4; ++i)
        if (!ShadingColorsClose(c[i], c[(i + 1) % 4], count, delta)) return false;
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

inline double ShadingDist2(double ax, double ay, double bx, double by) {
    return (ax - bx) * (ax - bx) + (ay - by) * (ay - by);
}

// Width and height of the box of count points (x, y pairs).
void ShadingPointsExtent(const double *points, int count, double *width, double *height);

// The corner colours of the four quarters of a function cell (x0, y0)-(x1,
// y1) whose corners are c (in the order (x0, y0), (x0, y1), (x1, y0), (x1,
// y1)): quarters (x0, y0)-(xm, ym), (x0, ym)-(xm, y1), (xm, y0)-(x1, ym),
// (xm, ym)-(x1, y1), each in the same corner order.
void FunctionCellQuarters(const GfxFunctionShading *shading, const ColorValue *c, double x0, double y0, double x1,
                          double y1, ColorValue quarters[4][4]);

// Fewest strips or bands of an axial or radial fill.
constexpr int kMinShadingSteps = 8;

// The axis of an axial shading across a clip box (user space).
struct AxialGeometry {
    double x0 = 0, y0 = 0, dx = 0, dy = 0;
    double t0 = 0, t1 = 1;
    double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    bool degenerate = false;  // both ends closer than 0.01 in x and y
    bool horizontal = false;  // |dx| > |dy|

    AxialGeometry(const GfxAxialShading *shading, const double *clipBox);
    // The clip box corners projected onto the axis, clamped to 0 and 1 at
    // ends that are not extended; 0, 0 on a degenerate axis.
    void parameterRange(bool extend0, bool extend1, double *tMin, double *tMax) const;
    // The number of splits: the truncated device length of the axis, at
    // least 8, or maxSteps when the axis is that long.
    int stepCount(const double *ctm, int maxSteps) const;
    // The colour of position s: the domain ends before 0 and beyond 1.
    void colorAt(const GfxAxialShading *shading, double s, ColorValue *color) const;
    // The device point of the axis at s.
    void devicePoint(const double *ctm, double s, double *x, double *y) const;
    // The strip edge through the axis point of s: where the perpendicular
    // meets the clip box sides, as x, y, x, y (both the axis point on a
    // degenerate axis).
    void edge(double s, double *e) const;
    // Calls strip(sa, sb, ca, cb) for each strip of tMin..tMax in order, the
    // colours those of its ends, until it answers false (then false). The
    // range is bisected over n splits until a strip's far end's colour is
    // within delta of its near end's, or its axis points lie a device unit
    // apart; colours are tested only once a strip is at most a quarter of
    // the splits, and a strip counts as close only when the colours at the
    // n + 1 evenly spaced positions inside it are close too. A strip of one
    // split whose ends still differ is halved further, to a device unit, so
    // bands finer than a split keep their colours.
    bool forEachStrip(const GfxAxialShading *shading, const double *ctm, double tMin, double tMax, int n, int compCount,
                      FixedColorComp delta,
                      const std::function<bool(double, double, const ColorValue &, const ColorValue &)> &strip) const;

private:
    int bisectStrip(const GfxAxialShading *shading, const double *ctm, double *tt, int *next, int n, int i,
                    const ColorValue &c0, ColorValue *c1, int compCount, FixedColorComp delta, double devX, double devY,
                    const ColorValue *probes) const;
    bool refineStrip(const GfxAxialShading *shading, const double *ctm, double sa, const ColorValue &ca, double sb,
                     const ColorValue &cb, int compCount, FixedColorComp delta, int depth,
                     const std::function<bool(double, double, const ColorValue &, const ColorValue &)> &strip) const;
};

// The two circles of a radial shading; circle(s) moves between them.
struct RadialGeometry {
    double x0 = 0, y0 = 0, r0 = 0, x1 = 0, y1 = 0, r1 = 0;
    double dx = 0, dy = 0, dr = 0;
    double t0 = 0, t1 = 1;
    double cosA = 1, sinA = 0;  // direction of the centres
    bool enclosed = false;      // one circle lies inside the other

    explicit RadialGeometry(const GfxRadialShading *shading);
    void circle(double s, double *c) const;
    // The colour of position s, the parameter clamped to the domain.
    void colorAt(const GfxRadialShading *shading, double s, ColorValue *color) const;
    // The device images of the two points that track circle(s).
    void probes(const double *ctm, double s, double *p) const;
    // Steps and device tolerance: the larger probe distance between the two
    // circles, raised to 8 with the tolerance halved, or maxSteps when the
    // circles are that far apart.
    void stepCount(const double *ctm, int maxSteps, int *steps, double *tolerance) const;
    // Where the extended circles leave the clip box, reach radius 0
    // (backwards) or the box's diagonal (forwards): 0 and 1 without
    // extension and for enclosed circles.
    void extensionRange(const double *clipBox, bool extend0, bool extend1, double *sMin, double *sMax) const;
    // Segments per circle for a chord error of about 0.1 device unit: 3 to
    // 200.
    int arcSegments(const double *ctm) const;
};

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

// True when the patch's four corner colours, each against the next round
// the patch, are close within delta.
bool PatchCornersClose(const ShadingPatch &patch, int count, FixedColorComp delta);
// The patch's four corners (x, y pairs) in order round it.
void PatchCorners(const ShadingPatch &patch, double corners[8]);

}  // namespace tavro
