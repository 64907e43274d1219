#pragma once
// Runs one page, annotation appearance, form or pattern cell of content
// against an OutputDev. The content is tokenised by a ContentLexer and each
// operator is looked up in the operator table, its operands checked, and
// handed to its handler, which updates the GfxDrawState and tells the
// device. The page display constructs one interpreter per drawing.
#include <cstdint>
#include <vector>

#include "content/ContentOpTable.h"
#include "core/PDFValue.h"
#include "raster/OutputDev.h"

class ContentLexer;
class DynString;
class Gfx8BitFont;
class EngineDocument;
class GfxColorSpace;
class GfxDrawState;
class GfxFont;
class GfxOpList;
class GfxPattern;
class GfxResourceScope;
class OptContentMembership;
class XRefTable;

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

    // resources is required (possibly without tables): the interpreter
    // takes a reference. pageBox and cropBox are x1, y1, x2, y2; cropBox may
    // be null. recordMode below 0 never uses recorded lists.
    ContentInterpreter(EngineDocument *doc, OutputDev *out, int pageNum, GfxResourceScope *resources,
                       const double *pageBox, const double *cropBox, int rotate, int recordMode,
                       AbortCheckFn abortCheck, void *abortData, double hDPI, double vDPI);
    ~ContentInterpreter();
    ContentInterpreter(const ContentInterpreter &) = delete;
    ContentInterpreter &operator=(const ContentInterpreter &) = delete;

    // contents: a reference, a stream or an array of streams. flush asks for
    // OutputDev::flushDrawing after direct dispatch.
    void run(const PDFValue *contents, int flush);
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
    GfxColorSpace *lookupColorSpace(const char *name);
    GfxPattern *lookupPattern(const char *name);
    OptContentMembership *lookupProperties(const char *name);

    // Marked content kinds.
    enum MarkedKind : int { markedOptional = 0, markedReplacement = 1, markedOther = 3 };
    // BMC/BDC and EMC: optional content hides what it encloses, replacement
    // text reaches the device. Takes nothing over.
    void beginMarkedContent(int kind, OptContentMembership *membership, const uint32_t *text, int length);
    void endMarkedContent();

    // q and Q: saves or restores the state and tells the device.
    void saveState();
    void restoreState();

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
    void replayShowSpaceText(const double *numbers, int numberCount, DynString *const *strings, int stringCount,
                             const uint8_t *kinds, int kindCount);
    void showGlyphRun(const DynString *s);
    void countHiddenText(const DynString *s);

    GfxDrawState *getState() const { return state; }
    OutputDev *getOutputDev() const { return outputDev; }
    EngineDocument *getDocument() const { return document; }
    XRefTable *getXRef() const { return xref; }
    void setCurrentList(GfxOpList *list) { currentList = list; }
    GfxOpList *getCurrentList() const { return currentList; }
    int getRecordMode() const { return recordMode; }
    bool isContentVisible() const { return contentVisible; }
    int getCompatDepth() const { return compatDepth; }
    const double *getPatternBaseMatrix() const { return patternBaseMatrix; }
    AbortCheckFn getAbortCheck() const { return abortCheck; }
    void *getAbortData() const { return abortData; }

private:
    // Calls the handler of a table row.
    void execute(ContentOpHandler handler, PDFValue *args, int count);
    // Ends a path painting operator: applies a pending clip and clears the
    // path.
    void endPath();
    void opConcat(PDFValue *args);
    void opBeginImage();
    void opSetLineDash(PDFValue *args);
    void opBeginMarkedContent(PDFValue *args, int count);
    void opMarkPoint(PDFValue *args, int count);
    void paintPath(bool close, bool fill, bool evenOdd, bool stroke);
    // Text showing steps.
    bool beginShowing(const char *noFontMessage);
    void shiftText(double n, int wMode);
    void showGlyphCalls(GfxFont *font, const DynString *s, int wMode, double riseX, double riseY);
    void showWholeString(GfxFont *font, const DynString *s, int wMode);
    void showType3Glyphs(Gfx8BitFont *font, const DynString *s, double riseX, double riseY);
    void runGlyphProcedure(Gfx8BitFont *font, int code);
    void fillTextWithPattern(double x0, double y0, double riseX, double riseY);
    // A detached copy of the state becomes current; gives the kept state.
    GfxDrawState *openStateBracket();
    // Undoes what the bracket left pushed and makes the kept state current.
    void closeStateBracket(GfxDrawState *kept);

    int recordMode;
    GfxOpList *currentList = nullptr;
    EngineDocument *document;
    XRefTable *xref;
    OutputDev *outputDev;
    bool printCommands;
    std::vector<GfxResourceScope *> resourceScopes;  // innermost at the back
    int operatorCount = 0;
    GfxDrawState *state = nullptr;
    bool fontUpdatePending = false;
    int pendingClip = 0;
    int compatDepth = 0;
    double patternBaseMatrix[6] = {1, 0, 0, 1, 0, 0};
    int nestingDepth = 0;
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
