// Shadings on the GDI+ device. On the device's own pixels (screen,
// thumbnails, a page printed as an image) axial and radial shadings are one
// gradient fill, meshes one mesh fill and function shadings one image, where
// the interpreter would fill a piece at a time; under a blend mode or a fill
// opacity the printers with a region list take them as bitmaps later; a page
// that keeps vectors (a PDF) takes gradients and meshes as shadings.
#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "content/Function.h"
#include "content/GfxColorSpace.h"
#include "content/GfxDrawState.h"
#include "content/GfxShading.h"
#include "gdiplus/GdiplsOutputDev.h"
#include "geometry/BoxBounds.h"

namespace {

// Samples a function is checked at between the ends of the parameter.
constexpr int kLinearitySamples = 8;
// Off a straight line by at most this, a colour counts as linear (below
// one step of 8-bit colour).
constexpr double kLinearityTolerance = 1.0 / 512;
// A parameterised triangle is split at most this deep, and not below this
// size (device pixels), for its functions to be linear over each part.
constexpr int kMaxSplitDepth = 8;
constexpr double kMinSplitPixels = 2;
// Meshes beyond this many triangles are left to the interpreter.
constexpr int kMaxMeshTriangles = 1 << 20;
// An axial or radial shading's colours are sampled at least this many
// times along its parameter, and about once per device pixel of its extent
// up to the most; the gradient keeps the samples a straight line between
// neighbours does not give within a tolerance (8-bit steps), and a stop at
// least every kMaxStopRun samples (which bounds the thinning's work).
constexpr int kMinGradientSamples = 256;
constexpr int kMaxGradientSamples = 4096;
constexpr int kAxialTolerance = 1;
constexpr int kMaxStopRun = 64;
// A function shading is evaluated once per pixel up to this many pixels,
// on a coarser grid (colours interpolated between) beyond.
constexpr double kMaxFunctionSamples = 512.0 * 512.0;
// Function shadings with a side beyond this (device pixels) are left to
// the interpreter.
constexpr double kMaxFunctionSide = 1 << 15;
// Axes shorter than this (device pixels) are left to the interpreter.
constexpr double kMinAxisLength = 1e-3;
// A radial shading with one end extended reaches at most this many times
// its own parameter range beyond it.
constexpr double kMaxExtensionSpan = 64;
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
        bool straight = to - from <= kMaxStopRun;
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

// The parameter (from 0 going down, dir -1, or from 1 going up, dir 1) out
// to which a radial shading's extension can still paint inside the user
// box: where its circles shrink to nothing, contain the box or have left it
// for good; false when that lies more than kMaxExtensionSpan away (the
// gradient's own stops would crowd into too small a part of the range).
bool RadialExtensionEnd(const double *c, int dir, const double *box, double *end) {
    const double dx = c[3] - c[0], dy = c[4] - c[1], dr = c[5] - c[2];
    const double from = dir < 0 ? 0 : 1;
    // Growing at least as fast as its centre moves, a circle comes to hold
    // the box; slower, it moves off it.
    const bool grows = dir * dr >= std::hypot(dx, dy);
    for (double step = 1; step <= kMaxExtensionSpan; step *= 2) {
        double s = from + dir * step;
        const double r = c[2] + s * dr;
        if (r <= 0) {
            *end = -c[2] / dr;
            return true;
        }
        const double cx = c[0] + s * dx, cy = c[1] + s * dy;
        double far = 0;
        for (double x : {box[0], box[2]})
            for (double y : {box[1], box[3]}) far = std::max(far, std::hypot(x - cx, y - cy));
        const double near = std::hypot(cx - std::clamp(cx, box[0], box[2]), cy - std::clamp(cy, box[1], box[3]));
        if (grows ? far <= r : near > r) {
            *end = s;
            return true;
        }
    }
    return false;
}

}  // namespace

