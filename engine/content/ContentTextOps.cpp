// The text operators of the content interpreter and the glyph loop that
// every showing operator ends in: strings are decoded through the current
// font, each glyph placed from the text state, and the glyphs handed to the
// device one by one, a string at a time, or, for Type 3 fonts on devices
// that draw them, by running each glyph's procedure.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>
#include <vector>

#include "content/ContentInterpreter.h"
#include "content/ContentLexer.h"
#include "content/GfxColorSpace.h"
#include "content/GfxDrawState.h"
#include "content/GfxOpList.h"
#include "content/GfxPattern.h"
#include "content/font/GfxFont.h"
#include "core/DynString.h"
#include "core/EngineError.h"

namespace {

// TJ numbers are in thousandths of an em.
constexpr double kThousandth = 0.001;
constexpr int kSpaceByte = 32;
constexpr int kTilingPatternType = 1;
constexpr int kShadingPatternType = 2;
constexpr const char *kBadShowSpaceElement = "Element of show/space array must be number or string";
// Unicode values a font gives for one character.
constexpr int kMaxCharUnicode = 8;
// Clip-only render mode, and clip mode with stroking.
constexpr int kRenderClip = 7;
constexpr int kRenderStrokeClip = 5;
constexpr int kRenderInvisible = 3;
constexpr int kRenderClipBit = 4;

// What one GetNextChar call reports.
struct DecodedChar {
    int bytes = 0;
    uint32_t code = 0;
    uint32_t unicode[kMaxCharUnicode] = {};
    int unicodeCount = 0;
    double w0 = 0, w1 = 0;
    double originX = 0, originY = 0;
};

void NextChar(const GfxFont *font, const char *p, int left, DecodedChar *c) {
    c->bytes = font->GetNextChar(p, left, &c->code, c->unicode, kMaxCharUnicode, &c->unicodeCount, &c->w0, &c->w1,
                                 &c->originX, &c->originY);
    // The loops rely on progress: a font that consumed nothing takes a byte.
    if (c->bytes < 1) c->bytes = 1;
}

bool IsOneByteSpace(const DecodedChar &c, const char *p) {
    return c.bytes == 1 && static_cast<uint8_t>(*p) == kSpaceByte;
}

}  // namespace

// Each handler records its operator while a list is being recorded and
// applies it at once otherwise; the recorded operators call the same
// operations when they are replayed.

void ContentInterpreter::handleBeginText() { tavro::RecordOrApply<GfxOpBeginText>(this); }

void ContentInterpreter::handleEndText() { tavro::RecordOrApply<GfxOpEndText>(this); }

void ContentInterpreter::handleSetCharSpacing(PDFValue *args) {
    tavro::RecordOrApply<GfxOpSetTextParam>(this, GfxOpSetTextParam::charSpacing, args[0].getNum());
}

void ContentInterpreter::handleSetWordSpacing(PDFValue *args) {
    tavro::RecordOrApply<GfxOpSetTextParam>(this, GfxOpSetTextParam::wordSpacing, args[0].getNum());
}

void ContentInterpreter::handleSetHorizScaling(PDFValue *args) {
    tavro::RecordOrApply<GfxOpSetTextParam>(this, GfxOpSetTextParam::horizScaling, args[0].getNum());
}

void ContentInterpreter::handleSetTextLeading(PDFValue *args) {
    tavro::RecordOrApply<GfxOpSetTextParam>(this, GfxOpSetTextParam::leading, args[0].getNum());
}

void ContentInterpreter::handleSetFont(PDFValue *args) {
    // The operator holds a reference of its own (a recorded list outlives
    // the scope that found the font).
    GfxFont *font = lookupFont(args[0].getName());
    if (font) font->AddRef();
    tavro::RecordOrApply<GfxOpSetFont>(this, font, args[1].getNum());
}

void ContentInterpreter::handleSetTextRender(PDFValue *args) {
    tavro::RecordOrApply<GfxOpSetTextParam>(this, GfxOpSetTextParam::renderMode, double(args[0].getInt()));
}

void ContentInterpreter::handleSetTextRise(PDFValue *args) {
    tavro::RecordOrApply<GfxOpSetTextParam>(this, GfxOpSetTextParam::rise, args[0].getNum());
}

void ContentInterpreter::handleTextMove(PDFValue *args) {
    tavro::RecordOrApply<GfxOpTextMove>(this, GfxOpTextMove::move, args[0].getNum(), args[1].getNum());
}

