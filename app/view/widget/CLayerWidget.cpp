#include "view/widget/CLayerWidget.h"

#include <algorithm>

#include "annotations/edit/EditorLocks.h"
#include "annotations/edit/PageAnnotEditor.h"
#include "annotations/edit/book/EditorAnnotService.h"
#include "annotations/fieldedit/CAnnotTextCombo.h"
#include "annotations/fieldedit/CAnnotTextEdit.h"
#include "annotations/fieldedit/CAnnotTextList.h"
#include "annotations/model/CTavroAnnotManager.h"
#include "book/BookRenderer.h"
#include "book/CMyPDF.h"
#include "book/CPDFBook.h"
#include "book/CPDFBookView.h"
#include "bookscripts/BookFormModel.h"
#include "core/DynString.h"
#include "document/FieldFlags.h"
#include "document/PageAnnotation.h"
#include "forms/CFormModel.h"
#include "forms/FormText.h"
#include "forms/pen/PenWindow.h"
#include "forms/quiz/QuizWidgets.h"
#include "forms/quiz/book/BookQuizService.h"
#include "ui/core/Window.h"
#include "view/widget/CTintBitmap.h"

namespace {

// The editor's window grows this much around the widget when made.
constexpr int kEditorMargin = 2;
// A widget is repainted this much around its rectangle.
constexpr int kRepaintMargin = 4;
// A focused widget must lie this far inside the client area, else the view
// scrolls to it.
constexpr int kRevealMargin = 10;
// The tints of the field highlight: normal fields and required ones.
constexpr uint32_t kNormalTint = 0x6478C8FF;
constexpr uint32_t kRequiredTint = 0x64FFC878;

}  // namespace

CLayerWidget::CLayerWidget(CPDFBook *book, plat::Window *view) : CLayerBase(kWidgetLayerName, nullptr, view) {
    Attach(book, view);
}

CLayerWidget::~CLayerWidget() {
    StopFlash();
    m_penActive = false;
    m_penWindow.reset();
    m_committing = true;  // the commit is the document's, never at the end
    m_activeEditor = nullptr;
    m_activeList = nullptr;
    m_textEditor.reset();
    m_comboEditor.reset();
    m_listEditor.reset();
}

void CLayerWidget::Attach(CPDFBook *book, plat::Window *view) {
    DestroyEditors();
    CLayerBase::Attach(book, view);
    m_editingService = nullptr;
    m_formModel = nullptr;
    m_quizManager = nullptr;
    m_formBound = false;
    m_pendingFocus = 0;
    if (!book) {
        m_normalTint.reset();
        m_requiredTint.reset();
        return;
    }
    if (!m_normalTint) m_normalTint = std::make_unique<tavro::CTintBitmap>(kNormalTint);
    if (!m_requiredTint) m_requiredTint = std::make_unique<tavro::CTintBitmap>(kRequiredTint);
}

// Bound, the book's services are read again at each use: the book makes
// its form model anew when a structural edit reloads the document.
bool CLayerWidget::IsActive() const {
    if (!m_formBound) return false;
    auto *self = const_cast<CLayerWidget *>(this);
    self->m_formModel = m_book ? tavro::FormModelOf(*m_book) : nullptr;
    self->m_editingService = m_book ? tavro::AnnotEditorOf(*m_book) : nullptr;
    auto *quiz = m_book ? dynamic_cast<tavro::BookQuizService *>(m_book->m_player.get()) : nullptr;
    self->m_quizManager = quiz ? quiz->QuizManager() : nullptr;
    return m_book && m_book->m_renderer && m_book->m_renderer->IsOpen() && m_book->m_renderer->OkToFillForm() &&
           m_formModel && m_editingService;
}

bool CLayerWidget::HandTool() const { return m_bookView && m_bookView->GetLastTool() == tavro::kToolHand; }

void CLayerWidget::BindForm() {
    // The book opens a downloaded document only once it is whole, so no
    // document is shown here while it downloads.
    if (m_formBound || !m_book) return;
    m_formBound = true;
    IsActive();
}

void CLayerWidget::ReleaseForm() {
    DestroyEditors();
    EndEdit(false);
    m_formModel = nullptr;
    m_editingService = nullptr;
}

bool CLayerWidget::Facts(int widget, WidgetFacts *facts) const {
    if (!m_formModel || widget <= 0) return false;
    facts->widget = widget;
    facts->field = m_formModel->FindFieldByWidget(widget);
    if (facts->field < 0) return false;
    facts->index = m_formModel->FindWidgetIndex(facts->field, widget);
    facts->page = m_formModel->GetWidgetPage(facts->field, std::max(facts->index, 0));
    facts->flags = m_formModel->GetFieldFlags(facts->field);
    const DynString *type = m_formModel->GetFieldType(facts->field);
    facts->type = type ? type->getCString() : "";
    if (m_editingService && facts->page > 0) {
        tavro::AnnotPageSelection selection(*m_editingService, facts->page);
        const int at = selection.locked() ? m_editingService->FindAnnotByObjNum(widget) : -1;
        if (PageAnnotation *a = at >= 0 ? m_editingService->GetAnnot(at) : nullptr)
            std::copy(a->rect, a->rect + 4, facts->rect);
    }
    return true;
}

