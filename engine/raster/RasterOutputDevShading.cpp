// Shadings on the raster device: every shading is cut into flat pieces
// (function cells, strips, circle bands, triangles, patch cells) painted as
// whole-pixel triangles, split while their corner colours differ by more
// than 1/64 and they are still two pixels or more across, to a fixed depth.
// All five fills answer true: the interpreter never falls back to its own.
#include <algorithm>
#include <cmath>
#include <vector>

#include "content/GfxDrawState.h"
#include "content/GfxShading.h"
#include "content/ShadingGeometry.h"
#include "raster/RasterClipRegion.h"
#include "raster/RasterOutputDev.h"

namespace {

using tavro::ShadingColorsClose;
using tavro::TransformShadingPoint;

// Largest component difference of colours painted as one piece (1/64).
constexpr FixedColorComp kRasterCloseDelta = 0x400;
constexpr int kMaxDepth = 6;
// Pieces narrower or lower than this many pixels are not split.
constexpr double kMinPieceSize = 2.0;
// Strips of an axial fill and bands of a radial one.
constexpr int kMaxRasterSteps = 128;
// The ring that extends an enclosed radial shading reaches this far beyond
// the farthest clip-box corner.
constexpr double kOuterRingMargin = 1.0;

}  // namespace

bool RasterOutputDev::beginShadingGroup(GfxDrawState *state, const double *clipBox) {
    const RasterDrawParams *st = raster->state.get();
    const bool clipAA = vectorAntialias && st->clip->pathCount > 0;
    if (!clipAA && st->fillAlpha == 1.0 && state->blendMode == 0 && !st->softMask) return false;
    // Drawn opaque into an isolated group, composited once with the real
    // opacity, blend mode, soft mask and anti-aliased clip edge.
    beginGroup(state, clipBox, nullptr, true, false, false);
    raster->setFillAlpha(1.0);
    return true;
}

void RasterOutputDev::endShadingGroup(GfxDrawState *state, const double *clipBox, bool group) {
    if (!group) return;
    endGroup(state);
    compositeGroup(state, clipBox);
}

void RasterOutputDev::setShadingPieceColor(GfxDrawState *state, const ColorValue &color) {
    state->fillColor = color;
    fillColorChanged(state);
}

bool RasterOutputDev::shadingBoxVisible(GfxDrawState *state, GfxShading *shading) {
    double box[4];
    if (!tavro::GetShadingBox(shading, box)) return true;
    return isObjectVisible(box[0], box[1], box[2], box[3], visibleArea, nullptr, state, nullptr);
}

// ---------------------------------------------------------------------------
// Function-based shadings

bool RasterOutputDev::fillFunctionShading(GfxDrawState *state, GfxShading *shadingA) {
    auto *shading = static_cast<GfxFunctionShading *>(shadingA);
    double clip[4];
    if (!tavro::ShadingClipBoxVisible(this, state, clip) || !shadingBoxVisible(state, shading)) return true;
    const bool group = beginShadingGroup(state, clip);
    const double x0 = shading->getDomainX0(), y0 = shading->getDomainY0();
    const double x1 = shading->getDomainX1(), y1 = shading->getDomainY1();
    ColorValue colors[4];
    shading->getColor(x0, y0, &colors[0]);
    shading->getColor(x0, y1, &colors[1]);
    shading->getColor(x1, y0, &colors[2]);
    shading->getColor(x1, y1, &colors[3]);
    fillFunctionCell(state, shading, colors, 0, x0, y0, x1, y1);
    endShadingGroup(state, clip, group);
    return true;
}