void ContentInterpreter::handleTextMoveSet(PDFValue *args) {
    tavro::RecordOrApply<GfxOpTextMove>(this, GfxOpTextMove::moveSet, args[0].getNum(), args[1].getNum());
}

void ContentInterpreter::handleSetTextMatrix(PDFValue *args) {
    double m[6];
    for (int i = 0; i < 6; ++i) m[i] = args[i].getNum();
    tavro::RecordOrApply<GfxOpSetTextMatrix>(this, m);
}

void ContentInterpreter::handleTextNextLine() {
    tavro::RecordOrApply<GfxOpTextMove>(this, GfxOpTextMove::nextLine, 0.0, 0.0);
}

// The showing operators copy their strings only for a recorded list.
void ContentInterpreter::handleShowText(PDFValue *args) {
    if (isRecording())
        record(std::make_unique<GfxOpShowText>(GfxOpShowText::show, DynString::copy(args[0].getString())));
    else
        showText(args[0].getString());
}

void ContentInterpreter::handleMoveShowText(PDFValue *args) {
    if (isRecording())
        record(std::make_unique<GfxOpShowText>(GfxOpShowText::moveShow, DynString::copy(args[0].getString())));
    else
        moveShowText(args[0].getString());
}

void ContentInterpreter::handleMoveSetShowText(PDFValue *args) {
    if (isRecording())
        record(std::make_unique<GfxOpShowText>(GfxOpShowText::moveSetShow, DynString::copy(args[2].getString()),
                                               args[0].getNum(), args[1].getNum()));
    else
        moveSetShowText(args[0].getNum(), args[1].getNum(), args[2].getString());
}

void ContentInterpreter::handleShowSpaceText(PDFValue *args) {
    if (!isRecording()) {
        showSpaceText(&args[0]);
        return;
    }
    const int n = args[0].arrayGetLength();
    std::vector<double> numbers;
    tavro::DynStringList strings;
    std::vector<uint8_t> kinds;
    kinds.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        tavro::ScopedValue e;
        args[0].arrayGetResolved(i, &e);
        if (e->isNumber()) {
            numbers.push_back(e->getNum());
            kinds.push_back(GfxOpShowSpaceText::kNumber);
        } else if (e->isString()) {
            strings.push_back(tavro::CopyDynString(e->getString()));
            kinds.push_back(GfxOpShowSpaceText::kString);
        } else {
            EmitEngineError(errSyntaxError, getPosition(), kBadShowSpaceElement);
        }
    }
    record(std::make_unique<GfxOpShowSpaceText>(std::move(numbers), std::move(strings), std::move(kinds)));
}

void ContentInterpreter::setFont(GfxFont *font, double size) {
    if (!font) {
        state->font = nullptr;
        state->fontSize = 0;
        return;
    }
    if (printCommands) {
        printf("  font: tag=%s name='%s' %g\n", font->tag ? font->tag->getCString() : "",
               font->baseName ? font->baseName->getCString() : "???", size);
        fflush(stdout);
    }
    state->font = font;
    state->fontSize = size;
    fontUpdatePending = true;
}

bool ContentInterpreter::beginShowing(const char *noFontMessage) {
    if (!state->font) {
        EmitEngineError(errSyntaxError, getPosition(), noFontMessage);
        return false;
    }
    if (fontUpdatePending) {
        outputDev->fontChanged(state.get());
        fontUpdatePending = false;
    }
    return true;
}

void ContentInterpreter::showOneString(const DynString *s) {
    if (!contentVisible) {
        countHiddenText(s);
        return;
    }
    outputDev->beginShowOperator(state.get());
    showGlyphRun(s);
    outputDev->endShowOperator(state.get());
}

void ContentInterpreter::showText(const DynString *s) {
    if (!beginShowing("No font in show")) return;
    showOneString(s);
}

void ContentInterpreter::moveShowText(const DynString *s) {
    if (!beginShowing("No font in move/show")) return;
    state->textMoveTo(state->lineX, state->lineY - state->leading);
    outputDev->textPositionChanged(state.get());
    showOneString(s);
}

void ContentInterpreter::moveSetShowText(double wordSpacing, double charSpacing, const DynString *s) {
    if (!beginShowing("No font in move/set/show")) return;
    state->wordSpace = wordSpacing;
    state->charSpace = charSpacing;
    state->textMoveTo(state->lineX, state->lineY - state->leading);
    outputDev->wordSpacingChanged(state.get());
    outputDev->charSpacingChanged(state.get());
    outputDev->textPositionChanged(state.get());
    showOneString(s);
}