std::vector<std::pair<float, plat::ARGB>> GdiplsOutputDev::gradientStops(const GfxShading *shading, double t0,
                                                                         double t1, double extent) const {
    const int count = int(std::clamp(std::ceil(extent), double(kMinGradientSamples), double(kMaxGradientSamples)));
    std::vector<plat::ARGB> samples;
    samples.reserve(size_t(count) + 1);
    for (int i = 0; i <= count; ++i) {
        const double t = t0 + (t1 - t0) * i / count;
        ColorValue c;
        if (shading->getType() == 2)
            static_cast<const GfxAxialShading *>(shading)->getColor(t, &c);
        else
            static_cast<const GfxRadialShading *>(shading)->getColor(t, &c);
        samples.push_back(shadingColor(shading, c));
    }
    return ThinnedStops(samples);
}

bool GdiplsOutputDev::drawsOwnPixels() const {
    return targetMode == GdiplsTargetMode::Screen || targetMode == GdiplsTargetMode::PrintAsImage ||
           targetMode == GdiplsTargetMode::PrintUsageThumbnail;
}

bool GdiplsOutputDev::brushesShadings() const {
    return canvas && canvas->getGraphics() && (drawsOwnPixels() || keepsShadings());
}

bool GdiplsOutputDev::fillRadialShading(GfxDrawState *state, GfxShading *shading) {
    if (!brushesShadings()) return recordClipRegion();
    if (suppressDrawing || shading->getColorSpace()->isNonMarking()) return true;
    auto *radial = static_cast<GfxRadialShading *>(shading);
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
    // A gradient extends both ends or neither: one end extended alone
    // becomes circles out to where its extension leaves the clip (or ends),
    // in its end's colour, the gradient's own ends unextended.
    const bool e0 = radial->getExtend0(), e1 = radial->getExtend1();
    double sLo = 0, sHi = 1;
    if (e0 != e1) {
        double clip[4];
        state->getUserClipBox(&clip[0], &clip[1], &clip[2], &clip[3]);
        const double circles[6] = {x0, y0, r0, x1, y1, r1};
        if (!RadialExtensionEnd(circles, e0 ? -1 : 1, clip, e0 ? &sLo : &sHi)) return false;
    }
    auto circle = [&](double s, plat::PointF *c, float *r) {
        *c = plat::PointF{float(x0 + s * (x1 - x0)), float(y0 + s * (y1 - y0))};
        *r = float(std::max(0.0, r0 + s * (r1 - r0)));
    };
    circle(sLo, &brush.center0, &brush.radius0);
    circle(sHi, &brush.center1, &brush.radius1);
    brush.extend = e0 && e1;
    // The device length the parameter runs over: the larger circle and the
    // centres' distance.
    const double scale = std::max(std::hypot(m[0], m[1]), std::hypot(m[2], m[3]));
    const double extent = scale * (std::max(r0, r1) + std::hypot(x1 - x0, y1 - y0));
    std::vector<std::pair<float, plat::ARGB>> stops =
        gradientStops(radial, radial->getDomain0(), radial->getDomain1(), extent);
    const double span = sHi - sLo;
    for (auto &stop : stops) stop.first = float((stop.first - sLo) / span);
    if (sLo < 0) stops.insert(stops.begin(), {0.0f, stops.front().second});
    if (sHi > 1) stops.push_back({1.0f, stops.back().second});
    brush.stops = std::move(stops);
    fillClipWithBrush(brush);
    return true;
}

void GdiplsOutputDev::fillClipWithBrush(const plat::Brush &brush) {
    plat::RectF area;
    canvas->getGraphics()->GetClipBounds(&area);
    if (!(area.Width > 0 && area.Height > 0)) return;
    plat::GraphicsPath rect(plat::FillModeWinding);
    rect.AddRectangle(area);
    GdiplsKnockoutObject object(canvas.get(), false);
    canvas->fillWithBrush(brush, rect);
}

plat::ARGB GdiplsOutputDev::shadingColor(const GfxShading *shading, const ColorValue &c) const {
    GfxColorSpace *space = shading->getColorSpace();
    RGBValue rgb;
    space->toRGB(&c, &rgb);
    uint8_t bytes[4];
    getRGBBytes(&rgb, bytes);
    bytes[3] = 0;
    const GdiplsCanvasState *s = canvas->getState();
    return s->makeColor(bytes, s->fillOpacity, space->getKind());
}