void RasterOutputDev::fillFunctionCell(GfxDrawState *state, GfxFunctionShading *shading, const ColorValue *c, int depth,
                                       double x0, double y0, double x1, double y1) {
    if (aborted()) return;
    const int n = shading->getColorSpace()->getComponentCount();
    const bool close = tavro::RingColorsClose(c, n, kRasterCloseDelta);
    const double *m = shading->getMatrix();
    // The corners through the shading matrix: (x0, y0), (x1, y0), (x1, y1),
    // (x0, y1).
    double u[8];
    TransformShadingPoint(m, x0, y0, &u[0], &u[1]);
    TransformShadingPoint(m, x1, y0, &u[2], &u[3]);
    TransformShadingPoint(m, x1, y1, &u[4], &u[5]);
    TransformShadingPoint(m, x0, y1, &u[6], &u[7]);
    bool paint = (close && depth > 0) || depth >= kMaxDepth;
    if (!paint) {
        double d[8], w, h;
        for (int i = 0; i < 4; ++i)
            TransformShadingPoint(state->getCTM(), u[2 * i], u[2 * i + 1], &d[2 * i], &d[2 * i + 1]);
        tavro::ShadingPointsExtent(d, 4, &w, &h);
        paint = w < kMinPieceSize || h < kMinPieceSize;
    }
    if (paint) {
        ColorValue centre;
        shading->getColor((x0 + x1) / 2, (y0 + y1) / 2, &centre);
        setShadingPieceColor(state, centre);
        raster->fillTriangle(u[0], u[1], u[2], u[3], u[4], u[5], state->getCTM());
        raster->fillTriangle(u[4], u[5], u[6], u[7], u[0], u[1], state->getCTM());
        return;
    }
    const double xm = (x0 + x1) * 0.5, ym = (y0 + y1) * 0.5;
    ColorValue q[4][4];
    tavro::FunctionCellQuarters(shading, c, x0, y0, x1, y1, q);
    fillFunctionCell(state, shading, q[0], depth + 1, x0, y0, xm, ym);
    fillFunctionCell(state, shading, q[1], depth + 1, x0, ym, xm, y1);
    fillFunctionCell(state, shading, q[2], depth + 1, xm, y0, x1, ym);
    fillFunctionCell(state, shading, q[3], depth + 1, xm, ym, x1, y1);
}

// ---------------------------------------------------------------------------
// Triangle meshes

bool RasterOutputDev::fillGouraudShading(GfxDrawState *state, GfxShading *shadingA) {
    auto *shading = static_cast<GfxGouraudTriangleShading *>(shadingA);
    double clip[4];
    if (!tavro::ShadingClipBoxVisible(this, state, clip) || !shadingBoxVisible(state, shading)) return true;
    const bool group = beginShadingGroup(state, clip);
    const int n = shading->getColorSpace()->getComponentCount();
    const double *ctm = state->getCTM();
    for (int i = 0; i < shading->getTriangleCount() && !aborted(); ++i) {
        double u[6], d[6];
        ColorValue c[3];
        shading->getTriangle(i, &u[0], &u[1], &c[0], &u[2], &u[3], &c[1], &u[4], &u[5], &c[2]);
        for (int k = 0; k < 3; ++k) TransformShadingPoint(ctm, u[2 * k], u[2 * k + 1], &d[2 * k], &d[2 * k + 1]);
        fillGouraudCell(state, c[0], c[1], c[2], n, 0, d);
    }
    endShadingGroup(state, clip, group);
    return true;
}

void RasterOutputDev::fillGouraudCell(GfxDrawState *state, const ColorValue &c0, const ColorValue &c1,
                                      const ColorValue &c2, int compCount, int depth, const double *p) {
    if (aborted()) return;
    bool paint = (ShadingColorsClose(c0, c1, compCount, kRasterCloseDelta) &&
                  ShadingColorsClose(c1, c2, compCount, kRasterCloseDelta)) ||
                 depth >= kMaxDepth;
    if (!paint) {
        double w, h;
        tavro::ShadingPointsExtent(p, 3, &w, &h);
        paint = w < kMinPieceSize || h < kMinPieceSize;
    }
    if (paint) {
        setShadingPieceColor(state, c0);
        raster->fillTriangle(p[0], p[1], p[2], p[3], p[4], p[5], nullptr);
        return;
    }
    const double m01[2] = {(p[0] + p[2]) * 0.5, (p[1] + p[3]) * 0.5};
    const double m12[2] = {(p[2] + p[4]) * 0.5, (p[3] + p[5]) * 0.5};
    const double m20[2] = {(p[4] + p[0]) * 0.5, (p[5] + p[1]) * 0.5};
    ColorValue c01, c12, c20;
    tavro::AverageShadingColors(c0, c1, &c01);
    tavro::AverageShadingColors(c1, c2, &c12);
    tavro::AverageShadingColors(c0, c2, &c20);
    const double t0[6] = {p[0], p[1], m01[0], m01[1], m20[0], m20[1]};
    const double t1[6] = {m01[0], m01[1], p[2], p[3], m12[0], m12[1]};
    const double t2[6] = {m01[0], m01[1], m12[0], m12[1], m20[0], m20[1]};
    const double t3[6] = {m20[0], m20[1], m12[0], m12[1], p[4], p[5]};
    fillGouraudCell(state, c0, c01, c20, compCount, depth + 1, t0);
    fillGouraudCell(state, c01, c1, c12, compCount, depth + 1, t1);
    fillGouraudCell(state, c01, c12, c20, compCount, depth + 1, t2);
    fillGouraudCell(state, c20, c12, c2, compCount, depth + 1, t3);
}

