// Painting with a pattern: a tiling pattern repeats its cell over the
// lattice positions that can meet the clip (or the device takes the whole
// lattice), a shading pattern paints its shading in the pattern's space
// inside the filled or stroked area.
#include <algorithm>
#include <cmath>

#include "content/ContentInterpreter.h"
#include "content/ContentShadingPaint.h"
#include "content/GfxColorSpace.h"
#include "content/GfxDrawState.h"
#include "content/GfxOpList.h"
#include "content/GfxPathData.h"
#include "content/GfxPattern.h"
#include "content/GfxShading.h"
#include "core/EngineError.h"
#include "geometry/BoxBounds.h"

namespace {

// Matrices smaller than this in determinant are treated as singular.
constexpr double kSingularDeterminant = 0.000001;
// Cells the interpreter runs for one tiling fill, and lattice positions it
// looks at: a tiny step over a large area stops here instead of running for
// hours. (The raster device tiles on its own.)
constexpr int64_t kMaxDrawnCells = 10000;
constexpr int64_t kMaxLatticePositions = int64_t(1) << 22;

double Determinant(const double *m) { return m[0] * m[3] - m[1] * m[2]; }

// out = a x b: a applied first, then b.
void ConcatMatrices(const double *a, const double *b, double *out) {
    double r[6];
    r[0] = a[0] * b[0] + a[1] * b[2];
    r[1] = a[0] * b[1] + a[1] * b[3];
    r[2] = a[2] * b[0] + a[3] * b[2];
    r[3] = a[2] * b[1] + a[3] * b[3];
    r[4] = a[4] * b[0] + a[5] * b[2] + b[4];
    r[5] = a[4] * b[1] + a[5] * b[3] + b[5];
    for (int i = 0; i < 6; ++i) out[i] = r[i];
}

// The inverse of m (its determinant checked by the caller).
void InvertMatrix(const double *m, double *out) {
    const double inv = 1 / Determinant(m);
    out[0] = m[3] * inv;
    out[1] = -m[1] * inv;
    out[2] = -m[2] * inv;
    out[3] = m[0] * inv;
    out[4] = (m[2] * m[5] - m[3] * m[4]) * inv;
    out[5] = (m[1] * m[4] - m[0] * m[5]) * inv;
}

// A lattice index from a double, within the 32-bit range; false when the
// value is not finite.
bool LatticeIndex(double v, int64_t *out) {
    if (!std::isfinite(v)) return false;
    *out = v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : int64_t(v);
    return true;
}

}  // namespace

namespace {

// Paints the pattern of the state's fill (or stroke) in the current path.
void PaintPattern(ContentInterpreter *interp, GfxPattern *pattern, bool stroke, bool evenOdd) {
    if (!interp->getOutputDev()->needsNonText() || !pattern) return;
    if (pattern->getType() == 1)
        interp->paintTilingPattern(static_cast<GfxTilingPattern *>(pattern), stroke, evenOdd, false);
    else if (pattern->getType() == 2)
        interp->paintShadingPattern(static_cast<GfxShadingPattern *>(pattern), stroke, evenOdd, false);
    else
        EmitEngineError(errSyntaxError, interp->getPosition(),
                        stroke ? "Unknown pattern type ({0:d}) in stroke" : "Unknown pattern type ({0:d}) in fill",
                        pattern->getType());
}

}  // namespace

void ContentInterpreter::paintPatternFill(bool evenOdd) { PaintPattern(this, state->getFillPattern(), false, evenOdd); }

void ContentInterpreter::paintPatternStroke() { PaintPattern(this, state->getStrokePattern(), true, false); }

namespace {

// The area a pattern paints, in user space: the text clip or the path's box.
bool PatternAreaVisible(OutputDev *out, GfxDrawState *state, bool stroke, bool text) {
    double box[4];
    if (text)
        state->getUserClipBox(&box[0], &box[1], &box[2], &box[3]);
    else
        state->getPath()->getBBox(&box[0], &box[1], &box[2], &box[3]);
    return out->isObjectVisible(box[0], box[1], box[2], box[3], stroke ? visibleStrokedArea : visibleArea, nullptr,
                                state, nullptr);
}

// Clips the state to the painted area (the text clip is already in place).
void ClipToPatternArea(GfxDrawState *state, OutputDev *out, bool stroke, bool evenOdd, bool text) {
    if (stroke) {
        state->clipToStrokePath();
        out->clipToStrokedPath(state);
    } else if (!text) {
        state->clipToPath();
        if (evenOdd)
            out->clipToPathEvenOdd(state);
        else
            out->clipToPath(state);
    }
}

}  // namespace

