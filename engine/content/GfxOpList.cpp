#include "content/GfxOpList.h"

#include <cstdlib>
#include <cstring>

#include "content/ContentInterpreter.h"
#include "content/GfxDrawState.h"
#include "content/GfxExtGState.h"
#include "content/GfxPathData.h"
#include "content/GfxPattern.h"
#include "content/GfxShading.h"
#include "content/GfxXObject.h"
#include "content/font/GfxFont.h"
#include "core/DocumentCaches.h"
#include "core/DynString.h"
#include "core/EngineError.h"
#include "core/MemStream.h"
#include "core/Memory.h"
#include "device/OutputDev.h"
#include "document/OptContentConfig.h"

RefKeyedCache<GfxOpList> *GfxOpList::cacheOf(const XRefTable *xref) {
    return tavro::RefKeyedCacheOf<GfxOpList, tavro::OnEdit::Forget>(xref, tavro::DocCacheSlot::OpLists);
}

namespace {

// Bytes of one recorded path point: two coordinates and a flag.
constexpr int kPathPointBytes = 17;
// Point capacity a compacted path is accounted with at least.
constexpr int kPathMinPoints = 8;
constexpr double kPercent = 0.01;

// At replay the interpreter has no stream position and reports -1.
void ReportColorCount(ContentInterpreter *interp, const char *op) {
    EmitEngineError(errSyntaxError, interp->getPosition(), "Incorrect number of arguments in '{0:s}' command", op);
}

// The stroke's or the fill's pattern (null for none), colour space and
// colour; the last two are told to the device.
void SetPaintPattern(GfxDrawState *state, bool stroke, GfxPattern *pattern) {
    if (stroke)
        state->setStrokePattern(pattern);
    else
        state->setFillPattern(pattern);
}

void SetPaintSpace(GfxDrawState *state, OutputDev *out, bool stroke, GfxColorSpace *space) {
    if (stroke) {
        state->setStrokeColorSpace(space);
        out->strokeColorSpaceChanged(state);
    } else {
        state->setFillColorSpace(space);
        out->fillColorSpaceChanged(state);
    }
}

void SetPaintColor(GfxDrawState *state, OutputDev *out, bool stroke, const ColorValue &color) {
    if (stroke) {
        state->strokeColor = color;
        out->strokeColorChanged(state);
    } else {
        state->fillColor = color;
        out->fillColorChanged(state);
    }
}

}  // namespace

void GfxOp::execute(ContentInterpreter *, GfxDrawState *, OutputDev *) {}

GfxOpList::GfxOpList(ObjRef refA) : ref(refA) {}

GfxOpList::~GfxOpList() = default;

int GfxOpList::append(std::unique_ptr<GfxOp> op) {
    const int size = op->byteSize();
    ops.push_back(std::move(op));
    total += size;
    return size;
}

void GfxOpList::addRef() { RefCountAdd(&refCount, 1); }

void GfxOpList::release() {
    if (RefCountAdd(&refCount, -1) == 1) delete this;
}

void tavro::ColorFromOperands(const PDFValue *args, int count, ColorValue *color) {
    *color = {};
    for (int i = 0; i < count && i < kMaxColorComps; ++i) {
        if (args[i].isNumber()) color->c[i] = DoubleToColorComp(args[i].getNum());
    }
}

// --- graphics state

void GfxOpSave::execute(ContentInterpreter *interp, GfxDrawState *, OutputDev *) { interp->saveState(); }

void GfxOpRestore::execute(ContentInterpreter *interp, GfxDrawState *, OutputDev *) { interp->restoreState(); }

GfxOpConcat::GfxOpConcat(const double *mA) { memcpy(m, mA, sizeof m); }

void GfxOpConcat::execute(ContentInterpreter *interp, GfxDrawState *state, OutputDev *out) {
    state->concatCTM(m[0], m[1], m[2], m[3], m[4], m[5]);
    out->matrixChanged(state, m[0], m[1], m[2], m[3], m[4], m[5]);
    interp->setFontUpdatePending();
}

GfxOpSetDash::GfxOpSetDash(double *lengthsA, int countA, double phaseA)
    : count(countA), lengths(lengthsA), phase(phaseA) {}

GfxOpSetDash::~GfxOpSetDash() { free(lengths); }

void GfxOpSetDash::execute(ContentInterpreter *, GfxDrawState *state, OutputDev *out) {
    double *copy = nullptr;
    if (count > 0) {
        copy = static_cast<double *>(AllocArray(count, sizeof(double)));
        memcpy(copy, lengths, sizeof(double) * size_t(count));
    }
    state->setLineDash(copy, count, phase);
    out->lineDashChanged(state);
}

void GfxOpSetLineInt::execute(ContentInterpreter *, GfxDrawState *state, OutputDev *out) {
    switch (which) {
        case flatness:
            state->flatness = value;
            out->flatnessChanged(state);
            break;
        case lineJoin:
            state->lineJoin = value;
            out->lineJoinChanged(state);
            break;
        case lineCap:
            state->lineCap = value;
            out->lineCapChanged(state);
            break;
    }
}

