// The interpreter's own axial and radial shading fills: the parameter range
// is bisected into strips across the clip box (axial) or bands between
// neighbouring circles (radial), each painted in one colour, until the
// colours at both ends are close or the ends lie close in device space.
#include <algorithm>
#include <cmath>

#include "content/ContentInterpreter.h"
#include "content/ContentShadingPaint.h"
#include "content/GfxDrawState.h"
#include "content/GfxPathData.h"
#include "content/GfxShading.h"
#include "content/ShadingGeometry.h"

namespace {

using tavro::kShadingCloseDelta;
using tavro::ShadingColorsClose;

// Most strips of an axial fill and bands of a radial one.
constexpr int kMaxShadingSteps = 256;

void CirclePoint(GfxDrawState *state, const double *c, double angle, bool first) {
    const double x = c[0] + c[2] * std::cos(angle), y = c[1] + c[2] * std::sin(angle);
    if (first)
        state->moveTo(x, y);
    else
        state->getPath()->lineTo(x, y);
}

// A closed circle of n segments, counter-clockwise or clockwise.
void AppendCircle(GfxDrawState *state, const double *c, int n, bool clockwise) {
    const double step = (clockwise ? -2 : 2) * M_PI / n;
    CirclePoint(state, c, 0, true);
    for (int k = 1; k < n; ++k) CirclePoint(state, c, step * k, false);
    state->closePath();
}

}  // namespace

void ContentInterpreter::paintAxialShading(GfxAxialShading *shading) {
    if (outputDev->handlesShadings() && outputDev->fillAxialShading(state.get(), shading)) return;
    double clip[4];
    if (!tavro::ShadingClipBoxVisible(outputDev, state.get(), clip)) return;
    const tavro::AxialGeometry g(shading, clip);
    const double *ctm = state->getCTM();
    const int n = g.stepCount(ctm, kMaxShadingSteps);
    double tMin, tMax;
    g.parameterRange(shading->getExtend0(), shading->getExtend1(), &tMin, &tMax);

    const int nComps = shading->getColorSpace()->getComponentCount();
    g.forEachStrip(shading, ctm, tMin, tMax, n, nComps, kShadingCloseDelta,
                   [&](double sa, double sb, const ColorValue &c0, const ColorValue &c1) {
                       ColorValue mid;
                       tavro::AverageShadingColors(c0, c1, &mid);
                       double prev[4], cur[4];
                       g.edge(sa, prev);
                       g.edge(sb, cur);
                       const double quad[8] = {prev[0], prev[1], prev[2], prev[3], cur[2], cur[3], cur[0], cur[1]};
                       tavro::AppendShadingPolygon(state.get(), quad, 4);
                       tavro::FillShadingPiece(state.get(), outputDev, mid);
                       return !(abortCheck && abortCheck(abortData));
                   });
}

