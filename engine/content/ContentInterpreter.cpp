#include "content/ContentInterpreter.h"

#include <cstdio>
#include <cstring>
#include <utility>

#include "content/ContentLexer.h"
#include "content/EngineConfig.h"
#include "content/GfxColorSpace.h"
#include "content/GfxDrawState.h"
#include "content/GfxOpList.h"
#include "content/GfxPathData.h"
#include "content/GfxPattern.h"
#include "content/GfxResourceScope.h"
#include "content/GfxXObject.h"
#include "content/ImageColorLookup.h"
#include "content/font/GfxFont.h"
#include "content/font/GfxFontTable.h"
#include "core/DynString.h"
#include "core/EngineError.h"
#include "core/Memory.h"
#include "core/PDFDocEncoding.h"
#include "core/TokenLexer.h"
#include "core/XRefTable.h"
#include "document/EngineDocument.h"
#include "document/OptContentConfig.h"

namespace {

uint32_t PackToken(const char *token) {
    // The lexer zero-fills the first four bytes of an operator token.
    return (uint32_t(uint8_t(token[0])) << 24) | (uint32_t(uint8_t(token[1])) << 16) |
           (uint32_t(uint8_t(token[2])) << 8) | uint32_t(uint8_t(token[3]));
}

// The binary search over the packed keys of the table rows.
const ContentOpEntry *SearchOpTable(uint32_t key) {
    int low = -1;
    int high = kContentOpCount;
    while (high - low > 1) {
        const int mid = (low + high) / 2;
        const uint32_t rowKey = kContentOpTable[mid].name;
        if (rowKey < key)
            low = mid;
        else if (rowKey > key)
            high = mid;
        else
            return &kContentOpTable[mid];
    }
    return nullptr;
}

}  // namespace

RecordMode RecordModeOf(int opListMode) {
    return opListMode < 0 ? RecordMode::Direct : opListMode == 0 ? RecordMode::ReplayCached : RecordMode::Record;
}

ContentInterpreter::ContentInterpreter(EngineDocument *doc, OutputDev *out, int pageNum, GfxResourceScope *resources,
                                       const double *pageBox, const double *cropBox, int rotate, RecordMode recordModeA,
                                       AbortCheckFn abortCheckA, void *abortDataA, double hDPI, double vDPI)
    : recordMode(recordModeA), document(doc), xref(doc->getXRef()), outputDev(out),
      printCommands(tavro::GetEngineConfig() && tavro::GetEngineConfig()->getPrintCommands()), abortCheck(abortCheckA),
      abortData(abortDataA) {
    enterResourceScope(resources);
    state = std::make_unique<GfxDrawState>(pageBox, rotate, out->isTopDown(), xref, hDPI, vDPI);
    outputDev->beginPage(pageNum, state.get());
    outputDev->setDefaultMatrix(state->getCTM());
    outputDev->allStateChanged(state.get());
    for (int i = 0; i < 6; ++i) patternBaseMatrix[i] = state->getCTM()[i];
    if (cropBox) clipToBox(cropBox);
}

void ContentInterpreter::clipToBox(const double *box) {
    state->moveTo(box[0], box[1]);
    state->getPath()->lineTo(box[2], box[1]);
    state->getPath()->lineTo(box[2], box[3]);
    state->getPath()->lineTo(box[0], box[3]);
    state->closePath();
    state->clipToPath();
    outputDev->clipToPath(state.get());
    state->clearPath();
}

ContentInterpreter::~ContentInterpreter() {
    // States a content left open are restored before the page ends, so the
    // device sees every push matched while the page is still open.
    while (state->hasSaved()) restoreState();
    outputDev->finishPage();
    state.reset();
    while (!resourceScopes.empty()) leaveResourceScope();
}

void ContentInterpreter::enterResourceScope(GfxResourceScope *scope) {
    scope->addRef();
    resourceScopes.push_back(scope);
}

void ContentInterpreter::leaveResourceScope() {
    if (resourceScopes.empty()) return;
    resourceScopes.back()->release();
    resourceScopes.pop_back();
}