bool GdiplsOutputDev::fillPatchMeshShading(GfxDrawState *state, GfxShading *shading) {
    if (!brushesShadings()) return recordClipRegion();
    if (suppressDrawing || shading->getColorSpace()->isNonMarking()) return true;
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
    fillClipWithBrush(brush);
    return true;
}

bool GdiplsOutputDev::fillAxialShading(GfxDrawState *state, GfxShading *shading) {
    if (!brushesShadings()) return recordClipRegion();
    if (suppressDrawing || shading->getColorSpace()->isNonMarking()) return true;
    plat::Graphics *g = canvas->getGraphics();
    auto *axial = static_cast<GfxAxialShading *>(shading);
    double x0, y0, x1, y1;
    axial->getCoords(&x0, &y0, &x1, &y1);
    const double *m = state->getCTM();
    const double ax = m[0] * x0 + m[2] * y0 + m[4], ay = m[1] * x0 + m[3] * y0 + m[5];
    // The colour is constant along the images of the lines across the axis
    // in user space, which a skewing CTM tilts against the axis's image: the
    // gradient runs along (dx, dy), the device vector from the start's line
    // of constant colour straight to the end's. The parameter at device P is
    // (M^-T a) . (P - A) / |a|^2 for the axis a and the CTM's linear part M.
    const double ux0 = x1 - x0, uy0 = y1 - y0, det = m[0] * m[3] - m[1] * m[2];
    const double axis2 = ux0 * ux0 + uy0 * uy0;
    if (!std::isfinite(det) || det == 0 || !(axis2 > 0)) return false;
    const double gx = (m[3] * ux0 - m[1] * uy0) / (det * axis2), gy = (m[0] * uy0 - m[2] * ux0) / (det * axis2);
    const double g2 = gx * gx + gy * gy;
    if (!(g2 > 0)) return false;
    const double dx = gx / g2, dy = gy / g2;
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
    std::vector<std::pair<float, plat::ARGB>> stops =
        gradientStops(axial, axial->getDomain0(), axial->getDomain1(), length);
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
    GdiplsKnockoutObject object(canvas.get(), false);
    canvas->fillWithBrush(brush, band);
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
    if (!brushesShadings()) return recordClipRegion();
    if (suppressDrawing || shading->getColorSpace()->isNonMarking()) return true;
    auto *mesh = static_cast<GfxGouraudTriangleShading *>(shading);
    const int count = mesh->getTriangleCount();
    if (count < 1 || count > kMaxMeshTriangles) return false;
    // A parameter whose functions are not linear over the whole range is
    // interpolated over triangles split until they are linear over each.
    bool linear = true;
    if (mesh->getFunctionCount() > 0) {
        double t0 = INFINITY, t1 = -INFINITY;
        for (int i = 0; i < mesh->getVertexCount(); ++i) {
            const double t = tavro::ColorCompToDouble(mesh->getVertex(i).color.c[0]);
            t0 = std::min(t0, t);
            t1 = std::max(t1, t);
        }
        if (!(t1 >= t0)) return false;
        linear = LinearInParameter(mesh, t0, t1);
    }
    const double *m = state->getCTM();
    plat::MeshGradientBrush brush;
    brush.triangles.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        double x[3], y[3];
        ColorValue c[3];
        mesh->getTriangle(i, &x[0], &y[0], &c[0], &x[1], &y[1], &c[1], &x[2], &y[2], &c[2]);
        ParameterCorner corners[3];
        for (int k = 0; k < 3; ++k) {
            const double dx = m[0] * x[k] + m[2] * y[k] + m[4], dy = m[1] * x[k] + m[3] * y[k] + m[5];
            if (!std::isfinite(dx) || !std::isfinite(dy)) return false;
            corners[k] = {
                dx, dy,
                linear ? 0 : tavro::ColorCompToDouble(mesh->getVertex(mesh->getTriangleIndexes(i)[k]).color.c[0])};
        }
        if (!linear) {
            if (!splitParameterised(mesh, corners, 0, &brush)) return false;
            continue;
        }
        plat::MeshGradientBrush::Triangle t;
        for (int k = 0; k < 3; ++k) {
            t.corners[k] = plat::PointF{float(corners[k].x), float(corners[k].y)};
            t.colors[k] = shadingColor(mesh, c[k]);
        }
        brush.triangles.push_back(t);
    }
    fillClipWithBrush(brush);
    return true;
}

