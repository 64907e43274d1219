#pragma once
// The in-place rich-text editor of free-text annotations. It has no window
// of its own: the annotation layer owns it, hands it the view's input and
// has it draw into the view's back buffer; its "window rectangle" is a
// rectangle of the view's client area. After every change the text is laid
// out by building the annotation's appearance from the edited rich text,
// so what shows while editing is what will be saved; the character, line
// and frame boxes of that build place the caret and the selection.
//
// Split by concern: CAnnotRichTextEdit.cpp (construction, coordinates,
// layout, placement, caret), CAnnotRichTextEditOpen.cpp (opening, closing,
// read-outs), CAnnotRichTextEditText.cpp (undo chain, text operations,
// keys, commands), CAnnotRichTextEditMouse.cpp (positions from points,
// mouse, input-method composition), CAnnotRichTextEditPaint.cpp (drawing).
#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_set>
#include <vector>

#include "annotations/richedit/ArteUndo.h"
#include "annotations/richedit/EditorCaret.h"
#include "book/BookGeometry.h"
#include "core/PDFValue.h"
#include "geometry/PlaneGeometry.h"
#include "ui/core/Geometry.h"
#include "ui/core/Timers.h"
#include "view/ViewConstants.h"
#include "view/ViewDC.h"

class CDocUpdateEditor;
class CPDFBook;
class CTavroAnnotation;
class PageAnnotation;
class PageAnnotEditor;
class CRichTextDoc;
class CRichTextStyle;

namespace plat {
class Clipboard;
class Window;
}  // namespace plat
namespace tavro {
class FontManager;
}

// The editor asks its owner to end the editing (lParam: the editor), or
// tells it the caret moved (lParam 0); the number the book names after
// its other use.
constexpr int DOC_EVENT_EDITOR_DONE = DOC_EVENT_EDITOR_CHANGED;
// The editor's control identifier and name in the view.
constexpr int kRichTextEditId = 29999;
constexpr char16_t kRichTextEditName[] = u"AnnotTextEdit";

// A dictionary value the editor owns: PDFValue frees nothing itself, so
// the value is cleared with it.
struct ClearedValueDelete {
    void operator()(PDFValue *v) const {
        v->clear();
        delete v;
    }
};
using OwnedPDFValue = std::unique_ptr<PDFValue, ClearedValueDelete>;

// The hit test's answers.
constexpr int HTTRANSPARENT = -1;
constexpr int HTCLIENT = 1;

// The input-method messages the view forwards.
enum class ImeMessage { StartComposition, Composition, EndComposition };

class CAnnotRichTextEdit {
public:
    explicit CAnnotRichTextEdit(CPDFBook *book);
    virtual ~CAnnotRichTextEdit();
    CAnnotRichTextEdit(const CAnnotRichTextEdit &) = delete;
    CAnnotRichTextEdit &operator=(const CAnnotRichTextEdit &) = delete;

    // The view the editor lies over (its parent): client rectangle,
    // invalidation and the document events go there.
    void Create(plat::Window *view, const plat::ui::Rect &rect);
    plat::Window *GetParent() const { return m_view; }

    // --- opening and closing
    // With an annotation: opens on it; dict (taken over, may be null) is
    // the dictionary of an annotation not yet in its page's list; baseline
    // (4 numbers) may be null. Without one: closes.
    virtual void LoadFromAnnot(PageAnnotation *annot, OwnedPDFValue dict, const double *baseline);
    // A temporary free text over a captured text block (the document is
    // taken over); rect is grown in place by the margin.
    void OpenTextBlock(int page, double *rect, const double *baseline, int rotation, std::unique_ptr<CRichTextDoc> doc);
    virtual bool IsModified() const;
    // Draws the editor onto the view's back buffer.
    virtual void Paint(tavro::ViewDC *dc);
    bool IsOpen() const { return m_annot != nullptr; }

    // --- layout and placement
    int LayoutText(int finalize);
    int SetCells(const RichTextCell *cells, int count);
    void UpdatePlacement(int force);
    void InvalidateBox(int dx, int dy, int update);
    void Repaint();
    int SetCaret(int pos);
    int SetCaretFromPoint(tavro::BookPoint point);
    void UpdateCaret(int scroll);
    void ScrollCaretIntoView();
    // The caret quad in client coordinates; false when there is none.
    bool GetCaretQuad(TQuad *quad);