GfxFont *ContentInterpreter::lookupFont(const char *tag) {
    for (auto it = resourceScopes.rbegin(); it != resourceScopes.rend(); ++it) {
        if (GfxFontTable *fonts = (*it)->getFonts()) {
            if (GfxFont *font = fonts->lookup(tag)) return font;
        }
    }
    EmitEngineError(errSyntaxError, -1, "Unknown font tag '{0:s}'", tag);
    return nullptr;
}

GfxFont *ContentInterpreter::lookupFontByRef(int32_t num, int32_t gen) {
    const ObjRef ref{num, gen};
    for (auto it = resourceScopes.rbegin(); it != resourceScopes.rend(); ++it) {
        GfxFontTable *fonts = (*it)->getFonts();
        for (int i = 0; fonts && i < fonts->getFontCount(); ++i) {
            GfxFont *font = fonts->getFont(i);
            if (font && font->getCacheKey() == ref) return font;
        }
    }
    EmitEngineError(errSyntaxError, -1, "Unknown font ref {0:d}.{1:d}", num, gen);
    return nullptr;
}

tavro::ColorSpacePtr ContentInterpreter::lookupColorSpace(const char *name) {
    for (auto it = resourceScopes.rbegin(); it != resourceScopes.rend(); ++it) {
        if (tavro::ColorSpacePtr cs = (*it)->lookupColorSpace(name)) return cs;
    }
    return nullptr;
}

GfxPattern *ContentInterpreter::lookupPattern(const char *name) {
    for (auto it = resourceScopes.rbegin(); it != resourceScopes.rend(); ++it) {
        if (GfxPattern *pattern = (*it)->findPattern(name)) {
            pattern->addRef();
            return pattern;
        }
    }
    EmitEngineError(errSyntaxError, -1, "Unknown pattern '{0:s}'", name);
    return nullptr;
}

OptContentMembership *ContentInterpreter::lookupProperties(const char *name) {
    for (auto it = resourceScopes.rbegin(); it != resourceScopes.rend(); ++it) {
        if (OptContentMembership *m = (*it)->findProperties(name)) {
            m->addRef();
            return m;
        }
    }
    EmitEngineError(errSyntaxError, -1, "Properties '{0:s}' is unknown", name);
    return nullptr;
}

int64_t ContentInterpreter::getPosition() const { return lexer ? lexer->getPosition() : -1; }

void ContentInterpreter::run(const PDFValue *contents, int flush) {
    if (currentList) {
        replay(currentList);
        if (flush) outputDev->flushDrawing();
        return;
    }
    // The lexer takes the document lock while it looks the streams up.
    auto newLexer = std::make_unique<ContentLexer>(xref, contents, true);
    ContentLexer *outer = lexer;
    lexer = newLexer.get();
    if (lexer->isUsable()) dispatchLoop(flush);
    lexer = outer;
}

void ContentInterpreter::replay(GfxOpList *list) {
    // Replayed operators report no stream position, and content drawn
    // directly inside them (Type 3 glyphs, forms without a list) must not
    // append to the list.
    ContentLexer *outerLexer = lexer;
    lexer = nullptr;
    currentList = nullptr;
    const int n = list->getCount();
    for (int i = 0; i < n; ++i) {
        list->getOp(i)->execute(this, state.get(), outputDev);
        if (abortCheck && abortCheck(abortData)) break;
    }
    currentList = list;
    lexer = outerLexer;
}

tavro::OpListPtr ContentInterpreter::getOpList(ObjRef ref, const PDFValue *contents, GfxResourceScope *scope) {
    RefKeyedCache<GfxOpList> *cache = GfxOpList::cacheOf(xref);
    // Content without an object of its own has no key to be cached under.
    if (!cache || ref.num <= 0) return nullptr;
    tavro::OpListPtr list(cache->find(ref));
    if (recordMode != RecordMode::Record || list) return list;
    // Recorded without the document lock, so other threads go on drawing;
    // two threads recording the same content at once make equal lists, and
    // the cache keeps the first.
    list = recordContent(ref, contents, scope);
    if (list) cache->insert(list.get());
    return list;
}

