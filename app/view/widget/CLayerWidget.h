#pragma once
// The "WIDGET" layer: the document's form fields made usable on a page
// window. It finds the widget under the mouse, keeps one widget focused,
// opens the in-place text editor over a text field and feeds it the view's
// input, toggles check boxes and radio buttons with press feedback, runs
// the widgets' actions, commits edited values through the book's form
// model with their format and the form's calculation order, moves the
// focus in tab order over all pages, and paints the field tints, the focus
// frame, placeholder texts and the open editor.
//
// Split by concern: CLayerWidget.cpp (binding, focus, editing, commit),
// CLayerWidgetInput.cpp (mouse, keys, buttons, pre-translation, events),
// CLayerWidgetPaint.cpp (drawing), WidgetTabOrder.cpp (hit test and tab
// order), CLayerWidgetChoice.cpp (the combo and list editors),
// CLayerWidgetForm.cpp (the form-wide events and commands: form data in
// and out, highlight, flattening, submit actions, the quiz commands of the
// page, flashing a widget), CLayerWidgetPen.cpp (pen fields).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "document/FieldFlags.h"
#include "ui/core/Geometry.h"
#include "ui/core/Timers.h"
#include "view/CLayerBase.h"

class CAnnotTextCombo;
class CAnnotTextEdit;
class CAnnotTextList;
class LinkSubmitForm;
class CFormModel;
class PageAnnotation;
class PageAnnotEditor;

namespace tavro {
class CTestWidgetManager;
class CTintBitmap;
struct WidgetPlaceholder;
class PenWindow;
}  // namespace tavro

namespace tavro {
// The system arrow (IDC_ARROW) the book shows over a widget.
constexpr int kCursorArrow = 32512;
}  // namespace tavro

// The layer's name in the view's list.
constexpr char16_t kWidgetLayerName[] = u"WIDGET";

class CLayerWidget : public CLayerBase {
public:
    CLayerWidget(CPDFBook *book, plat::Window *view);
    ~CLayerWidget() override;

    void Attach(CPDFBook *book, plat::Window *view) override;
    void Deselect() override;
    int Show(bool show) override;
    void Draw(tavro::ViewDC *dc) override;
    bool OnLButtonDown(unsigned flags, tavro::BookPoint point) override;
    bool OnMouseMove(unsigned flags, tavro::BookPoint point) override;
    bool OnLButtonUp(unsigned flags, tavro::BookPoint point) override;
    bool OnLButtonDblClk(unsigned flags, tavro::BookPoint point) override;
    bool OnScroll(int dx, int dy, bool doScroll) override;
    int OnDocEvent(uint32_t code, intptr_t arg) override;
    bool OnKeyDown(unsigned key, unsigned repeat, unsigned flags) override;
    bool OnKeyUp(unsigned key, unsigned repeat, unsigned flags) override;
    bool PreTranslateMessage(const tavro::ViewMessage &msg) override;
    bool OnCmdMsg(int id) override;
    bool OnUpdateCmd(int id, tavro::CmdUI &ui) override;
    // Called before the form model the layer holds goes away.
    virtual void ReleaseForm();
    // Takes the book's form once the view attached an open document (512)
    // or its download ended (37); every attach is followed by one binding.
    void BindForm();
    bool IsFormBound() const { return m_formBound; }

    // Object number of the widget under a client point, 0 when none.
    int HitTest(bool forHover, tavro::BookPoint point);
    void SetFieldFocus(int widget);
    bool OpenEditor(int widget);
    void EndEdit(bool cancel);
    void CommitEdit();
    void DestroyEditors();
    int FindNextWidget(int widget, bool wrapOnStartPage);
    int FindPrevWidget(int widget);
    int FindWidgetOfField(const std::u16string &name);
    void ScrollToPageRect(int page, const double *rect);
    bool InvalidateWidget(int widget);
    bool InvalidateField(int field);

    // The form-wide side.
    // Outlines the widget five times, 100 ms apart, into the view's buffer.
    void FlashWidget(int widget);
    // The form flattened after the required-field check: 1 when flattened.
    int FlattenFormData();
    // The first shown widget of a required field without a value, by pages
    // and their annotation lists; 0 when none.
    int FindEmptyRequiredField();
    void GoToField(const std::u16string &name);
    bool GetShowFocusFrame() const { return m_showFocusFrame; }
    bool IsFlashing() const { return m_flashTimer != 0; }
    // The pen field's drawing placed as an image on its writing area, its
    // placement id added to the field's list; with clear, the field's
    // list emptied instead.
    void CommitPenInk(bool clear);
    tavro::PenWindow *GetPenWindow() const { return m_penWindow.get(); }
    bool IsPenOpen() const { return m_penActive; }

