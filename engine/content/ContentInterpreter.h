#pragma once
// Runs one page, annotation appearance, form or pattern cell of content
// against an OutputDev. The content is tokenised by a ContentLexer and each
// operator is looked up in the operator table, its operands checked, and
// handed to its handler, which updates the GfxDrawState and tells the
// device. The page display constructs one interpreter per drawing.
#include <cstdint>
#include <memory>
#include <vector>

#include "content/ContentOpTable.h"
#include "core/DynStringPtr.h"
#include "core/PDFValue.h"
#include "core/RefPtr.h"
#include "device/OutputDev.h"

struct AnnotBorderStyle;
class ContentLexer;
class DynString;
class Gfx8BitFont;
class EngineDocument;
class Function;
class GfxColorSpace;
class GfxDrawState;
class GfxAxialShading;
class GfxExtGState;
class GfxFont;
class GfxFormXObject;
class GfxFunctionShading;
class GfxGouraudTriangleShading;
class GfxOp;
class GfxImageXObject;
class GfxOpList;
class GfxPatchMeshShading;
class GfxPathData;
class GfxPattern;
class GfxRadialShading;
class GfxResourceScope;
class GfxShading;
class GfxShadingPattern;
class GfxTilingPattern;
class GfxXObject;
struct ColorValue;
struct ShadingPatch;
class OptContentMembership;
class Stream;
class XRefTable;

namespace tavro {
using ColorSpacePtr = RefPtr<GfxColorSpace>;
using OpListPtr = RefPtr<GfxOpList>;
}  // namespace tavro

// How an interpreter uses the document's recorded operator lists (the
// numbers are the page display's op-list modes).
enum class RecordMode : int {
    Direct = -1,       // never: every content is dispatched directly
    ReplayCached = 0,  // a cached list is replayed, else the content is dispatched directly
    Record = 1,        // a cached list is replayed, else one is recorded and cached
};
// The mode an op-list mode stands for: below 0, 0, above 0.
RecordMode RecordModeOf(int opListMode);

// What ContentInterpreter::drawForm runs: a form's content (or a soft-mask
// group, an annotation appearance or a pattern cell) with its resources
// inside matrix and the box clip, optionally as a transparency group; the
// soft-mask fields go to OutputDev::applySoftMask.
struct FormDrawing {
    const PDFValue *content = nullptr;
    GfxResourceScope *resources = nullptr;  // required
    const double *matrix = nullptr;         // six values
    const double *box = nullptr;            // x0, y0, x1, y1
    bool transparencyGroup = false;
    bool softMask = false;
    GfxColorSpace *blendSpace = nullptr;
    bool isolated = false;
    bool knockout = false;
    bool alpha = false;
    Function *transfer = nullptr;
    const int32_t *backdrop = nullptr;
};

// The clip W or W* leaves pending for the next path painting operator.
enum class ClipMode : int { None = 0, NonZero = 1, EvenOdd = 2 };

class ContentInterpreter {
public:
    // Errors counted in one dispatch loop after which the content is given
    // up.
    static constexpr int kMaxErrors = 100;
    // The abort callback is asked when this many operators ran since the
    // last time.
    static constexpr int kAbortCheckInterval = 10;
    // Operand slots of the dispatch loop (the lexer fills at most 32).
    static constexpr int kOperandSlots = 33;
    // Forms (and Type 3 glyph procedures) nested deeper than this are not
    // drawn.
    static constexpr int kMaxFormNesting = 100;
    // Soft-mask groups nested deeper than this are ignored.
    static constexpr int kMaxSoftMaskNesting = 20;

    // resources is required (possibly without tables): the interpreter
    // takes a reference. pageBox and cropBox are x1, y1, x2, y2; cropBox may
    // be null.
    ContentInterpreter(EngineDocument *doc, OutputDev *out, int pageNum, GfxResourceScope *resources,
                       const double *pageBox, const double *cropBox, int rotate, RecordMode recordMode,
                       AbortCheckFn abortCheck, void *abortData, double hDPI, double vDPI);
    ~ContentInterpreter();
    ContentInterpreter(const ContentInterpreter &) = delete;
    ContentInterpreter &operator=(const ContentInterpreter &) = delete;