void ContentInterpreter::paintRadialShading(GfxRadialShading *shading) {
    if (outputDev->handlesShadings() && outputDev->fillRadialShading(state.get(), shading)) return;
    double clip[4];
    if (!tavro::ShadingClipBoxVisible(outputDev, state.get(), clip)) return;
    const double xMin = clip[0], yMin = clip[1], xMax = clip[2], yMax = clip[3];
    const tavro::RadialGeometry g(shading);
    const double *ctm = state->getCTM();
    int n;
    double tolerance;
    g.stepCount(ctm, kMaxShadingSteps, &n, &tolerance);
    double theta = 0, alpha = 0;
    if (!g.enclosed) {
        theta = std::atan2(g.dy, g.dx);
        alpha = g.dr == 0 ? 0 : std::asin(g.dr / std::sqrt(g.dx * g.dx + g.dy * g.dy));
    }
    double sMin, sMax;
    g.extensionRange(clip, shading->getExtend0(), shading->getExtend1(), &sMin, &sMax);
    const int arcs = g.arcSegments(ctm);

    const double phi = alpha + theta + M_PI / 2, psi = theta - alpha - M_PI / 2;
    // The band between circles a and b: their two outer tangents with the
    // arcs between, or for nested circles the ring between them.
    auto band = [&](const double *a, const double *b, const ColorValue &color) {
        if (g.enclosed) {
            AppendCircle(state.get(), a, arcs, false);
            AppendCircle(state.get(), b, arcs, true);
        } else {
            CirclePoint(state.get(), a, phi, true);
            for (int k = 0; k <= arcs; ++k) CirclePoint(state.get(), b, phi - (2 * alpha + M_PI) * k / arcs, false);
            for (int k = 0; k <= arcs; ++k) CirclePoint(state.get(), a, psi + (2 * alpha - M_PI) * k / arcs, false);
            state->closePath();
            CirclePoint(state.get(), a, phi, true);
            for (int k = 0; k <= arcs; ++k) CirclePoint(state.get(), b, phi + (M_PI - 2 * alpha) * k / arcs, false);
            for (int k = 0; k <= arcs; ++k) CirclePoint(state.get(), a, psi + (2 * alpha + M_PI) * k / arcs, false);
            state->closePath();
        }
        tavro::FillShadingPiece(state.get(), outputDev, color);
    };

    double ca[3], cb[3];
    ColorValue colorA, colorB;
    if (!g.enclosed && sMin < 0) {
        g.circle(sMin, ca);
        g.circle(0, cb);
        shading->getColor(g.t0, &colorA);
        band(ca, cb, colorA);
    }

    const int nComps = shading->getColorSpace()->getComponentCount();
    double pa[4], pb[4];
    int ia = 0;
    g.circle(sMin, ca);
    g.colorAt(shading, sMin, &colorA);
    g.probes(ctm, sMin, pa);
    while (ia < n) {
        int ib = n;
        double sb = sMax;
        g.colorAt(shading, sb, &colorB);
        while (ib - ia > 1) {
            if (ib < n && ShadingColorsClose(colorA, colorB, nComps, kShadingCloseDelta)) break;
            if (ib < n) {
                g.probes(ctm, sb, pb);
                if (tavro::ShadingDist2(pa[0], pa[1], pb[0], pb[1]) <= tolerance * tolerance &&
                    tavro::ShadingDist2(pa[2], pa[3], pb[2], pb[3]) <= tolerance * tolerance)
                    break;
            }
            ib = (ia + ib) / 2;
            sb = sMin + (double(ib) / n) * (sMax - sMin);
            g.colorAt(shading, sb, &colorB);
        }
        g.circle(sb, cb);
        ColorValue mid;
        tavro::AverageShadingColors(colorA, colorB, &mid);
        band(ca, cb, mid);
        for (int k = 0; k < 3; ++k) ca[k] = cb[k];
        colorA = colorB;
        ia = ib;
        g.probes(ctm, sb, pa);
        if (abortCheck && abortCheck(abortData)) return;
    }

    if (!g.enclosed) {
        if (sMax > 1) {
            g.circle(1, ca);
            g.circle(sMax, cb);
            shading->getColor(g.t1, &colorA);
            band(ca, cb, colorA);
        }
        return;
    }
    const bool ext0 = shading->getExtend0(), ext1 = shading->getExtend1();
    double c[3];
    if ((ext0 && g.r1 >= g.r0) || (ext1 && g.r0 > g.r1)) {
        // The inner disc in the colour of its end.
        const bool start = ext0 && g.r1 >= g.r0;
        g.circle(start ? 0 : 1, c);
        shading->getColor(start ? g.t0 : g.t1, &colorA);
        AppendCircle(state.get(), c, arcs, false);
        tavro::FillShadingPiece(state.get(), outputDev, colorA);
    }
    if ((ext0 && g.r0 > g.r1) || (ext1 && g.r1 >= g.r0)) {
        // The clip box outside the outer circle.
        const bool start = ext0 && g.r0 > g.r1;
        g.circle(start ? 0 : 1, c);
        shading->getColor(start ? g.t0 : g.t1, &colorA);
        const double box[8] = {xMin, yMin, xMin, yMax, xMax, yMax, xMax, yMin};
        tavro::AppendShadingPolygon(state.get(), box, 4);
        AppendCircle(state.get(), c, arcs, false);
        tavro::FillShadingPiece(state.get(), outputDev, colorA);
    }
}