PageAnnotation *CLayerWidget::WidgetAnnot(int page, int widget) const {
    if (!m_editingService) return nullptr;
    tavro::AnnotPageSelection selection(*m_editingService, page);
    const int at = selection.locked() ? m_editingService->FindAnnotByObjNum(widget) : -1;
    return at >= 0 ? m_editingService->GetAnnot(at) : nullptr;
}

void CLayerWidget::RunAction(int page, int widget, const char *trigger, const char *eventName) {
    PageAnnotation *annot = WidgetAnnot(page, widget);
    if (!annot) return;
    // No lock is held while an action runs: its scripts edit fields.
    if (LinkAction *action = m_book->GetAnnotTriggerAction(annot, trigger))
        m_book->ExecuteAction(action, annot, nullptr, eventName);
}

void CLayerWidget::MarkModified() {
    if (m_book->m_annotManager) m_book->m_annotManager->MarkChanged();
    m_book->m_modified = 1;
}

bool CLayerWidget::InvalidateWidget(int widget) {
    WidgetFacts facts;
    if (!m_book || !m_view || !Facts(widget, &facts) || !m_book->IsPageVisible(facts.page)) return false;
    m_view->invalidate(m_book->PageRectToDevice(facts.page, facts.rect).normalized().inflated(kRepaintMargin));
    return true;
}

bool CLayerWidget::InvalidateField(int field) {
    if (!m_formModel || field < 0) return false;
    bool any = false;
    for (int m = 0; m < m_formModel->GetWidgetCount(field); ++m)
        any = InvalidateWidget(m_formModel->GetWidgetObjNum(field, m)) || any;
    return any;
}

int CLayerWidget::FindWidgetOfField(const std::u16string &name) {
    if (!m_formModel) return 0;
    const int field = m_formModel->FindFieldByName(name.c_str());
    return field >= 0 && m_formModel->GetWidgetCount(field) > 0 ? m_formModel->GetWidgetObjNum(field, 0) : 0;
}

void CLayerWidget::ScrollToPageRect(int page, const double *rect) {
    const plat::ui::Rect device = m_book->PageRectToDevice(page, rect).normalized().inflated(kRevealMargin);
    const plat::ui::Rect client = m_view ? m_view->clientRect() : plat::ui::Rect{};
    if (m_book->IsPageVisible(page) && client.contains(device.left, device.top) &&
        client.contains(device.right - 1, device.bottom - 1))
        return;
    if (page != m_book->m_currentPage) m_book->SetCurrentPage(page, true);
    const double r[4] = {std::min(rect[0], rect[2]), std::min(rect[1], rect[3]), std::max(rect[0], rect[2]),
                         std::max(rect[1], rect[3])};
    if (m_bookView) m_bookView->SendEvent(DOC_EVENT_SHOW_RECT, reinterpret_cast<intptr_t>(r));
    if (m_view) m_view->update();
}

// --- focus and editing

void CLayerWidget::SetFieldFocus(int widget) {
    // A focus asked while the layer paints waits for the paint's end.
    if (m_painting) {
        m_pendingFocus = widget;
        if (m_view) m_view->post(DOC_EVENT_EDITOR_DONE, 0);
        return;
    }
    if (!IsActive()) return;
    EndEdit(false);
    InvalidateWidget(m_focusedWidget);
    WidgetFacts facts;
    if (!Facts(widget, &facts)) return;
    m_focusedWidget = 0;
    ScrollToPageRect(facts.page, facts.rect);
    m_focusedWidget = widget;
    InvalidateField(facts.field);
    // Pair lines and spots are clicked, never typed into.
    if (const tavro::CTavroTestWidget *quiz = m_quizManager ? m_quizManager->FindWidget(widget) : nullptr)
        if (quiz->quizType == u"Line" || quiz->quizType == u"SpotDifference") return;
    if (!OpenEditor(widget) || !m_activeEditor) return;
    // A combo's text is selected whole when it may be typed over.
    const bool end = m_activeEditor == m_comboEditor.get()
                         ? !m_comboEditor->IsEditable()
                         : (facts.flags & (tavro::kFfMultiline | tavro::kFfReadOnly)) != 0;
    m_activeEditor->SelectFrom(end ? INT32_MAX : 0);
}

