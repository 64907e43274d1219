#include "pageedit/rewrite/XObjScanOutputDev.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>

#include "content/GfxDrawState.h"
#include "content/GfxPathData.h"
#include "content/font/GfxFont.h"
#include "core/DynString.h"
#include "core/Stream.h"
#include "core/XRefTable.h"
#include "document/DocCatalog.h"
#include "document/DocPage.h"
#include "document/EngineDocument.h"
#include "geometry/BoxBounds.h"
#include "pageedit/PathList.h"
#include "pageedit/PolygonOps.h"
#include "writer/XBuffer.h"
#include "writer/XPDObj.h"
#include "writer/XTavroWriter.h"
#include "writer/update/CDocUpdateEditor.h"
#include "writer/update/EditorPages.h"
#include "writer/update/StreamEncoders.h"

namespace {

// Decimals of re-emitted numbers.
constexpr int kContentDecimals = 5;
constexpr double kContentScale = 100000;
// Smallest and largest magnitudes a content number keeps (single-precision
// range, as readers hold reals).
constexpr double kSmallestNumber = 1.175e-38;
constexpr double kLargestNumber = 3.403e38;

// A page object as a dictionary value sharing its dictionary: a page
// written as a stream keeps its entries in the stream's dictionary.
struct PageDict {
    explicit PageDict(const PDFValue &v) {
        if (v.isDict()) {
            v.copyTo(&value);
        } else if (v.isStream()) {
            PDFDict *d = v.getStream()->getDict();
            d->addRef();
            value.initDictTake(d);
        } else {
            value.initNull();
        }
    }
    ~PageDict() { value.clear(); }
    PageDict(const PageDict &) = delete;
    PageDict &operator=(const PageDict &) = delete;
    bool ok() const { return value.isDict(); }
    PDFDict *dict() const { return value.getDict(); }
    PDFValue value;
};

// The handler of an operator, or null.
XObjScanOutputDev::Handler FindHandler(const char *op);

bool IsShowOperator(const char *op) {
    return !strcmp(op, "Tj") || !strcmp(op, "TJ") || !strcmp(op, "'") || !strcmp(op, "\"");
}

// 0 for the fill operators, 1 for strokes and fill-and-stroke, -1 for any
// other operator.
int PaintingKind(const char *op) {
    static const char *const kFills[] = {"f", "F", "f*"};
    static const char *const kStrokes[] = {"S", "s", "B", "B*", "b", "b*"};
    for (const char *f : kFills)
        if (strcmp(op, f) == 0) return 0;
    for (const char *k : kStrokes)
        if (strcmp(op, k) == 0) return 1;
    return -1;
}

}  // namespace

XObjScanOutputDev::XObjScanOutputDev(XTavroWriter *writerA, CDocUpdateEditor *editor, ScannedXObjectTable *xobjects,
                                     ScannedXObjectTable *fonts, int clipTestA, int pruneAnnotationsA, int spanAuditA,
                                     int commentOutOptionalContentA, int textOnlyA, int imageSelectorA)
    : rewriting(editor ? 1 : 0), measureOnly(editor ? 0 : 1), writer(writerA), updateEditor(editor),
      document(writerA ? writerA->getDocument() : nullptr), xobjectUse(xobjects), fontUse(fonts), clipTest(clipTestA),
      pruneAnnotations(pruneAnnotationsA), spanAudit(spanAuditA), textOnly(textOnlyA), imageSelector(imageSelectorA),
      commentOutOptionalContent(commentOutOptionalContentA) {
    if (!document && editor) document = editor->GetDocument();
    DocCatalog *catalog = document ? document->getCatalog() : nullptr;
    dropStructureMarks =
        !(catalog && !catalog->getStructTreeRoot()->isNone() && !catalog->getStructTreeRoot()->isNull());
    formStack.push_back(std::make_unique<RewriteFormState>());
}

XObjScanOutputDev::~XObjScanOutputDev() = default;

