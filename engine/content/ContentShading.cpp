// The sh operator and the interpreter's own fills of function-based, Gouraud
// triangle and patch mesh shadings, for devices that do not draw shadings.
// Each fill splits its pieces until neighbouring colours are close or the
// pieces are a few device units wide, bounded by a fixed depth.
#include <algorithm>

#include "content/ContentInterpreter.h"
#include "content/ContentShadingPaint.h"
#include "content/GfxDrawState.h"
#include "content/GfxOpList.h"
#include "content/GfxPathData.h"
#include "content/GfxResourceScope.h"
#include "content/GfxShading.h"
#include "content/ShadingGeometry.h"
#include "core/EngineError.h"

namespace tavro {

void FillShadingPiece(GfxDrawState *state, OutputDev *out, const ColorValue &color) {
    state->fillColor = color;
    out->fillColorChanged(state);
    out->fillPath(state);
    state->clearPath();
}

void AppendShadingPolygon(GfxDrawState *state, const double *points, int count) {
    state->moveTo(points[0], points[1]);
    for (int i = 1; i < count; ++i) state->getPath()->lineTo(points[2 * i], points[2 * i + 1]);
    state->closePath();
}

void ShadingDeviceBox(const GfxDrawState *state, const double *points, int count, double *width, double *height) {
    double device[8];  // at most four points
    for (int i = 0; i < count && i < 4; ++i)
        TransformShadingPoint(state->getCTM(), points[2 * i], points[2 * i + 1], &device[2 * i], &device[2 * i + 1]);
    ShadingPointsExtent(device, count < 4 ? count : 4, width, height);
}

void ClipToShadingBBox(GfxDrawState *state, OutputDev *out, const GfxShading *shading) {
    if (!shading->getHasBBox()) return;
    double b[4];
    shading->getBBox(&b[0], &b[1], &b[2], &b[3]);
    const double rect[8] = {b[0], b[1], b[2], b[1], b[2], b[3], b[0], b[3]};
    AppendShadingPolygon(state, rect, 4);
    state->clipToPath();
    out->clipToPath(state);
    state->clearPath();
}

void UseShadingColorSpace(GfxDrawState *state, OutputDev *out, const GfxShading *shading) {
    GfxColorSpace *space = shading->getColorSpace();
    space->addRef();
    state->setFillColorSpace(space);
    out->fillColorSpaceChanged(state);
}

}  // namespace tavro

namespace {

using tavro::kShadingCloseDelta;
using tavro::kShadingMaxDepth;
using tavro::kShadingMinPieceSize;
using tavro::ShadingColorsClose;

bool BoxVisible(OutputDev *out, GfxDrawState *state, const double *box) {
    return out->isObjectVisible(box[0], box[1], box[2], box[3], visibleArea, nullptr, state, nullptr);
}

}  // namespace

void ContentInterpreter::paintShadingByType(GfxShading *shading) {
    switch (shading->getType()) {
        case 1: paintFunctionShading(static_cast<GfxFunctionShading *>(shading)); break;
        case 2: paintAxialShading(static_cast<GfxAxialShading *>(shading)); break;
        case 3: paintRadialShading(static_cast<GfxRadialShading *>(shading)); break;
        case 4:
        case 5: paintGouraudShading(static_cast<GfxGouraudTriangleShading *>(shading)); break;
        case 6:
        case 7: paintPatchMeshShading(static_cast<GfxPatchMeshShading *>(shading)); break;
        default: break;
    }
}

void ContentInterpreter::paintFunctionShading(GfxFunctionShading *shading) {
    if (outputDev->handlesShadings() && outputDev->fillFunctionShading(state.get(), shading)) return;
    if (!tavro::ShadingClipBoxVisible(outputDev, state.get(), nullptr)) return;
    const double x0 = shading->getDomainX0(), y0 = shading->getDomainY0();
    const double x1 = shading->getDomainX1(), y1 = shading->getDomainY1();
    double box[4];
    tavro::GetShadingBox(shading, box);
    if (!BoxVisible(outputDev, state.get(), box)) return;
    ColorValue colors[4];
    shading->getColor(x0, y0, &colors[0]);
    shading->getColor(x0, y1, &colors[1]);
    shading->getColor(x1, y0, &colors[2]);
    shading->getColor(x1, y1, &colors[3]);
    paintFunctionCell(shading, colors, 0, x0, y0, x1, y1);
}

