// Shadings on the GDI+ device: under a blend mode or a fill opacity the
// printers with a region list take them as bitmaps later; a page that keeps
// vectors (a PDF) takes triangle meshes whose colours blend linearly as one
// shading, where the interpreter would cut them into thousands of flat
// pieces.
#include <algorithm>
#include <cmath>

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

}  // namespace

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