void XObjScanOutputDev::setKeepAreas(const std::vector<TPathList *> &areas) {
    keepPolygon.reset();
    if (areas.empty()) return;
    keepBoxes.clear();
    for (TPathList *area : areas) {
        if (!area) continue;
        auto copy = std::make_unique<TPathList>();
        copy->Assign(*area);
        const TBox b = copy->GetBounds();
        keepBoxes.push_back(b);
        copy->SplitSelfCrossings();
        // A lasso whose strokes cross keeps its overlap.
        copy->XorOverlaps(TPathList::OverlapRule::Union);
        if (!keepPolygon) {
            keepPolygon = std::move(copy);
        } else {
            std::unique_ptr<TPathList> united = UnionPathLists(*keepPolygon, *copy);
            if (united) keepPolygon = std::move(united);
        }
    }
}

void XObjScanOutputDev::setKeepBoxes(std::vector<TBox> boxes) { keepBoxes = std::move(boxes); }

void XObjScanOutputDev::setRedactionQuads(std::vector<TQuad> quads) { redactionQuads = std::move(quads); }

void XObjScanOutputDev::setRemovalSet(const std::unordered_set<int32_t> *set) {
    if (!set) {
        removalSet.reset();
        return;
    }
    if (!removalSet) removalSet = std::make_unique<std::unordered_set<int32_t>>();
    removalSet->insert(set->begin(), set->end());
}

// ---------------------------------------------------------------------------
// Numbers and strings

void XObjScanOutputDev::WriteContentNumber(std::string &out, double value) {
    if (value == 0.0 || std::isnan(value) || std::fabs(value) <= kSmallestNumber) {
        out += '0';
        return;
    }
    double magnitude = std::fmin(std::fabs(value), kLargestNumber);
    // Rounded half up at the fifth decimal.
    char buffer[tavro::kNumberBufferSize + 16];
    const double scaled = std::floor(magnitude * kContentScale + 0.5);
    if (scaled < 1) {
        out += '0';
        return;
    }
    if (scaled < 9e15) {
        const auto units = static_cast<long long>(scaled);
        const long long whole = units / static_cast<long long>(kContentScale);
        long long fraction = units % static_cast<long long>(kContentScale);
        int digits = kContentDecimals;
        while (digits > 0 && fraction % 10 == 0) {
            fraction /= 10;
            --digits;
        }
        if (digits > 0)
            snprintf(buffer, sizeof buffer, "%s%lld.%0*lld", value < 0 ? "-" : "", whole, digits, fraction);
        else
            snprintf(buffer, sizeof buffer, "%s%lld", value < 0 ? "-" : "", whole);
    } else {
        snprintf(buffer, sizeof buffer, "%s%.0f", value < 0 ? "-" : "", magnitude);
    }
    out += buffer;
}

void XObjScanOutputDev::WriteContentString(std::string &out, const uint8_t *bytes, int length, bool hex, bool open,
                                           bool close) {
    if (hex) {
        if (open) out += '<';
        out += tavro::HexText(bytes, length);
        if (close) out += '>';
        return;
    }
    if (open) out += '(';
    tavro::AppendLiteralStringBody(out, bytes, length);
    if (close) out += ')';
}

// ---------------------------------------------------------------------------
// Geometry

bool XObjScanOutputDev::InvertMatrix(const double *m, double *inv) {
    const double det = m[0] * m[3] - m[1] * m[2];
    if (std::fabs(det) < 1e-6) return false;
    inv[0] = m[3] / det;
    inv[1] = -m[1] / det;
    inv[2] = -m[2] / det;
    inv[3] = m[0] / det;
    inv[4] = (m[2] * m[5] - m[3] * m[4]) / det;
    inv[5] = (m[1] * m[4] - m[0] * m[5]) / det;
    return true;
}

TBox XObjScanOutputDev::TransformBox(const TBox &b, const double *m) {
    const double box[4] = {b.x0, b.y0, b.x1, b.y1};
    TBox r;
    tavro::MapBoxCorners(m, box, &r.x0, &r.y0, &r.x1, &r.y1);
    return r;
}

