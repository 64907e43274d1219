// Shadings on the GDI+ device: under a blend mode or a fill opacity the
// printers with a region list take them as bitmaps later; a page that keeps
// vectors (a PDF) takes triangle meshes whose colours blend linearly as one
// shading, where the interpreter would cut them into thousands of flat
// pieces.
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "content/Function.h"
#include "content/GfxColorSpace.h"
#include "content/GfxDrawState.h"
#include "content/GfxShading.h"
#include "gdiplus/GdiplsOutputDev.h"

namespace {

// Samples a function is checked at between the ends of the parameter.
constexpr int kLinearitySamples = 8;
// Off a straight line by at most this, a colour counts as linear (below
// one step of 8-bit colour).
constexpr double kLinearityTolerance = 1.0 / 512;
// Meshes beyond this many triangles are left to the interpreter.
constexpr int kMaxMeshTriangles = 1 << 20;
// An axial shading's colours are sampled this many times along its axis;
// the gradient keeps the samples a straight line between neighbours does
// not give within a tolerance.
constexpr int kAxialSamples = 256;
constexpr int kAxialTolerance = 1;
// Axes shorter than this (device pixels) are left to the interpreter.
constexpr double kMinAxisLength = 1e-3;
// Circles with coordinates beyond this are left to the interpreter.
constexpr double kMaxShadingCoordinate = 1e7;

// Whether every function of the shading is linear in t over [t0, t1], so
// that colours blended between its corners are the shading's own.
bool LinearInParameter(const GfxShading *shading, double t0, double t1) {
    for (int i = 0; i < shading->getFunctionCount(); ++i) {
        Function *f = shading->getFunction(i);
        if (!f || f->getInputCount() != 1) return false;
        const int n = std::min(f->getOutputCount(), Function::kMaxOutputs);
        double a[Function::kMaxOutputs], b[Function::kMaxOutputs], mid[Function::kMaxOutputs];
        f->transform(&t0, a);
        f->transform(&t1, b);
        for (int k = 1; k < kLinearitySamples; ++k) {
            const double s = double(k) / kLinearitySamples, t = t0 + (t1 - t0) * s;
            f->transform(&t, mid);
            for (int j = 0; j < n; ++j)
                if (!(std::fabs(mid[j] - (a[j] + (b[j] - a[j]) * s)) <= kLinearityTolerance)) return false;
        }
    }
    return true;
}

int ChannelGap(plat::ARGB a, plat::ARGB b, plat::ARGB c, double s) {
    int gap = 0;
    for (int shift : {0, 8, 16, 24}) {
        const double x = (a >> shift) & 0xFF, y = (b >> shift) & 0xFF, z = (c >> shift) & 0xFF;
        gap = std::max(gap, int(std::lround(std::fabs(z - (x + (y - x) * s)))));
    }
    return gap;
}

// The samples a straight line between the kept ones would miss: at least
// the two ends.
std::vector<std::pair<float, plat::ARGB>> ThinnedStops(const std::vector<plat::ARGB> &samples) {
    std::vector<std::pair<float, plat::ARGB>> stops;
    const int last = int(samples.size()) - 1;
    int from = 0;
    stops.emplace_back(0.0f, samples[0]);
    for (int to = 2; to <= last; ++to) {
        bool straight = true;
        for (int k = from + 1; k < to && straight; ++k)
            straight = ChannelGap(samples[size_t(from)], samples[size_t(to)], samples[size_t(k)],
                                  double(k - from) / (to - from)) <= kAxialTolerance;
        if (straight) continue;
        from = to - 1;
        stops.emplace_back(float(from) / last, samples[size_t(from)]);
    }
    stops.emplace_back(1.0f, samples[size_t(last)]);
    return stops;
}

}  // namespace

std::vector<std::pair<float, plat::ARGB>> GdiplsOutputDev::gradientStops(const GfxShading *shading, double t0,
                                                                         double t1) const {
    GfxColorSpace *space = shading->getColorSpace();
    std::vector<plat::ARGB> samples;
    samples.reserve(kAxialSamples + 1);
    for (int i = 0; i <= kAxialSamples; ++i) {
        const double t = t0 + (t1 - t0) * i / kAxialSamples;
        ColorValue c;
        if (shading->getType() == 2)
            static_cast<const GfxAxialShading *>(shading)->getColor(t, &c);
        else
            static_cast<const GfxRadialShading *>(shading)->getColor(t, &c);
        RGBValue rgb;
        space->toRGB(&c, &rgb);
        uint8_t bytes[4];
        getRGBBytes(&rgb, bytes);
        bytes[3] = 0;
        samples.push_back(canvas->getState()->makeColor(bytes, 1.0, space->getKind()));
    }
    return ThinnedStops(samples);
}