void GfxOpSetMiterLimit::execute(ContentInterpreter *, GfxDrawState *state, OutputDev *out) {
    state->miterLimit = limit;
    out->miterLimitChanged(state);
}

void GfxOpSetLineWidth::execute(ContentInterpreter *, GfxDrawState *state, OutputDev *out) {
    state->lineWidth = width;
    out->lineWidthChanged(state);
}

GfxOpSetExtGState::~GfxOpSetExtGState() { Function::Release(extGState); }

void GfxOpSetExtGState::execute(ContentInterpreter *interp, GfxDrawState *, OutputDev *) {
    interp->applyExtGState(extGState);
}

// --- colour

void GfxOpSetDeviceColor::execute(ContentInterpreter *interp, GfxDrawState *state, OutputDev *out) {
    GfxColorSpace *space = GfxColorSpace::getDeviceSpace(interp->getXRef(), spaceKind);
    SetPaintPattern(state, stroke, nullptr);
    SetPaintSpace(state, out, stroke, space);
    SetPaintColor(state, out, stroke, color);
}

void GfxOpSetColorSpace::execute(ContentInterpreter *, GfxDrawState *state, OutputDev *out) {
    ColorValue color = {};
    SetPaintPattern(state, stroke, nullptr);
    if (!space) return;
    space->addRef();
    SetPaintSpace(state, out, stroke, space.get());
    space->getDefaultColor(&color);
    SetPaintColor(state, out, stroke, color);
}

void GfxOpSetColor::execute(ContentInterpreter *interp, GfxDrawState *state, OutputDev *out) {
    GfxColorSpace *space = stroke ? state->getStrokeColorSpace() : state->getFillColorSpace();
    if (space->getComponentCount() != count) {
        ReportColorCount(interp, stroke ? "SC" : "sc");
        return;
    }
    SetPaintPattern(state, stroke, nullptr);
    SetPaintColor(state, out, stroke, color);
}

GfxOpSetColorN::~GfxOpSetColorN() {
    if (pattern) pattern->release();
}

void GfxOpSetColorN::execute(ContentInterpreter *interp, GfxDrawState *state, OutputDev *out) {
    GfxColorSpace *space = stroke ? state->getStrokeColorSpace() : state->getFillColorSpace();
    bool countOk;
    if (pattern && count > 0) {
        GfxColorSpace *under =
            space->getKind() == csPattern ? static_cast<GfxPatternColorSpace *>(space)->getUnder() : nullptr;
        countOk = under && under->getComponentCount() == count;
    } else {
        countOk = space->getComponentCount() == count;
    }
    if (!countOk) {
        ReportColorCount(interp, stroke ? "SCN" : "scn");
        return;
    }
    if (pattern) {
        if (count > 0) SetPaintColor(state, out, stroke, color);
        pattern->addRef();
        SetPaintPattern(state, stroke, pattern);
        return;
    }
    SetPaintPattern(state, stroke, nullptr);
    SetPaintColor(state, out, stroke, color);
}

// --- paths

GfxOpPaintPath::GfxOpPaintPath(Paint paintA, GfxPathData *pathA, bool evenOddA, ClipMode clipModeA)
    : paint(paintA), path(pathA), evenOdd(evenOddA), clipMode(clipModeA) {}

GfxOpPaintPath::~GfxOpPaintPath() { path->release(); }

int GfxOpPaintPath::byteSize() const {
    const int points = path->getLength() > kPathMinPoints ? path->getLength() : kPathMinPoints;
    const int fixed = paint == stroke || paint == clip ? 68 : 72;
    return kPathPointBytes * points + fixed;
}

void GfxOpPaintPath::execute(ContentInterpreter *interp, GfxDrawState *, OutputDev *) {
    switch (paint) {
        case stroke: interp->strokeRecordedPath(path, clipMode); break;
        case fill: interp->fillRecordedPath(path, evenOdd, clipMode); break;
        case fillStroke: interp->fillStrokeRecordedPath(path, evenOdd, clipMode); break;
        case clip: interp->paintRecordedPath(path, false, false, false, clipMode); break;
    }
}

GfxOpShFill::~GfxOpShFill() { Function::Release(shading); }

void GfxOpShFill::execute(ContentInterpreter *interp, GfxDrawState *, OutputDev *) { interp->paintShading(shading); }

// --- text

void GfxOpBeginText::execute(ContentInterpreter *interp, GfxDrawState *state, OutputDev *out) {
    static const double kIdentity[6] = {1, 0, 0, 1, 0, 0};
    memcpy(state->textMatrix, kIdentity, sizeof kIdentity);
    state->textMoveTo(0, 0);
    out->textMatrixChanged(state);
    out->textPositionChanged(state);
    interp->setFontUpdatePending();
}

