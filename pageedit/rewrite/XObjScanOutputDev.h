#pragma once
// The content rewriter: an output device that the content interpreter
// drives over a page at 72 dpi and that writes the page's content back out
// as new content streams, one operator per line, dropping what its
// visibility test rejects (content outside keep areas, under redaction
// quads, glyphs of a removal set, hidden optional content, content clipped
// away). Forms in which something was dropped become new forms; unchanged
// ones keep their object and name. Without an editor it only measures;
// with one and `rewriting` off it only counts uses and prunes resources.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/TBox.h"
#include "device/OutputDev.h"
#include "pageedit/rewrite/QuadBox.h"
#include "pageedit/rewrite/ScannedXObject.h"

class CDocUpdateEditor;
class EngineDocument;
class RasterPixmap;
class TPathList;
class XPDObj;
class XTavroWriter;

struct SaveGroupRecord {
    int startPos = 0;
    int paintCount = 0;
    int markBalance = 0;
    int pendingEmc = 0;
    // The text state that "Q" brings back: the font's resource name and
    // size operand, the render mode operand, and which parts were still to
    // be written (a part first written inside the group is lost with it).
    std::string fontName;
    double fontSizeOperand = 0;
    int renderMode = 0;
    int pendingBits = 0;
};

// Kinds of marked content.
enum MarkedContentKind : int {
    markOptionalContent = 0,
    markActualTextSpan = 1,
    markStructure = 2,  // an integer MCID
    markOther = 3,
};

struct MarkedContentRecord {
    int kind = markOther;
    int hiddenGlyphs = 0;
    int shownGlyphs = 0;
    int linePos = 0;
    // The inline properties carry a replacement text (ActualText, Alt or
    // E); strippedLine is the operator line without them.
    bool replacement = false;
    bool strippedEmpty = false;
    // The marked-content identifier of page content, -1 without one.
    int mcid = -1;
    std::string strippedLine;
};

struct RewriteFormState {
    std::string doName;
    std::string fontName;
    std::string out;
    std::unordered_map<std::string, int32_t> xobjectNames;
    // Forms made for nested forms, entered in this level's XObject resources.
    std::vector<std::pair<std::string, XPDObj *>> newXObjects;
    int changed = 0;
    std::vector<SaveGroupRecord> saveStack;
    // The text state of the level below, back when this level closes.
    int outerTextObjectWritten = 0;
    int outerFontPending = 1;
    double outerLastRunX = 0, outerLastRunY = 0;
    // The level's Properties resources (resolved, or null), and the names
    // of those written inline, which leave the resources.
    PDFValue properties;
    std::vector<std::string> inlinedProperties;
    // The level's ExtGState resources (resolved, or null), the states made
    // for rewritten soft masks, and the last "gs" line: its name and where
    // it starts in out (npos without one).
    PDFValue extGStates;
    std::vector<std::pair<std::string, XPDObj *>> newExtGStates;
    std::string gsName;
    size_t gsLinePos = std::string::npos;
    // How many "gs" lines of the level name each state as it stands.
    std::unordered_map<std::string, int> extGStateUses;

    RewriteFormState() {
        properties.initNull();
        extGStates.initNull();
    }
    ~RewriteFormState() {
        properties.clear();
        extGStates.clear();
    }
    RewriteFormState(const RewriteFormState &) = delete;
    RewriteFormState &operator=(const RewriteFormState &) = delete;

    SaveGroupRecord *currentSave() { return saveStack.empty() ? nullptr : &saveStack.back(); }
};

// The resolved Properties and ExtGState of a resource dictionary into the
// level.
void TakeResourceDicts(const PDFValue *resources, RewriteFormState &level);

class XObjScanOutputDev : public OutputDev {
public:
    // editor null: measure mode. The tables are the caller's and may be
    // shared by many pages of a run.
    XObjScanOutputDev(XTavroWriter *writer, CDocUpdateEditor *editor, ScannedXObjectTable *xobjectUse,
                      ScannedXObjectTable *fontUse, int clipTest, int pruneAnnotations, int spanAudit,
                      int commentOutOptionalContent, int textOnly, int imageSelector);
    ~XObjScanOutputDev() override;

