// The extended graphics state (gs and the soft-mask groups it brings), the
// colour operators, and the painting of paths at once and at replay.
#include "content/ContentInterpreter.h"
#include "content/GfxDrawState.h"
#include "content/GfxExtGState.h"
#include "content/GfxOpList.h"
#include "content/GfxPathData.h"
#include "content/GfxPattern.h"
#include "content/GfxResourceScope.h"
#include "content/GfxXObject.h"
#include "content/font/GfxFont.h"
#include "core/EngineError.h"
#include "core/Memory.h"

void ContentInterpreter::opSetExtGState(PDFValue *args) {
    const char *name = args[0].getName();
    GfxExtGState *found = nullptr;
    for (auto it = resourceScopes.rbegin(); it != resourceScopes.rend() && !found; ++it)
        found = (*it)->findExtGState(name);
    if (!found) {
        EmitEngineError(errSyntaxError, -1, "ExtGState '{0:s}' is unknown", name);
        EmitEngineError(errSyntaxError, getPosition(), "ExtGState '{0:s}' is wrong type", name);
        return;
    }
    Function::AddRef(found);
    tavro::RecordOrApply<GfxOpSetExtGState>(this, found);
}

void ContentInterpreter::applyExtGState(GfxExtGState *egs) {
    if (egs->has(egsLineWidth)) {
        state->lineWidth = egs->getLineWidth();
        outputDev->lineWidthChanged(state.get());
    }
    if (egs->has(egsLineCap)) {
        state->lineCap = egs->getLineCap();
        outputDev->lineCapChanged(state.get());
    }
    if (egs->has(egsLineJoin)) {
        state->lineJoin = egs->getLineJoin();
        outputDev->lineJoinChanged(state.get());
    }
    if (egs->has(egsMiterLimit)) {
        state->miterLimit = egs->getMiterLimit();
        outputDev->miterLimitChanged(state.get());
    }
    if (egs->has(egsDash)) {
        const int count = egs->getDashCount();
        double *dashes = nullptr;
        if (count > 0) {
            dashes = static_cast<double *>(AllocArray(count, sizeof(double)));
            for (int i = 0; i < count; ++i) dashes[i] = egs->getDashArray()[i];
        }
        state->setLineDash(dashes, count, egs->getDashPhase());
        outputDev->lineDashChanged(state.get());
    }
    if (egs->has(egsFlatness)) {
        state->flatness = egs->getFlatness();
        outputDev->flatnessChanged(state.get());
    }
    if (egs->has(egsFont)) {
        const PDFValue *ref = egs->getFontRef();
        setFont(lookupFontByRef(ref->getRefNum(), ref->getRefGen()), egs->getFontSize());
    }
    if (egs->has(egsBlendMode)) {
        state->blendMode = egs->getBlendMode();
        outputDev->blendModeChanged(state.get());
    }
    if (egs->has(egsFillOpacity)) {
        state->fillOpacity = egs->getFillOpacity();
        outputDev->fillOpacityChanged(state.get());
    }
    if (egs->has(egsStrokeOpacity)) {
        state->strokeOpacity = egs->getStrokeOpacity();
        outputDev->strokeOpacityChanged(state.get());
    }
    if (egs->has(egsFillOverprint)) {
        state->fillOverprint = egs->getFillOverprint();
        outputDev->fillOverprintChanged(state.get());
    }
    if (egs->has(egsStrokeOverprint)) {
        state->strokeOverprint = egs->getStrokeOverprint();
        outputDev->strokeOverprintChanged(state.get());
    }
    if (egs->has(egsOverprintMode)) {
        state->overprintMode = egs->getOverprintMode();
        outputDev->overprintModeChanged(state.get());
    }
    if (egs->has(egsStrokeAdjust)) {
        state->strokeAdjust = egs->getStrokeAdjust();
        outputDev->strokeAdjustChanged(state.get());
    }
    if (egs->has(egsTransfer)) {
        Function *funcs[4];
        for (int i = 0; i < 4; ++i) {
            funcs[i] = egs->getTransfer(i);
            if (funcs[i]) Function::AddRef(funcs[i]);
        }
        state->setTransfer(funcs);
        outputDev->transferChanged(state.get());
    }
    if (egs->has(egsSoftMask)) {
        if (egs->isSoftMaskNone()) {
            outputDev->removeSoftMask(state.get());
        } else if (GfxFormXObject *group = egs->getSoftMaskGroup()) {
            drawSoftMask(group, egs->isSoftMaskAlpha(), egs->getSoftMaskTransfer(),
                         egs->hasSoftMaskBackdrop() ? egs->getSoftMaskBackdrop()->c : nullptr,
                         egs->getSoftMaskBackdropCount());
        }
    }
}