    int GetFocusedWidget() const { return m_focusedWidget; }
    bool IsEditorOpen() const { return m_activeEditor != nullptr || m_activeList != nullptr; }
    CAnnotTextEdit *GetTextEditor() const { return m_textEditor.get(); }
    CAnnotTextCombo *GetComboEditor() const { return m_comboEditor.get(); }
    CAnnotTextList *GetListEditor() const { return m_listEditor.get(); }
    void SetHighlightFields(bool on) { m_highlightFields = on; }
    bool GetHighlightFields() const { return m_highlightFields; }

private:
    // What the layer reads of a widget and its field.
    struct WidgetFacts {
        int widget = 0;
        int field = -1;
        int index = -1;  // within the field's widgets
        int page = 0;
        int32_t flags = 0;
        std::string type;
        double rect[4] = {0, 0, 0, 0};
    };

    // The book, its renderer's document and form-filling right, and the
    // form bound: input and editing work only then.
    bool IsActive() const;
    bool HandTool() const;
    // The widget's field, page, flags and type; false when it has none.
    bool Facts(int widget, WidgetFacts *facts) const;
    // The engine annotation of a widget (its page's list), or null.
    PageAnnotation *WidgetAnnot(int page, int widget) const;
    // Runs a trigger's action of the widget ("" the main action).
    void RunAction(int page, int widget, const char *trigger, const char *eventName);
    // Turns a check box or radio button as a click does; true when the
    // document changed.
    bool ToggleButton(const WidgetFacts &facts);
    void MarkModified();
    bool CandidateForTab(int index) const;
    int ScanPage(int page, int from, int step, int skip) const;
    // The focus change asked for while the layer painted.
    void FlushPendingFocus();
    // Event 2: a focused widget whose page left the shown pages loses the
    // focus, its edit written.
    void EndEditOffView();
    void PaintPage(tavro::ViewDC *dc, int page);
    // The placeholder of an empty text field with Contents (a page
    // selected), into out.
    void ReadPlaceholder(int index, int field, const plat::ui::Rect &device, int viewRotation,
                         std::vector<tavro::WidgetPlaceholder> *out);

    // --- choice fields (CLayerWidgetChoice.cpp)
    // Loads the combo (into *edit) or the list editor; true when one opened.
    bool OpenChoiceEditor(const WidgetFacts &facts, PageAnnotation *annot, CAnnotTextEdit **edit);
    // Commits an open combo or list editor; false when neither is open.
    bool CommitChoice(const WidgetFacts &facts);
    void EndListEdit(bool cancel);
    // The list editor's and the drop-down's input; true when taken.
    bool PreTranslateChoice(const tavro::ViewMessage &msg);
    void PaintChoiceEditors(tavro::ViewDC *dc);
    // A quiz pair line: no combo button, no editor.
    bool IsQuizLine(int widget) const;
    // The form-wide events and commands; false for one they do not take.
    bool OnFormEvent(uint32_t code, intptr_t arg, int *result);
    bool RunFormCommand(int id);
    bool UpdateFormCommand(int id, tavro::CmdUI &ui);
    // Open, the renderer granting changes, the book not locked.
    bool CanChangeForm() const;
    void SubmitAsFile(const LinkSubmitForm &action);
    // Event 227: display texts through the fields' formats again.
    void Reformat(intptr_t arg);
    void CheckPageAnswers();
    void ClearPageAnswers();
    void PaintFlash(tavro::ViewDC *dc);
    void StopFlash();
    // The pen window over a pen field's writing area (CLayerWidgetPen.cpp).
    bool OpenPenWindow(const WidgetFacts &facts);
    void ClosePenWindow();
    // The open pen window over its writing area where the page now is.
    void PlacePenWindow();
    // Event 208: the images the window's list names taken off, the field
    // emptied and the window opened again.
    void OnPenCleared();

    PageAnnotEditor *m_editingService = nullptr;
    CFormModel *m_formModel = nullptr;
    tavro::CTestWidgetManager *m_quizManager = nullptr;
    bool m_formBound = false;
    bool m_painting = false;
    bool m_highlightFields = true;
    bool m_showFocusFrame = true;
    bool m_committing = false;
    int m_focusedWidget = 0;
    int m_pendingFocus = 0;
    std::unique_ptr<CAnnotTextEdit> m_textEditor;
    std::unique_ptr<CAnnotTextCombo> m_comboEditor;
    std::unique_ptr<CAnnotTextList> m_listEditor;
    // The text or combo editor open, or the list editor open.
    CAnnotTextEdit *m_activeEditor = nullptr;
    CAnnotTextList *m_activeList = nullptr;
    std::unique_ptr<tavro::CTintBitmap> m_normalTint, m_requiredTint;
    // The widget being flashed: its device rectangle and the frame shown
    // (1 to 5, 0 none).
    plat::TimerId m_flashTimer = 0;
    plat::ui::Rect m_flashRect;
    int m_flashFrame = 0;
    std::unique_ptr<tavro::PenWindow> m_penWindow;
    bool m_penActive = false;
    // The open pen window's page and writing area (page space).
    int m_penPage = 0;
    double m_penArea[4] = {0, 0, 0, 0};
};

namespace tavro {

// The widget layer in place of the "WIDGET" placeholder of a layer list.
void InstallWidgetLayer(std::vector<std::unique_ptr<CLayerBase>> *layers, CPDFBook *book, plat::Window *window);

}  // namespace tavro