void ContentInterpreter::paintTilingPattern(GfxTilingPattern *pattern, bool stroke, bool evenOdd, bool text) {
    if (!PatternAreaVisible(outputDev, state.get(), stroke, text)) return;
    // A cell that paints with its own pattern (directly or through forms and
    // other patterns) is a loop like a form drawing itself; cells count
    // towards the form nesting depth.
    const int32_t number = pattern->getCacheKey().num;
    if (nestingDepth > kMaxFormNesting) return;
    if (number >= 0 && std::find(formStack.begin(), formStack.end(), number) != formStack.end()) {
        EmitEngineError(errSyntaxError, getPosition(), "Loop in content streams");
        return;
    }
    GfxColorSpace *patternSpace = stroke ? state->getStrokeColorSpace() : state->getFillColorSpace();
    const double *ctm = state->getCTM();
    if (std::fabs(Determinant(ctm)) < kSingularDeterminant) {
        EmitEngineError(errSyntaxError, getPosition(), "Singular matrix in tiling pattern fill");
        return;
    }
    double ictm[6], toDevice[6];
    InvertMatrix(ctm, ictm);
    ConcatMatrices(pattern->getMatrix(), patternBaseMatrix, toDevice);
    if (std::fabs(Determinant(toDevice)) < kSingularDeterminant) {
        EmitEngineError(errSyntaxError, getPosition(), "Singular matrix in tiling pattern fill");
        return;
    }
    double m[6], fromDevice[6];
    ConcatMatrices(toDevice, ictm, m);
    InvertMatrix(toDevice, fromDevice);

    std::unique_ptr<GfxDrawState> saved = openStateBracket();
    state->setFillPattern(nullptr);
    state->setStrokePattern(nullptr);
    GfxColorSpace *under = patternSpace && patternSpace->getKind() == csPattern
                               ? static_cast<GfxPatternColorSpace *>(patternSpace)->getUnder()
                               : nullptr;
    if (pattern->getPaintType() == 2 && under) {
        // An uncoloured cell paints in the colour given with the pattern.
        under->addRef();
        state->setFillColorSpace(under);
        under->addRef();
        state->setStrokeColorSpace(under);
        outputDev->fillColorSpaceChanged(state.get());
        outputDev->strokeColorSpaceChanged(state.get());
        if (stroke)
            state->fillColor = state->strokeColor;
        else
            state->strokeColor = state->fillColor;
        outputDev->fillColorChanged(state.get());
        outputDev->strokeColorChanged(state.get());
    } else {
        state->setFillColorSpace(GfxColorSpace::getDeviceSpace(xref, csDeviceGray));
        state->setStrokeColorSpace(GfxColorSpace::getDeviceSpace(xref, csDeviceGray));
        outputDev->fillColorSpaceChanged(state.get());
        outputDev->strokeColorSpaceChanged(state.get());
    }
    if (!stroke) {
        state->lineWidth = 0;
        outputDev->lineWidthChanged(state.get());
    }
    ClipToPatternArea(state.get(), outputDev, stroke, evenOdd, text);
    state->clearPath();

    const double xStep = std::fabs(pattern->getXStep()), yStep = std::fabs(pattern->getYStep());
    // A step of 0 tiles nothing (the cells would all sit in one place).
    if (state->clipXMin <= state->clipXMax && state->clipYMin <= state->clipYMax && xStep > 0 && yStep > 0) {
        // The clip box in pattern space.
        const double clip[4] = {state->clipXMin, state->clipYMin, state->clipXMax, state->clipYMax};
        double pxMin = 0, pyMin = 0, pxMax = 0, pyMax = 0;
        tavro::MapBoxCorners(fromDevice, clip, &pxMin, &pyMin, &pxMax, &pyMax);
        const double *stored = pattern->getBBox();
        const double box[4] = {std::fmin(stored[0], stored[2]), std::fmin(stored[1], stored[3]),
                               std::fmax(stored[0], stored[2]), std::fmax(stored[1], stored[3])};
        int64_t xi0 = 0, xi1 = 0, yi0 = 0, yi1 = 0;
        const bool finite = LatticeIndex(std::ceil((pxMin - box[2]) / xStep), &xi0) &&
                            LatticeIndex(std::floor((pxMax - box[0]) / xStep) + 1, &xi1) &&
                            LatticeIndex(std::ceil((pyMin - box[3]) / yStep), &yi0) &&
                            LatticeIndex(std::floor((pyMax - box[1]) / yStep) + 1, &yi1);
        GfxOpList *outerList = currentList;
        currentList = nullptr;
        formStack.push_back(number);
        ++nestingDepth;
        PDFValue *cell = const_cast<PDFValue *>(pattern->getContentStream());  // the device only reads it
        // The cell's operators are read once and replayed for every cell; a
        // device that traces operators sees them dispatched.
        tavro::OpListPtr cellList;
        if (finite && !outputDev->wantsOperatorTrace())
            cellList = recordContent(pattern->getCacheKey(), cell, pattern->getResourceScope());
        currentList = cellList.get();
        if (finite && outputDev->handlesTilingPatterns()) {
            outputDev->fillTilingPattern(state.get(), this, cell, pattern->getPaintType(), pattern->getResourceScope(),
                                         m, box, int(xi0), int(yi0), int(xi1), int(yi1), xStep, yStep);
        } else if (finite) {
            int64_t drawn = 0, visited = 0;
            bool stop = false;
            for (int64_t yi = yi0; yi < yi1 && !stop; ++yi) {
                for (int64_t xi = xi0; xi < xi1 && !stop; ++xi) {
                    if (++visited > kMaxLatticePositions) {
                        stop = true;
                        break;
                    }
                    double cellMatrix[6] = {m[0], m[1], m[2], m[3], 0, 0};
                    cellMatrix[4] = double(xi) * xStep * m[0] + double(yi) * yStep * m[2] + m[4];
                    cellMatrix[5] = double(xi) * xStep * m[1] + double(yi) * yStep * m[3] + m[5];
                    if (!outputDev->isObjectVisible(stored[0], stored[1], stored[2], stored[3], visibleArea, cellMatrix,
                                                    state.get(), nullptr))
                        continue;
                    drawForm(
                        {.content = cell, .resources = pattern->getResourceScope(), .matrix = cellMatrix, .box = box});
                    stop = ++drawn >= kMaxDrawnCells || (abortCheck && abortCheck(abortData));
                }
            }
        }
        --nestingDepth;
        formStack.pop_back();
        currentList = outerList;
    }
    closeStateBracket(std::move(saved));
}