TBox XObjScanOutputDev::UnitSquareDeviceBox(const GfxDrawState *state) {
    return TransformBox(TBox(0, 0, 1, 1), state->getCTM());
}

// ---------------------------------------------------------------------------
// Operator trace

int XObjScanOutputDev::traceOperator(GfxDrawState *state, const char *op, PDFValue *args, int argCount, bool visible) {
    operatorVisible = visible ? 1 : 0;
    if (measureOnly && patternDepth <= 0) {
        // Paths reach the device only through their painting operators: the
        // count of clipped and hidden objects tests them here.
        const int kind = PaintingKind(op);
        if (kind >= 0) pathVisible(state, kind);
        return 0;
    }
    if (measureOnly || patternDepth > 0 || !rewriting) return 0;
    if (!state->font && IsShowOperator(op)) {
        writeFontlessText(state, op, args, argCount);
        return 0;
    }
    if (Handler h = FindHandler(op)) {
        if ((this->*h)(state, args, argCount) != 0) return 0;
    }
    writeOperands(args, argCount);
    level().out += op;
    level().out += '\n';
    return 0;
}

void TakeResourceDicts(const PDFValue *resources, RewriteFormState &level) {
    level.properties.clear();
    level.properties.initNull();
    level.extGStates.clear();
    level.extGStates.initNull();
    if (!resources || !resources->isDict()) return;
    resources->dictGetResolved("Properties", &level.properties);
    resources->dictGetResolved("ExtGState", &level.extGStates);
}

std::string XObjScanOutputDev::operandText(PDFValue *args, int argCount) const {
    if (argCount <= 0) return "";
    XBuffer scratch;
    scratch.InitMemory(256, 4096);
    XPDObj serializer;
    serializer.document = document;
    for (int i = 0; i < argCount; ++i) serializer.WriteValue(&scratch, args[i], i > 0);
    scratch.PutData(" ", 1);
    if (scratch.getStatus() != 0) return "";
    return std::string(reinterpret_cast<const char *>(scratch.getData()), size_t(scratch.getLength()));
}

void XObjScanOutputDev::writeOperands(PDFValue *args, int argCount) { level().out += operandText(args, argCount); }

void XObjScanOutputDev::countPaint() {
    if (SaveGroupRecord *g = level().currentSave()) ++g->paintCount;
}

void XObjScanOutputDev::dropObject() { level().changed = 1; }

bool XObjScanOutputDev::pathVisible(GfxDrawState *state, int kind) {
    GfxPathData *path = state->getPath();
    if (!path || path->getLength() < 2) return false;
    if (kind == 2) return true;  // clips are never tested
    double x0, y0, x1, y1;
    path->getBBox(&x0, &y0, &x1, &y1);
    return isObjectVisible(x0, y0, x1, y1, kind, nullptr, state, nullptr);
}

bool XObjScanOutputDev::writeCurrentPath(GfxDrawState *state, bool skipLonePoints, int kind) {
    if (!pathVisible(state, kind)) return false;
    emitPath(state, skipLonePoints);
    return true;
}

void XObjScanOutputDev::emitPath(GfxDrawState *state, bool skipLonePoints) {
    GfxPathData *path = state->getPath();
    const int n = path->getLength();
    std::string &out = level().out;
    for (int i = 0; i < n; ++i) {
        const uint8_t f = path->getFlags(i);
        if (f & pathFirst) {
            if (!(skipLonePoints && (f & pathLast))) {
                WriteContentNumber(out, path->getX(i));
                out += ' ';
                WriteContentNumber(out, path->getY(i));
                out += " m\n";
            }
        } else if ((f & pathCurve) && i + 2 < n) {
            for (int k = 0; k < 3; ++k) {
                if (k) out += ' ';
                WriteContentNumber(out, path->getX(i + k));
                out += ' ';
                WriteContentNumber(out, path->getY(i + k));
            }
            out += " c\n";
            i += 2;
        } else {
            WriteContentNumber(out, path->getX(i));
            out += ' ';
            WriteContentNumber(out, path->getY(i));
            out += " l\n";
        }
        const uint8_t last = path->getFlags(i);
        if ((last & pathLast) && (last & pathClosed) && !(skipLonePoints && (last & pathFirst))) out += "h\n";
    }
}