    // --- read-outs for the owner
    void RestoreSavedAppearance();
    std::u16string GetPlainText() const;
    TQuad GetTextBounds() const;
    CRichTextDoc *GetDocument() const { return m_doc.get(); }
    const double *GetBaselineBox() const { return m_baselineBox.get(); }
    const double *GetAnnotRect() const { return m_annotRect; }
    PageAnnotation *GetAnnot() const { return m_annot; }
    // The dictionary being edited (the editor's own copy).
    const PDFValue *GetDict() const { return m_dict.get(); }
    const double *GetTextBox() const { return m_textBox; }
    const double *GetFirstLineBox() const { return m_firstLineBox; }
    // The frame of the laid-out text, text space.
    const double *GetFrameBox() const { return m_frameBox; }
    int GetLineCount() const { return int(m_lineRanges.size()); }
    int GetAnnotIndex() const { return m_annotIndex; }
    bool IsTypewriter() const { return m_typewriter != 0; }
    bool IsClosing() const { return m_closing != 0; }
    // The editor's rectangle in the view.
    plat::ui::Rect WindowRect() const { return m_windowRect; }
    bool IsVisible() const { return m_visible; }
    void Show(bool show);
    int GetAnchor() const { return m_anchor; }
    int GetCaretPos() const { return m_caret; }
    bool IsComposing() const { return m_composing != 0; }

    // --- undo chain
    void PushUndo(std::unique_ptr<ARTE_Undo> record);
    void CommitUndo();
    void DropEmptyUndo();
    void Undo();
    void Redo();
    void ClearUndo();
    bool CanUndo() const { return m_currentUndo && m_currentUndo->previous && !m_closing; }
    bool CanRedo() const { return m_currentUndo && m_currentUndo->next && !m_closing; }

    // --- text operations
    int InsertChar(int position, char16_t ch);
    int ReplaceRange(int start, int end, const std::u16string &text);
    int DeleteRange(int a, int b);
    int DeleteCharAt(int position);
    void DeleteAtCaret(unsigned key);
    void MoveCaret(int characters, int lines, bool extend);
    int ClampCaretPos(int position, bool atLineEnd);
    int PosFromPoint(tavro::BookPoint point, int *atLineEnd);
    int LineOfPos(int position, bool preferPrevious) const;
    int LineFromY(double y) const;
    int PosInLine(int line, bool excludeFinalLineFeed, int *atLineEnd, double x) const;

    // --- input from the view (client points)
    void OnChar(char16_t ch);
    void OnKeyDown(unsigned key, unsigned modifiers);
    // What the owner forwards while the editor is open; true when taken.
    bool PreTranslateMessage(const tavro::ViewMessage &msg);
    void OnLButtonDown(unsigned flags, tavro::BookPoint point);
    void OnMouseMove(unsigned flags, tavro::BookPoint point);
    void OnLButtonUp(unsigned flags, tavro::BookPoint point);
    void OnLButtonDblClk(unsigned flags, tavro::BookPoint point);
    void SelectParagraphAt(tavro::BookPoint point, bool shift);
    // flags: the GCS_ kinds the message carries; 1 when handled.
    int OnImeMessage(ImeMessage message, int flags);
    void OnSetFocus();
    // keepsEditing: the focus went to a window of the focus-keeping list.
    void OnKillFocus(bool keepsEditing);
    int OnNcHitTest(tavro::BookPoint point);
    bool HasCapture() const { return m_dragMode != 0; }
    // Commands of the editor: true when run; the update answers whether
    // the editor has a handler.
    bool OnCommand(int id);
    bool OnUpdateCommand(int id, tavro::CmdUI &ui);

    // --- formats (the selected cells, or the pending style at the caret;
    // paragraph formats the touched paragraphs or a typewriter's whole text)
    std::string GetSelectionFontName() const;
    double GetSelectionFontSize() const;
    // 0x00BBGGRR, each byte component x 255 rounded.
    uint32_t GetSelectionColor() const;
    int GetParagraphAlignment() const;
    void SetSelectionFontName(const char *name);
    void SetSelectionFontSize(double points);
    void SetSelectionColor(double r, double g, double b);
    void OnBold();
    void OnItalic();
    void OnUnderline();
    void OnStrikeout();
    // Each gives the number of cells restyled.
    int AdjustHorizontalScale(int delta);
    int AdjustSpacing(int delta);
    int AdjustLineHeight(int delta);
    int AdjustParagraphSpacing(int delta);
    int ClearParagraphIndent();
    int SetParagraphAlignment(int32_t align);
    // The context menu of the editing mode.
    int ContextMenu() const;

