// The operators the content rewriter handles itself: path and text
// operators are swallowed (it writes paths and text of its own making),
// painting operators write the path they paint, text-state operators note
// what must be written before the next kept glyph, and the save groups and
// marked content keep the rewritten content balanced and tidy.
#include <algorithm>
#include <cstring>

#include "content/GfxDrawState.h"
#include "content/GfxPathData.h"
#include "core/EngineError.h"
#include "pageedit/rewrite/PathCut.h"
#include "pageedit/rewrite/XObjScanOutputDev.h"

int XObjScanOutputDev::opConsume(GfxDrawState *, PDFValue *, int) { return 1; }

int XObjScanOutputDev::paintWithPath(GfxDrawState *state, bool skipLonePoints, int kind, const char *op) {
    std::string &out = level().out;
    if (!pendingClip.empty()) {
        std::string clip;
        clip.swap(pendingClip);
        GfxPathData *path = state->getPath();
        if (!path || path->getLength() < 2) return 1;
        // The clip holds for what follows even when the painting goes.
        const bool painted = pathVisible(state, kind);
        emitPath(state, skipLonePoints);
        out += clip;
        out += '\n';
        if (painted) {
            out += op;
            out += '\n';
            countPaint();
        } else {
            out += "n\n";
        }
        return 1;
    }
    if (!pathVisible(state, kind)) return 1;
    if (cutPathByQuads(state, op)) return 1;
    emitPath(state, skipLonePoints);
    out += op;
    out += '\n';
    countPaint();
    return 1;
}

std::vector<TQuad> XObjScanOutputDev::quadsMeeting(GfxDrawState *state, const TBox &userBox) const {
    std::vector<TQuad> quads;
    if (redactionQuads.empty() || patternDepth > 0 || measureOnly || !rewriting) return quads;
    double inv[6];
    if (!InvertMatrix(state->getCTM(), inv)) return quads;
    for (const TQuad &q : redactionQuads) {
        TQuad user = q.Transformed(inv);
        if (QuadOverlaps(user, userBox)) quads.push_back(user);
    }
    return quads;
}

bool XObjScanOutputDev::cutPathByQuads(GfxDrawState *state, const char *op) {
    GfxPathData *path = state->getPath();
    double x0, y0, x1, y1;
    path->getBBox(&x0, &y0, &x1, &y1);
    const std::vector<TQuad> quads = quadsMeeting(state, TBox(x0, y0, x1, y1));
    if (quads.empty()) return false;
    std::vector<CutLoop> loops = FlattenedSubpaths(*path);
    if (!LinesEnterQuads(loops, quads)) {
        // A fill around an area has no point in it: the overlay covers
        // it as it is, and the outlines stay closed as a fill takes them.
        bool fillEnters = false;
        if (strpbrk(op, "fFbB")) {
            std::vector<CutLoop> closed = loops;
            for (CutLoop &l : closed) l.closed = true;
            fillEnters = LinesEnterQuads(closed, quads);
        }
        if (!fillEnters) return false;
    }
    std::string &out = level().out;
    const bool evenOdd = strchr(op, '*') != nullptr;
    const bool closes = op[0] == 's' || op[0] == 'b';
    if (strpbrk(op, "fFbB")) {
        std::vector<CutLoop> fill = loops;
        for (CutLoop &l : fill) l.closed = true;
        // Too many pieces: the drawing goes rather than stay under the area.
        if (FillMinusQuads(fill, quads) && !fill.empty()) {
            WriteCutLoops(out, fill);
            out += evenOdd ? "f*\n" : "f\n";
        }
    }
    if (strpbrk(op, "sSbB")) {
        std::vector<CutLoop> lines = loops;
        if (closes)
            for (CutLoop &l : lines) l.closed = true;
        const std::vector<CutLoop> pieces = LinesMinusQuads(lines, quads);
        if (!pieces.empty()) {
            WriteCutLoops(out, pieces);
            out += "S\n";
        }
    }
    dropObject();
    countPaint();
    return true;
}