// ---------------------------------------------------------------------------
// Text

void XObjScanOutputDev::useFont(GfxDrawState *state) {
    if (!state->font || !fontUse) return;
    if (ScannedXObject *r = FindScanned(*fontUse, state->font->getCacheKey().num)) ++r->useCount;
}

void XObjScanOutputDev::closeTextRun() {
    if (!stringOpen) return;
    level().out += stringHex ? ">Tj\n" : ")Tj\n";
    stringOpen = false;
}

void XObjScanOutputDev::countHiddenChars(int byteCount) {
    // Text of a hidden layer never reaches showString: a measuring run
    // counts it here, so that the page is rewritten without it.
    if (measureOnly && byteCount > 0 && patternDepth <= 0) {
        ++hiddenObjects;
        ++hiddenText;
    }
    textByteIndex += byteCount;
}

void XObjScanOutputDev::writeTextState(GfxDrawState *state) {
    std::string &out = level().out;
    const double *tm = state->textMatrix;
    const double fs = state->fontSize, cs = state->charSpace, hs = state->horizScaling, rise = state->rise;
    if (!textObjectWritten) {
        out += "BT\n";
        textObjectWritten = 1;
        // A group holding a BT is never cut away: its ET follows.
        countPaint();
    }
    if (matrixPending) {
        for (int i = 0; i < 6; ++i) {
            WriteContentNumber(out, tm[i]);
            out += ' ';
        }
        out += "Tm\n";
        matrixPending = 0;
    }
    auto pending = [&](int &flag, double v, const char *op) {
        if (!flag) return;
        WriteContentNumber(out, v);
        out += op;
        flag = 0;
    };
    pending(charSpacingPending, cs, " Tc\n");
    pending(wordSpacingPending, state->wordSpace, " Tw\n");
    if (scalingPending) {
        out += std::to_string(int(hs * 100)) + " Tz\n";
        scalingPending = 0;
    }
    pending(leadingPending, state->leading, " TL\n");
    pending(risePending, rise, " Ts\n");
    if (renderPending) {
        out += std::to_string(renderMode) + " Tr\n";
        renderPending = 0;
    }
    if (fontPending) {
        useFont(state);
        XBuffer name;
        name.InitMemory(64, 64);
        WriteName(&name, level().fontName.c_str());
        out.append(reinterpret_cast<const char *>(name.getData()), size_t(name.getLength()));
        out += ' ';
        WriteContentNumber(out, state->font ? fs : fontSizeOperand);
        out += " Tf\n";
        fontPending = 0;
    }
}

void XObjScanOutputDev::writeFontlessText(GfxDrawState *state, const char *op, PDFValue *args, int argCount) {
    // The interpreter shows nothing without a font, but a font the engine
    // cannot load may be one that other readers can: the operator is kept
    // where the text stands. Its box: at the text point, a font size high
    // and a font size per string byte wide.
    int length = 0;
    for (int i = 0; i < argCount; ++i) {
        if (args[i].isString()) length += args[i].getString()->getLength();
        for (int k = 0; args[i].isArray() && k < args[i].getArray()->getLength(); ++k)
            if (args[i].getArray()->at(k).isString()) length += args[i].getArray()->at(k).getString()->getLength();
    }
    const double x = state->lineX + state->lineAdvanceX, y = state->lineY + state->lineAdvanceY;
    const double size = std::fabs(fontSizeOperand);
    const TBox box =
        TransformBox(TBox(x, y + state->rise, x + size * length, y + state->rise + size), state->textMatrix);
    const bool kept = isObjectVisible(box.x0, box.y0, box.x1, box.y1, 3, nullptr, state, nullptr);
    textByteIndex += length;
    // Without a Tf no reader has a font to show it in.
    if (!kept || level().fontName.empty()) return;
    closeTextRun();
    writeTextState(state);
    std::string &out = level().out;
    WriteContentNumber(out, x - lastRunX);
    out += ' ';
    WriteContentNumber(out, y - lastRunY);
    out += " Td\n";
    lastRunX = x;
    lastRunY = y;
    writeOperands(args, argCount);
    out += op;
    out += '\n';
    countPaint();
}