bool CLayerWidget::OpenEditor(int widget) {
    WidgetFacts facts;
    if (!IsActive() || !Facts(widget, &facts)) return false;
    bool handled = false;
    CAnnotTextEdit *edit = nullptr;
    if (facts.type == "Tx") {
        PageAnnotation *annot = WidgetAnnot(facts.page, widget);
        const plat::ui::Rect r = m_book->PageRectToDevice(facts.page, facts.rect).normalized().inflated(kEditorMargin);
        if (!m_textEditor) {
            m_textEditor = std::make_unique<CAnnotTextEdit>(m_book);
            m_textEditor->Create(m_view, r);
        }
        if (annot) {
            m_textEditor->LoadFromField(annot);
            if (m_textEditor->IsLoaded()) edit = m_textEditor.get();
        }
    } else if (facts.type == "Ch") {
        handled = OpenChoiceEditor(facts, WidgetAnnot(facts.page, widget), &edit);
    }
    if (edit) {
        m_activeEditor = edit;
        edit->Show(true);
        edit->OnSetFocus();
        handled = true;
    }
    if (facts.type == "Pen") handled = OpenPenWindow(facts);
    RunAction(facts.page, widget, "Fo", "Fo");
    m_book->FlushAnnotChanges();
    return handled;
}

void CLayerWidget::EndEdit(bool cancel) {
    // The drawing is written as the window's loss of the focus would.
    if (!cancel && m_penActive) CommitPenInk(false);
    ClosePenWindow();
    if (m_activeEditor && m_focusedWidget) {
        CAnnotTextEdit *editor = m_activeEditor;
        if (!cancel) CommitEdit();
        if (cancel && editor->IsLoaded()) {
            editor->RevertAppearance();
            m_book->FlushAnnotChanges();
        }
        editor->LoadFromField(nullptr);
        m_activeEditor = nullptr;
        editor->Show(false);
        InvalidateWidget(m_focusedWidget);
    }
    if (m_activeList && m_focusedWidget) EndListEdit(cancel);
    if (m_focusedWidget && m_book) {
        WidgetFacts facts;
        if (Facts(m_focusedWidget, &facts)) {
            RunAction(facts.page, m_focusedWidget, "Bl", "Bl");
            m_book->FlushAnnotChanges();
        }
    }
}

void CLayerWidget::CommitEdit() {
    WidgetFacts facts;
    if (m_committing || !m_focusedWidget || (!m_activeEditor && !m_activeList) || !Facts(m_focusedWidget, &facts))
        return;
    if (facts.flags & tavro::kFfReadOnly) return;
    if (CommitChoice(facts)) return;
    CAnnotTextEdit *editor = m_activeEditor;
    const std::u16string text = editor->GetText();
    const std::u16string value = tavro::TextStringToU16(m_formModel->GetFieldValue(facts.field).get());
    if (text == value) {
        // Nothing to write: the page shows the widget as it was.
        editor->RevertAppearance();
        return;
    }
    m_committing = true;
    editor->RevertAppearance();
    // The book's form service writes the value, shows it through the
    // field's format and runs the calculation order once.
    const int changed = m_book->m_formModel ? m_book->m_formModel->SetFieldValue(facts.field, text) : 0;
    m_committing = false;
    if (changed > 0) MarkModified();
    m_book->FlushAnnotChanges();
}

void CLayerWidget::DestroyEditors() {
    EndEdit(false);
    m_focusedWidget = 0;
    m_activeEditor = nullptr;
    m_activeList = nullptr;
    m_textEditor.reset();
    m_comboEditor.reset();
    m_listEditor.reset();
    m_penWindow.reset();
}

void CLayerWidget::Deselect() {
    if (m_book && (m_activeEditor || m_activeList || m_penActive) && m_focusedWidget) EndEdit(true);
}

int CLayerWidget::Show(bool show) {
    const int counter = CLayerBase::Show(show);
    // The pen window is a window of its own: a relayout (the zoom onto its
    // writing area brings scroll bars) leaves the writing open, and the
    // window follows the page to where the new layout put it.
    if (!show && !m_penActive) EndEdit(false);
    if (show && counter > 0) PlacePenWindow();
    return counter;
}

bool CLayerWidget::OnScroll(int, int, bool) {
    PlacePenWindow();
    return false;
}

void CLayerWidget::EndEditOffView() {
    WidgetFacts facts;
    if (!m_book || !m_focusedWidget || !Facts(m_focusedWidget, &facts)) return;
    int first = 0, last = 0;
    m_book->GetVisiblePageRange(&first, &last);
    if (facts.page >= first && facts.page <= last) return;
    EndEdit(false);
    InvalidateWidget(m_focusedWidget);
    m_focusedWidget = 0;
}

void CLayerWidget::FlushPendingFocus() {
    if (m_painting || !m_pendingFocus) return;
    const int widget = m_pendingFocus;
    m_pendingFocus = 0;
    SetFieldFocus(widget);
}

namespace tavro {

void InstallWidgetLayer(std::vector<std::unique_ptr<CLayerBase>> *layers, CPDFBook *book, plat::Window *window) {
    for (auto &layer : *layers)
        if (layer && layer->GetName() == std::u16string_view(kWidgetLayerName))
            layer = std::make_unique<CLayerWidget>(book, window);
}

}  // namespace tavro