tavro::OpListPtr ContentInterpreter::recordContent(ObjRef ref, const PDFValue *contents, GfxResourceScope *scope) {
    auto list = tavro::MakeRef<GfxOpList>(ref);
    GfxOpList *outerList = currentList;
    ContentLexer *outerLexer = lexer;
    const int outerCompat = compatDepth;
    const ClipMode outerClip = pendingClip;
    tavro::RefPtr<GfxPathData> outerPath = tavro::RefPtr<GfxPathData>::share(state->getPath());
    const double outerX = state->curX;
    const double outerY = state->curY;
    // Paths built while recording end up in the list, never in the state.
    state->setPath(tavro::MakeRef<GfxPathData>());
    currentList = list.get();
    auto recordingLexer = std::make_unique<ContentLexer>(xref, contents, true);
    lexer = recordingLexer.get();
    if (lexer->isUsable()) {
        if (scope) enterResourceScope(scope);
        dispatchLoop(0);
        if (scope) leaveResourceScope();
    }
    lexer = outerLexer;
    currentList = outerList;
    // Recording leaves the drawing state as it found it.
    compatDepth = outerCompat;
    pendingClip = outerClip;
    state->setPath(std::move(outerPath));
    state->curX = outerX;
    state->curY = outerY;
    if (abortCheck && abortCheck(abortData)) return nullptr;
    return list;
}

void ContentInterpreter::record(std::unique_ptr<GfxOp> op) { currentList->append(std::move(op)); }

void ContentInterpreter::dispatchLoop(int flush) {
    PDFValue args[kOperandSlots];
    const bool trace = !currentList && outputDev->wantsOperatorTrace();
    operatorCount = 1;
    int errors = 0;
    int lastAbortCheck = 0;
    for (;;) {
        int count = 0;
        const char *token = lexer->readOperation(args, &count);
        if (!token) break;
        const ContentOpEntry *entry = SearchOpTable(PackToken(token));
        if (!entry) {
            if (compatDepth == 0) EmitEngineError(errSyntaxError, getPosition(), "Unknown operator '{0:s}'", token);
            ++errors;
        } else {
            int first = 0;
            if (entry->argCount != 0) first = checkArgs(token, entry, args, count);
            if (first < 0) {
                ++errors;
            } else {
                if (trace) outputDev->traceOperator(state.get(), token, args + first, count - first, contentVisible);
                execute(entry->handler, args + first, count - first);
            }
        }
        for (int i = 0; i < count; ++i) args[i].clear();
        if (errors > kMaxErrors) {
            EmitEngineError(errSyntaxError, -1, "Too many errors - giving up on this content stream");
            break;
        }
        ++operatorCount;
        if (abortCheck && operatorCount - lastAbortCheck > kAbortCheckInterval) {
            lastAbortCheck = operatorCount;
            if (abortCheck(abortData)) break;
        }
    }
    if (flush) outputDev->flushDrawing();
}

int ContentInterpreter::checkArgs(const char *name, const ContentOpEntry *entry, PDFValue *args, int count) {
    int first = 0;
    if (!tavro::CheckContentOpArgs(*entry, name, args, count, getPosition(), &first)) return -1;
    return first;
}

void ContentInterpreter::endPath() {
    if (pendingClip != ClipMode::None && state->getPath()->getLength() > 0) clipCurrentPath(pendingClip);
    pendingClip = ClipMode::None;
    state->clearPath();
}

void ContentInterpreter::paintPath(bool close, bool fill, bool evenOdd, bool stroke) {
    GfxPathData *path = state->getPath();
    const int n = path->getLength();
    if (close && n > 1) state->closePath();
    if (currentList) {
        if (n > 1) {
            path->compact();
            path->addRef();
            const GfxOpPaintPath::Paint paint = !fill    ? GfxOpPaintPath::stroke
                                                : stroke ? GfxOpPaintPath::fillStroke
                                                         : GfxOpPaintPath::fill;
            record(std::make_unique<GfxOpPaintPath>(paint, path, evenOdd, pendingClip));
        }
        pendingClip = ClipMode::None;
        state->clearPath();
        return;
    }
    if (n > 1 && contentVisible) paintCurrentPath(fill, evenOdd, stroke);
    endPath();
}