    // contents: a reference, a stream or an array of streams. With a current
    // list the list is replayed instead (and contents not read). flush asks
    // for OutputDev::flushDrawing after direct dispatch.
    void run(const PDFValue *contents, int flush);
    // The recorded list of contents keyed by ref, from the document's cache
    // or recorded now under the xref lock (scope, when given, is entered
    // while recording); null (ReplayCached and not cached, or the recording
    // was aborted).
    tavro::OpListPtr getOpList(ObjRef ref, const PDFValue *contents, GfxResourceScope *scope);
    // Records contents into a new list under ref, cached nowhere (scope, when
    // given, is entered while recording); null when the drawing was
    // cancelled.
    tavro::OpListPtr recordContent(ObjRef ref, const PDFValue *contents, GfxResourceScope *scope);
    // The list being recorded, or null when operators act at once.
    bool isRecording() const { return currentList != nullptr; }
    // Appends to the list being recorded.
    void record(std::unique_ptr<GfxOp> op);
    // Runs the operators of the active lexer.
    void dispatchLoop(int flush);
    // The number of leading operands to drop, or -1 to skip the operator.
    int checkArgs(const char *name, const ContentOpEntry *entry, PDFValue *args, int count);
    // The lexer's stream position, -1 when no content is being read.
    int64_t getPosition() const;

    // --- resource scopes, innermost first
    void enterResourceScope(GfxResourceScope *scope);
    void leaveResourceScope();
    // Lookups walk the scopes from the innermost; the font ones add no
    // reference, the others add one for the caller.
    GfxFont *lookupFont(const char *tag);
    GfxFont *lookupFontByRef(int32_t num, int32_t gen);
    tavro::ColorSpacePtr lookupColorSpace(const char *name);
    GfxPattern *lookupPattern(const char *name);
    OptContentMembership *lookupProperties(const char *name);

    // Marked content kinds.
    enum MarkedKind : int { markedOptional = 0, markedReplacement = 1, markedOther = 3 };
    // BMC/BDC and EMC: optional content hides what it encloses, replacement
    // text reaches the device. Takes nothing over.
    void beginMarkedContent(int kind, OptContentMembership *membership, const uint32_t *text, int length);
    void endMarkedContent();

    // q and Q: saves or restores the state and tells the device. A Q with
    // nothing saved changes no state but still pops the device.
    void saveState();
    void restoreState();
    // Nested content runs on a detached copy of the state, so its Q can never
    // pop what was saved before it: open gives the state to hand back to
    // close, which unwinds whatever the content left pushed.
    std::unique_ptr<GfxDrawState> openStateBracket();
    void closeStateBracket(std::unique_ptr<GfxDrawState> saved);

    void drawForm(const FormDrawing &form);
    // An annotation's appearance placed on its rectangle (default user space
    // of the page), or without one its border stroked.
    void drawAnnotation(GfxFormXObject *form, const AnnotBorderStyle *border, bool noRotate, double xMin, double yMin,
                        double xMax, double yMax);

    // Do, at once or at replay.
    void drawXObject(GfxXObject *xObject);
    void drawImageXObject(GfxImageXObject *image);
    void drawFormXObject(GfxFormXObject *form);
    // An inline image over stream (the inline data at once, the recorded
    // data at replay).
    void drawInlineImage(GfxImageXObject *image, Stream *stream);

