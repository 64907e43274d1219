// The state stack (q, Q and the detached bracket nested content runs in),
// forms drawn inside their matrix and box, and annotation appearances
// placed on their rectangles.
#include <cmath>
#include <cstring>

#include "content/ContentInterpreter.h"
#include "content/GfxDrawState.h"
#include "content/GfxOpList.h"
#include "content/GfxPathData.h"
#include "content/GfxXObject.h"
#include "core/EngineError.h"
#include "core/Memory.h"
#include "core/XRefTable.h"
#include "document/PageAnnotation.h"
#include "geometry/BoxBounds.h"

namespace {

constexpr double kMaxMatrixEntry = GfxDrawState::kMaxMatrixEntry;

double ClampEntry(double v) {
    return v < -kMaxMatrixEntry ? -kMaxMatrixEntry : v > kMaxMatrixEntry ? kMaxMatrixEntry : v;
}

// The object number that identifies a form on the form stack.
int32_t FormNumber(const PDFValue *content) { return content->isReference() ? content->getRefNum() : -1; }

}  // namespace

void ContentInterpreter::saveState() {
    outputDev->pushState(state.get());
    state = GfxDrawState::save(std::move(state));
}

void ContentInterpreter::restoreState() {
    // A Q without its q (common in real files) leaves the state and the
    // device alone: popping the device here would drop a clip that a caller
    // pushed outside the content, such as a form's box.
    if (!state->hasSaved()) return;
    state = GfxDrawState::restore(std::move(state));
    outputDev->popState(state.get());
}

std::unique_ptr<GfxDrawState> ContentInterpreter::openStateBracket() {
    outputDev->pushState(state.get());
    std::unique_ptr<GfxDrawState> saved = std::move(state);
    state = GfxDrawState::copy(saved.get(), true);
    return saved;
}

void ContentInterpreter::closeStateBracket(std::unique_ptr<GfxDrawState> saved) {
    while (state->hasSaved()) restoreState();
    state = std::move(saved);
    outputDev->popState(state.get());
}

void ContentInterpreter::drawForm(const FormDrawing &drawing) {
    const PDFValue *content = drawing.content;
    const double *matrix = drawing.matrix;
    const double *box = drawing.box;
    const bool softMask = drawing.softMask;
    const int32_t number = content->isReference() ? content->getRefNum() : 0;
    for (int32_t entry : formStack) {
        if (entry == number) {
            EmitEngineError(errSyntaxError, -1, "Loop in content streams");
            return;
        }
    }
    formStack.push_back(FormNumber(content));
    enterResourceScope(drawing.resources);
    saveState();
    state->clearPath();
    ContentLexer *outerLexer = lexer;

    state->concatCTM(matrix[0], matrix[1], matrix[2], matrix[3], matrix[4], matrix[5]);
    outputDev->matrixChanged(state.get(), matrix[0], matrix[1], matrix[2], matrix[3], matrix[4], matrix[5]);

    clipToBox(box);

    const bool group = softMask || drawing.transparencyGroup;
    if (group) {
        if (state->blendMode != 0) {
            state->blendMode = 0;
            outputDev->blendModeChanged(state.get());
        }
        if (state->fillOpacity != 1) {
            state->fillOpacity = 1;
            outputDev->fillOpacityChanged(state.get());
        }
        if (state->strokeOpacity != 1) {
            state->strokeOpacity = 1;
            outputDev->strokeOpacityChanged(state.get());
        }
        outputDev->removeSoftMask(state.get());
        outputDev->beginGroup(state.get(), box, drawing.blendSpace, drawing.isolated, drawing.knockout, softMask);
    }

    double outerBase[6];
    memcpy(outerBase, patternBaseMatrix, sizeof outerBase);
    memcpy(patternBaseMatrix, state->getCTM(), sizeof patternBaseMatrix);

    std::unique_ptr<GfxDrawState> bracket = openStateBracket();
    run(content, 0);
    closeStateBracket(std::move(bracket));

    if (group) outputDev->endGroup(state.get());

    lexer = outerLexer;
    memcpy(patternBaseMatrix, outerBase, sizeof patternBaseMatrix);
    restoreState();
    leaveResourceScope();

    if (softMask)
        outputDev->applySoftMask(state.get(), box, drawing.alpha, drawing.transfer, drawing.backdrop);
    else if (drawing.transparencyGroup)
        outputDev->compositeGroup(state.get(), box);
    formStack.pop_back();
}

tavro::OpListPtr ContentInterpreter::formOpList(GfxFormXObject *form, bool *skip) {
    *skip = false;
    if (recordMode == RecordMode::Direct || !GfxOpList::cacheOf(xref)) return nullptr;
    const PDFValue *content = form->getValue();
    const ObjRef key = form->getCacheKey();
    // A form without an object of its own (an appearance built for display)
    // has no list: it is drawn directly.
    if (key.num <= 0) return nullptr;
    tavro::OpListPtr list = getOpList(key, content, form->getResourceScope());
    if ((!list && recordMode == RecordMode::Record) || (list && list->getCount() == 0)) {
        *skip = true;
        return nullptr;
    }
    return list;
}

