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
using tavro::TransformShadingPoint;

// Most strips of an axial fill and bands of a radial one.
constexpr int kMaxShadingSteps = 256;
constexpr int kMinShadingSteps = 8;
// Squared device length below which the step count follows the length.
constexpr double kShortAxisSquared = 65536;
// Axis ends closer than this in both coordinates make a degenerate axis.
constexpr double kDegenerateAxis = 0.01;
// Radial: device distance between neighbouring circles' probe points.
constexpr double kRadialTolerance = 2;
constexpr double kRadialFineTolerance = 1;
// Denominators at most this small give no extension candidate.
constexpr double kRadialEpsilon = 0.000001;
// Half-circle segments: a chord strays about this far from its arc.
constexpr double kArcFlatness = 0.1;
constexpr int kMinArcSegments = 3;
constexpr int kMaxArcSegments = 200;

double Dist2(double ax, double ay, double bx, double by) { return (ax - bx) * (ax - bx) + (ay - by) * (ay - by); }

// The axial shading's geometry for one fill.
struct AxialFrame {
    double x0, y0, dx, dy;
    double t0, t1;
    double xMin, yMin, xMax, yMax;
    bool degenerate, horizontal;

    // The colour of parameter s: the domain ends outside 0..1.
    void colorAt(const GfxAxialShading *shading, double s, ColorValue *c) const {
        shading->getColor(s < 0 ? t0 : s > 1 ? t1 : t0 + (t1 - t0) * s, c);
    }
    // The strip edge through the axis point of s: two points on the clip box
    // sides crossed by the perpendicular.
    void edge(double s, double *e) const {
        const double ux = x0 + s * dx, uy = y0 + s * dy;
        double sa = 0, sb = 0;
        if (!degenerate) {
            if (horizontal) {
                sa = (yMin - uy) / dx;
                sb = (yMax - uy) / dx;
            } else {
                sa = -(xMin - ux) / dy;
                sb = -(xMax - ux) / dy;
            }
            if (sa > sb) std::swap(sa, sb);
        }
        e[0] = ux - sa * dy;
        e[1] = uy + sa * dx;
        e[2] = ux - sb * dy;
        e[3] = uy + sb * dx;
    }
};

}  // namespace

