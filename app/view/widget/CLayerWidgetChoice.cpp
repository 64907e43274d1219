// The layer's choice fields: the combo editor (a text editor with options
// and a drop-down) and the list editor, their commits by option index, and
// their input and drawing.
#include <algorithm>

#include "annotations/fieldedit/CAnnotTextCombo.h"
#include "annotations/fieldedit/CAnnotTextList.h"
#include "book/CPDFBook.h"
#include "bookscripts/BookFormModel.h"
#include "document/FieldFlags.h"
#include "forms/CFormModel.h"
#include "forms/FormText.h"
#include "forms/quiz/CTestWidgetManager.h"
#include "forms/quiz/QuizWidgets.h"
#include "ui/core/Window.h"
#include "view/widget/CLayerWidget.h"

bool CLayerWidget::IsQuizLine(int widget) const {
    const tavro::CTavroTestWidget *quiz = m_quizManager ? m_quizManager->FindWidget(widget) : nullptr;
    return quiz && quiz->quizType == u"Line";
}

bool CLayerWidget::OpenChoiceEditor(const WidgetFacts &facts, PageAnnotation *annot, CAnnotTextEdit **edit) {
    if (!annot) return false;
    if (facts.flags & tavro::kFfCombo) {
        if (!m_comboEditor) {
            m_comboEditor = std::make_unique<CAnnotTextCombo>(m_book);
            m_comboEditor->Create(m_view, {});
        }
        m_comboEditor->LoadFromField(annot);
        if (!m_comboEditor->IsLoaded()) return false;
        *edit = m_comboEditor.get();
        return true;
    }
    if (!m_listEditor) {
        m_listEditor = std::make_unique<CAnnotTextList>(m_book, nullptr);
        m_listEditor->Create(m_view, {});
    }
    m_listEditor->Populate(annot, -1, -1);
    if (!m_listEditor->IsLoaded()) return false;
    m_activeList = m_listEditor.get();
    m_listEditor->Show(true);
    m_listEditor->OnSetFocus();
    return true;
}

bool CLayerWidget::CommitChoice(const WidgetFacts &facts) {
    if (m_activeList) {
        CAnnotTextList *list = m_activeList;
        const std::vector<int32_t> chosen = list->SelectedIndices();
        const int top = list->GetTopIndex();
        const int count = m_formModel->GetSelectedIndices(facts.field, nullptr, 0);
        std::vector<int32_t> field(size_t(std::max(count, 0)));
        if (count > 0) m_formModel->GetSelectedIndices(facts.field, field.data(), count);
        // A field without TI shows its options from the first.
        const int fieldTop = std::max(0, m_formModel->GetTopIndex(facts.field));
        if (chosen == field && top == fieldTop) {
            list->RevertAppearance();
            return true;
        }
        m_committing = true;
        list->RevertAppearance();
        const int changed = tavro::SetFormFieldChoice(*m_book, facts.field, chosen.data(), int(chosen.size()), top);
        m_committing = false;
        if (changed > 0) MarkModified();
        m_book->FlushAnnotChanges();
        return true;
    }
    if (!m_comboEditor || m_activeEditor != m_comboEditor.get()) return false;
    CAnnotTextCombo *combo = m_comboEditor.get();
    const std::u16string value = combo->GetValue();
    const int32_t chosen = combo->GetChosenIndex();
    const std::u16string fieldValue = tavro::TextStringToU16(m_formModel->GetFieldValue(facts.field).get());
    if (value == fieldValue && chosen == m_formModel->GetSelectedIndex(facts.field) && !combo->IsModified()) {
        combo->RevertAppearance();
        return true;
    }
    m_committing = true;
    combo->RevertAppearance();
    // A chosen option is written by its index, any other text as the value.
    const int changed = chosen >= 0           ? tavro::SetFormFieldChoice(*m_book, facts.field, &chosen, 1, -1)
                        : m_book->m_formModel ? m_book->m_formModel->SetFieldValue(facts.field, value)
                                              : 0;
    m_committing = false;
    if (changed > 0) MarkModified();
    m_book->FlushAnnotChanges();
    return true;
}

void CLayerWidget::EndListEdit(bool cancel) {
    CAnnotTextList *list = m_activeList;
    if (!cancel) CommitEdit();
    if (cancel && list->IsLoaded()) {
        list->RevertAppearance();
        m_book->FlushAnnotChanges();
    }
    list->Populate(nullptr, 0, -1);
    m_activeList = nullptr;
    list->Show(false);
    InvalidateWidget(m_focusedWidget);
}

bool CLayerWidget::PreTranslateChoice(const tavro::ViewMessage &msg) {
    using namespace tavro;
    if (!m_focusedWidget) return false;
    // The combo's drop-down takes the mouse over it.
    if (m_comboEditor && m_activeEditor == m_comboEditor.get() && m_comboEditor->IsDropDownVisible()) {
        CAnnotTextList *drop = m_comboEditor->GetDropDown();
        const bool over = drop->WindowRect().contains(msg.point.x, msg.point.y);
        switch (msg.message) {
            case WM_LBUTTONDOWN:
            case WM_LBUTTONDBLCLK:
                if (!over) break;
                drop->OnLButtonDown(msg.flags, msg.point);
                return true;
            case WM_MOUSEMOVE:
                if (!over && !drop->HasCapture()) break;
                drop->OnMouseMove(msg.flags, msg.point);
                return true;
            case WM_LBUTTONUP:
                if (!drop->HasCapture()) break;
                drop->OnLButtonUp(msg.flags, msg.point);
                return true;
            default: break;
        }
        return false;
    }
    CAnnotTextList *list = m_activeList;
    if (!list || !list->HasFocus()) return false;
    switch (msg.message) {
        case WM_KEYDOWN:
            if (msg.key == VK_ESCAPE) {
                EndEdit(true);
                return true;
            }
            return msg.key != VK_TAB && list->PreTranslateMessage(msg);
        case WM_CHAR:
        case WM_GETDLGCODE: return true;
        case WM_KILLFOCUS: list->OnKillFocus(msg.key != 0); return true;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
            if (!list->WindowRect().contains(msg.point.x, msg.point.y)) return false;
            if (msg.message == WM_LBUTTONDOWN)
                list->OnLButtonDown(msg.flags, msg.point);
            else
                list->OnLButtonDblClk(msg.flags, msg.point);
            return true;
        case WM_MOUSEMOVE:
            if (!list->HasCapture()) return false;
            list->OnMouseMove(msg.flags, msg.point);
            return true;
        case WM_LBUTTONUP:
            if (!list->HasCapture()) return false;
            list->OnLButtonUp(msg.flags, msg.point);
            return true;
        default: return false;
    }
}

void CLayerWidget::PaintChoiceEditors(tavro::ViewDC *dc) {
    if (m_comboEditor && m_activeEditor == m_comboEditor.get() && m_comboEditor->IsDropDownVisible())
        m_comboEditor->GetDropDown()->Paint(dc);
    if (m_activeList) m_activeList->Paint(dc);
}