int XObjScanOutputDev::opFillStroke(GfxDrawState *s, PDFValue *, int) { return paintWithPath(s, true, 1, "B"); }
int XObjScanOutputDev::opEOFillStroke(GfxDrawState *s, PDFValue *, int) { return paintWithPath(s, true, 1, "B*"); }
int XObjScanOutputDev::opCloseFillStroke(GfxDrawState *s, PDFValue *, int) { return paintWithPath(s, true, 1, "b"); }
int XObjScanOutputDev::opCloseEOFillStroke(GfxDrawState *s, PDFValue *, int) { return paintWithPath(s, true, 1, "b*"); }
int XObjScanOutputDev::opFill(GfxDrawState *s, PDFValue *, int) { return paintWithPath(s, true, 0, "f"); }
int XObjScanOutputDev::opEOFill(GfxDrawState *s, PDFValue *, int) { return paintWithPath(s, true, 0, "f*"); }
int XObjScanOutputDev::opStroke(GfxDrawState *s, PDFValue *, int) { return paintWithPath(s, false, 1, "S"); }
int XObjScanOutputDev::opCloseStroke(GfxDrawState *s, PDFValue *, int) { return paintWithPath(s, true, 1, "s"); }

int XObjScanOutputDev::opClip(GfxDrawState *, PDFValue *, int) {
    pendingClip = "W";
    return 1;
}

int XObjScanOutputDev::opEOClip(GfxDrawState *, PDFValue *, int) {
    pendingClip = "W*";
    return 1;
}

int XObjScanOutputDev::opEndPath(GfxDrawState *state, PDFValue *, int) {
    std::string &out = level().out;
    if (!pendingClip.empty()) {
        std::string clip;
        clip.swap(pendingClip);
        GfxPathData *path = state->getPath();
        if (path && path->getLength() >= 2) {
            emitPath(state, true);
            out += clip;
            out += '\n';
        }
    }
    out += "n\n";
    return 1;
}

int XObjScanOutputDev::opBeginImage(GfxDrawState *, PDFValue *, int) { return 1; }

int XObjScanOutputDev::opBeginText(GfxDrawState *, PDFValue *, int) {
    // Text the content showed before its BT left one open.
    endWrittenTextObject();
    inTextObject = 1;
    textObjectWritten = 0;
    matrixPending = 0;
    lastRunX = lastRunY = 0;
    return 1;
}

int XObjScanOutputDev::opEndText(GfxDrawState *, PDFValue *, int) {
    closeTextRun();
    if (textObjectWritten) {
        level().out += "ET\n";
        countPaint();
    }
    textObjectWritten = 0;
    inTextObject = 0;
    return 1;
}

int XObjScanOutputDev::opXObject(GfxDrawState *, PDFValue *args, int argCount) {
    level().doName = argCount > 0 && args[0].isName() ? args[0].getName() : "";
    return 1;
}

int XObjScanOutputDev::opSetExtGState(GfxDrawState *, PDFValue *args, int argCount) {
    // Where the line goes, should its soft mask be rewritten.
    level().gsName = argCount > 0 && args[0].isName() ? args[0].getName() : "";
    level().gsLinePos = level().gsName.empty() ? std::string::npos : level().out.size();
    if (!level().gsName.empty()) ++level().extGStateUses[level().gsName];
    return 0;
}

int XObjScanOutputDev::opSetFont(GfxDrawState *, PDFValue *args, int argCount) {
    fontPending = 1;
    level().fontName = argCount > 0 && args[0].isName() ? args[0].getName() : "";
    // Kept for a font the engine cannot load (the state keeps no size then).
    if (argCount > 1 && args[1].isNumber()) fontSizeOperand = args[1].getNum();
    return 1;
}

int XObjScanOutputDev::opSetTextMatrix(GfxDrawState *, PDFValue *, int) {
    closeTextRun();
    matrixPending = 1;
    lastRunX = lastRunY = 0;
    return 1;
}