    // --- a text block's box (CAnnotRichTextEditBox.cpp)
    // What lies under a client point: kFrameText, or outside the frame the
    // band that moves (kFrameMove) or widens (kFrameWiden) the box;
    // kFrameText while frame editing is not allowed.
    int HitTestFrame(tavro::BookPoint point) const;
    // Widens the box by width (text space; negative narrows), or moves it
    // by (dx, dy) (page space), laid out and placed, undone as one step
    // when withUndo. ResizeBox gives the width change made: the box never
    // narrows past a pixel.
    double ResizeBox(double width, bool withUndo);
    void MoveBox(double dx, double dy, bool withUndo);
    // What the box records apply: the baseline and the annotation, not
    // laid out (the caller lays out).
    void ApplyBoxWidth(double width, double dx, double dy);
    void ApplyBoxMove(double dx, double dy);
    static constexpr int kFrameText = 0;
    static constexpr int kFrameMove = 2;
    static constexpr int kFrameWiden = 3;
    // The alignment an alignment command sets, -1 for another command.
    static int AlignmentOfCommand(int id);

    // --- clipboard (CAnnotRichTextEditClipboard.cpp): plain text always,
    // the rich text of an annotation, a text block's own cells.
    // The number of cells placed, 0 when none.
    int CopySelection();
    void OnEditCut();
    void OnEditPaste();
    bool CanPaste() const;

    // --- coordinate spaces
    TFPoint GetTextOrigin() const;
    TFPoint DeviceToAnnot(tavro::BookPoint p) const;
    TFPoint DeviceToText(tavro::BookPoint p) const;
    TFPoint TextToAnnot(TFPoint p) const;
    TFPoint TextToDevice(TFPoint p) const;
    TQuad TextRectToAnnotQuad(const double *r) const;
    TQuad AnnotQuadToDevice(const TQuad &q) const;
    TQuad TextRectToDevice(const double *r) const;

    // Flags the owners set before opening.
    int m_keepAsFreeText = 0;
    int m_multiLine = 1;
    int m_showFrame = 0;
    int m_passThrough = 0;
    int m_frameEditing = 0;

    // The metrics (pixels at the screen's resolution, read when used so
    // that a change of screen shows).
    static int ScreenResolution();
    static int PlacementMarginX();
    static int PlacementMarginY();
    static int HandleSize();

    // The caret blinks on the timers every this long.
    static constexpr std::chrono::milliseconds kCaretBlink{530};

private:
    using Box = std::array<double, 4>;
    using StyleTest = std::function<bool(const CRichTextStyle &)>;
    using StyleMaker = std::function<std::unique_ptr<CRichTextStyle>(const CRichTextStyle &)>;
    // A style's value of a whole-text format; firstStyle: read as the
    // document's first style.
    using ParagraphValue = std::function<int32_t(const CRichTextStyle &, bool firstStyle)>;

    // Paste helpers: true when the format gave the text.
    void PasteRange(int *first, int *last) const;
    bool PasteInternal(plat::Clipboard &clipboard);
    bool PasteRichText(plat::Clipboard &clipboard);
    bool PastePlainText(plat::Clipboard &clipboard);
    void FinishPaste(int end);

    // Format helpers (CAnnotRichTextEditFormat.cpp).
    CRichTextStyle *CaretStyle() const;
    void SelectedCells(int *first, int *end) const;
    void TouchedParagraphs(int *first, int *end) const;
    // Cells first..end-1 whose style differs get make's style, interned;
    // gives how many changed.
    int RestyleCells(int first, int end, const StyleTest &differs, const StyleMaker &make);
    // Lays out and commits a change, or drops the empty record.
    void FinishFormat(int changed);
    CRichTextStyle *PendingStyle();
    void SetPendingStyle(std::unique_ptr<CRichTextStyle> style);
    bool ReferenceFlag(int32_t CRichTextStyle::*flag) const;
    void ToggleFlag(int32_t CRichTextStyle::*flag, const char *cssName, const char *on);
    int RelativeLineHeight(const CRichTextStyle &s) const;
    int AdjustParagraphValue(ARTE_UndoFirstStyleValue::Kind kind, const ParagraphValue &value,
                             const std::function<void(CRichTextStyle &, int32_t)> &set,
                             const std::function<int32_t(int32_t)> &next);
    static int32_t StoredValue(const CRichTextStyle &s, ARTE_UndoFirstStyleValue::Kind kind);
    std::unique_ptr<ARTE_Undo> MakeFirstStyleRecord(ARTE_UndoFirstStyleValue::Kind kind, int32_t oldValue,
                                                    int32_t newValue) const;