    // --- set-up before a page
    // Areas to keep (page space); their union becomes the keep mask.
    void setKeepAreas(const std::vector<TPathList *> &areas);
    void setKeepBoxes(std::vector<TBox> boxes);
    void setRedactionQuads(std::vector<TQuad> quads);
    // Glyph indices (string bytes shown before the glyph) to remove.
    void setRemovalSet(const std::unordered_set<int32_t> *set);
    // An image the page also shows away from the redaction quads: its
    // placements that meet them draw the copy under the name instead, and
    // record their quads on the copy's record.
    struct SplitImage {
        XPDObj *copy = nullptr;
        std::string name;
        ScannedXObject *record = nullptr;
    };
    void setSplitImages(std::map<int32_t, SplitImage> images) { splitImages = std::move(images); }

    // --- queries
    bool isTopDown() override { return false; }
    bool wantsGlyphCalls() override { return false; }
    bool handlesTilingPatterns() override { return true; }
    bool handlesShadings() override { return true; }
    bool handlesFormReferences() override { return false; }
    bool takesImageXObjects() override { return true; }
    bool interpretsType3Glyphs() override { return false; }
    bool needsNonText() override { return true; }
    bool needsHiddenCharCount() override { return measureOnly != 0; }

    void beginPage(int pageNum, GfxDrawState *state) override;
    void finishPage() override;
    void showString(GfxDrawState *state, DynString *s) override;
    void countHiddenChars(int byteCount) override;
    void paintImage(GfxDrawState *state, PDFValue *stream, int width, int height, ImageColorLookup *colors,
                    const int32_t *maskColors, bool inlineImage) override;
    void paintImageXObject(GfxDrawState *state, GfxXObject *image) override;
    void paintImageMask(GfxDrawState *state, PDFValue *stream, int width, int height, bool invert,
                        bool inlineImage) override;
    void beginFormXObject(GfxDrawState *state, PDFValue *form, const double *matrix, const double *box,
                          bool outside) override;
    void endFormXObject(GfxDrawState *state, PDFValue *form, bool outside) override;
    void beginSoftMaskGroup(GfxDrawState *state, PDFValue *group, const double *matrix, const double *box) override;
    void endSoftMaskGroup(GfxDrawState *state, PDFValue *group) override;
    void setPatternPainting(bool on) override { patternDepth += on ? 1 : -1; }
    bool isObjectVisible(double x0, double y0, double x1, double y1, int kind, const double *matrix,
                         GfxDrawState *state, const ObjRef *ref) override;
    bool wantsOperatorTrace() override { return true; }
    int traceOperator(GfxDrawState *state, const char *op, PDFValue *args, int argCount, bool visible) override;

    // --- number and string forms of the re-emitted content
    static void WriteContentNumber(std::string &out, double value);
    static void WriteContentString(std::string &out, const uint8_t *bytes, int length, bool hex, bool open, bool close);

    // --- geometry
    static TBox UnitSquareDeviceBox(const GfxDrawState *state);
    // False when the absolute determinant is below 1e-6.
    static bool InvertMatrix(const double *m, double *inverse);
    static TBox TransformBox(const TBox &box, const double *m);

    // Resource bookkeeping of a page or form dictionary (its Resources
    // entry); counts removed and added entries.
    int pruneResources(PDFValue *dict);
    int countPrunableResources(const PDFValue &dict);
    // The same with the new forms of the given level.
    int pruneResourcesOf(PDFValue *dict, RewriteFormState &owner);
    int collectXObjectNames(const PDFValue &dict, std::unordered_map<std::string, int32_t> &names);