int XObjScanOutputDev::opSetTextLeading(GfxDrawState *, PDFValue *, int) {
    leadingPending = 1;
    return 1;
}

int XObjScanOutputDev::opSetCharSpacing(GfxDrawState *, PDFValue *, int) {
    charSpacingPending = 1;
    return 1;
}

int XObjScanOutputDev::opSetWordSpacing(GfxDrawState *, PDFValue *, int) {
    wordSpacingPending = 1;
    return 1;
}

int XObjScanOutputDev::opSetHorizScaling(GfxDrawState *, PDFValue *, int) {
    scalingPending = 1;
    return 1;
}

int XObjScanOutputDev::opSetTextRise(GfxDrawState *, PDFValue *, int) {
    risePending = 1;
    return 1;
}

int XObjScanOutputDev::opSetTextRender(GfxDrawState *, PDFValue *args, int argCount) {
    renderPending = 1;
    if (argCount > 0 && args[0].isNumber()) renderMode = int(args[0].getNum());
    return 1;
}

int XObjScanOutputDev::opShFill(GfxDrawState *state, PDFValue *args, int argCount) {
    double x0, y0, x1, y1;
    state->getUserClipBox(&x0, &y0, &x1, &y1);
    if (!isObjectVisible(x0, y0, x1, y1, 0, nullptr, state, nullptr) || !operatorVisible) return 1;
    countPaint();
    return clipShadingByQuads(state, TBox(x0, y0, x1, y1), args, argCount) ? 1 : 0;
}

bool XObjScanOutputDev::clipShadingByQuads(GfxDrawState *state, const TBox &userBox, PDFValue *args, int argCount) {
    const std::vector<TQuad> quads = quadsMeeting(state, userBox);
    if (quads.empty()) return false;
    // A shading fills its whole clip: what it paints under the areas goes
    // by a clip to the clip's box less the quads.
    CutLoop box;
    box.closed = true;
    box.points = {
        {userBox.x0, userBox.y0}, {userBox.x1, userBox.y0}, {userBox.x1, userBox.y1}, {userBox.x0, userBox.y1}};
    std::vector<CutLoop> outside = {box};
    dropObject();
    // Too many pieces: the shading goes rather than stay under the area.
    if (!FillMinusQuads(outside, quads) || outside.empty()) return true;
    std::string &out = level().out;
    out += "q\n";
    WriteCutLoops(out, outside);
    out += "W n\n";
    out += operandText(args, argCount);
    out += "sh\nQ\n";
    return true;
}

// ---------------------------------------------------------------------------
// Save groups

int XObjScanOutputDev::pendingTextBits() const {
    return fontPending | charSpacingPending << 1 | wordSpacingPending << 2 | scalingPending << 3 | leadingPending << 4 |
           risePending << 5 | renderPending << 6;
}

void XObjScanOutputDev::restorePendingTextBits(int bits) {
    fontPending = bits & 1;
    charSpacingPending = bits >> 1 & 1;
    wordSpacingPending = bits >> 2 & 1;
    scalingPending = bits >> 3 & 1;
    leadingPending = bits >> 4 & 1;
    risePending = bits >> 5 & 1;
    renderPending = bits >> 6 & 1;
}

int XObjScanOutputDev::opSave(GfxDrawState *, PDFValue *, int) {
    // Groups and text objects nest in what is written, even where the
    // content opens a group inside a text object.
    endWrittenTextObject();
    RewriteFormState &l = level();
    SaveGroupRecord g;
    g.startPos = int(l.out.size());
    g.fontName = l.fontName;
    g.fontSizeOperand = fontSizeOperand;
    g.renderMode = renderMode;
    g.pendingBits = pendingTextBits();
    l.saveStack.push_back(g);
    l.out += "q\n";
    return 1;
}