void ContentInterpreter::shiftText(double n, int wMode) {
    double tx = 0, ty = 0;
    if (wMode == 0)
        tx = n * -kThousandth * state->fontSize * state->horizScaling;
    else
        ty = n * -kThousandth * state->fontSize;
    state->textShift(tx, ty);
    outputDev->textShiftChanged(state.get(), n);
}

void ContentInterpreter::showSpaceText(const PDFValue *array) {
    if (!beginShowing("No font in show/space")) return;
    const int n = array->arrayGetLength();
    if (!contentVisible) {
        for (int i = 0; i < n; ++i) {
            tavro::ScopedValue e;
            array->arrayGetResolved(i, &e);
            if (e->isString()) countHiddenText(e->getString());
        }
        return;
    }
    outputDev->beginShowOperator(state.get());
    const int wMode = state->font->GetWritingMode();
    for (int i = 0; i < n; ++i) {
        tavro::ScopedValue e;
        array->arrayGetResolved(i, &e);
        if (e->isNumber())
            shiftText(e->getNum(), wMode);
        else if (e->isString())
            showGlyphRun(e->getString());
        else
            EmitEngineError(errSyntaxError, getPosition(), kBadShowSpaceElement);
    }
    outputDev->endShowOperator(state.get());
}

void ContentInterpreter::replayShowSpaceText(const double *numbers, int numberCount, const tavro::DynStringPtr *strings,
                                             int stringCount, const uint8_t *kinds, int kindCount) {
    if (!beginShowing("No font in show/space")) return;
    int nextNumber = 0, nextString = 0;
    if (!contentVisible) {
        for (int i = 0; i < kindCount; ++i)
            if (kinds[i] == GfxOpShowSpaceText::kString && nextString < stringCount)
                countHiddenText(strings[nextString++].get());
        return;
    }
    outputDev->beginShowOperator(state.get());
    const int wMode = state->font->GetWritingMode();
    for (int i = 0; i < kindCount; ++i) {
        if (kinds[i] == GfxOpShowSpaceText::kNumber && nextNumber < numberCount)
            shiftText(numbers[nextNumber++], wMode);
        else if (kinds[i] == GfxOpShowSpaceText::kString && nextString < stringCount)
            showGlyphRun(strings[nextString++].get());
    }
    outputDev->endShowOperator(state.get());
}

void ContentInterpreter::countHiddenText(const DynString *s) {
    if (outputDev->needsHiddenCharCount()) outputDev->countHiddenChars(s->getLength());
}

void ContentInterpreter::showGlyphRun(const DynString *s) {
    GfxFont *font = state->font;
    const int wMode = font->GetWritingMode();
    const bool glyphCalls = outputDev->wantsGlyphCalls();
    DynString *shown = const_cast<DynString *>(s);
    if (glyphCalls) outputDev->beginShowString(state.get(), shown);

    const int mode = state->renderMode;
    const bool patternFill = (mode & 1) == 0 && state->getFillColorSpace()->getKind() == csPattern;
    if (patternFill) {
        saveState();
        state->renderMode = (mode & 2) ? kRenderStrokeClip : kRenderClip;
        outputDev->renderModeChanged(state.get());
    }

    const double *tm = state->textMatrix;
    const double riseX = state->rise * tm[2];
    const double riseY = state->rise * tm[3];
    const double startX = state->textX, startY = state->textY;
    double x0 = startX + riseX;
    double y0 = startY + riseY;

    // Invisible text (the text layer of a scanned page) runs no glyph
    // procedure: the devices place it as for any other font and draw nothing.
    const bool type3 = font->kind == fontType3 && outputDev->interpretsType3Glyphs() && mode != kRenderInvisible;
    if (type3)
        showType3Glyphs(static_cast<Gfx8BitFont *>(font), s, riseX, riseY);
    else if (glyphCalls)
        showGlyphCalls(font, s, wMode, riseX, riseY);
    else
        showWholeString(font, s, wMode);

    if (glyphCalls) outputDev->endShowString(state.get());
    if (!patternFill) return;
    fillTextWithPattern(x0, y0, riseX, riseY);
    // The pattern filled the glyphs through a clip of a saved state, gone
    // with it: text that also adds to the clip shows its glyphs once more as
    // clip alone, so the device clips to them from the end of the text object
    // as for any other fill.
    if ((mode & kRenderClipBit) && !type3 && outputDev->needsNonText()) {
        const double endX = state->textX, endY = state->textY;
        state->textX = startX;
        state->textY = startY;
        state->renderMode = kRenderClip;
        outputDev->renderModeChanged(state.get());
        if (glyphCalls) {
            outputDev->beginShowString(state.get(), shown);
            showGlyphCalls(font, s, wMode, riseX, riseY);
            outputDev->endShowString(state.get());
        } else {
            showWholeString(font, s, wMode);
        }
        state->textX = endX;
        state->textY = endY;
        state->renderMode = mode;
        outputDev->renderModeChanged(state.get());
    }
}