void ContentInterpreter::paintFunctionCell(GfxFunctionShading *shading, const ColorValue *colors, int depth, double x0,
                                           double y0, double x1, double y1) {
    if (abortCheck && abortCheck(abortData)) return;
    const int n = shading->getColorSpace()->getComponentCount();
    const bool uniform = tavro::RingColorsClose(colors, n, kShadingCloseDelta);
    const double *m = shading->getMatrix();
    const double domain[8] = {x0, y0, x1, y0, x1, y1, x0, y1};
    double corners[8];
    for (int i = 0; i < 4; ++i)
        tavro::TransformShadingPoint(m, domain[2 * i], domain[2 * i + 1], &corners[2 * i], &corners[2 * i + 1]);
    if ((!uniform || depth == 0) && depth < kShadingMaxDepth) {
        double w, h;
        tavro::ShadingDeviceBox(state.get(), corners, 4, &w, &h);
        if (w < kShadingMinPieceSize || h < kShadingMinPieceSize) depth = kShadingMaxDepth;
    }
    if ((uniform && depth >= 1) || depth >= kShadingMaxDepth) {
        ColorValue centre;
        shading->getColor((x0 + x1) / 2, (y0 + y1) / 2, &centre);
        tavro::AppendShadingPolygon(state.get(), corners, 4);
        tavro::FillShadingPiece(state.get(), outputDev, centre);
        return;
    }
    const double xm = (x0 + x1) / 2, ym = (y0 + y1) / 2;
    ColorValue q[4][4];
    tavro::FunctionCellQuarters(shading, colors, x0, y0, x1, y1, q);
    paintFunctionCell(shading, q[0], depth + 1, x0, y0, xm, ym);
    paintFunctionCell(shading, q[1], depth + 1, x0, ym, xm, y1);
    paintFunctionCell(shading, q[2], depth + 1, xm, y0, x1, ym);
    paintFunctionCell(shading, q[3], depth + 1, xm, ym, x1, y1);
}

void ContentInterpreter::paintGouraudShading(GfxGouraudTriangleShading *shading) {
    if (outputDev->handlesShadings() && outputDev->fillGouraudShading(state.get(), shading)) return;
    if (!tavro::ShadingClipBoxVisible(outputDev, state.get(), nullptr)) return;
    const int triangles = shading->getTriangleCount();
    double box[4];
    if (tavro::GetShadingBox(shading, box) && !BoxVisible(outputDev, state.get(), box)) return;
    const int n = shading->getColorSpace()->getComponentCount();
    for (int i = 0; i < triangles; ++i) {
        double x[3], y[3];
        ColorValue c[3];
        shading->getTriangle(i, &x[0], &y[0], &c[0], &x[1], &y[1], &c[1], &x[2], &y[2], &c[2]);
        paintGouraudTriangle(c[0], c[1], c[2], n, 0, x[0], y[0], x[1], y[1], x[2], y[2]);
        if (abortCheck && abortCheck(abortData)) return;
    }
}

void ContentInterpreter::paintGouraudTriangle(const ColorValue &c0, const ColorValue &c1, const ColorValue &c2,
                                              int compCount, int depth, double x0, double y0, double x1, double y1,
                                              double x2, double y2) {
    if (abortCheck && abortCheck(abortData)) return;
    const bool uniform = ShadingColorsClose(c0, c1, compCount, kShadingCloseDelta) &&
                         ShadingColorsClose(c1, c2, compCount, kShadingCloseDelta);
    const double points[6] = {x0, y0, x1, y1, x2, y2};
    if (!uniform && depth < kShadingMaxDepth) {
        double w, h;
        tavro::ShadingDeviceBox(state.get(), points, 3, &w, &h);
        if (w >= kShadingMinPieceSize && h >= kShadingMinPieceSize) {
            const double x01 = (x0 + x1) / 2, y01 = (y0 + y1) / 2;
            const double x12 = (x1 + x2) / 2, y12 = (y1 + y2) / 2;
            const double x02 = (x0 + x2) / 2, y02 = (y0 + y2) / 2;
            ColorValue c01, c12, c02;
            tavro::AverageShadingColors(c0, c1, &c01);
            tavro::AverageShadingColors(c1, c2, &c12);
            tavro::AverageShadingColors(c0, c2, &c02);
            paintGouraudTriangle(c0, c01, c02, compCount, depth + 1, x0, y0, x01, y01, x02, y02);
            paintGouraudTriangle(c01, c1, c12, compCount, depth + 1, x01, y01, x1, y1, x12, y12);
            paintGouraudTriangle(c01, c12, c02, compCount, depth + 1, x01, y01, x12, y12, x02, y02);
            paintGouraudTriangle(c02, c12, c2, compCount, depth + 1, x02, y02, x12, y12, x2, y2);
            return;
        }
    }
    tavro::AppendShadingPolygon(state.get(), points, 3);
    tavro::FillShadingPiece(state.get(), outputDev, c0);
}