    // Box helpers (CAnnotRichTextEditBox.cpp).
    // One screen pixel in text (and page) units.
    double PixelInText() const;
    // The frame box, for a typewriter grown to its size at opening.
    Box FrameRect() const;
    // The Ctrl+Alt(+Shift)+arrow keys: true when they were box keys.
    bool OnBoxKey(unsigned key, bool shift);
    bool StartBoxDrag(tavro::BookPoint point);
    void BoxDragStep(tavro::BookPoint point);
    void EndBoxDrag(tavro::BookPoint point);
    void ShowFrameCursor(int area);

    // Layout helpers.
    void ResetLayoutLists();
    PageAnnotEditor *Service() const { return m_service; }
    // The change-lay out-place pattern of every edit.
    void Relayout();
    // The cell box, normalised; zero when out of range.
    Box CellBox(int i) const;
    int CellCount() const;
    void FreePendingStyleUnlessAt();
    // The style a character typed at position gets, substituted when its
    // font lacks the character.
    CRichTextStyle *StyleForText(CRichTextStyle *style, const std::u16string &text);
    void SetSelection(int anchor, int caret, bool atLineEnd);
    void CollapseAt(int position);
    bool SelectionEmpty() const { return m_anchor == m_caret; }
    // The composition range is one Hangul character.
    bool ComposingHangul() const;
    void StartBlink();
    void StopBlink();
    void CloseEditor();
    // The editing service and its font manager; the update editor.
    CDocUpdateEditor *TakeServices();
    // The undo base, the first layout and the placement of an opening.
    void FinishOpening();
    void DrawSelection(tavro::ViewDC *dc);
    void DrawCaret(tavro::ViewDC *dc);
    void DrawFrame(tavro::ViewDC *dc);
    void DrawAnnotImage(tavro::ViewDC *dc);
    intptr_t SendToParent(int code, intptr_t lParam);
    void PostToParent(int code, intptr_t lParam);

    CPDFBook *m_book;
    PageAnnotEditor *m_service = nullptr;
    tavro::FontManager *m_fonts = nullptr;
    plat::Window *m_view = nullptr;
    double m_annotRect[4] = {0, 0, 0, 0};
    double m_textBox[4] = {0, 0, 0, 0};
    double m_firstLineBox[4] = {0, 0, 0, 0};
    double m_frameBox[4] = {0, 0, 0, 0};
    double m_initialFrameBox[4] = {0, 0, 0, 0};
    std::vector<Box> m_cellBoxes;
    std::vector<std::array<int32_t, 2>> m_lineRanges;
    std::vector<Box> m_layoutBoxes;
    std::vector<Box> m_lineBoxes;
    int32_t m_annotIndex = -1;
    PageAnnotation *m_annot = nullptr;
    int m_annotObjNum = 0;
    int m_page = 0;
    OwnedPDFValue m_dict;
    CTavroAnnotation *m_model = nullptr;
    std::unique_ptr<double[]> m_baselineBox;
    int m_typewriter = 0;
    int m_closing = 0;
    int m_rotation = 0;
    double m_baselineAngle = 0;
    double m_textToAnnot[4] = {1, 0, 0, 1};
    double m_annotToText[4] = {1, 0, 0, 1};
    int m_rotated = 0;
    std::unique_ptr<CRichTextDoc> m_doc;
    std::unique_ptr<CRichTextStyle> m_pendingStyle;
    int m_pendingPos = -1;
    int m_composing = 0;
    int m_anchor = 0;
    int m_caret = 0;
    int m_caretAtLineEnd = 0;
    int m_caretWidth = 0, m_caretHeight = 0;
    int m_dragMode = 0;
    // The pointer in text space at the last step of a box drag, and what
    // the drag has changed so far (its one undo record at the end).
    double m_dragAnchor[2] = {0, 0};
    double m_dragWidth = 0;
    double m_dragShift[2] = {0, 0};
    int m_verticalBaseline = 0;
    mutable std::recursive_mutex m_lock;
    PDFValue m_savedAppearance;
    std::unique_ptr<double[]> m_savedRect;
    std::unique_ptr<ARTE_Undo> m_baseUndo;
    ARTE_Undo *m_currentUndo = nullptr;
    // Triple clicks by a monotonic clock (0: none recorded).
    std::chrono::steady_clock::time_point m_lastClick{};
    std::chrono::steady_clock::time_point m_dblClick{};
    plat::ui::Rect m_windowRect{};
    bool m_visible = false;
    bool m_focused = false;
    // The caret's blink phase and its timer.
    bool m_caretShown = true;
    tavro::CaretBlink m_blink;
    // This editing run's own cells on the clipboard carry it; a new one
    // at every opening.
    uint64_t m_runToken = 0;
};