bool GdiplsOutputDev::splitParameterised(const GfxGouraudTriangleShading *mesh, const ParameterCorner *p, int depth,
                                         plat::MeshGradientBrush *brush) const {
    const double tMin = std::min({p[0].t, p[1].t, p[2].t}), tMax = std::max({p[0].t, p[1].t, p[2].t});
    const double w = std::max({p[0].x, p[1].x, p[2].x}) - std::min({p[0].x, p[1].x, p[2].x});
    const double h = std::max({p[0].y, p[1].y, p[2].y}) - std::min({p[0].y, p[1].y, p[2].y});
    if (depth >= kMaxSplitDepth || std::max(w, h) <= kMinSplitPixels || LinearInParameter(mesh, tMin, tMax)) {
        if (brush->triangles.size() >= size_t(kMaxMeshTriangles)) return false;
        plat::MeshGradientBrush::Triangle t;
        for (int k = 0; k < 3; ++k) {
            ColorValue c;
            mesh->getParameterizedColor(p[k].t, &c);
            t.corners[k] = plat::PointF{float(p[k].x), float(p[k].y)};
            t.colors[k] = shadingColor(mesh, c);
        }
        brush->triangles.push_back(t);
        return true;
    }
    // Four halves' triangles: the parameter is affine over the triangle.
    auto mid = [&](int a, int b) {
        return ParameterCorner{(p[a].x + p[b].x) / 2, (p[a].y + p[b].y) / 2, (p[a].t + p[b].t) / 2};
    };
    const ParameterCorner m01 = mid(0, 1), m12 = mid(1, 2), m02 = mid(0, 2);
    const ParameterCorner parts[4][3] = {{p[0], m01, m02}, {m01, p[1], m12}, {m02, m12, p[2]}, {m01, m12, m02}};
    for (const auto &part : parts)
        if (!splitParameterised(mesh, part, depth + 1, brush)) return false;
    return true;
}