void XObjScanOutputDev::showString(GfxDrawState *state, DynString *s) {
    const int length = s ? s->getLength() : 0;
    if (patternDepth > 0) {
        useFont(state);
        textByteIndex += length;
        return;
    }
    GfxFont *font = state->font;
    if (!font) return;
    const bool vertical = font->GetWritingMode() != 0;
    const bool cid = font->IsCIDFont();
    double x = state->lineX + state->lineAdvanceX;
    double y = state->lineY + state->lineAdvanceY;
    const double fs = state->fontSize, cs = state->charSpace, hs = state->horizScaling, rise = state->rise;
    const double *tm = state->textMatrix;
    const char *p = s->getCString();
    int left = length;
    const bool write = !measureOnly && rewriting;
    while (left > 0) {
        uint32_t code = 0, unicode[8];
        int unicodeCount = 0;
        double dx = 0, dy = 0, ox = 0, oy = 0;
        int bytes = font->GetNextChar(p, left, &code, unicode, 8, &unicodeCount, &dx, &dy, &ox, &oy);
        if (bytes < 1) bytes = 1;
        if (bytes > left) bytes = left;
        const double ws = (bytes == 1 && uint8_t(*p) == ' ') ? state->wordSpace : 0;
        double ax, ay, bx0, by0, bx1, by1;
        if (!vertical) {
            ax = hs * (fs * dx + cs + ws);
            ay = fs * dy;
            bx0 = x - fs * ox;
            by0 = y + rise;
            bx1 = bx0 + ax;
            by1 = by0 + ay + fs;
        } else {
            ax = fs * dx;
            ay = fs * dy + cs + ws;
            bx0 = x - fs * hs * ox;
            by0 = y + rise;
            bx1 = bx0 + ax + fs;
            by1 = by0 + ay;
        }
        const double cx0 = tm[0] * bx0 + tm[2] * by0 + tm[4], cy0 = tm[1] * bx0 + tm[3] * by0 + tm[5];
        const double cx1 = tm[0] * bx1 + tm[2] * by1 + tm[4], cy1 = tm[1] * bx1 + tm[3] * by1 + tm[5];
        const bool kept = isObjectVisible(cx0, cy0, cx1, cy1, 3, nullptr, state, nullptr);
        if (!measureOnly && !rewriting && kept) useFont(state);
        if (write && kept) {
            std::string &out = level().out;
            writeTextState(state);
            if (stringOpen) {
                WriteContentString(out, reinterpret_cast<const uint8_t *>(p), bytes, stringHex, false, false);
            } else {
                WriteContentNumber(out, x - lastRunX);
                out += ' ';
                WriteContentNumber(out, y - lastRunY);
                out += " Td ";
                stringHex = cid;
                WriteContentString(out, reinterpret_cast<const uint8_t *>(p), bytes, stringHex, true, false);
                stringOpen = true;
                lastRunX = x;
                lastRunY = y;
            }
            if (spanAudit)
                for (MarkedContentRecord &m : markStack) m.shownGlyphs += m.replacement || m.mcid >= 0 ? 1 : 0;
        } else if (write) {
            if (stringOpen) {
                closeTextRun();
                countPaint();
            }
            // Every replacement text around the glyph no longer matches.
            if (spanAudit)
                for (MarkedContentRecord &m : markStack) m.hiddenGlyphs += m.replacement || m.mcid >= 0 ? 1 : 0;
        }
        x += ax;
        y += ay;
        textByteIndex += bytes;
        p += bytes;
        left -= bytes;
    }
    if (write) closeTextRun();
}

// ---------------------------------------------------------------------------
// Page start and end