    // Read by the caller between pages.
    int rewriting = 0;
    const int measureOnly;
    int clippedObjects = 0, clippedText = 0, clippedImages = 0;
    int hiddenObjects = 0, hiddenText = 0, hiddenImages = 0;
    int imagesSeen = 0;
    // Set when a page's new content or a changed form could not be written
    // (the old content stays); the page number of the first such failure.
    int writeFailedPage = 0;
    // The marked-content identifiers of the page whose content lost glyphs:
    // the structure elements behind them lose their replacement texts.
    std::vector<int> lostMcids;
    // The page's inherited resources became its own.
    int madeResourcesOwn = 0;

    // The operator table's handlers (answer 0: write the operator back).
    using Handler = int (XObjScanOutputDev::*)(GfxDrawState *, PDFValue *, int);
    int opConsume(GfxDrawState *, PDFValue *, int);
    int opFillStroke(GfxDrawState *, PDFValue *, int);
    int opEOFillStroke(GfxDrawState *, PDFValue *, int);
    int opCloseFillStroke(GfxDrawState *, PDFValue *, int);
    int opCloseEOFillStroke(GfxDrawState *, PDFValue *, int);
    int opFill(GfxDrawState *, PDFValue *, int);
    int opEOFill(GfxDrawState *, PDFValue *, int);
    int opStroke(GfxDrawState *, PDFValue *, int);
    int opCloseStroke(GfxDrawState *, PDFValue *, int);
    int opClip(GfxDrawState *, PDFValue *, int);
    int opEOClip(GfxDrawState *, PDFValue *, int);
    int opEndPath(GfxDrawState *, PDFValue *, int);
    int opBeginImage(GfxDrawState *, PDFValue *, int);
    int opBeginMarkedContent(GfxDrawState *, PDFValue *, int);
    int opEndMarkedContent(GfxDrawState *, PDFValue *, int);
    int opBeginText(GfxDrawState *, PDFValue *, int);
    int opEndText(GfxDrawState *, PDFValue *, int);
    int opXObject(GfxDrawState *, PDFValue *, int);
    int opSave(GfxDrawState *, PDFValue *, int);
    int opRestore(GfxDrawState *, PDFValue *, int);
    int opSetFont(GfxDrawState *, PDFValue *, int);
    int opSetTextMatrix(GfxDrawState *, PDFValue *, int);
    int opSetTextLeading(GfxDrawState *, PDFValue *, int);
    int opSetCharSpacing(GfxDrawState *, PDFValue *, int);
    int opSetWordSpacing(GfxDrawState *, PDFValue *, int);
    int opSetHorizScaling(GfxDrawState *, PDFValue *, int);
    int opSetTextRise(GfxDrawState *, PDFValue *, int);
    int opSetTextRender(GfxDrawState *, PDFValue *, int);
    int opShFill(GfxDrawState *, PDFValue *, int);
    int opSetExtGState(GfxDrawState *, PDFValue *, int);

private:
    // Path painting shared by the handlers; kind 0 fill, 1 stroke, 2 clip.
    int paintWithPath(GfxDrawState *state, bool skipLonePoints, int kind, const char *op);
    // A path running into redaction quads written without what lies in
    // them (its fill less the quads, its stroke's pieces outside them);
    // false when it does not run into one.
    bool cutPathByQuads(GfxDrawState *state, const char *op);
    // A shading meeting redaction quads written clipped to its clip box
    // less the quads; false when it meets none.
    bool clipShadingByQuads(GfxDrawState *state, const TBox &userBox, PDFValue *args, int argCount);
    // The redaction quads that meet a box of user space, in user space;
    // none outside rewriting or while a pattern paints.
    std::vector<TQuad> quadsMeeting(GfxDrawState *state, const TBox &userBox) const;
    bool writeCurrentPath(GfxDrawState *state, bool skipLonePoints, int kind);
    bool pathVisible(GfxDrawState *state, int kind);
    void emitPath(GfxDrawState *state, bool skipLonePoints);
    void writeOperands(PDFValue *args, int argCount);
    // The operands as content text, each followed by a blank.
    std::string operandText(PDFValue *args, int argCount) const;
    void closeTextRun();
    // BT and the text state still to be written before a kept glyph.
    void writeTextState(GfxDrawState *state);
    void writeFontlessText(GfxDrawState *state, const char *op, PDFValue *args, int argCount);
    void countPaint();
    void closeOpenGroups();
    void closeOpenText();
    void endWrittenTextObject();
    void dropObject();
    // The rasterised keep areas of the page.
    void buildAreaMask(GfxDrawState *state);
    bool maskHasInsidePixel(const double *corners, const TBox &deviceBox, GfxDrawState *state) const;
    int maskPixel(int x, int y) const;
    void recordImageQuads(ScannedXObject *record, GfxDrawState *state);
    // Whether the image drawn under the state's matrix meets a quad.
    bool placementMeetsQuads(GfxDrawState *state) const;
    void recordUsedArea(ScannedXObject *record, GfxDrawState *state);
    void writeInlineImage(GfxDrawState *state, PDFValue *stream, int rowBytes, int height, int width, int bitsPerPixel,
                          bool mask);
    // The new stream of a changed form, or null when it cannot be made.
    XPDObj *writeChangedForm(const PDFValue &form, RewriteFormState &child);
    // A level of its own for a form's content, and back.
    void pushFormLevel(PDFValue *form);
    std::unique_ptr<RewriteFormState> popFormLevel();
    // A copy of the graphics state the owner's last "gs" named, its soft
    // mask drawing the rewritten group; null when it cannot be made.
    XPDObj *newMaskingState(RewriteFormState &owner, XPDObj *form);
    static bool ExtGStateNameTaken(const RewriteFormState &owner, const std::string &name);
    void storePageContent();
    void useFont(GfxDrawState *state);
    RewriteFormState &level() { return *formStack.back(); }