// ---------------------------------------------------------------------------
// Patch meshes

bool RasterOutputDev::fillPatchMeshShading(GfxDrawState *state, GfxShading *shadingA) {
    auto *shading = static_cast<GfxPatchMeshShading *>(shadingA);
    double clip[4];
    if (!tavro::ShadingClipBoxVisible(this, state, clip) || !shadingBoxVisible(state, shading)) return true;
    const bool group = beginShadingGroup(state, clip);
    const int n = shading->getColorSpace()->getComponentCount();
    const int start = tavro::PatchMeshStartDepth(shading->getPatchCount());
    const double *ctm = state->getCTM();
    for (int k = 0; k < shading->getPatchCount() && !aborted(); ++k) {
        ShadingPatch work = *shading->getPatch(k);
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
                TransformShadingPoint(ctm, work.x[i][j], work.y[i][j], &work.x[i][j], &work.y[i][j]);
        fillPatchCell(state, shading, work, n, start);
    }
    endShadingGroup(state, clip, group);
    return true;
}

void RasterOutputDev::fillPatchCell(GfxDrawState *state, GfxPatchMeshShading *shading, const ShadingPatch &patch,
                                    int compCount, int depth) {
    if (aborted()) return;
    bool paint = tavro::PatchCornersClose(patch, compCount, kRasterCloseDelta);
    if (!paint && depth < kMaxDepth) {
        double corners[8];
        tavro::PatchCorners(patch, corners);
        double w, h;
        tavro::ShadingPointsExtent(corners, 4, &w, &h);
        paint = w < kMinPieceSize || h < kMinPieceSize;
    }
    if (!paint && depth >= kMaxDepth) paint = true;
    if (!paint) {
        ShadingPatch quarters[4];
        tavro::SplitShadingPatch(patch, quarters);
        for (const ShadingPatch &q : quarters) fillPatchCell(state, shading, q, compCount, depth + 1);
        return;
    }
    // The flat quadrilateral of the corners in their truncated average.
    const ColorValue &c00 = patch.color[0][0], &c01 = patch.color[0][1];
    const ColorValue &c10 = patch.color[1][0], &c11 = patch.color[1][1];
    ColorValue sum;
    for (int i = 0; i < kMaxColorComps; ++i)
        sum.c[i] = FixedColorComp((int64_t(c00.c[i]) + c01.c[i] + c10.c[i] + c11.c[i]) / 4);
    ColorValue color;
    tavro::GetShadingPatchColor(shading, sum, &color);
    setShadingPieceColor(state, color);
    const double(*x)[4] = patch.x;
    const double(*y)[4] = patch.y;
    raster->fillTriangle(x[0][0], y[0][0], x[0][3], y[0][3], x[3][3], y[3][3], nullptr);
    raster->fillTriangle(x[3][3], y[3][3], x[3][0], y[3][0], x[0][0], y[0][0], nullptr);
}

// ---------------------------------------------------------------------------
// Axial shadings

bool RasterOutputDev::fillAxialShading(GfxDrawState *state, GfxShading *shadingA) {
    auto *shading = static_cast<GfxAxialShading *>(shadingA);
    double clip[4];
    if (!tavro::ShadingClipBoxVisible(this, state, clip)) return true;
    const tavro::AxialGeometry g(shading, clip);
    double tMin, tMax;
    g.parameterRange(shading->getExtend0(), shading->getExtend1(), &tMin, &tMax);
    if (tMin > tMax) return true;
    const double *ctm = state->getCTM();
    const int n = g.stepCount(ctm, kMaxRasterSteps);
    const bool group = beginShadingGroup(state, clip);
    const int nComps = shading->getColorSpace()->getComponentCount();

    g.forEachStrip(shading, ctm, tMin, tMax, n, nComps, kRasterCloseDelta,
                   [&](double sa, double sb, const ColorValue &c0, const ColorValue &c1) {
                       ColorValue mid;
                       tavro::AverageShadingColors(c0, c1, &mid);
                       double e0[4], e1[4];
                       g.edge(sa, e0);
                       g.edge(sb, e1);
                       setShadingPieceColor(state, mid);
                       // Edge points A (x, y) and B of both ends: (A0, B0, B1), (B1, A1, A0).
                       raster->fillTriangle(e0[0], e0[1], e0[2], e0[3], e1[2], e1[3], ctm);
                       raster->fillTriangle(e1[2], e1[3], e1[0], e1[1], e0[0], e0[1], ctm);
                       return !aborted();
                   });
    endShadingGroup(state, clip, group);
    return true;
}