void ContentInterpreter::opEndPath() {
    if (!currentList) {
        endPath();
        return;
    }
    GfxPathData *path = state->getPath();
    if (path->getLength() > 0 && pendingClip != ClipMode::None) {
        path->compact();
        path->addRef();
        record(std::make_unique<GfxOpClip>(GfxOpPaintPath::clip, path, false, pendingClip));
    }
    pendingClip = ClipMode::None;
    state->clearPath();
}

void ContentInterpreter::opConcat(PDFValue *args) {
    double m[6];
    for (int i = 0; i < 6; ++i) m[i] = args[i].getNum();
    tavro::RecordOrApply<GfxOpConcat>(this, m);
}

void ContentInterpreter::opSetLineDash(PDFValue *args) {
    const int n = args[0].arrayGetLength();
    double *dashes = nullptr;
    if (n > 0) {
        // The array is already in memory: its length bounds the copy.
        dashes = static_cast<double *>(AllocArray(n, sizeof(double)));
        for (int i = 0; i < n; ++i) {
            tavro::ScopedValue v;
            args[0].arrayGetResolved(i, &v);
            dashes[i] = v->isNumber() ? v->getNum() : 0;
        }
    }
    tavro::RecordOrApply<GfxOpSetDash>(this, dashes, n, args[1].getNum());
}

void ContentInterpreter::beginMarkedContent(int kind, OptContentMembership *membership, const uint32_t *text,
                                            int length) {
    const bool saved = contentVisible;
    if (kind == markedOptional)
        contentVisible = saved && membership && membership->isVisible();
    else if (kind == markedReplacement)
        outputDev->beginReplacementText(state.get(), text, length);
    openMarkedContent.push_back({kind, saved});
}

void ContentInterpreter::endMarkedContent() {
    if (openMarkedContent.empty()) {
        EmitEngineError(errSyntaxWarning, getPosition(), "Mismatched EMC operator");
        return;
    }
    const MarkedEntry entry = openMarkedContent.back();
    openMarkedContent.pop_back();
    if (entry.kind == markedOptional)
        contentVisible = entry.savedVisible;
    else if (entry.kind == markedReplacement)
        outputDev->endReplacementText(state.get());
}

void ContentInterpreter::opBeginMarkedContent(PDFValue *args, int count) {
    const char *tag = args[0].getName();
    OptContentMembership *membership = nullptr;
    int kind = markedOther;
    std::vector<uint32_t> text;
    if (strcmp(tag, "OC") == 0 && count == 2 && args[1].isName()) {
        membership = lookupProperties(args[1].getName());
        if (membership) kind = markedOptional;
    } else if (strcmp(tag, "Span") == 0 && count == 2 && args[1].isDict()) {
        tavro::ScopedValue actual;
        args[1].dictGetResolved("ActualText", &actual);
        if (actual->isString()) {
            kind = markedReplacement;
            const DynString *s = actual->getString();
            const auto *bytes = reinterpret_cast<const uint8_t *>(s->getCString());
            const int n = s->getLength();
            if (n >= 2 && bytes[0] == 0xfe && bytes[1] == 0xff) {
                for (int i = 2; i + 1 < n; i += 2) text.push_back((uint32_t(bytes[i]) << 8) | bytes[i + 1]);
            } else {
                for (int i = 0; i < n; ++i) text.push_back(DecodePDFDocChar(bytes[i]));
            }
        }
    }
    tavro::RecordOrApply<GfxOpBeginMarkedContent>(this, kind, membership, std::move(text));
}

void ContentInterpreter::opMarkPoint(PDFValue *args, int count) {
    if (!printCommands) return;
    printf("  mark point: %s ", args[0].getName());
    if (count == 2) args[1].print(stdout);
    printf("\n");
    fflush(stdout);
}