void XObjScanOutputDev::beginPage(int pageNum, GfxDrawState *state) {
    pageNumber = pageNum;
    textByteIndex = inTextObject = textObjectWritten = 0;
    lastRunX = lastRunY = 0;
    matrixPending = charSpacingPending = wordSpacingPending = scalingPending = leadingPending = risePending =
        renderPending = 0;
    patternDepth = 0;
    fontPending = 1;
    renderMode = 0;
    stringOpen = false;
    if (measureOnly) {
        clippedObjects = clippedText = clippedImages = hiddenObjects = hiddenText = hiddenImages = imagesSeen = 0;
    } else {
        markStack.clear();
        formStack.clear();
        formStack.push_back(std::make_unique<RewriteFormState>());
        if (document) {
            if (const ObjRef *ref = document->getCatalog()->getPageRef(pageNum)) {
                tavro::ScopedValue page;
                document->getXRef()->fetch(ref->num, ref->gen, &page);
                PageDict pageDict(page.get());
                if (pageDict.ok()) collectXObjectNames(pageDict.value, level().xobjectNames);
                if (DocPage *p = document->getCatalog()->getPage(pageNum))
                    TakeResourceDicts(p->getResourceDict(), level());
            }
        }
    }
    const double *ctm = state->getCTM();
    for (TQuad &q : redactionQuads) q = q.Transformed(ctm);
    for (TBox &b : keepBoxes) b = TransformBox(b, ctm);
    if (keepPolygon) buildAreaMask(state);
}

void XObjScanOutputDev::endWrittenTextObject() {
    closeTextRun();
    if (!textObjectWritten) return;
    level().out += "ET\n";
    textObjectWritten = 0;
    // Text that follows opens another object, placed by its own Tm.
    matrixPending = 1;
    lastRunX = lastRunY = 0;
}

void XObjScanOutputDev::closeOpenText() {
    // A text object the content left open ends where its level ends.
    if (textObjectWritten) level().out += "ET\n";
    textObjectWritten = 0;
}

void XObjScanOutputDev::closeOpenGroups() {
    while (!level().saveStack.empty()) opRestore(nullptr, nullptr, 0);
}

void XObjScanOutputDev::finishPage() {
    if (measureOnly) return;
    if (rewriting && patternDepth <= 0) {
        closeTextRun();
        closeOpenText();
        closeOpenGroups();
    }
    XRefTable *xref = document ? document->getXRef() : nullptr;
    const ObjRef *ref = document ? document->getCatalog()->getPageRef(pageNumber) : nullptr;
    if (!xref || !ref || !writer) return;
    if (pruneAnnotations) {
        tavro::ScopedValue page, annots;
        xref->fetch(ref->num, ref->gen, &page);
        PageDict pageDict(page.get());
        if (pageDict.ok()) pageDict.value.dictGetResolved("Annots", &annots);
        if (annots->isArray() && annots->arrayGetLength() > 0) {
            XPDObj *edited = writer->EditObject(ref->num, ref->gen);
            tavro::ScopedValue list;
            std::optional<PageDict> editedDict;
            if (edited) editedDict.emplace(edited->value);
            if (editedDict && editedDict->ok()) {
                list->initArray(xref);
                for (int i = 0; i < annots->arrayGetLength(); ++i) {
                    tavro::ScopedValue raw, annot, rect;
                    annots->arrayGetRaw(i, &raw);
                    raw->resolve(xref, &annot);
                    double r[4] = {0, 0, 0, 0};
                    bool keep = true;
                    if (annot->isDict()) {
                        annot->dictGetResolved("Rect", &rect);
                        if (rect->isArray() && rect->arrayGetLength() == 4) {
                            for (int k = 0; k < 4; ++k) {
                                tavro::ScopedValue v;
                                rect->arrayGetResolved(k, &v);
                                r[k] = v->isNumber() ? v->getNum() : 0;
                            }
                            keep = isObjectVisible(std::fmin(r[0], r[2]), std::fmin(r[1], r[3]), std::fmax(r[0], r[2]),
                                                   std::fmax(r[1], r[3]), 0, nullptr, nullptr, nullptr);
                        }
                    }
                    if (keep) {
                        PDFValue copy;
                        raw->copyTo(&copy);
                        list->arrayAppend(copy);
                    } else if (raw->isReference()) {
                        writer->DeleteObjectByNumber(raw->getRefNum(), raw->getRefGen());
                    }
                }
                if (list->arrayGetLength() == 0)
                    editedDict->dict()->remove("Annots");
                else
                    editedDict->dict()->set("Annots", list.release());
            }
        }
    }
    areaMask.clear();
    maskWidth = maskHeight = 0;
    if (!rewriting) {
        tavro::ScopedValue page;
        xref->fetch(ref->num, ref->gen, &page);
        PageDict pageDict(page.get());
        if (pageDict.ok() && countPrunableResources(pageDict.value) > 0) {
            if (XPDObj *edited = writer->EditObject(ref->num, ref->gen)) {
                PageDict editedDict(edited->value);
                if (editedDict.ok()) pruneResources(&editedDict.value);
            }
        }
    } else if (formStack.size() == 1) {
        storePageContent();
    }
    if (DocPage *page = tavro::LoadedPage(document, pageNumber)) {
        tavro::ScopedValue fetched, resources, contents;
        xref->fetch(ref->num, ref->gen, &fetched);
        PageDict dict(fetched.get());
        if (dict.ok()) {
            dict.value.dictGetResolved("Resources", &resources);
            dict.value.dictGetRaw("Contents", &contents);
            if (resources->isDict()) page->setResources(&resources);
            page->setContents(&contents);
        }
    }
}