// ---------------------------------------------------------------------------
// Radial shadings

bool RasterOutputDev::fillRadialShading(GfxDrawState *state, GfxShading *shadingA) {
    auto *shading = static_cast<GfxRadialShading *>(shadingA);
    double clip[4];
    if (!tavro::ShadingClipBoxVisible(this, state, clip)) return true;
    const tavro::RadialGeometry g(shading);
    const double *ctm = state->getCTM();
    int n;
    double limit;
    g.stepCount(ctm, kMaxRasterSteps, &n, &limit);
    double sMin, sMax;
    g.extensionRange(clip, shading->getExtend0(), shading->getExtend1(), &sMin, &sMax);
    const int m = g.arcSegments(ctm);
    std::vector<double> cosTable(size_t(m) + 1), sinTable(size_t(m) + 1), work(size_t(12) * m);
    for (int k = 0; k <= m; ++k) {
        cosTable[size_t(k)] = std::cos(2 * M_PI * k / m);
        sinTable[size_t(k)] = std::sin(2 * M_PI * k / m);
    }
    const bool group = beginShadingGroup(state, clip);
    auto band = [&](const double *a, const double *b, const ColorValue &color) {
        setShadingPieceColor(state, color);
        raster->fillAnnulus(m, work.data(), cosTable.data(), sinTable.data(), ctm, a[0], a[1], a[2], b[0], b[1], b[2]);
    };
    const int nComps = shading->getColorSpace()->getComponentCount();
    double ca[3], cb[3];
    ColorValue colorA, colorB;
    bool stopped = false;

    if (!g.enclosed && sMin < 0) {
        g.circle(sMin, ca);
        g.circle(0, cb);
        shading->getColor(g.t0, &colorA);
        band(ca, cb, colorA);
    }

    double sa = 0, pa[4], pb[4];
    int ia = 0;
    g.colorAt(shading, 0, &colorA);
    g.probes(ctm, 0, pa);
    while (ia < n) {
        int ib = n;
        double sb = 1;
        g.colorAt(shading, 1, &colorB);
        while (ib - ia > 1) {
            if (ShadingColorsClose(colorB, colorA, nComps, kRasterCloseDelta) && ib < n) break;
            if (ib < n) {
                g.probes(ctm, sb, pb);
                if (tavro::ShadingDist2(pa[0], pa[1], pb[0], pb[1]) <= limit * limit &&
                    tavro::ShadingDist2(pa[2], pa[3], pb[2], pb[3]) <= limit * limit)
                    break;
            }
            sb = (sb + sa) * 0.5;
            ib = (ia + ib) / 2;
            g.colorAt(shading, sb, &colorB);
        }
        g.circle(sa, ca);
        g.circle(sb, cb);
        ColorValue mid;
        tavro::AverageShadingColors(colorA, colorB, &mid);
        band(ca, cb, mid);
        colorA = colorB;
        sa = sb;
        ia = ib;
        g.probes(ctm, sb, pa);
        if (aborted()) {
            stopped = true;
            break;
        }
    }

    if (!stopped && !g.enclosed && sMax > 1) {
        g.circle(1, ca);
        g.circle(sMax, cb);
        shading->getColor(g.t1, &colorA);
        band(ca, cb, colorA);
    }
    if (!stopped && g.enclosed) {
        const bool ext0 = shading->getExtend0(), ext1 = shading->getExtend1();
        double c[3];
        if ((ext0 && g.r1 >= g.r0) || (ext1 && g.r1 < g.r0)) {
            const bool start = ext0 && g.r1 >= g.r0;
            g.circle(start ? 0 : 1, c);
            const double centre[3] = {c[0], c[1], 0};
            shading->getColor(start ? g.t0 : g.t1, &colorA);
            band(c, centre, colorA);
        }
        if ((ext0 && g.r0 > g.r1) || (ext1 && g.r1 >= g.r0)) {
            const bool start = ext0 && g.r0 > g.r1;
            g.circle(start ? 0 : 1, c);
            double far = 0;
            for (int k = 0; k < 4; ++k) {
                const double x = k & 1 ? clip[2] : clip[0], y = k & 2 ? clip[3] : clip[1];
                far = std::max(far, std::sqrt(tavro::ShadingDist2(x, y, c[0], c[1])));
            }
            const double ring[3] = {c[0], c[1], far + kOuterRingMargin};
            shading->getColor(start ? g.t0 : g.t1, &colorA);
            band(c, ring, colorA);
        }
    }
    endShadingGroup(state, clip, group);
    return true;
}