void ContentInterpreter::paintAxialShading(GfxAxialShading *shading) {
    if (outputDev->handlesShadings() && outputDev->fillAxialShading(state, shading)) return;
    AxialFrame f;
    double clip[4];
    if (!tavro::ShadingClipBoxVisible(outputDev, state, clip)) return;
    f.xMin = clip[0];
    f.yMin = clip[1];
    f.xMax = clip[2];
    f.yMax = clip[3];
    double x1, y1;
    shading->getCoords(&f.x0, &f.y0, &x1, &y1);
    f.t0 = shading->getDomain0();
    f.t1 = shading->getDomain1();
    const double *ctm = state->getCTM();

    int n = kMaxShadingSteps;
    double dx0, dy0, dx1, dy1;
    TransformShadingPoint(ctm, f.x0, f.y0, &dx0, &dy0);
    TransformShadingPoint(ctm, x1, y1, &dx1, &dy1);
    const double axis2 = Dist2(dx0, dy0, dx1, dy1);
    if (axis2 < kShortAxisSquared) n = std::max(kMinShadingSteps, int(std::sqrt(axis2)));

    f.dx = x1 - f.x0;
    f.dy = y1 - f.y0;
    f.degenerate = std::fabs(f.dx) < kDegenerateAxis && std::fabs(f.dy) < kDegenerateAxis;
    f.horizontal = std::fabs(f.dx) > std::fabs(f.dy);
    double tMin = 0, tMax = 0;
    if (!f.degenerate) {
        const double len2 = f.dx * f.dx + f.dy * f.dy;
        const double cx[4] = {f.xMin, f.xMin, f.xMax, f.xMax};
        const double cy[4] = {f.yMin, f.yMax, f.yMin, f.yMax};
        for (int i = 0; i < 4; ++i) {
            const double t = ((cx[i] - f.x0) * f.dx + (cy[i] - f.y0) * f.dy) / len2;
            if (i == 0 || t < tMin) tMin = t;
            if (i == 0 || t > tMax) tMax = t;
        }
        if (tMin < 0 && !shading->getExtend0()) tMin = 0;
        if (tMax > 1 && !shading->getExtend1()) tMax = 1;
    }

    // The split table: ta holds the parameters, next links each used entry
    // to the following one.
    double ta[kMaxShadingSteps + 1];
    int next[kMaxShadingSteps + 1];
    ta[0] = tMin;
    ta[n] = tMax;
    next[0] = n;
    ColorValue colorA, colorB;
    f.colorAt(shading, tMin, &colorA);
    colorB = colorA;
    const int nComps = shading->getColorSpace()->getComponentCount();
    double prev[4];
    f.edge(tMin, prev);
    double devX, devY;
    TransformShadingPoint(ctm, f.x0 + tMin * f.dx, f.y0 + tMin * f.dy, &devX, &devY);
    int i = 0;
    while (i < n) {
        int j = next[i];
        while (j > i + 1) {
            if (j - i <= n / 4) {
                f.colorAt(shading, ta[j], &colorB);
                if (ShadingColorsClose(colorA, colorB, nComps, kShadingCloseDelta)) break;
                double px, py;
                TransformShadingPoint(ctm, f.x0 + ta[j] * f.dx, f.y0 + ta[j] * f.dy, &px, &py);
                if (Dist2(px, py, devX, devY) <= 1) break;
            }
            const int k = (i + j) / 2;
            ta[k] = (ta[i] + ta[j]) / 2;
            next[i] = k;
            next[k] = j;
            j = k;
        }
        ColorValue mid;
        tavro::AverageShadingColors(colorA, colorB, &mid);
        double cur[4];
        f.edge(ta[j], cur);
        const double quad[8] = {prev[0], prev[1], prev[2], prev[3], cur[2], cur[3], cur[0], cur[1]};
        tavro::AppendShadingPolygon(state, quad, 4);
        tavro::FillShadingPiece(state, outputDev, mid);
        for (int k = 0; k < 4; ++k) prev[k] = cur[k];
        colorA = colorB;
        i = j;
        TransformShadingPoint(ctm, f.x0 + ta[i] * f.dx, f.y0 + ta[i] * f.dy, &devX, &devY);
        if (abortCheck && abortCheck(abortData)) return;
    }
}

namespace {

// The radial shading's geometry for one fill.
struct RadialFrame {
    double x0, y0, r0, dx, dy, dr;
    double t0, t1;
    double cosA, sinA;
    const double *ctm;
    int segments;