void ContentInterpreter::execute(ContentOpHandler handler, PDFValue *args, int count) {
    using H = ContentOpHandler;
    GfxPathData *path = state->getPath();
    switch (handler) {
        case H::Save:
            if (currentList)
                record(std::make_unique<GfxOpSave>());
            else
                saveState();
            break;
        case H::Restore:
            if (currentList)
                record(std::make_unique<GfxOpRestore>());
            else
                restoreState();
            break;
        case H::Concat: opConcat(args); break;
        case H::SetLineWidth: tavro::RecordOrApply<GfxOpSetLineWidth>(this, args[0].getNum()); break;
        case H::SetLineCap:
            tavro::RecordOrApply<GfxOpSetLineCap>(this, GfxOpSetLineInt::lineCap, args[0].getInt());
            break;
        case H::SetLineJoin:
            tavro::RecordOrApply<GfxOpSetLineJoin>(this, GfxOpSetLineInt::lineJoin, args[0].getInt());
            break;
        case H::SetMiterLimit: tavro::RecordOrApply<GfxOpSetMiterLimit>(this, args[0].getNum()); break;
        case H::SetFlat:
            tavro::RecordOrApply<GfxOpSetFlat>(this, GfxOpSetLineInt::flatness, static_cast<int>(args[0].getNum()));
            break;
        case H::SetDash: opSetLineDash(args); break;
        case H::SetExtGState: opSetExtGState(args); break;
        case H::SetFillGray:
        case H::SetFillRGBColor:
        case H::SetFillCMYKColor:
            if (!glyphUncolored) opSetDeviceColor(false, args, count);
            break;
        case H::SetStrokeGray:
        case H::SetStrokeRGBColor:
        case H::SetStrokeCMYKColor:
            if (!glyphUncolored) opSetDeviceColor(true, args, count);
            break;
        case H::SetFillColorSpace:
            if (!glyphUncolored) opSetColorSpace(false, args);
            break;
        case H::SetStrokeColorSpace:
            if (!glyphUncolored) opSetColorSpace(true, args);
            break;
        case H::SetFillColor:
            if (!glyphUncolored) opSetColor(false, args, count);
            break;
        case H::SetStrokeColor:
            if (!glyphUncolored) opSetColor(true, args, count);
            break;
        case H::SetFillColorN:
            if (!glyphUncolored) opSetColorN(false, args, count);
            break;
        case H::SetStrokeColorN:
            if (!glyphUncolored) opSetColorN(true, args, count);
            break;
        case H::MoveTo: state->moveTo(args[0].getNum(), args[1].getNum()); break;
        case H::LineTo:
            if (path->getLength() == 0) {
                EmitEngineError(errSyntaxError, getPosition(), "No current point in lineto");
                break;
            }
            state->curX = args[0].getNum();
            state->curY = args[1].getNum();
            path->lineTo(state->curX, state->curY);
            break;
        case H::CurveTo:
        case H::CurveTo1:
        case H::CurveTo2: {
            if (path->getLength() == 0) {
                EmitEngineError(errSyntaxError, getPosition(),
                                handler == H::CurveTo    ? "No current point in curveto"
                                : handler == H::CurveTo1 ? "No current point in curveto1"
                                                         : "No current point in curveto2");
                break;
            }
            double p[6];
            if (handler == H::CurveTo) {
                for (int i = 0; i < 6; ++i) p[i] = args[i].getNum();
            } else if (handler == H::CurveTo1) {
                p[0] = state->curX;
                p[1] = state->curY;
                for (int i = 0; i < 4; ++i) p[2 + i] = args[i].getNum();
            } else {
                p[0] = args[0].getNum();
                p[1] = args[1].getNum();
                p[2] = p[4] = args[2].getNum();
                p[3] = p[5] = args[3].getNum();
            }
            state->curX = p[4];
            state->curY = p[5];
            path->curveTo(p[0], p[1], p[2], p[3], p[4], p[5]);
            break;
        }
        case H::Rectangle: {
            const double x = args[0].getNum();
            const double y = args[1].getNum();
            const double w = args[2].getNum();
            const double h = args[3].getNum();
            state->moveTo(x, y);
            path = state->getPath();
            path->lineTo(x + w, y);
            path->lineTo(x + w, y + h);
            path->lineTo(x, y + h);
            state->curX = x;
            state->curY = y + h;
            state->closePath();
            break;
        }
        case H::ClosePath:
            if (path->getLength() == 0)
                EmitEngineError(errSyntaxError, getPosition(), "No current point in closepath");
            else
                state->closePath();
            break;
        case H::Clip: pendingClip = ClipMode::NonZero; break;
        case H::EOClip: pendingClip = ClipMode::EvenOdd; break;
        case H::EndPath: opEndPath(); break;
        case H::Stroke:
        case H::CloseStroke:
        case H::Fill:
        case H::EOFill:
        case H::FillStroke:
        case H::EOFillStroke:
        case H::CloseFillStroke:
        case H::CloseEOFillStroke: {
            static const char *const kNoPath[] = {"No path in stroke",
                                                  "No path in closepath/stroke",
                                                  "No path in fill",
                                                  "No path in eofill",
                                                  "No path in fill/stroke",
                                                  "No path in eofill/stroke",
                                                  "No path in closepath/fill/stroke",
                                                  "No path in closepath/eofill/stroke"};
            const int which = handler == H::Stroke            ? 0
                              : handler == H::CloseStroke     ? 1
                              : handler == H::Fill            ? 2
                              : handler == H::EOFill          ? 3
                              : handler == H::FillStroke      ? 4
                              : handler == H::EOFillStroke    ? 5
                              : handler == H::CloseFillStroke ? 6
                                                              : 7;
            if (path->getLength() == 0) {
                EmitEngineError(errSyntaxError, getPosition(), kNoPath[which]);
                break;
            }
            const bool close = which == 1 || which >= 6;
            const bool fill = which >= 2;
            const bool evenOdd = which == 3 || which == 5 || which == 7;
            const bool stroke = which <= 1 || which >= 4;
            paintPath(close, fill, evenOdd, stroke);
            break;
        }
        case H::BeginImage: opBeginImage(); break;
        case H::ImageData: EmitEngineError(errInternal, getPosition(), "Got 'ID' operator"); break;
        case H::EndImage: EmitEngineError(errInternal, getPosition(), "Got 'EI' operator"); break;
        case H::BeginIgnoreUndef: ++compatDepth; break;
        case H::EndIgnoreUndef:
            if (compatDepth > 0) --compatDepth;
            break;
        case H::SetRenderingIntent: break;
        case H::BeginMarkedContent: opBeginMarkedContent(args, count); break;
        case H::EndMarkedContent:
            if (currentList)
                record(std::make_unique<GfxOpEndMarkedContent>());
            else
                endMarkedContent();
            break;
        case H::MarkPoint: opMarkPoint(args, count); break;
        case H::BeginText: handleBeginText(); break;
        case H::EndText: handleEndText(); break;
        case H::SetCharSpacing: handleSetCharSpacing(args); break;
        case H::SetWordSpacing: handleSetWordSpacing(args); break;
        case H::SetHorizScaling: handleSetHorizScaling(args); break;
        case H::SetTextLeading: handleSetTextLeading(args); break;
        case H::SetFont: handleSetFont(args); break;
        case H::SetTextRender: handleSetTextRender(args); break;
        case H::SetTextRise: handleSetTextRise(args); break;
        case H::TextMove: handleTextMove(args); break;
        case H::TextMoveSet: handleTextMoveSet(args); break;
        case H::SetTextMatrix: handleSetTextMatrix(args); break;
        case H::TextNextLine: handleTextNextLine(); break;
        case H::ShowText: handleShowText(args); break;
        case H::MoveShowText: handleMoveShowText(args); break;
        case H::MoveSetShowText: handleMoveSetShowText(args); break;
        case H::ShowSpaceText: handleShowSpaceText(args); break;
        case H::XObject: opXObject(args); break;
        case H::ShFill: handleShFill(args); break;
        case H::SetCharWidth: tavro::RecordOrApply<GfxOpSetCharWidth>(this, args[0].getNum(), args[1].getNum()); break;
        case H::SetCacheDevice: {
            if (glyphProcedureDepth > 0) glyphUncolored = true;
            double v[6];
            for (int i = 0; i < 6; ++i) v[i] = args[i].getNum();
            tavro::RecordOrApply<GfxOpSetCacheDevice>(this, v);
            break;
        }
        default:
            // Text is handled by its own operators.
            break;
    }
}