void ContentInterpreter::paintPatchMeshShading(GfxPatchMeshShading *shading) {
    if (outputDev->handlesShadings() && outputDev->fillPatchMeshShading(state.get(), shading)) return;
    if (!tavro::ShadingClipBoxVisible(outputDev, state.get(), nullptr)) return;
    const int patches = shading->getPatchCount();
    double box[4];
    if (tavro::GetShadingBox(shading, box) && !BoxVisible(outputDev, state.get(), box)) return;
    const int n = shading->getColorSpace()->getComponentCount();
    const int start = tavro::PatchMeshStartDepth(patches);
    for (int k = 0; k < patches; ++k) {
        paintPatch(shading, *shading->getPatch(k), n, start);
        if (abortCheck && abortCheck(abortData)) return;
    }
}

void ContentInterpreter::paintPatch(GfxPatchMeshShading *shading, const ShadingPatch &patch, int compCount, int depth) {
    if (abortCheck && abortCheck(abortData)) return;
    const bool uniform = tavro::PatchCornersClose(patch, compCount, kShadingCloseDelta);
    if (!uniform && depth < kShadingMaxDepth) {
        double corners[8];
        tavro::PatchCorners(patch, corners);
        double w, h;
        tavro::ShadingDeviceBox(state.get(), corners, 4, &w, &h);
        if (w >= kShadingMinPieceSize && h >= kShadingMinPieceSize) {
            ShadingPatch quarters[4];
            tavro::SplitShadingPatch(patch, quarters);
            for (const ShadingPatch &q : quarters) paintPatch(shading, q, compCount, depth + 1);
            return;
        }
    }
    const double(*x)[4] = patch.x;
    const double(*y)[4] = patch.y;
    state->moveTo(x[0][0], y[0][0]);
    GfxPathData *path = state->getPath();
    path->curveTo(x[0][1], y[0][1], x[0][2], y[0][2], x[0][3], y[0][3]);
    path->curveTo(x[1][3], y[1][3], x[2][3], y[2][3], x[3][3], y[3][3]);
    path->curveTo(x[3][2], y[3][2], x[3][1], y[3][1], x[3][0], y[3][0]);
    path->curveTo(x[2][0], y[2][0], x[1][0], y[1][0], x[0][0], y[0][0]);
    state->closePath();
    ColorValue color;
    tavro::GetShadingPatchColor(shading, patch.color[0][0], &color);
    tavro::FillShadingPiece(state.get(), outputDev, color);
}

void ContentInterpreter::handleShFill(PDFValue *args) {
    const char *name = args[0].getName();
    GfxShading *shading = nullptr;
    for (auto it = resourceScopes.rbegin(); it != resourceScopes.rend() && !shading; ++it)
        shading = (*it)->findShading(name);
    if (!shading) {
        EmitEngineError(errSyntaxError, -1, "Unknown shading '{0:s}'", name);
        return;
    }
    Function::AddRef(shading);
    if (isRecording()) {
        record(std::make_unique<GfxOpShFill>(shading));
        return;
    }
    paintShading(shading);
    Function::Release(shading);
}

void ContentInterpreter::paintShading(GfxShading *shading) {
    double clip[4];
    if (!tavro::ShadingClipBoxVisible(outputDev, state.get(), clip)) return;
    if (!outputDev->needsNonText() || !contentVisible) return;
    if (shading->getHasBBox()) {
        double bbox[4];
        shading->getBBox(&bbox[0], &bbox[1], &bbox[2], &bbox[3]);
        const double box[4] = {std::max(bbox[0], clip[0]), std::max(bbox[1], clip[1]), std::min(bbox[2], clip[2]),
                               std::min(bbox[3], clip[3])};
        // Devices map box corners, so an empty intersection is not left to
        // their test.
        if (box[0] > box[2] || box[1] > box[3] || !BoxVisible(outputDev, state.get(), box)) return;
    }
    std::unique_ptr<GfxDrawState> saved = openStateBracket();
    tavro::ClipToShadingBBox(state.get(), outputDev, shading);
    tavro::UseShadingColorSpace(state.get(), outputDev, shading);
    // The Background is left to shading patterns.
    outputDev->setPatternPainting(true);
    paintShadingByType(shading);
    outputDev->setPatternPainting(false);
    closeStateBracket(std::move(saved));
}
