#include "content/ShadingGeometry.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

#include "content/GfxDrawState.h"
#include "content/GfxShading.h"

namespace tavro {

namespace {

struct BoxBuilder {
    double box[4] = {DBL_MAX, DBL_MAX, -DBL_MAX, -DBL_MAX};
    bool any = false;
    void add(double x, double y) {
        box[0] = std::min(box[0], x);
        box[1] = std::min(box[1], y);
        box[2] = std::max(box[2], x);
        box[3] = std::max(box[3], y);
        any = true;
    }
};

// Splits the four control points of a cubic (stride apart) at t = 1/2 into
// a first half a and a second half b (outStride apart).
void SplitCubic(const double *p, int stride, double *a, double *b, int outStride) {
    const double p01 = (p[0] + p[stride]) / 2;
    const double p12 = (p[stride] + p[2 * stride]) / 2;
    const double p23 = (p[2 * stride] + p[3 * stride]) / 2;
    const double p012 = (p01 + p12) / 2;
    const double p123 = (p12 + p23) / 2;
    const double mid = (p012 + p123) / 2;
    a[0] = p[0];
    a[outStride] = p01;
    a[2 * outStride] = p012;
    a[3 * outStride] = mid;
    b[0] = mid;
    b[outStride] = p123;
    b[2 * outStride] = p23;
    b[3 * outStride] = p[3 * stride];
}

// One coordinate grid g[first][second] into quarters q[first half][second
// half]: each row first, then each column of both halves.
void SplitGrid(const double g[4][4], double q[2][2][4][4]) {
    double halves[2][4][4];  // [second-index half][first][second]
    for (int i = 0; i < 4; ++i) SplitCubic(&g[i][0], 1, &halves[0][i][0], &halves[1][i][0], 1);
    for (int h = 0; h < 2; ++h)
        for (int j = 0; j < 4; ++j) SplitCubic(&halves[h][0][j], 4, &q[0][h][0][j], &q[1][h][0][j], 4);
}

}  // namespace

bool GetShadingBox(const GfxShading *shading, double *box) {
    BoxBuilder b;
    switch (shading->getType()) {
        case 1: {
            const auto *s = static_cast<const GfxFunctionShading *>(shading);
            const double domain[8] = {s->getDomainX0(), s->getDomainY0(), s->getDomainX1(), s->getDomainY0(),
                                      s->getDomainX1(), s->getDomainY1(), s->getDomainX0(), s->getDomainY1()};
            for (int i = 0; i < 4; ++i) {
                double x, y;
                TransformShadingPoint(s->getMatrix(), domain[2 * i], domain[2 * i + 1], &x, &y);
                b.add(x, y);
            }
            break;
        }
        case 4:
        case 5: {
            const auto *s = static_cast<const GfxGouraudTriangleShading *>(shading);
            for (int i = 0; i < s->getTriangleCount(); ++i) {
                for (int k = 0; k < 3; ++k) {
                    const ShadingVertex &v = s->getVertex(s->getTriangleIndexes(i)[k]);
                    b.add(v.x, v.y);
                }
            }
            break;
        }
        case 6:
        case 7: {
            const auto *s = static_cast<const GfxPatchMeshShading *>(shading);
            for (int k = 0; k < s->getPatchCount(); ++k) {
                const ShadingPatch *p = s->getPatch(k);
                for (int i = 0; i < 4; ++i) {
                    for (int j = 0; j < 4; ++j) {
                        if ((i == 1 || i == 2) && (j == 1 || j == 2)) continue;  // interior points
                        b.add(p->x[i][j], p->y[i][j]);
                    }
                }
            }
            break;
        }
        default: break;
    }
    for (int i = 0; i < 4; ++i) box[i] = b.box[i];
    return b.any;
}

bool ShadingClipBoxVisible(OutputDev *out, GfxDrawState *state, double *box) {
    double b[4];
    state->getUserClipBox(&b[0], &b[1], &b[2], &b[3]);
    if (box)
        for (int i = 0; i < 4; ++i) box[i] = b[i];
    return out->isObjectVisible(b[0], b[1], b[2], b[3], visibleArea, nullptr, state, nullptr);
}

void GetShadingPatchColor(const GfxPatchMeshShading *shading, const ColorValue &stored, ColorValue *color) {
    if (shading->getFunctionCount() > 0)
        shading->getParameterizedColor(ColorCompToDouble(stored.c[0]), color);
    else
        *color = stored;
}

namespace {

constexpr double kDegenerateAxis = 0.01;
constexpr double kRadialTolerance = 2;
constexpr double kRadialFineTolerance = 1;
// Denominators at most this small give no extension candidate.
constexpr double kRadialEpsilon = 0.000001;
constexpr double kArcFlatness = 0.1;
constexpr int kMinArcSegments = 3;
constexpr int kMaxArcSegments = 200;

}  // namespace

void ShadingPointsExtent(const double *p, int count, double *width, double *height) {
    double xMin = DBL_MAX, yMin = DBL_MAX, xMax = -DBL_MAX, yMax = -DBL_MAX;
    for (int i = 0; i < count; ++i) {
        xMin = std::min(xMin, p[2 * i]);
        xMax = std::max(xMax, p[2 * i]);
        yMin = std::min(yMin, p[2 * i + 1]);
        yMax = std::max(yMax, p[2 * i + 1]);
    }
    *width = xMax - xMin;
    *height = yMax - yMin;
}

void FunctionCellQuarters(const GfxFunctionShading *shading, const ColorValue *c, double x0, double y0, double x1,
                          double y1, ColorValue q[4][4]) {
    const double xm = (x0 + x1) * 0.5, ym = (y0 + y1) * 0.5;
    ColorValue left, right, bottom, top, mid;  // (x0, ym), (x1, ym), (xm, y0), (xm, y1), (xm, ym)
    shading->getColor(x0, ym, &left);
    shading->getColor(x1, ym, &right);
    shading->getColor(xm, y0, &bottom);
    shading->getColor(xm, y1, &top);
    shading->getColor(xm, ym, &mid);
    const ColorValue *corners[4][4] = {{&c[0], &left, &bottom, &mid},
                                       {&left, &c[1], &mid, &top},
                                       {&bottom, &mid, &c[2], &right},
                                       {&mid, &top, &right, &c[3]}};
    for (int i = 0; i < 4; ++i)
        for (int k = 0; k < 4; ++k) q[i][k] = *corners[i][k];
}

AxialGeometry::AxialGeometry(const GfxAxialShading *shading, const double *clipBox) {
    double x1, y1;
    shading->getCoords(&x0, &y0, &x1, &y1);
    dx = x1 - x0;
    dy = y1 - y0;
    t0 = shading->getDomain0();
    t1 = shading->getDomain1();
    xMin = clipBox[0];
    yMin = clipBox[1];
    xMax = clipBox[2];
    yMax = clipBox[3];
    degenerate = std::fabs(dx) < kDegenerateAxis && std::fabs(dy) < kDegenerateAxis;
    horizontal = std::fabs(dx) > std::fabs(dy);
}

void AxialGeometry::parameterRange(bool extend0, bool extend1, double *tMin, double *tMax) const {
    *tMin = *tMax = 0;
    if (degenerate) return;
    const double len2 = dx * dx + dy * dy;
    const double cx[4] = {xMin, xMin, xMax, xMax};
    const double cy[4] = {yMin, yMax, yMin, yMax};
    for (int i = 0; i < 4; ++i) {
        const double t = ((cx[i] - x0) * dx + (cy[i] - y0) * dy) / len2;
        if (i == 0 || t < *tMin) *tMin = t;
        if (i == 0 || t > *tMax) *tMax = t;
    }
    if (*tMin < 0 && !extend0) *tMin = 0;
    if (*tMax > 1 && !extend1) *tMax = 1;
}

int AxialGeometry::stepCount(const double *ctm, int maxSteps) const {
    double ax, ay, bx, by;
    devicePoint(ctm, 0, &ax, &ay);
    devicePoint(ctm, 1, &bx, &by);
    const double d2 = ShadingDist2(ax, ay, bx, by);
    if (!(d2 < double(maxSteps) * maxSteps)) return maxSteps;
    return std::max(kMinShadingSteps, int(std::sqrt(d2)));
}

void AxialGeometry::colorAt(const GfxAxialShading *shading, double s, ColorValue *color) const {
    shading->getColor(s < 0 ? t0 : s > 1 ? t1 : t0 + (t1 - t0) * s, color);
}

void AxialGeometry::devicePoint(const double *ctm, double s, double *x, double *y) const {
    TransformShadingPoint(ctm, x0 + s * dx, y0 + s * dy, x, y);
}

void AxialGeometry::edge(double s, double *e) const {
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

int AxialGeometry::bisectStrip(const GfxAxialShading *shading, const double *ctm, double *tt, int *next, int n, int i,
                               const ColorValue &c0, ColorValue *c1, int compCount, FixedColorComp delta, double devX,
                               double devY, const ColorValue *probes) const {
    // Every evenly spaced colour inside the strip stays near c0: the ends
    // alone miss bands that return to the starting colour.
    auto insideClose = [&](int j) {
        for (int k = i + 1; k < j; ++k)
            if (!ShadingColorsClose(c0, probes[k], compCount, delta)) return false;
        return true;
    };
    int j = next[i];
    *c1 = c0;
    while (j > i + 1) {
        if (j - i <= n / 4) {
            colorAt(shading, tt[j], c1);
            if (ShadingColorsClose(c0, *c1, compCount, delta) && insideClose(j)) break;
            double px, py;
            devicePoint(ctm, tt[j], &px, &py);
            if (ShadingDist2(px, py, devX, devY) <= 1) break;
        }
        const int k = (i + j) / 2;
        tt[k] = (tt[i] + tt[j]) / 2;
        next[i] = k;
        next[k] = j;
        j = k;
    }
    return j;
}

bool AxialGeometry::refineStrip(
    const GfxAxialShading *shading, const double *ctm, double sa, const ColorValue &ca, double sb, const ColorValue &cb,
    int compCount, FixedColorComp delta, int depth,
    const std::function<bool(double, double, const ColorValue &, const ColorValue &)> &strip) const {
    double ax, ay, bx, by;
    devicePoint(ctm, sa, &ax, &ay);
    devicePoint(ctm, sb, &bx, &by);
    if (depth == 0 || ShadingColorsClose(ca, cb, compCount, delta) || ShadingDist2(ax, ay, bx, by) <= 1)
        return strip(sa, sb, ca, cb);
    const double sm = (sa + sb) / 2;
    ColorValue cm;
    colorAt(shading, sm, &cm);
    return refineStrip(shading, ctm, sa, ca, sm, cm, compCount, delta, depth - 1, strip) &&
           refineStrip(shading, ctm, sm, cm, sb, cb, compCount, delta, depth - 1, strip);
}

bool AxialGeometry::forEachStrip(
    const GfxAxialShading *shading, const double *ctm, double tMin, double tMax, int n, int compCount,
    FixedColorComp delta,
    const std::function<bool(double, double, const ColorValue &, const ColorValue &)> &strip) const {
    // Halving a split at most this often reaches a device unit on any axis
    // a page can hold (2^24 units).
    constexpr int kMaxRefineDepth = 24;
    std::vector<double> tt(size_t(n) + 1);
    std::vector<int> next(size_t(n) + 1);
    std::vector<ColorValue> probes(size_t(n) + 1);
    for (int k = 0; k <= n; ++k) colorAt(shading, tMin + (tMax - tMin) * k / n, &probes[size_t(k)]);
    tt[0] = tMin;
    tt[size_t(n)] = tMax;
    next[0] = n;
    ColorValue c0 = probes[0], c1;
    double devX, devY;
    devicePoint(ctm, tMin, &devX, &devY);
    int i = 0;
    while (i < n) {
        const int j = bisectStrip(shading, ctm, tt.data(), next.data(), n, i, c0, &c1, compCount, delta, devX, devY,
                                  probes.data());
        const double sa = tt[size_t(i)], sb = tt[size_t(j)];
        double px, py;
        devicePoint(ctm, sb, &px, &py);
        if (j == i + 1) {
            // A strip of one split takes the colour of its own far end (the
            // search may have last looked further on).
            colorAt(shading, sb, &c1);
            if (!refineStrip(shading, ctm, sa, c0, sb, c1, compCount, delta, kMaxRefineDepth, strip)) return false;
            c0 = c1;
        } else {
            if (!strip(sa, sb, c0, c1)) return false;
            c0 = c1;
        }
        devX = px;
        devY = py;
        i = j;
    }
    return true;
}

RadialGeometry::RadialGeometry(const GfxRadialShading *shading) {
    shading->getCoords(&x0, &y0, &r0, &x1, &y1, &r1);
    dx = x1 - x0;
    dy = y1 - y0;
    dr = r1 - r0;
    t0 = shading->getDomain0();
    t1 = shading->getDomain1();
    if (x0 != x1 || y0 != y1) {
        const double angle = std::atan2(dy, dx);
        cosA = std::cos(angle);
        sinA = std::sin(angle);
    }
    const double d = std::sqrt(dx * dx + dy * dy);
    enclosed = d == 0 || (dr != 0 && std::fabs(dr) >= d);
}

void RadialGeometry::circle(double s, double *c) const {
    c[0] = x0 + s * dx;
    c[1] = y0 + s * dy;
    c[2] = r0 + s * dr;
}

void RadialGeometry::colorAt(const GfxRadialShading *shading, double s, ColorValue *color) const {
    double t = t0 + (t1 - t0) * s;
    if (t < t0)
        t = t0;
    else if (t > t1)
        t = t1;
    shading->getColor(t, color);
}

void RadialGeometry::probes(const double *ctm, double s, double *p) const {
    double c[3];
    circle(s, c);
    TransformShadingPoint(ctm, c[0] + c[2] * cosA, c[1] + c[2] * sinA, &p[0], &p[1]);
    TransformShadingPoint(ctm, c[0] - c[2] * cosA, c[1] + c[2] * sinA, &p[2], &p[3]);
}

void RadialGeometry::stepCount(const double *ctm, int maxSteps, int *steps, double *tolerance) const {
    *steps = maxSteps;
    *tolerance = kRadialTolerance;
    double pa[4], pb[4];
    probes(ctm, 0, pa);
    probes(ctm, 1, pb);
    const double d1 = ShadingDist2(pa[0], pa[1], pb[0], pb[1]), d2 = ShadingDist2(pa[2], pa[3], pb[2], pb[3]);
    const double limit = double(maxSteps) * maxSteps;
    if (!(d1 < limit && d2 < limit)) return;
    *steps = int(std::sqrt(std::max(d1, d2)));
    if (*steps < kMinShadingSteps) {
        *steps = kMinShadingSteps;
        *tolerance = kRadialFineTolerance;
    }
}

void RadialGeometry::extensionRange(const double *clipBox, bool extend0, bool extend1, double *sMin,
                                    double *sMax) const {
    *sMin = 0;
    *sMax = 1;
    if (enclosed) return;
    const double xMin = clipBox[0], yMin = clipBox[1], xMax = clipBox[2], yMax = clipBox[3];
    auto ratio = [](double num, double den, double *out) {
        if (!(std::fabs(den) > kRadialEpsilon)) return false;
        *out = num / den;
        return true;
    };
    double sL = 0, sR = 0, sT = 0, sB = 0, sZ = 0, sD = 0;
    const bool hasL = ratio(xMin - (x0 + r0), (x1 + r1) - (x0 + r0), &sL);
    const bool hasR = ratio(xMax - (x0 - r0), (x1 - r1) - (x0 - r0), &sR);
    const bool hasT = ratio(yMin - (y0 + r0), (y1 + r1) - (y0 + r0), &sT);
    const bool hasB = ratio(yMax - (y0 - r0), (y1 - r1) - (y0 - r0), &sB);
    const bool hasZ = ratio(-r0, dr, &sZ);
    const double diag = std::sqrt((xMax - xMin) * (xMax - xMin) + (yMax - yMin) * (yMax - yMin));
    const bool hasD = ratio(diag - r0, dr, &sD);
    // Keeps the candidate nearest to the 0..1 range.
    struct Pick {
        bool any = false;
        double value = 0;
        void take(double v, bool larger) {
            if (!any || (larger ? v > value : v < value)) value = v;
            any = true;
        }
    };
    if (extend0) {
        Pick p;
        if (x1 > x0 && hasL && sL < 0)
            p.take(sL, true);
        else if (x0 > x1 && hasR && sR < 0)
            p.take(sR, true);
        if (y1 > y0 && hasT && sT < 0)
            p.take(sT, true);
        else if (y0 > y1 && hasB && sB < 0)
            p.take(sB, true);
        if (hasZ && sZ < 0) p.take(sZ, true);
        if (p.any) *sMin = p.value;
    }
    if (extend1) {
        Pick p;
        if (x0 > x1 && hasL && sL > 1)
            p.take(sL, false);
        else if (x1 > x0 && hasR && sR > 1)
            p.take(sR, false);
        if (y0 > y1 && hasT && sT > 1)
            p.take(sT, false);
        else if (y1 > y0 && hasB && sB > 1)
            p.take(sB, false);
        if (hasD && sD > 1) p.take(sD, false);
        if (p.any) *sMax = p.value;
    }
}

int RadialGeometry::arcSegments(const double *ctm) const {
    const double scale = std::max({std::fabs(ctm[0]), std::fabs(ctm[1]), std::fabs(ctm[2]), std::fabs(ctm[3])});
    const double radius = scale * std::max(r0, r1);
    if (!(radius >= 1)) return kMinArcSegments;
    const double v = M_PI / std::acos(1 - kArcFlatness / radius);
    if (!(v < kMaxArcSegments)) return kMaxArcSegments;
    return std::max(kMinArcSegments, int(v));
}

int PatchMeshStartDepth(int patches) {
    if (patches <= 16) return 0;
    if (patches <= 64) return 1;
    if (patches <= 128) return 2;
    return 3;
}

bool PatchCornersClose(const ShadingPatch &patch, int count, FixedColorComp delta) {
    const ColorValue &c00 = patch.color[0][0], &c01 = patch.color[0][1];
    const ColorValue &c10 = patch.color[1][0], &c11 = patch.color[1][1];
    return ShadingColorsClose(c00, c01, count, delta) && ShadingColorsClose(c01, c11, count, delta) &&
           ShadingColorsClose(c11, c10, count, delta) && ShadingColorsClose(c10, c00, count, delta);
}

void PatchCorners(const ShadingPatch &patch, double corners[8]) {
    const double c[8] = {patch.x[0][0], patch.y[0][0], patch.x[0][3], patch.y[0][3],
                         patch.x[3][3], patch.y[3][3], patch.x[3][0], patch.y[3][0]};
    for (int i = 0; i < 8; ++i) corners[i] = c[i];
}

void SplitShadingPatch(const ShadingPatch &patch, ShadingPatch *quarters) {
    double qx[2][2][4][4], qy[2][2][4][4];
    SplitGrid(patch.x, qx);
    SplitGrid(patch.y, qy);
    // Corner (i, j) is colour[i][j]: first index 0 or 3, second 0 or 3.
    const ColorValue &c00 = patch.color[0][0], &c01 = patch.color[0][1];
    const ColorValue &c10 = patch.color[1][0], &c11 = patch.color[1][1];
    ColorValue first0, second1, first1, second0, centre;
    AverageShadingColors(c00, c01, &first0);   // first index 0, second 1/2
    AverageShadingColors(c01, c11, &second1);  // first 1/2, second index 1
    AverageShadingColors(c11, c10, &first1);   // first index 1, second 1/2
    AverageShadingColors(c10, c00, &second0);  // first 1/2, second index 0
    AverageShadingColors(second1, second0, &centre);
    // [first half][second half][corner i][corner j]
    const ColorValue *corner[2][2][2][2] = {
        {{{&c00, &first0}, {&second0, &centre}}, {{&first0, &c01}, {&centre, &second1}}},
        {{{&second0, &centre}, {&c10, &first1}}, {{&centre, &second1}, {&first1, &c11}}},
    };
    static const int kOrder[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    for (int q = 0; q < 4; ++q) {
        const int a = kOrder[q][0], h = kOrder[q][1];
        ShadingPatch &sub = quarters[q];
        for (int i = 0; i < 4; ++i) {
            for (int j = 0; j < 4; ++j) {
                sub.x[i][j] = qx[a][h][i][j];
                sub.y[i][j] = qy[a][h][i][j];
            }
        }
        for (int i = 0; i < 2; ++i)
            for (int j = 0; j < 2; ++j) sub.color[i][j] = *corner[a][h][i][j];
    }
}

}  // namespace tavro
