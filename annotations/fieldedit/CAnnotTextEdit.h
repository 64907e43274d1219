#pragma once
// The in-place editor of text form fields. It has no window of its own:
// the form widget layer owns it, hands it the view's input and has it draw
// into the view's back buffer; its "window rectangle" is a rectangle of the
// view's client area. After every change the edited text is written as V
// (Contents for an annotation of no field) into a private copy of the
// widget dictionary and the widget's appearance is built from that copy,
// so what shows while typing is what the document will get; the character
// and line boxes of that build place the caret and the selection. The
// editor never writes the field: its owner reads the text back and commits
// it through the form model.
//
// Split by concern: CAnnotTextEdit.cpp (loading, appearance builds,
// geometry, caret, painting, reverting), CAnnotTextEditInput.cpp (undo
// list, typing, keys, mouse, input method, clipboard, commands).
#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "annotations/richedit/CAnnotRichTextEdit.h"
#include "core/PDFValue.h"
#include "geometry/PlaneGeometry.h"
#include "ui/core/Geometry.h"
#include "ui/core/Timers.h"
#include "view/ViewConstants.h"
#include "view/ViewDC.h"

class CFormModel;
class CPDFBook;
class CTavroAnnotation;
class PageAnnotation;
class PageAnnotEditor;

namespace plat {
class Window;
}
namespace tavro {
class FontManager;
}

class CAnnotTextEdit;

// One step of the editor's own undo list: the text after it (none until
// the step is recorded) and the selection before and after it.
class ATE_Undo {
public:
    ATE_Undo(int anchor, int caret) : selectionBefore{anchor, caret}, selectionAfter{anchor, caret} {}
    virtual ~ATE_Undo() = default;
    ATE_Undo(const ATE_Undo &) = delete;
    ATE_Undo &operator=(const ATE_Undo &) = delete;
    virtual void Undo(CAnnotTextEdit * /*editor*/) {}
    virtual void Redo(CAnnotTextEdit * /*editor*/) {}

    std::unique_ptr<ATE_Undo> next;  // owned
    ATE_Undo *previous = nullptr;
    // An emptied field records an empty text: "not recorded" is its own
    // state.
    std::optional<std::u16string> snapshot;
    int32_t selectionBefore[2];
    int32_t selectionAfter[2];
};

class CAnnotTextEdit {
public:
    explicit CAnnotTextEdit(CPDFBook *book);
    virtual ~CAnnotTextEdit();
    CAnnotTextEdit(const CAnnotTextEdit &) = delete;
    CAnnotTextEdit &operator=(const CAnnotTextEdit &) = delete;

    // The view the editor lies over: client rectangle, invalidation and
    // the document events go there.
    void Create(plat::Window *view, const plat::ui::Rect &rect);
    plat::Window *GetParent() const { return m_view; }

    // --- loading and the text
    // With an annotation: loads it; without: unloads.
    virtual void LoadFromField(PageAnnotation *annot);
    // Replaces the text and builds the appearance; the new length.
    virtual int SetText(const std::u16string &text);
    std::u16string GetText() const;
    virtual bool IsModified() const;
    // Draws the editor onto the view's back buffer.
    virtual void Paint(tavro::ViewDC *dc);
    // Puts the appearance (and, for an annotation of no field, the
    // rectangle) back as loaded.
    void RevertAppearance();
    // anchor = position clamped, caret = the end of the text.
    void SelectFrom(int position);
    // Anchor and caret at the position under a client point.
    int SetCaretAtPoint(tavro::BookPoint point);
    bool IsLoaded() const { return m_annot != nullptr; }
    PageAnnotation *GetAnnot() const { return m_annot; }
    int GetFieldIndex() const { return m_fieldIndex; }
    int GetPage() const { return m_page; }

    // --- window state
    plat::ui::Rect WindowRect() const { return m_windowRect; }
    bool IsVisible() const { return m_visible; }
    void Show(bool show);
    bool HasFocus() const { return m_focused; }

    // --- read-outs
    int GetAnchor() const { return m_anchor; }
    int GetCaretPos() const { return m_caret; }
    bool IsComposing() const { return m_composing != 0; }
    bool IsReadOnly() const { return m_readOnly != 0; }
    bool IsMultiline() const { return m_multiline != 0; }
    int GetLineCount() const { return int(m_lineRanges.size()); }
    int GetRotation() const { return m_rotation; }
    // The editing copy of the widget dictionary.
    const PDFValue *GetDict() const { return m_dict.get(); }
    // The caret quad in client coordinates; false when there is none.
    bool GetCaretQuad(TQuad *quad);
    // A character box (text space, normalised) in client coordinates.
    TQuad CharQuad(int position) const;