void GfxOpEndText::execute(ContentInterpreter *, GfxDrawState *state, OutputDev *out) { out->textObjectEnded(state); }

void GfxOpSetTextParam::execute(ContentInterpreter *interp, GfxDrawState *state, OutputDev *out) {
    switch (which) {
        case charSpacing:
            state->charSpace = value;
            out->charSpacingChanged(state);
            break;
        case leading: state->leading = value; break;
        case renderMode:
            state->renderMode = static_cast<int>(value);
            out->renderModeChanged(state);
            break;
        case rise:
            state->rise = value;
            out->riseChanged(state);
            break;
        case wordSpacing:
            state->wordSpace = value;
            out->wordSpacingChanged(state);
            break;
        case horizScaling:
            state->horizScaling = value * kPercent;
            out->horizScalingChanged(state);
            interp->setFontUpdatePending();
            break;
    }
}

GfxOpSetFont::~GfxOpSetFont() {
    if (font) font->Release();
}

void GfxOpSetFont::execute(ContentInterpreter *interp, GfxDrawState *, OutputDev *) { interp->setFont(font, size); }

void GfxOpTextMove::execute(ContentInterpreter *, GfxDrawState *state, OutputDev *out) {
    switch (kind) {
        case moveSet:
            state->leading = -ty;
            state->textMoveTo(state->lineX + tx, state->lineY + ty);
            break;
        case move: state->textMoveTo(state->lineX + tx, state->lineY + ty); break;
        case nextLine: state->textMoveTo(state->lineX, state->lineY - state->leading); break;
    }
    out->textPositionChanged(state);
}

GfxOpSetTextMatrix::GfxOpSetTextMatrix(const double *mA) { memcpy(m, mA, sizeof m); }

void GfxOpSetTextMatrix::execute(ContentInterpreter *interp, GfxDrawState *state, OutputDev *out) {
    memcpy(state->textMatrix, m, sizeof m);
    state->textMoveTo(0, 0);
    out->textMatrixChanged(state);
    out->textPositionChanged(state);
    interp->setFontUpdatePending();
}

int GfxOpShowText::byteSize() const { return text->getLength() + (kind == moveSetShow ? 40 : 16); }

void GfxOpShowText::execute(ContentInterpreter *interp, GfxDrawState *, OutputDev *) {
    switch (kind) {
        case show: interp->showText(text.get()); break;
        case moveShow: interp->moveShowText(text.get()); break;
        case moveSetShow: interp->moveSetShowText(wordSpacing, charSpacing, text.get()); break;
    }
}

int GfxOpShowSpaceText::byteSize() const {
    return 12 * static_cast<int>(numbers.size()) + 5 * static_cast<int>(strings.size()) + 24;
}

void GfxOpShowSpaceText::execute(ContentInterpreter *interp, GfxDrawState *, OutputDev *) {
    interp->replayShowSpaceText(numbers.data(), static_cast<int>(numbers.size()), strings.data(),
                                static_cast<int>(strings.size()), kinds.data(), static_cast<int>(kinds.size()));
}

// --- XObjects, images, Type 3 metrics, marked content

GfxOpXObject::~GfxOpXObject() = default;

void GfxOpXObject::execute(ContentInterpreter *interp, GfxDrawState *, OutputDev *) {
    interp->drawXObject(xObject.get());
}

GfxOpBeginImage::~GfxOpBeginImage() { free(data); }

void GfxOpBeginImage::execute(ContentInterpreter *interp, GfxDrawState *, OutputDev *) {
    if (!image || !interp->isContentVisible()) return;
    // Each replay reads through its own stream: lists are shared by render
    // threads, the data is read-only.
    PDFValue noDict;
    noDict.initNull();
    MemStream stream(data, 0, length, noDict, false);
    interp->drawInlineImage(image.get(), &stream);
}

void GfxOpSetCharWidth::execute(ContentInterpreter *, GfxDrawState *state, OutputDev *out) {
    out->glyphWidthSet(state, wx, wy);
}

GfxOpSetCacheDevice::GfxOpSetCacheDevice(const double *values) { memcpy(v, values, sizeof v); }

void GfxOpSetCacheDevice::execute(ContentInterpreter *, GfxDrawState *state, OutputDev *out) {
    out->glyphBoxSet(state, v[0], v[1], v[2], v[3], v[4], v[5]);
}

GfxOpBeginMarkedContent::~GfxOpBeginMarkedContent() {
    if (membership) membership->release();
}

void GfxOpBeginMarkedContent::execute(ContentInterpreter *interp, GfxDrawState *, OutputDev *) {
    interp->beginMarkedContent(kind, membership, text.data(), static_cast<int>(text.size()));
}

void GfxOpEndMarkedContent::execute(ContentInterpreter *interp, GfxDrawState *, OutputDev *) {
    interp->endMarkedContent();
}