void ContentInterpreter::showGlyphCalls(GfxFont *font, const DynString *s, int wMode, double riseX, double riseY) {
    const double *tm = state->textMatrix;
    const double fs = state->fontSize;
    const double hs = state->horizScaling;
    const char *p = s->getCString();
    int left = s->getLength();
    while (left > 0) {
        DecodedChar c;
        NextChar(font, p, left, &c);
        const double spacing = state->charSpace + (IsOneByteSpace(c, p) ? state->wordSpace : 0);
        double dx, dy, ox, oy;
        if (wMode == 0) {
            dx = (c.w0 * fs + spacing) * hs;
            dy = c.w1 * fs;
            ox = c.originX * fs;
            oy = c.originY * fs;
        } else {
            dx = c.w0 * fs;
            dy = c.w1 * fs + spacing;
            ox = c.originX * hs * fs;
            oy = c.originY * fs;
        }
        const double tdx = tm[0] * dx + tm[2] * dy;
        const double tdy = tm[1] * dx + tm[3] * dy;
        const double tox = tm[0] * ox + tm[2] * oy;
        const double toy = tm[1] * ox + tm[3] * oy;
        outputDev->showGlyph(state.get(), state->textX + riseX, state->textY + riseY, tdx, tdy, tox, toy, c.code,
                             c.bytes, c.unicode, c.unicodeCount);
        state->textX += tdx;
        state->textY += tdy;
        p += c.bytes;
        left -= c.bytes;
    }
}

void ContentInterpreter::showWholeString(GfxFont *font, const DynString *s, int wMode) {
    const double fs = state->fontSize;
    const double hs = state->horizScaling;
    int nChars = 0, nSpaces = 0;
    double sumW0 = 0, sumW1 = 0;
    const char *p = s->getCString();
    int left = s->getLength();
    while (left > 0) {
        DecodedChar c;
        NextChar(font, p, left, &c);
        ++nChars;
        if (IsOneByteSpace(c, p)) ++nSpaces;
        sumW0 += c.w0;
        sumW1 += c.w1;
        p += c.bytes;
        left -= c.bytes;
    }
    double tx, ty;
    if (wMode == 0) {
        tx = (nChars * state->charSpace + fs * sumW0 + nSpaces * state->wordSpace) * hs;
        ty = fs * sumW1;
    } else {
        tx = fs * sumW0;
        ty = nChars * state->charSpace + fs * sumW1 + nSpaces * state->wordSpace;
    }
    outputDev->showString(state.get(), const_cast<DynString *>(s));
    state->textShift(tx, ty);
}