void XObjScanOutputDev::storePageContent() {
    const ObjRef *ref = document->getCatalog()->getPageRef(pageNumber);
    XPDObj *edited = writer->EditObject(ref->num, ref->gen);
    if (edited && edited->value.isStream()) {
        // A page written as a stream becomes the dictionary it stands for:
        // readers take its entries, never its data.
        PageDict entries(edited->value);
        PDFValue plain;
        updateEditor->CopyValue(entries.value, &plain, nullptr);
        edited->SetValue(plain);
    }
    std::optional<PageDict> editedDict;
    if (edited) editedDict.emplace(edited->value);
    if (!editedDict || !editedDict->ok()) {
        writeFailedPage = writeFailedPage ? writeFailedPage : pageNumber;
        return;
    }
    const std::string &out = level().out;
    PDFDict *dict = editedDict->dict();
    if (out.empty()) {
        PDFValue resources, procSet;
        resources.initDict(document->getXRef());
        procSet.initArray(document->getXRef());
        procSet.arrayAppend(tavro::NameValue("PDF"));
        resources.getDict()->set("ProcSet", procSet);
        dict->set("Resources", resources);
        dict->remove("Contents");
        return;
    }
    PDFValue streamDict;
    streamDict.initDict(document->getXRef());
    std::unique_ptr<CEncoder> chain = updateEditor->NewStreamEncoder(streamDict, true);
    Stream *stream = nullptr;
    if (chain) {
        if (chain->Put(reinterpret_cast<const uint8_t *>(out.data()), int(out.size())) == int(out.size()))
            stream = updateEditor->CloseStreamEncoder(std::move(chain));
        else
            AbortStreamEncoder(std::move(chain));
    }
    if (!stream) {
        // The old content stays; the run reports the failure.
        writeFailedPage = writeFailedPage ? writeFailedPage : pageNumber;
        return;
    }
    XPDObj *obj = writer->NewObject();
    PDFValue value;
    obj->SetValue(*value.initStream(stream));
    PDFValue contents;
    dict->set("Contents", *contents.initXPDObj(obj));
    DocPage *page = document->getCatalog()->getPage(pageNumber);
    tavro::ScopedValue own;
    dict->getResolved("Resources", &own);
    if (!own->isDict() && page && page->getResourceDict()) {
        // Inherited resources become the page's own, so that the forms
        // rewritten for it are named where it looks them up and the old
        // ones no longer are.
        PDFValue copy;
        updateEditor->CopyValue(*page->getResourceDict(), &copy, nullptr);
        dict->set("Resources", copy);
        madeResourcesOwn = 1;
    }
    if (pruneResources(&editedDict->value) > 0 && page) {
        // What is drawn next, and what later edits copy, are these.
        tavro::ScopedValue now;
        dict->getResolved("Resources", &now);
        if (now->isDict()) page->setResources(&now.get());
    }
}