void ContentInterpreter::paintShadingPattern(GfxShadingPattern *pattern, bool stroke, bool evenOdd, bool text) {
    if (!PatternAreaVisible(outputDev, state.get(), stroke, text)) return;
    GfxShading *shading = pattern->getShading();
    std::unique_ptr<GfxDrawState> saved = openStateBracket();
    ClipToPatternArea(state.get(), outputDev, stroke, evenOdd, text);
    state->clearPath();
    const double *ctm = state->getCTM();
    if (std::fabs(Determinant(ctm)) < kSingularDeterminant) {
        EmitEngineError(errSyntaxError, getPosition(), "Singular matrix in shading pattern fill");
        closeStateBracket(std::move(saved));
        return;
    }
    // User space becomes the pattern's space.
    double ictm[6], toDevice[6], m[6];
    InvertMatrix(ctm, ictm);
    ConcatMatrices(pattern->getMatrix(), patternBaseMatrix, toDevice);
    ConcatMatrices(toDevice, ictm, m);
    state->concatCTM(m[0], m[1], m[2], m[3], m[4], m[5]);
    outputDev->matrixChanged(state.get(), m[0], m[1], m[2], m[3], m[4], m[5]);
    tavro::ClipToShadingBBox(state.get(), outputDev, shading);
    tavro::UseShadingColorSpace(state.get(), outputDev, shading);
    if (shading->getHasBackground()) {
        double c[4];
        state->getUserClipBox(&c[0], &c[1], &c[2], &c[3]);
        const double rect[8] = {c[0], c[1], c[2], c[1], c[2], c[3], c[0], c[3]};
        tavro::AppendShadingPolygon(state.get(), rect, 4);
        tavro::FillShadingPiece(state.get(), outputDev, *shading->getBackground());
    }
    outputDev->setPatternPainting(true);
    paintShadingByType(shading);
    outputDev->setPatternPainting(false);
    closeStateBracket(std::move(saved));
}

void ContentInterpreter::fillImageMaskWithPattern(PDFValue *stream, int width, int height, bool invert,
                                                  bool inlineImage) {
    saveState();
    outputDev->maskFromImageMask(state.get(), stream, width, height, invert, inlineImage);
    // The unit square is the image's area under the CTM.
    state->clearPath();
    const double square[8] = {0, 0, 1, 0, 1, 1, 0, 1};
    tavro::AppendShadingPolygon(state.get(), square, 4);
    paintPatternFill(true);
    // The square must not reach the enclosing state's path.
    state->clearPath();
    restoreState();
}