bool GdiplsOutputDev::fillFunctionShading(GfxDrawState *state, GfxShading *shading) {
    if (!drawsOwnPixels() || !canvas || !canvas->getGraphics()) return !keepsShadings() && recordClipRegion();
    if (suppressDrawing || shading->getColorSpace()->isNonMarking()) return true;
    auto *function = static_cast<GfxFunctionShading *>(shading);
    const double dx0 = std::min(function->getDomainX0(), function->getDomainX1());
    const double dx1 = std::max(function->getDomainX0(), function->getDomainX1());
    const double dy0 = std::min(function->getDomainY0(), function->getDomainY1());
    const double dy1 = std::max(function->getDomainY0(), function->getDomainY1());
    // The domain's space to the device: the shading's matrix, then the CTM.
    const double *s = function->getMatrix(), *c = state->getCTM();
    const double toDevice[6] = {s[0] * c[0] + s[1] * c[2],        s[0] * c[1] + s[1] * c[3],
                                s[2] * c[0] + s[3] * c[2],        s[2] * c[1] + s[3] * c[3],
                                s[4] * c[0] + s[5] * c[2] + c[4], s[4] * c[1] + s[5] * c[3] + c[5]};
    const double det = toDevice[0] * toDevice[3] - toDevice[1] * toDevice[2];
    if (!std::isfinite(det) || std::fabs(det) < 1e-12) return false;
    const double inv[4] = {toDevice[3] / det, -toDevice[1] / det, -toDevice[2] / det, toDevice[0] / det};
    const double domain[4] = {dx0, dy0, dx1, dy1};
    double xMin, yMin, xMax, yMax;
    tavro::MapBoxCorners(toDevice, domain, &xMin, &yMin, &xMax, &yMax);
    if (!std::isfinite(xMin) || !std::isfinite(xMax) || !std::isfinite(yMin) || !std::isfinite(yMax)) return false;
    plat::Rect clip;
    canvas->getGraphics()->GetClipBounds(&clip);
    const int left = std::max({clip.X, 0, int(std::max(-kMaxFunctionSide, std::floor(xMin)))});
    const int top = std::max({clip.Y, 0, int(std::max(-kMaxFunctionSide, std::floor(yMin)))});
    const int right =
        std::min({clip.X + clip.Width, canvas->getWidth(), int(std::min(kMaxFunctionSide, std::ceil(xMax)))});
    const int bottom =
        std::min({clip.Y + clip.Height, canvas->getHeight(), int(std::min(kMaxFunctionSide, std::ceil(yMax)))});
    if (right <= left || bottom <= top) return true;
    const int w = right - left, h = bottom - top;
    // Colours on a grid of step pixels (every pixel for small areas), the
    // last point a step beyond the last pixel.
    const int step = std::max(1, int(std::ceil(std::sqrt(double(w) * h / kMaxFunctionSamples))));
    const int gw = (w - 1) / step + 2, gh = (h - 1) / step + 2;
    auto toDomain = [&](double px, double py, double *u, double *v) {
        const double x = px - toDevice[4], y = py - toDevice[5];
        *u = inv[0] * x + inv[2] * y;
        *v = inv[1] * x + inv[3] * y;
    };
    std::vector<float> grid(size_t(gw) * gh * 3);
    for (int j = 0; j < gh; ++j)
        for (int i = 0; i < gw; ++i) {
            double u, v;
            toDomain(left + i * step + 0.5, top + j * step + 0.5, &u, &v);
            ColorValue cv;
            function->getColor(std::clamp(u, dx0, dx1), std::clamp(v, dy0, dy1), &cv);
            const plat::ARGB argb = shadingColor(shading, cv);
            float *g = &grid[(size_t(j) * gw + i) * 3];
            g[0] = float((argb >> 16) & 0xFF), g[1] = float((argb >> 8) & 0xFF), g[2] = float(argb & 0xFF);
        }
    auto bitmap = std::make_unique<GdiplsBitmap>(w, h, GdiplsBitmap::kindARGB);
    plat::Bitmap *image = bitmap->getImage();
    plat::BitmapData data;
    if (!image || image->LockBits(nullptr, plat::ImageLockModeWrite, plat::PixelFormat32bppPARGB, &data) != plat::Ok)
        return false;
    // Pixels whose centres lie in the domain take the colour interpolated
    // between their grid points; the others stay transparent.
    constexpr double kEdge = 1e-9;
    for (int y = 0; y < h; ++y) {
        uint8_t *row = data.Scan0 + size_t(y) * data.Stride;
        const int j = y / step;
        const float fy = float(y % step) / step;
        for (int x = 0; x < w; ++x) {
            double u, v;
            toDomain(left + x + 0.5, top + y + 0.5, &u, &v);
            uint8_t *px = row + 4 * x;
            if (u < dx0 - kEdge || u > dx1 + kEdge || v < dy0 - kEdge || v > dy1 + kEdge) {
                px[0] = px[1] = px[2] = px[3] = 0;
                continue;
            }
            const int i = x / step;
            const float fx = float(x % step) / step;
            const float *g00 = &grid[(size_t(j) * gw + i) * 3], *g01 = g00 + 3;
            const float *g10 = g00 + size_t(gw) * 3, *g11 = g10 + 3;
            for (int k = 0; k < 3; ++k) {
                const float top0 = g00[k] + (g01[k] - g00[k]) * fx, bottom0 = g10[k] + (g11[k] - g10[k]) * fx;
                // Blue, green, red in memory order.
                px[2 - k] = uint8_t(std::lround(top0 + (bottom0 - top0) * fy));
            }
            px[3] = 255;
        }
    }
    image->UnlockBits(&data);
    GdiplsKnockoutObject object(canvas.get(), false);
    canvas->compositeBitmap(bitmap.get(), left, top, w, h, 1, 1, false);
    return true;
}