    // gs and the soft-mask group it may bring.
    void applyExtGState(GfxExtGState *extGState);
    void drawSoftMask(GfxFormXObject *group, bool alpha, Function *transfer, const int32_t *backdrop,
                      int backdropCount);
    // The replay of recorded painting operators: the path is painted (when
    // content is visible) and clipped to (clip mode 1 or 2), then the
    // state's own path is put back.
    void strokeRecordedPath(GfxPathData *path, ClipMode clipMode);
    void fillRecordedPath(GfxPathData *path, bool evenOdd, ClipMode clipMode);
    void fillStrokeRecordedPath(GfxPathData *path, bool evenOdd, ClipMode clipMode);
    // The three above, and the recorded n (nothing painted).
    void paintRecordedPath(GfxPathData *path, bool fill, bool evenOdd, bool stroke, ClipMode clipMode);
    // The next text-showing operator tells the device about the font.
    void setFontUpdatePending() { fontUpdatePending = true; }

    // --- text operators and showing (ContentTextOps.cpp)
    void handleBeginText();
    void handleEndText();
    void handleSetCharSpacing(PDFValue *args);
    void handleSetWordSpacing(PDFValue *args);
    void handleSetHorizScaling(PDFValue *args);
    void handleSetTextLeading(PDFValue *args);
    void handleSetFont(PDFValue *args);
    void handleSetTextRender(PDFValue *args);
    void handleSetTextRise(PDFValue *args);
    void handleTextMove(PDFValue *args);
    void handleTextMoveSet(PDFValue *args);
    void handleSetTextMatrix(PDFValue *args);
    void handleTextNextLine();
    void handleShowText(PDFValue *args);
    void handleMoveShowText(PDFValue *args);
    void handleMoveSetShowText(PDFValue *args);
    void handleShowSpaceText(PDFValue *args);
    // font may be null (the font is cleared); adds no reference.
    void setFont(GfxFont *font, double size);
    void showText(const DynString *s);
    void moveShowText(const DynString *s);
    void moveSetShowText(double wordSpacing, double charSpacing, const DynString *s);
    void showSpaceText(const PDFValue *array);
    // The recorded TJ: kinds 1 take the next number, 0 the next string.
    void replayShowSpaceText(const double *numbers, int numberCount, const tavro::DynStringPtr *strings,
                             int stringCount, const uint8_t *kinds, int kindCount);
    void showGlyphRun(const DynString *s);
    void countHiddenText(const DynString *s);

    GfxDrawState *getState() const { return state.get(); }
    OutputDev *getOutputDev() const { return outputDev; }
    EngineDocument *getDocument() const { return document; }
    XRefTable *getXRef() const { return xref; }
    void setCurrentList(GfxOpList *list) { currentList = list; }
    GfxOpList *getCurrentList() const { return currentList; }
    RecordMode getRecordMode() const { return recordMode; }
    bool isContentVisible() const { return contentVisible; }
    int getCompatDepth() const { return compatDepth; }
    const double *getPatternBaseMatrix() const { return patternBaseMatrix; }
    AbortCheckFn getAbortCheck() const { return abortCheck; }
    void *getAbortData() const { return abortData; }

    // --- shadings (ContentShading*.cpp): the device is offered each shading
    // first; otherwise it is approximated by solid pieces through fillPath.
    void handleShFill(PDFValue *args);
    // sh, and the replay of a recorded sh.
    void paintShading(GfxShading *shading);
    void paintFunctionShading(GfxFunctionShading *shading);
    void paintAxialShading(GfxAxialShading *shading);
    void paintRadialShading(GfxRadialShading *shading);
    void paintGouraudShading(GfxGouraudTriangleShading *shading);
    void paintPatchMeshShading(GfxPatchMeshShading *shading);
    // The fill of shading types 1 to 7 (others paint nothing).
    void paintShadingByType(GfxShading *shading);
    // colors: the corners (x0, y0), (x0, y1), (x1, y0), (x1, y1).
    void paintFunctionCell(GfxFunctionShading *shading, const ColorValue *colors, int depth, double x0, double y0,
                           double x1, double y1);
    void paintGouraudTriangle(const ColorValue &c0, const ColorValue &c1, const ColorValue &c2, int compCount,
                              int depth, double x0, double y0, double x1, double y1, double x2, double y2);
    // shading turns parametric corner values into colours.
    void paintPatch(GfxPatchMeshShading *shading, const ShadingPatch &patch, int compCount, int depth);