bool GdiplsOutputDev::fillRadialShading(GfxDrawState *state, GfxShading *shading) {
    if (!keepsShadings()) return recordClipRegion();
    auto *radial = static_cast<GfxRadialShading *>(shading);
    // One extend for both ends is what a gradient has.
    if (radial->getExtend0() != radial->getExtend1()) return false;
    double x0, y0, r0, x1, y1, r1;
    radial->getCoords(&x0, &y0, &r0, &x1, &y1, &r1);
    for (double v : {x0, y0, r0, x1, y1, r1})
        if (!std::isfinite(v) || std::fabs(v) > kMaxShadingCoordinate) return false;
    if (r0 < 0 || r1 < 0 || (r0 == 0 && r1 == 0)) return false;
    const double *m = state->getCTM();
    plat::RadialGradientBrush brush;
    brush.transform = plat::Matrix(m[0], m[1], m[2], m[3], m[4], m[5]);
    plat::Matrix inverse = brush.transform;
    if (inverse.Invert() != plat::Ok) return false;
    brush.center0 = plat::PointF{float(x0), float(y0)};
    brush.center1 = plat::PointF{float(x1), float(y1)};
    brush.radius0 = float(r0);
    brush.radius1 = float(r1);
    brush.extend = radial->getExtend0();
    brush.stops = gradientStops(radial, radial->getDomain0(), radial->getDomain1());
    plat::Graphics *g = canvas->getGraphics();
    plat::RectF area;
    g->GetClipBounds(&area);
    if (area.Width > 0 && area.Height > 0) g->FillRectangle(brush, area);
    return true;
}

plat::ARGB GdiplsOutputDev::shadingColor(const GfxShading *shading, const ColorValue &c) const {
    GfxColorSpace *space = shading->getColorSpace();
    RGBValue rgb;
    space->toRGB(&c, &rgb);
    uint8_t bytes[4];
    getRGBBytes(&rgb, bytes);
    bytes[3] = 0;
    return canvas->getState()->makeColor(bytes, 1.0, space->getKind());
}

bool GdiplsOutputDev::fillPatchMeshShading(GfxDrawState *state, GfxShading *shading) {
    if (!keepsShadings()) return recordClipRegion();
    auto *mesh = static_cast<GfxPatchMeshShading *>(shading);
    const int count = mesh->getPatchCount();
    if (count < 1 || count > kMaxMeshTriangles) return false;
    const bool parameterised = mesh->getFunctionCount() > 0;
    if (parameterised) {
        double t0 = INFINITY, t1 = -INFINITY;
        for (int i = 0; i < count; ++i)
            for (const auto &row : mesh->getPatch(i)->color)
                for (const ColorValue &c : row) {
                    t0 = std::min(t0, tavro::ColorCompToDouble(c.c[0]));
                    t1 = std::max(t1, tavro::ColorCompToDouble(c.c[0]));
                }
        if (!(t1 >= t0) || !LinearInParameter(mesh, t0, t1)) return false;
    }
    const double *m = state->getCTM();
    plat::MeshGradientBrush brush;
    brush.patches.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        const ShadingPatch &p = *mesh->getPatch(i);
        plat::MeshGradientBrush::Patch out;
        for (int a = 0; a < 4; ++a)
            for (int b = 0; b < 4; ++b) {
                const double dx = m[0] * p.x[a][b] + m[2] * p.y[a][b] + m[4];
                const double dy = m[1] * p.x[a][b] + m[3] * p.y[a][b] + m[5];
                if (!std::isfinite(dx) || !std::isfinite(dy)) return false;
                out.points[a][b] = plat::PointF{float(dx), float(dy)};
            }
        // p00, p03, p33, p30.
        const ColorValue *corners[4] = {&p.color[0][0], &p.color[0][1], &p.color[1][1], &p.color[1][0]};
        for (int k = 0; k < 4; ++k) {
            ColorValue c = *corners[k];
            if (parameterised) mesh->getParameterizedColor(tavro::ColorCompToDouble(corners[k]->c[0]), &c);
            out.colors[k] = shadingColor(mesh, c);
        }
        brush.patches.push_back(out);
    }
    plat::Graphics *g = canvas->getGraphics();
    plat::RectF area;
    g->GetClipBounds(&area);
    if (area.Width > 0 && area.Height > 0) g->FillRectangle(brush, area);
    return true;
}