    XTavroWriter *writer;
    CDocUpdateEditor *updateEditor;
    EngineDocument *document;
    ScannedXObjectTable *xobjectUse;
    ScannedXObjectTable *fontUse;
    std::vector<TBox> keepBoxes;
    std::vector<TQuad> redactionQuads;
    std::unique_ptr<TPathList> keepPolygon;
    std::vector<uint8_t> areaMask;  // one byte per pixel, 0 inside, 255 outside
    int maskWidth = 0, maskHeight = 0;
    double maskResolution = 36.0;
    int clipTest, pruneAnnotations, spanAudit, textOnly, imageSelector, commentOutOptionalContent;
    std::unique_ptr<std::unordered_set<int32_t>> removalSet;
    std::map<int32_t, SplitImage> splitImages;
    int dropStructureMarks = 1;
    std::vector<MarkedContentRecord> markStack;
    int operatorVisible = 1;
    std::vector<std::unique_ptr<RewriteFormState>> formStack;
    // One per begun form: whether it opened a level of its own.
    std::vector<bool> formLevelPushed;
    // One per begun soft-mask group: whether it is rewritten.
    std::vector<bool> softMaskLevelPushed;
    int pageNumber = 0;
    int textByteIndex = 0;
    int inTextObject = 0, textObjectWritten = 0;
    double lastRunX = 0, lastRunY = 0;
    int fontPending = 1, matrixPending = 0, charSpacingPending = 0, wordSpacingPending = 0, scalingPending = 0,
        leadingPending = 0, risePending = 0, renderPending = 0;
    int patternDepth = 0;
    // A string shown with Tj is open (its bytes are being appended).
    bool stringOpen = false;
    bool stringHex = false;
    // "W" or "W*" of a clip whose path is written with the painting
    // operator that ends it (written twice, "re W f" would cancel itself
    // under the even-odd rule).
    std::string pendingClip;
    // The text render mode as the content set it: a pattern fill of text
    // shows its glyphs with a clipping mode of the interpreter's own.
    int renderMode = 0;
    double fontSizeOperand = 0;
    int pendingTextBits() const;
    void restorePendingTextBits(int bits);
};