    void circle(double s, double *c) const {
        c[0] = x0 + s * dx;
        c[1] = y0 + s * dy;
        c[2] = r0 + s * dr;
    }
    // The colour of parameter s, the domain clamped.
    void colorAt(const GfxRadialShading *shading, double s, ColorValue *c) const {
        double t = t0 + (t1 - t0) * s;
        if (t < t0)
            t = t0;
        else if (t > t1)
            t = t1;
        shading->getColor(t, c);
    }
    // The device images of the circle's two probe points.
    void probes(double s, double *p) const {
        double c[3];
        circle(s, c);
        TransformShadingPoint(ctm, c[0] + c[2] * cosA, c[1] + c[2] * sinA, &p[0], &p[1]);
        TransformShadingPoint(ctm, c[0] - c[2] * cosA, c[1] + c[2] * sinA, &p[2], &p[3]);
    }
};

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

void ContentInterpreter::paintRadialShading(GfxRadialShading *shading) {
    if (outputDev->handlesShadings() && outputDev->fillRadialShading(state, shading)) return;
    double clip[4];
    if (!tavro::ShadingClipBoxVisible(outputDev, state, clip)) return;
    const double xMin = clip[0], yMin = clip[1], xMax = clip[2], yMax = clip[3];
    RadialFrame f;
    double x1, y1, r1;
    shading->getCoords(&f.x0, &f.y0, &f.r0, &x1, &y1, &r1);
    const double x0 = f.x0, y0 = f.y0, r0 = f.r0;
    f.dx = x1 - x0;
    f.dy = y1 - y0;
    f.dr = r1 - r0;
    f.t0 = shading->getDomain0();
    f.t1 = shading->getDomain1();
    f.ctm = state->getCTM();
    const double d = std::sqrt(f.dx * f.dx + f.dy * f.dy);
    if (x0 == x1 && y0 == y1) {
        f.cosA = 1;
        f.sinA = 0;
    } else {
        const double angle = std::atan2(f.dy, f.dx);
        f.cosA = std::cos(angle);
        f.sinA = std::sin(angle);
    }

    int n = kMaxShadingSteps;
    double tolerance = kRadialTolerance;
    double pa[4], pb[4];
    f.probes(0, pa);
    f.probes(1, pb);
    const double d1 = Dist2(pa[0], pa[1], pb[0], pb[1]), d2 = Dist2(pa[2], pa[3], pb[2], pb[3]);
    if (d1 < kShortAxisSquared && d2 < kShortAxisSquared) {
        n = int(std::sqrt(std::max(d1, d2)));
        if (n < kMinShadingSteps) {
            n = kMinShadingSteps;
            tolerance = kRadialFineTolerance;
        }
    }

    const bool enclosed = d == 0 || (f.dr != 0 && std::fabs(f.dr) >= d);
    double theta = 0, alpha = 0;
    if (!enclosed) {
        theta = std::atan2(f.dy, f.dx);
        alpha = f.dr == 0 ? 0 : std::asin(f.dr / d);
    }

    double sMin = 0, sMax = 1;
    if (!enclosed) {
        // Where the circles, moved along the axis, leave the clip box or
        // reach radius 0 (backwards) or the box's diagonal (forwards).
        auto ratio = [](double num, double den, double *out) {
            if (std::fabs(den) <= kRadialEpsilon) return false;
            *out = num / den;
            return true;
        };
        double sL = 0, sR = 0, sT = 0, sB = 0, sZ = 0, sD = 0;
        const bool hasL = ratio(xMin - (x0 + r0), (x1 + r1) - (x0 + r0), &sL);
        const bool hasR = ratio(xMax - (x0 - r0), (x1 - r1) - (x0 - r0), &sR);
        const bool hasT = ratio(yMin - (y0 + r0), (y1 + r1) - (y0 + r0), &sT);
        const bool hasB = ratio(yMax - (y0 - r0), (y1 - r1) - (y0 - r0), &sB);
        const bool hasZ = ratio(-r0, f.dr, &sZ);
        const double diag = std::sqrt((xMax - xMin) * (xMax - xMin) + (yMax - yMin) * (yMax - yMin));
        const bool hasD = ratio(diag - r0, f.dr, &sD);
        if (shading->getExtend0()) {
            bool any = false;
            double best = 0;
            auto take = [&](double v) {
                if (!any || v > best) best = v;
                any = true;
            };
            if (x1 > x0 && hasL && sL < 0)
                take(sL);
            else if (x0 > x1 && hasR && sR < 0)
                take(sR);
            if (y1 > y0 && hasT && sT < 0)
                take(sT);
            else if (y0 > y1 && hasB && sB < 0)
                take(sB);
            if (hasZ && sZ < 0) take(sZ);
            sMin = any ? best : 0;
        }
        if (shading->getExtend1()) {
            bool any = false;
            double best = 1;
            auto take = [&](double v) {
                if (!any || v < best) best = v;
                any = true;
            };
            if (x0 > x1 && hasL && sL > 1)
                take(sL);
            else if (x1 > x0 && hasR && sR > 1)
                take(sR);
            if (y0 > y1 && hasT && sT > 1)
                take(sT);
            else if (y1 > y0 && hasB && sB > 1)
                take(sB);
            if (hasD && sD > 1) take(sD);
            sMax = any ? best : 1;
        }
    }

    const double *ctm = f.ctm;
    const double scale = std::max({std::fabs(ctm[0]), std::fabs(ctm[1]), std::fabs(ctm[2]), std::fabs(ctm[3])});
    const double radius = scale * std::max(r0, r1);
    int arcs = kMinArcSegments;
    if (radius >= 1) {
        const double v = M_PI / std::acos(1 - kArcFlatness / radius);
        arcs = v >= kMaxArcSegments ? kMaxArcSegments : std::max(kMinArcSegments, int(v));
    }
    f.segments = arcs;

    const double phi = alpha + theta + M_PI / 2, psi = theta - alpha - M_PI / 2;
    // The band between circles a and b: the two outer tangents and arcs, or
    // for nested circles the ring between them.
    auto band = [&](const double *a, const double *b, const ColorValue &color) {
        if (enclosed) {
            AppendCircle(state, a, arcs, false);
            AppendCircle(state, b, arcs, true);
        } else {
            CirclePoint(state, a, phi, true);
            for (int k = 0; k <= arcs; ++k) CirclePoint(state, b, phi - (2 * alpha + M_PI) * k / arcs, false);
            for (int k = 0; k <= arcs; ++k) CirclePoint(state, a, psi + (2 * alpha - M_PI) * k / arcs, false);
            state->closePath();
            CirclePoint(state, a, phi, true);
            for (int k = 0; k <= arcs; ++k) CirclePoint(state, b, phi + (M_PI - 2 * alpha) * k / arcs, false);
            for (int k = 0; k <= arcs; ++k) CirclePoint(state, a, psi + (2 * alpha + M_PI) * k / arcs, false);
            state->closePath();
        }
        tavro::FillShadingPiece(state, outputDev, color);
    };

    double ca[3], cb[3];
    ColorValue colorA, colorB;
    if (!enclosed && sMin < 0) {
        f.circle(sMin, ca);
        f.circle(0, cb);
        shading->getColor(f.t0, &colorA);
        band(ca, cb, colorA);
    }

    const int nComps = shading->getColorSpace()->getComponentCount();
    int ia = 0;
    f.circle(sMin, ca);
    f.colorAt(shading, sMin, &colorA);
    f.probes(sMin, pa);
    while (ia < n) {
        int ib = n;
        double sb = sMax;
        f.colorAt(shading, sb, &colorB);
        while (ib - ia > 1) {
            if (ib < n && ShadingColorsClose(colorA, colorB, nComps, kShadingCloseDelta)) break;
            if (ib < n) {
                f.probes(sb, pb);
                if (Dist2(pa[0], pa[1], pb[0], pb[1]) <= tolerance * tolerance &&
                    Dist2(pa[2], pa[3], pb[2], pb[3]) <= tolerance * tolerance)
                    break;
            }
            ib = (ia + ib) / 2;
            sb = sMin + (double(ib) / n) * (sMax - sMin);
            f.colorAt(shading, sb, &colorB);
        }
        f.circle(sb, cb);
        ColorValue mid;
        tavro::AverageShadingColors(colorA, colorB, &mid);
        band(ca, cb, mid);
        for (int k = 0; k < 3; ++k) ca[k] = cb[k];
        colorA = colorB;
        ia = ib;
        f.probes(sb, pa);
        if (abortCheck && abortCheck(abortData)) return;
    }

    if (!enclosed) {
        if (sMax > 1) {
            f.circle(1, ca);
            f.circle(sMax, cb);
            shading->getColor(f.t1, &colorA);
            band(ca, cb, colorA);
        }
        return;
    }
    const bool ext0 = shading->getExtend0(), ext1 = shading->getExtend1();
    double c[3];
    if ((ext0 && r1 >= r0) || (ext1 && r0 > r1)) {
        const bool start = ext0 && r1 >= r0;
        f.circle(start ? 0 : 1, c);
        shading->getColor(start ? f.t0 : f.t1, &colorA);
        AppendCircle(state, c, arcs, false);
        tavro::FillShadingPiece(state, outputDev, colorA);
    }
    if ((ext0 && r0 > r1) || (ext1 && r1 >= r0)) {
        const bool start = ext0 && r0 > r1;
        f.circle(start ? 0 : 1, c);
        shading->getColor(start ? f.t0 : f.t1, &colorA);
        const double box[8] = {xMin, yMin, xMin, yMax, xMax, yMax, xMax, yMin};
        tavro::AppendShadingPolygon(state, box, 4);
        AppendCircle(state, c, arcs, false);
        tavro::FillShadingPiece(state, outputDev, colorA);
    }
}