int XObjScanOutputDev::opRestore(GfxDrawState *, PDFValue *, int) {
    closeTextRun();
    RewriteFormState &l = level();
    if (l.saveStack.empty()) return 1;
    endWrittenTextObject();
    const SaveGroupRecord g = l.saveStack.back();
    l.saveStack.pop_back();
    l.fontName = g.fontName;
    fontSizeOperand = g.fontSizeOperand;
    renderMode = g.renderMode;
    restorePendingTextBits(pendingTextBits() | g.pendingBits);
    SaveGroupRecord *p = l.currentSave();
    std::string &out = l.out;
    // A clip left open inside the group ends with it.
    pendingClip.clear();
    if (g.startPos > int(out.size())) return 1;
    if (g.paintCount == 0 && g.markBalance == 0) {
        out.resize(size_t(g.startPos));
        return 1;
    }
    if (p) {
        if (g.paintCount == 0 && g.markBalance < 0) {
            out.resize(size_t(g.startPos));
            p->markBalance += g.markBalance;
            for (int i = 0; i < g.pendingEmc; ++i) out += "EMC\n";
            return 1;
        }
        if (g.paintCount == 0 && g.markBalance > 0) {
            // Only the openings of marked content survive the empty group.
            std::string kept;
            const size_t n = markStack.size();
            const size_t first = size_t(g.markBalance) >= n ? 0 : n - size_t(g.markBalance);
            for (size_t i = first; i < n; ++i) {
                MarkedContentRecord &r = markStack[i];
                if (r.linePos < g.startPos || r.linePos > int(out.size())) continue;
                size_t end = out.find('\n', size_t(r.linePos));
                end = end == std::string::npos ? out.size() : end + 1;
                const std::string line = out.substr(size_t(r.linePos), end - size_t(r.linePos));
                r.linePos = g.startPos + int(kept.size());
                kept += line;
            }
            out.resize(size_t(g.startPos));
            out += kept;
            p->markBalance += g.markBalance;
            return 1;
        }
        p->markBalance += g.markBalance;
        ++p->paintCount;
    }
    const size_t length = out.size();
    const size_t start = size_t(g.startPos);
    if (g.paintCount <= 1 && length > start + 6 && length > 6) {
        const char first = out[start + 2];
        const char last = out[length - 2];
        if ((first == 'q' && last == 'Q') || (first == '%' && last == '%')) {
            out[start] = '%';
            out += "%\n";
            return 1;
        }
        if (g.paintCount == 1 && last == 'Q') {
            const size_t q = out.find('q', start + 2);
            if (q != std::string::npos && q > start + 2 + 5 && out[q - 2] == 'n' &&
                (out[q - 4] == 'W' || (out[q - 5] == 'W' && out[q - 4] == '*'))) {
                // An inner group right after a clip: its q and Q become
                // comment lines.
                out[q] = '%';
                out[length - 2] = '%';
            }
        }
    }
    out += "Q\n";
    return 1;
}

// ---------------------------------------------------------------------------
// Marked content