void ContentInterpreter::drawSoftMask(GfxFormXObject *group, bool alpha, Function *transfer, const int32_t *backdrop,
                                      int backdropCount) {
    if (nestingDepth > kMaxSoftMaskNesting) return;
    const double *box = group->getBBox();
    const double *matrix = group->getMatrix();
    // A luminosity mask with a backdrop is not empty where its group
    // paints nothing.
    const bool backdropShows = !alpha && backdrop && backdropCount > 0;
    if (!backdropShows &&
        !outputDev->isObjectVisible(box[0], box[1], box[2], box[3], visibleForm, matrix, state.get(), nullptr) &&
        outputDev->useEmptySoftMask(state.get()))
        return;
    GfxOpList *outerList = currentList;
    bool skip = false;
    const tavro::OpListPtr list = formOpList(group, &skip);
    if (skip) return;
    currentList = list.get();
    ++nestingDepth;
    // Without its own colour space the group blends in the device space
    // the backdrop's component count names, so the backdrop still applies.
    GfxColorSpace *blendSpace = group->getGroupColorSpace();
    GfxColorSpace *backdropSpace = nullptr;
    if (!blendSpace && backdropShows) {
        backdropSpace = GfxColorSpace::getDeviceSpace(xref, backdropCount >= 4   ? csDeviceCMYK
                                                            : backdropCount == 3 ? csDeviceRGB
                                                                                 : csDeviceGray);
        blendSpace = backdropSpace;
    }
    PDFValue *groupValue = const_cast<PDFValue *>(group->getValue());  // devices only read it
    outputDev->beginSoftMaskGroup(state.get(), groupValue, matrix, box);
    drawForm({.content = group->getValue(),
              .resources = group->getResourceScope(),
              .matrix = matrix,
              .box = box,
              .transparencyGroup = true,
              .softMask = true,
              .blendSpace = blendSpace,
              .isolated = group->isIsolated(),
              .knockout = group->isKnockout(),
              .alpha = alpha,
              .transfer = transfer,
              .backdrop = backdrop});
    outputDev->endSoftMaskGroup(state.get(), groupValue);
    if (backdropSpace) backdropSpace->release();
    --nestingDepth;
    currentList = outerList;
}

void ContentInterpreter::opSetDeviceColor(bool stroke, PDFValue *args, int count) {
    const int kind = count == 1 ? csDeviceGray : count == 3 ? csDeviceRGB : csDeviceCMYK;
    ColorValue color;
    tavro::ColorFromOperands(args, count, &color);
    tavro::RecordOrApply<GfxOpSetDeviceColor>(this, stroke, kind, color);
}

void ContentInterpreter::opSetColorSpace(bool stroke, PDFValue *args) {
    tavro::ColorSpacePtr space = lookupColorSpace(args[0].getName());
    if (!space) space = GfxColorSpace::parse(&args[0], xref);
    if (!space)
        EmitEngineError(errSyntaxError, getPosition(), stroke ? "Bad color space (stroke)" : "Bad color space (fill)");
    tavro::RecordOrApply<GfxOpSetColorSpace>(this, stroke, std::move(space));
}

void ContentInterpreter::opSetColor(bool stroke, PDFValue *args, int count) {
    ColorValue color;
    tavro::ColorFromOperands(args, count, &color);
    tavro::RecordOrApply<GfxOpSetColor>(this, stroke, color, count);
}

void ContentInterpreter::opSetColorN(bool stroke, PDFValue *args, int count) {
    GfxPattern *pattern = nullptr;
    int components = count;
    if (count > 0 && args[count - 1].isName()) {
        pattern = lookupPattern(args[count - 1].getName());
        --components;
    }
    ColorValue color;
    tavro::ColorFromOperands(args, components, &color);
    tavro::RecordOrApply<GfxOpSetColorN>(this, stroke, color, components, pattern);
}

void ContentInterpreter::paintCurrentPath(bool fill, bool evenOdd, bool stroke) {
    if (fill) {
        if (state->getFillColorSpace()->getKind() == csPattern)
            paintPatternFill(evenOdd);
        else if (evenOdd)
            outputDev->fillPathEvenOdd(state.get());
        else
            outputDev->fillPath(state.get());
    }
    if (stroke) {
        if (state->getStrokeColorSpace()->getKind() == csPattern)
            paintPatternStroke();
        else
            outputDev->strokePath(state.get());
    }
}

void ContentInterpreter::clipCurrentPath(ClipMode clipMode) {
    state->clipToPath();
    if (clipMode == ClipMode::EvenOdd)
        outputDev->clipToPathEvenOdd(state.get());
    else
        outputDev->clipToPath(state.get());
}

void ContentInterpreter::paintRecordedPath(GfxPathData *path, bool fill, bool evenOdd, bool stroke, ClipMode clipMode) {
    if (!contentVisible && clipMode == ClipMode::None) return;
    tavro::RefPtr<GfxPathData> kept = tavro::RefPtr<GfxPathData>::share(state->getPath());
    state->setPath(tavro::RefPtr<GfxPathData>::share(path));
    if (contentVisible) paintCurrentPath(fill, evenOdd, stroke);
    if (clipMode != ClipMode::None) clipCurrentPath(clipMode);
    pendingClip = ClipMode::None;
    state->setPath(std::move(kept));
}

void ContentInterpreter::strokeRecordedPath(GfxPathData *path, ClipMode clipMode) {
    paintRecordedPath(path, false, false, true, clipMode);
}

void ContentInterpreter::fillRecordedPath(GfxPathData *path, bool evenOdd, ClipMode clipMode) {
    paintRecordedPath(path, true, evenOdd, false, clipMode);
}

void ContentInterpreter::fillStrokeRecordedPath(GfxPathData *path, bool evenOdd, ClipMode clipMode) {
    paintRecordedPath(path, true, evenOdd, true, clipMode);
}