bool GdiplsOutputDev::fillAxialShading(GfxDrawState *state, GfxShading *shading) {
    if (!keepsShadings()) return recordClipRegion();
    plat::Graphics *g = canvas->getGraphics();
    auto *axial = static_cast<GfxAxialShading *>(shading);
    double x0, y0, x1, y1;
    axial->getCoords(&x0, &y0, &x1, &y1);
    const double *m = state->getCTM();
    const double ax = m[0] * x0 + m[2] * y0 + m[4], ay = m[1] * x0 + m[3] * y0 + m[5];
    const double dx = m[0] * (x1 - x0) + m[2] * (y1 - y0), dy = m[1] * (x1 - x0) + m[3] * (y1 - y0);
    const double length = std::hypot(dx, dy);
    if (!std::isfinite(ax) || !std::isfinite(ay) || !std::isfinite(length) || length < kMinAxisLength) return false;
    plat::RectF area;
    g->GetClipBounds(&area);
    if (!(area.Width > 0 && area.Height > 0)) return true;
    // The clip's corners along the axis (s, 0 at the start, 1 at the end)
    // and across it (p, in pixels).
    const double ux = dx / length, uy = dy / length;
    double sMin = INFINITY, sMax = -INFINITY, pMin = INFINITY, pMax = -INFINITY;
    for (double cx : {double(area.X), double(area.X) + area.Width}) {
        for (double cy : {double(area.Y), double(area.Y) + area.Height}) {
            const double s = ((cx - ax) * ux + (cy - ay) * uy) / length, p = -(cx - ax) * uy + (cy - ay) * ux;
            sMin = std::min(sMin, s), sMax = std::max(sMax, s), pMin = std::min(pMin, p), pMax = std::max(pMax, p);
        }
    }
    // Without Extend a side beyond its end stays unpainted.
    const double lo = axial->getExtend0() ? std::min(sMin, 0.0) : std::max(sMin, 0.0);
    const double hi = axial->getExtend1() ? std::max(sMax, 1.0) : std::min(sMax, 1.0);
    if (!(hi > lo)) return true;
    std::vector<std::pair<float, plat::ARGB>> stops = gradientStops(axial, axial->getDomain0(), axial->getDomain1());
    plat::LinearGradientBrush brush(plat::PointF{float(ax), float(ay)}, plat::PointF{float(ax + dx), float(ay + dy)},
                                    stops.front().second, stops.back().second);
    brush.SetWrapMode(plat::WrapModeClamp);
    brush.stops = std::move(stops);
    // The band of the axis from lo to hi, across the whole clip.
    auto at = [&](double s, double p) {
        return plat::PointF{float(ax + dx * s - uy * p), float(ay + dy * s + ux * p)};
    };
    plat::GraphicsPath band(plat::FillModeWinding);
    const plat::PointF corners[4] = {at(lo, pMin), at(hi, pMin), at(hi, pMax), at(lo, pMax)};
    for (int i = 0; i < 3; ++i) band.AddLine(corners[i].X, corners[i].Y, corners[i + 1].X, corners[i + 1].Y);
    band.CloseFigure();
    g->FillPath(brush, band);
    return true;
}

bool GdiplsOutputDev::shadingTakesRegion() const {
    const GdiplsCanvasState *s = canvas ? canvas->getState() : nullptr;
    return s && (s->blendFunction != nullptr || s->fillOpacity < 1);
}

bool GdiplsOutputDev::keepsShadings() const {
    return canvas && canvas->getGraphics() && canvas->getGraphics()->ShowsText() && !shadingTakesRegion();
}

bool GdiplsOutputDev::fillGouraudShading(GfxDrawState *state, GfxShading *shading) {
    if (!keepsShadings()) return recordClipRegion();
    plat::Graphics *g = canvas->getGraphics();
    auto *mesh = static_cast<GfxGouraudTriangleShading *>(shading);
    const int count = mesh->getTriangleCount();
    if (count < 1 || count > kMaxMeshTriangles) return false;
    if (mesh->getFunctionCount() > 0) {
        double t0 = INFINITY, t1 = -INFINITY;
        for (int i = 0; i < mesh->getVertexCount(); ++i) {
            const double t = tavro::ColorCompToDouble(mesh->getVertex(i).color.c[0]);
            t0 = std::min(t0, t);
            t1 = std::max(t1, t);
        }
        if (!(t1 >= t0) || !LinearInParameter(mesh, t0, t1)) return false;
    }
    const double *m = state->getCTM();
    GfxColorSpace *space = mesh->getColorSpace();
    plat::MeshGradientBrush brush;
    brush.triangles.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        double x[3], y[3];
        ColorValue c[3];
        mesh->getTriangle(i, &x[0], &y[0], &c[0], &x[1], &y[1], &c[1], &x[2], &y[2], &c[2]);
        plat::MeshGradientBrush::Triangle t;
        for (int k = 0; k < 3; ++k) {
            const double dx = m[0] * x[k] + m[2] * y[k] + m[4], dy = m[1] * x[k] + m[3] * y[k] + m[5];
            if (!std::isfinite(dx) || !std::isfinite(dy)) return false;
            t.corners[k] = plat::PointF{float(dx), float(dy)};
            RGBValue rgb;
            space->toRGB(&c[k], &rgb);
            uint8_t bytes[4];
            getRGBBytes(&rgb, bytes);
            bytes[3] = 0;
            t.colors[k] = canvas->getState()->makeColor(bytes, 1.0, space->getKind());
        }
        brush.triangles.push_back(t);
    }
    plat::RectF area;
    g->GetClipBounds(&area);
    if (area.Width > 0 && area.Height > 0) g->FillRectangle(brush, area);
    return true;
}