int XObjScanOutputDev::opBeginMarkedContent(GfxDrawState *, PDFValue *args, int argCount) {
    RewriteFormState &l = level();
    if (SaveGroupRecord *g = l.currentSave()) ++g->markBalance;
    const bool bdc = argCount >= 2;
    const char *tag = argCount > 0 && args[0].isName() ? args[0].getName() : "";
    // A property list named in the resources that carries a replacement
    // text is written inline, so that it can lose that text here alone.
    tavro::ScopedValue named;
    if (spanAudit && bdc && strcmp(tag, "OC") != 0 && args[1].isName() && l.properties.isDict())
        l.properties.dictGetResolved(args[1].getName(), &named);
    if (named->isDict() &&
        (named->getDict()->hasKey("ActualText") || named->getDict()->hasKey("Alt") || named->getDict()->hasKey("E"))) {
        const std::string name = args[1].getName();
        args[1].clear();
        named->copyTo(&args[1]);
        if (std::find(l.inlinedProperties.begin(), l.inlinedProperties.end(), name) == l.inlinedProperties.end())
            l.inlinedProperties.push_back(name);
        l.changed = 1;
    }
    int kind = markOther;
    if (bdc && strcmp(tag, "OC") == 0 && args[1].isName()) {
        kind = markOptionalContent;
    } else if (strcmp(tag, "Span") == 0) {
        if (bdc && args[1].isDict()) {
            tavro::ScopedValue text;
            args[1].dictGetResolved("ActualText", &text);
            if (text->isString()) kind = markActualTextSpan;
        }
    } else if (bdc && args[1].isDict()) {
        tavro::ScopedValue mcid;
        args[1].dictGetRaw("MCID", &mcid);
        if (mcid->isInt()) kind = markStructure;
    }
    MarkedContentRecord r;
    r.kind = kind;
    r.linePos = int(l.out.size());
    if (spanAudit && bdc && args[1].isDict() && formStack.size() == 1) {
        tavro::ScopedValue mcid;
        args[1].dictGetRaw("MCID", &mcid);
        if (mcid->isInt() && mcid->getInt() >= 0) r.mcid = mcid->getInt();
    }
    if (spanAudit && bdc && args[1].isDict()) {
        // The same properties without their replacement texts, for when
        // glyphs they stand for are taken out.
        static const char *const kReplacementKeys[] = {"ActualText", "Alt", "E"};
        PDFDict *props = args[1].getDict();
        PDFValue kept[2];
        args[0].copyTo(&kept[0]);
        kept[1].initDict(props->getXRef());
        for (int i = 0; i < props->getLength(); ++i) {
            const char *key = props->getKey(i);
            bool replacement = false;
            for (const char *k : kReplacementKeys) replacement = replacement || strcmp(key, k) == 0;
            if (replacement) {
                r.replacement = true;
                continue;
            }
            PDFValue v;
            kept[1].getDict()->set(key, *props->getValueAt(i).copyTo(&v));
        }
        if (r.replacement) {
            r.strippedEmpty = kept[1].getDict()->getLength() == 0;
            r.strippedLine = operandText(kept, 2) + "BDC";
        }
        kept[0].clear();
        kept[1].clear();
    }
    markStack.push_back(r);
    if (commentOutOptionalContent && kind == markOptionalContent) {
        l.out += '%';
        return 0;
    }
    if (dropStructureMarks && kind == markStructure) return 1;
    return 0;
}

int XObjScanOutputDev::opEndMarkedContent(GfxDrawState *, PDFValue *, int) {
    RewriteFormState &l = level();
    SaveGroupRecord *g = l.currentSave();
    if (g && !markStack.empty()) --g->markBalance;
    if (markStack.empty()) {
        EmitEngineError(errSyntaxWarning, -1, "Mismatched EMC operator");
        return 1;
    }
    const MarkedContentRecord r = markStack.back();
    markStack.pop_back();
    if (commentOutOptionalContent && r.kind == markOptionalContent) {
        l.out += '%';
        return 0;
    }
    if (spanAudit && r.mcid >= 0 && r.hiddenGlyphs > 0) lostMcids.push_back(r.mcid);
    if (dropStructureMarks && r.kind == markStructure) return 1;
    const bool lost = r.hiddenGlyphs > 0 || (r.kind == markActualTextSpan && r.shownGlyphs == 0);
    if (spanAudit && r.replacement && lost && size_t(r.linePos) < l.out.size()) {
        // The replacement text no longer matches what is shown: a span
        // that is nothing else goes, other marked content stays without it.
        // The line keeps its length (blanks fill it), so that positions
        // recorded after it stay right.
        const size_t end = std::min(l.out.find('\n', size_t(r.linePos)), l.out.size());
        const size_t length = end - size_t(r.linePos);
        if ((r.kind == markActualTextSpan && r.strippedEmpty) || r.strippedLine.size() > length) {
            for (size_t i = size_t(r.linePos); i < end; ++i) l.out[i] = '%';
            l.out += '%';
            return 0;
        }
        l.out.replace(size_t(r.linePos), length, r.strippedLine + std::string(length - r.strippedLine.size(), ' '));
    }
    if (g && g->markBalance < 0) ++g->pendingEmc;
    return 0;
}