    // --- input from the view (client points)
    void OnChar(char16_t ch);
    virtual void OnKeyDown(unsigned key, unsigned modifiers);
    // Keys routed before the view's accelerators; true when taken.
    bool PreTranslateMessage(const tavro::ViewMessage &msg);
    virtual void OnLButtonDown(unsigned flags, tavro::BookPoint point);
    void OnMouseMove(unsigned flags, tavro::BookPoint point);
    void OnLButtonUp(unsigned flags, tavro::BookPoint point);
    void OnLButtonDblClk(unsigned flags, tavro::BookPoint point);
    bool HasCapture() const { return m_tracking != 0; }
    // flags: the GCS_ kinds the message carries; 1 when handled.
    int OnImeMessage(ImeMessage message, int flags);
    void OnSetFocus();
    // keepsEditing: the focus went to a window that keeps the edit open.
    virtual void OnKillFocus(bool keepsEditing);
    bool OnCommand(int id);
    bool OnUpdateCommand(int id, tavro::CmdUI &ui);
    // The characters put on the clipboard.
    int Copy();

    // The caret blinks on the timers every this long.
    static constexpr std::chrono::milliseconds kCaretBlink = CAnnotRichTextEdit::kCaretBlink;

protected:
    using Box = std::array<double, 4>;

    // --- text model (under m_lock)
    int InsertText(int position, const std::u16string &text);
    int DeleteRange(int a, int b);
    // Writes the text into the copy and builds the appearance; the caller
    // holds the page selection and the document lock.
    void WriteText();
    void RebuildAppearance();
    void Relayout();
    void Refresh();
    void InvalidateBox(int grow, bool update);
    void Unload();

    // --- geometry
    TFPoint TextOrigin() const;
    TFPoint DeviceToText(tavro::BookPoint p) const;
    TFPoint TextToDevice(TFPoint p) const;
    TQuad TextRectToDevice(const double *r) const;
    Box CharBox(int i) const;
    int LineOfPos(int position) const;
    int HitPosition(tavro::BookPoint point) const;
    int PosInLine(int line, double x) const;

    // --- caret
    bool ComposingHangul() const;
    void ShowCaret(bool scroll);
    void ScrollCaretIntoView();
    void StartBlink();
    void StopBlink();

    // --- undo list and steps
    void BeginStep();
    void RecordState();
    void DropEmptyStep();
    void ClearUndo();
    void Undo();
    void Redo();
    void SetSelection(int anchor, int caret);
    int Length() const { return int(m_text.size()); }
    int RoomLeft() const;
    void DeleteKey(unsigned key);
    void ReplaceSelection(const std::u16string &text);
    void Paste();
    void MoveCaret(unsigned key, bool ctrl, bool shift);

    void DrawSelection(tavro::ViewDC *dc);
    void DrawCaret(tavro::ViewDC *dc);
    void DrawAnnotImage(tavro::ViewDC *dc);
    intptr_t SendToParent(int code, intptr_t lParam);
    void PostToParent(int code, intptr_t lParam);

    CPDFBook *m_book;
    CFormModel *m_formModel = nullptr;
    PageAnnotEditor *m_service = nullptr;
    tavro::FontManager *m_fonts = nullptr;
    plat::Window *m_view = nullptr;
    double m_annotRect[4] = {0, 0, 0, 0};
    double m_layoutBox[4] = {0, 0, 0, 0};
    double m_textArea[4] = {0, 0, 0, 0};
    double m_initialTextArea[4] = {0, 0, 0, 0};
    std::vector<Box> m_charBoxes;
    std::vector<std::array<int32_t, 2>> m_lineRanges;
    int m_fieldIndex = -1;
    int m_widgetIndex = -1;
    int m_annotIndex = -1;
    int m_page = 0;
    PageAnnotation *m_annot = nullptr;
    std::unique_ptr<PDFValue> m_dict;
    CTavroAnnotation *m_model = nullptr;
    int m_multiline = 0;
    int m_readOnly = 0;
    int m_password = 0;
    int m_maxLen = 0;
    int32_t m_fieldFlags = 0;
    int m_rotation = 0;
    double m_toText[4] = {1, 0, 0, 1};
    double m_fromText[4] = {1, 0, 0, 1};
    int m_rotated = 0;
    std::u16string m_text;
    int m_composing = 0;
    int m_anchor = 0;
    int m_caret = 0;
    int m_pressAnchor = -1;
    int m_caretWidth = 0, m_caretHeight = 0;
    int m_tracking = 0;
    mutable std::recursive_mutex m_lock;
    PDFValue m_savedAppearance;
    std::unique_ptr<double[]> m_savedRect;
    std::unique_ptr<ATE_Undo> m_undoFirst;
    ATE_Undo *m_undoCurrent = nullptr;
    plat::ui::Rect m_windowRect{};
    bool m_visible = false;
    bool m_focused = false;
    bool m_caretShown = true;
    tavro::CaretBlink m_blink;
};