namespace {

struct OpEntry {
    const char *name;
    XObjScanOutputDev::Handler handler;
};

// Sorted by name in byte order.
const OpEntry kOpTable[] = {
    {"\"", &XObjScanOutputDev::opConsume},
    {"'", &XObjScanOutputDev::opConsume},
    {"B", &XObjScanOutputDev::opFillStroke},
    {"B*", &XObjScanOutputDev::opEOFillStroke},
    {"BDC", &XObjScanOutputDev::opBeginMarkedContent},
    {"BI", &XObjScanOutputDev::opBeginImage},
    {"BMC", &XObjScanOutputDev::opBeginMarkedContent},
    {"BT", &XObjScanOutputDev::opBeginText},
    {"Do", &XObjScanOutputDev::opXObject},
    {"EMC", &XObjScanOutputDev::opEndMarkedContent},
    {"ET", &XObjScanOutputDev::opEndText},
    {"F", &XObjScanOutputDev::opFill},
    {"Q", &XObjScanOutputDev::opRestore},
    {"S", &XObjScanOutputDev::opStroke},
    {"T*", &XObjScanOutputDev::opConsume},
    {"TD", &XObjScanOutputDev::opConsume},
    {"TJ", &XObjScanOutputDev::opConsume},
    {"TL", &XObjScanOutputDev::opSetTextLeading},
    {"Tc", &XObjScanOutputDev::opSetCharSpacing},
    {"Td", &XObjScanOutputDev::opConsume},
    {"Tf", &XObjScanOutputDev::opSetFont},
    {"Tj", &XObjScanOutputDev::opConsume},
    {"Tm", &XObjScanOutputDev::opSetTextMatrix},
    {"Tr", &XObjScanOutputDev::opSetTextRender},
    {"Ts", &XObjScanOutputDev::opSetTextRise},
    {"Tw", &XObjScanOutputDev::opSetWordSpacing},
    {"Tz", &XObjScanOutputDev::opSetHorizScaling},
    {"W", &XObjScanOutputDev::opClip},
    {"W*", &XObjScanOutputDev::opEOClip},
    {"b", &XObjScanOutputDev::opCloseFillStroke},
    {"b*", &XObjScanOutputDev::opCloseEOFillStroke},
    {"c", &XObjScanOutputDev::opConsume},
    {"f", &XObjScanOutputDev::opFill},
    {"f*", &XObjScanOutputDev::opEOFill},
    {"gs", &XObjScanOutputDev::opSetExtGState},
    {"h", &XObjScanOutputDev::opConsume},
    {"l", &XObjScanOutputDev::opConsume},
    {"m", &XObjScanOutputDev::opConsume},
    {"n", &XObjScanOutputDev::opEndPath},
    {"q", &XObjScanOutputDev::opSave},
    {"re", &XObjScanOutputDev::opConsume},
    {"s", &XObjScanOutputDev::opCloseStroke},
    {"sh", &XObjScanOutputDev::opShFill},
    {"v", &XObjScanOutputDev::opConsume},
    {"y", &XObjScanOutputDev::opConsume},
};

XObjScanOutputDev::Handler FindHandler(const char *op) {
    size_t lo = 0, hi = sizeof kOpTable / sizeof kOpTable[0];
    while (lo < hi) {
        const size_t mid = (lo + hi) / 2;
        const int c = strcmp(kOpTable[mid].name, op);
        if (c == 0) return kOpTable[mid].handler;
        if (c < 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    return nullptr;
}

}  // namespace