void ContentInterpreter::showType3Glyphs(Gfx8BitFont *font, const DynString *s, double riseX, double riseY) {
    const double *tm = state->textMatrix;
    const double m[6] = {state->getCTM()[0], state->getCTM()[1], state->getCTM()[2],
                         state->getCTM()[3], state->getCTM()[4], state->getCTM()[5]};
    const double a0 = tm[0] * m[0] + tm[1] * m[2], a1 = tm[0] * m[1] + tm[1] * m[3];
    const double b0 = tm[2] * m[0] + tm[3] * m[2], b1 = tm[2] * m[1] + tm[3] * m[3];
    const double *f = font->fontMatrix;
    const double fs = state->fontSize;
    const double hs = state->horizScaling;
    const double g0 = (f[0] * a0 + f[1] * b0) * fs * hs, g1 = (f[0] * a1 + f[1] * b1) * fs;
    const double g2 = (f[2] * a0 + f[3] * b0) * fs * hs, g3 = (f[2] * a1 + f[3] * b1) * fs;
    ContentLexer *savedLexer = lexer;
    double curX = state->textX, curY = state->textY;
    const char *p = s->getCString();
    int left = s->getLength();
    while (left > 0) {
        DecodedChar c;
        NextChar(font, p, left, &c);
        const double dx = (c.w0 * fs + state->charSpace + (IsOneByteSpace(c, p) ? state->wordSpace : 0)) * hs;
        const double dy = c.w1 * fs;
        const double tdx = tm[0] * dx + tm[2] * dy, tdy = tm[1] * dx + tm[3] * dy;
        const double x = curX + riseX, y = curY + riseY;

        std::unique_ptr<GfxDrawState> kept = openStateBracket();
        state->setCTM(g0, g1, g2, g3, m[0] * x + m[2] * y + m[4], m[1] * x + m[3] * y + m[5]);
        outputDev->matrixChanged(state.get(), 1, 0, 0, 1, 0, 0);
        if (!outputDev->beginType3Glyph(state.get(), x, y, g0 * dx + g2 * dy, g1 * dx + g3 * dy, c.code, c.unicode,
                                        c.unicodeCount)) {
            runGlyphProcedure(font, static_cast<int>(c.code));
            outputDev->endType3Glyph(state.get());
        }
        closeStateBracket(std::move(kept));

        curX += tdx;
        curY += tdy;
        state->textX = curX;
        state->textY = curY;
        p += c.bytes;
        left -= c.bytes;
    }
    lexer = savedLexer;
}

void ContentInterpreter::runGlyphProcedure(Gfx8BitFont *font, int code) {
    // Glyph procedures that show Type 3 text again nest like forms, and are
    // cut off at the same depth.
    if (nestingDepth > kMaxFormNesting) return;
    PDFValue proc;
    font->getCharProc(code, &proc);
    // A procedure drawn again inside itself (through other glyphs or forms)
    // is a loop: left out, as a form drawing itself is.
    const int32_t number = proc.isReference() ? proc.getRefNum() : -1;
    if (number >= 0 && std::find(formStack.begin(), formStack.end(), number) != formStack.end()) {
        EmitEngineError(errSyntaxError, getPosition(), "Loop in content streams");
        proc.clear();
        return;
    }
    const bool scoped = font->type3Resources != nullptr;
    if (scoped) enterResourceScope(font->type3Resources);
    GfxOpList *replayed = currentList;
    currentList = nullptr;
    ++nestingDepth;
    ++glyphProcedureDepth;
    const bool outerUncolored = glyphUncolored;
    glyphUncolored = false;
    formStack.push_back(number);
    if (proc.isReference() || proc.isStream()) run(&proc, 0);
    formStack.pop_back();
    // Saves the procedure left open are undone while the device still draws
    // the glyph, so they come off the glyph's own drawing state.
    while (state->hasSaved()) restoreState();
    --nestingDepth;
    --glyphProcedureDepth;
    glyphUncolored = outerUncolored;
    currentList = replayed;
    if (scoped) leaveResourceScope();
    proc.clear();
}

void ContentInterpreter::fillTextWithPattern(double x0, double y0, double riseX, double riseY) {
    outputDev->pushTextPosition(state.get());
    outputDev->textObjectEnded(state.get());
    double x1 = state->textX + riseX, y1 = state->textY + riseY;
    if (x1 < x0) std::swap(x0, x1);
    if (y1 < y0) std::swap(y0, y1);
    const double *tm = state->textMatrix;
    const double fs = state->fontSize;
    const double mx = std::max(std::fabs(fs * tm[0]), std::fabs(fs * tm[2]));
    const double my = std::max(std::fabs(fs * tm[1]), std::fabs(fs * tm[3]));
    state->clipToRect(x0 - 2 * mx, y0 - 2 * my, x1 + 2 * mx, y1 + 2 * my);
    state->renderMode = 0;
    outputDev->renderModeChanged(state.get());
    if (outputDev->needsNonText() && state->getFillPattern()) {
        GfxPattern *pattern = state->getFillPattern();
        const int type = pattern->getType();
        if (type == kTilingPatternType)
            paintTilingPattern(static_cast<GfxTilingPattern *>(pattern), false, false, true);
        else if (type == kShadingPatternType)
            paintShadingPattern(static_cast<GfxShadingPattern *>(pattern), false, false, true);
        else
            EmitEngineError(errSyntaxError, getPosition(), "Unknown pattern type ({0:d}) in fill", type);
    }
    restoreState();
    outputDev->popTextPosition(state.get());
}