void ContentInterpreter::drawAnnotation(GfxFormXObject *form, const AnnotBorderStyle *border, bool noRotate,
                                        double xMin, double yMin, double xMax, double yMax) {
    if (!outputDev->isObjectVisible(xMin, yMin, xMax, yMax, visibleAnnotation, nullptr, state.get(), nullptr)) return;
    if (xMin == xMax || yMin == yMax) return;

    if (form && !border) {
        const double *bbox = form->getBBox();
        const double *m = form->getMatrix();
        double bxMin = 0, bxMax = 0, byMin = 0, byMax = 0;
        tavro::MapBoxCorners(m, bbox, &bxMin, &byMin, &bxMax, &byMax);
        const int quarterTurns = state->rotate / 90;
        double width = xMax - xMin;
        double height = yMax - yMin;
        if (noRotate && (quarterTurns & 1)) {
            width = yMax - yMin;
            height = xMax - xMin;
        }
        const double sx = bxMax == bxMin ? 1 : width / (bxMax - bxMin);
        const double sy = byMax == byMin ? 1 : height / (byMax - byMin);
        double p[6] = {
            m[0] * sx, m[1] * sy, m[2] * sx, m[3] * sy, xMin - sx * bxMin + m[4] * sx, yMin - sy * byMin + m[5] * sy};
        if (noRotate && (state->rotate == 90 || state->rotate == 180 || state->rotate == 270)) {
            double r[6];
            const double bw = bxMax - bxMin;
            const double bh = byMax - byMin;
            if (state->rotate == 90) {
                const double v[6] = {0, 1, -1, 0, bh, 0};
                memcpy(r, v, sizeof r);
            } else if (state->rotate == 180) {
                const double v[6] = {-1, 0, 0, -1, bw, bh};
                memcpy(r, v, sizeof r);
            } else {
                const double v[6] = {0, -1, 1, 0, 0, bh};
                memcpy(r, v, sizeof r);
            }
            const double q[6] = {r[0] * p[0] + r[1] * p[2],        r[0] * p[1] + r[1] * p[3],
                                 r[2] * p[0] + r[3] * p[2],        r[2] * p[1] + r[3] * p[3],
                                 r[4] * p[0] + r[5] * p[2] + p[4], r[4] * p[1] + r[5] * p[3] + p[5]};
            for (int i = 0; i < 6; ++i) p[i] = ClampEntry(q[i]);
        }

        GfxOpList *outerList = currentList;
        bool skip = false;
        const tavro::OpListPtr list = formOpList(form, &skip);
        if (skip) return;
        currentList = list.get();
        PDFValue *content = const_cast<PDFValue *>(form->getValue());
        outputDev->beginFormXObject(state.get(), content, p, bbox, true);
        drawForm({.content = content, .resources = form->getResourceScope(), .matrix = p, .box = bbox});
        outputDev->endFormXObject(state.get(), content, true);
        currentList = outerList;
        return;
    }

    if (!border || form || border->width <= 0) return;
    std::unique_ptr<GfxDrawState> bracket = openStateBracket();
    if (state->getStrokeColorSpace()->getKind() != csDeviceRGB) {
        state->setStrokePattern(nullptr);
        state->setStrokeColorSpace(GfxColorSpace::getDeviceSpace(xref, csDeviceRGB));
        outputDev->strokeColorSpaceChanged(state.get());
    }
    ColorValue color = {};
    color.c[0] = tavro::DoubleToColorComp(border->red);
    color.c[1] = tavro::DoubleToColorComp(border->green);
    color.c[2] = tavro::DoubleToColorComp(border->blue);
    state->strokeColor = color;
    outputDev->strokeColorChanged(state.get());

    const double *ctm = state->getCTM();
    const double scale =
        std::sqrt(((ctm[0] + ctm[2]) * (ctm[0] + ctm[2]) + (ctm[1] + ctm[3]) * (ctm[1] + ctm[3])) * 0.5);
    state->lineWidth = border->width / scale;
    outputDev->lineWidthChanged(state.get());
    const double half = state->lineWidth * 0.5;
    if (border->style == AnnotBorderStyle::dashed && border->dashCount > 0) {
        auto *dashes = static_cast<double *>(AllocArray(border->dashCount, sizeof(double)));
        for (int i = 0; i < border->dashCount; ++i) dashes[i] = border->dashes[i] / scale;
        state->setLineDash(dashes, border->dashCount, 0);
        outputDev->lineDashChanged(state.get());
    }
    state->clearPath();
    const bool underline = border->style == AnnotBorderStyle::underline;
    if (underline) {
        state->lineCap = 0;
        outputDev->lineCapChanged(state.get());
    } else {
        state->lineJoin = 0;
        outputDev->lineJoinChanged(state.get());
    }
    GfxPathData *path = state->getPath();
    if (border->quadCount > 0) {
        for (int i = 0; i < border->quadCount; ++i) {
            const double *q = border->quads + 8 * i;
            state->moveTo(q[0], q[1]);
            path = state->getPath();
            path->lineTo(q[2], q[3]);
            if (!underline) {
                path->lineTo(q[4], q[5]);
                path->lineTo(q[6], q[7]);
                state->closePath();
            }
        }
    } else if (underline) {
        state->moveTo(xMin, yMin + half);
        state->getPath()->lineTo(xMax, yMin + half);
    } else {
        state->moveTo(xMin + half, yMin + half);
        path = state->getPath();
        path->lineTo(xMax - half, yMin + half);
        path->lineTo(xMax - half, yMax - half);
        path->lineTo(xMin + half, yMax - half);
        state->closePath();
    }
    outputDev->strokePath(state.get());
    closeStateBracket(std::move(bracket));
}