    // --- pattern fills (ContentPatternFill.cpp)
    void paintPatternFill(bool evenOdd);
    void paintPatternStroke();
    void fillImageMaskWithPattern(PDFValue *stream, int width, int height, bool invert, bool inlineImage);
    // text: the area is the current (text) clip, not the current path.
    void paintTilingPattern(GfxTilingPattern *pattern, bool stroke, bool evenOdd, bool text);
    void paintShadingPattern(GfxShadingPattern *pattern, bool stroke, bool evenOdd, bool text);

private:
    // Calls the handler of a table row.
    void execute(ContentOpHandler handler, PDFValue *args, int count);
    // Ends a path painting operator: applies a pending clip and clears the
    // path.
    void endPath();
    // Clips to the rectangle x0, y0, x1, y1 (user space).
    void clipToBox(const double *box);
    // Replays the current list.
    void replay(GfxOpList *list);
    void opConcat(PDFValue *args);
    void opBeginImage();
    void opSetLineDash(PDFValue *args);
    void opBeginMarkedContent(PDFValue *args, int count);
    void opMarkPoint(PDFValue *args, int count);
    void opSetExtGState(PDFValue *args);
    void opSetDeviceColor(bool stroke, PDFValue *args, int count);
    void opSetColorSpace(bool stroke, PDFValue *args);
    void opSetColor(bool stroke, PDFValue *args, int count);
    void opSetColorN(bool stroke, PDFValue *args, int count);
    void opXObject(PDFValue *args);
    void opEndPath();
    // The recorded list of a form (or soft-mask group or appearance), null
    // to draw it directly; *skip when nothing is to be drawn.
    tavro::OpListPtr formOpList(GfxFormXObject *form, bool *skip);
    void paintPath(bool close, bool fill, bool evenOdd, bool stroke);
    // Text showing steps.
    bool beginShowing(const char *noFontMessage);
    // Shows one string, or only counts it inside hidden content.
    void showOneString(const DynString *s);
    void shiftText(double n, int wMode);
    void showGlyphCalls(GfxFont *font, const DynString *s, int wMode, double riseX, double riseY);
    void showWholeString(GfxFont *font, const DynString *s, int wMode);
    void showType3Glyphs(Gfx8BitFont *font, const DynString *s, double riseX, double riseY);
    void runGlyphProcedure(Gfx8BitFont *font, int code);
    void fillTextWithPattern(double x0, double y0, double riseX, double riseY);
    // The painting of the state's current path, content visible.
    void paintCurrentPath(bool fill, bool evenOdd, bool stroke);
    // Applies a NonZero or EvenOdd clip to the state's path.
    void clipCurrentPath(ClipMode clipMode);

    RecordMode recordMode;
    GfxOpList *currentList = nullptr;
    EngineDocument *document;
    XRefTable *xref;
    OutputDev *outputDev;
    bool printCommands;
    std::vector<GfxResourceScope *> resourceScopes;  // innermost at the back
    int operatorCount = 0;
    std::unique_ptr<GfxDrawState> state;
    bool fontUpdatePending = false;
    ClipMode pendingClip = ClipMode::None;
    int compatDepth = 0;
    double patternBaseMatrix[6] = {1, 0, 0, 1, 0, 0};
    int nestingDepth = 0;
    // Inside a Type 3 glyph procedure, and after its d1: the glyph is a
    // shape drawn in the colour in force, its colour operators ignored.
    int glyphProcedureDepth = 0;
    bool glyphUncolored = false;
    // Object numbers of the forms being drawn (-1 for a form that is no
    // reference), outermost first.
    std::vector<int32_t> formStack;
    bool contentVisible = true;
    struct MarkedEntry {
        int kind;
        bool savedVisible;
    };
    std::vector<MarkedEntry> openMarkedContent;
    ContentLexer *lexer = nullptr;
    AbortCheckFn abortCheck;
    void *abortData;
};
