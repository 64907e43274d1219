// The layer's mouse, keys, buttons, pre-translation, commands and events.
#include <algorithm>
#include <cmath>

#include "annotations/edit/PageAnnotEditor.h"
#include "annotations/fieldedit/CAnnotTextCombo.h"
#include "annotations/fieldedit/CAnnotTextEdit.h"
#include "annotations/fieldedit/CAnnotTextList.h"
#include "book/CPDFBook.h"
#include "bookscripts/BookFormModel.h"
#include "core/DynString.h"
#include "document/FieldFlags.h"
#include "document/PageAnnotation.h"
#include "forms/CFormModel.h"
#include "forms/quiz/CTestWidgetManager.h"
#include "forms/quiz/QuizWidgets.h"
#include "ui/core/InputMethod.h"
#include "ui/core/Window.h"
#include "view/widget/CButtonTracker.h"
#include "view/widget/CLayerWidget.h"

bool CLayerWidget::ToggleButton(const WidgetFacts &facts) {
    const int index = std::max(facts.index, 0);
    const bool on = m_formModel->IsBoxChecked(facts.field, index) > 0;
    const bool radio = (facts.flags & tavro::kFfRadio) != 0;
    // An "on" radio button stays on.
    const bool turnOn = radio || !on;
    int changes = m_formModel->CheckBox(facts.field, index, turnOn ? 1 : 0);
    if (!turnOn && !(facts.flags & tavro::kFfRequired)) changes += m_formModel->SetFieldValue(facts.field, u"");
    tavro::FlushFormChanges(*m_book);
    if (changes > 0) MarkModified();
    return changes > 0;
}

bool CLayerWidget::OnLButtonDown(unsigned flags, tavro::BookPoint point) {
    if (!IsActive() || !HandTool()) return false;
    EndEdit(false);
    const int hit = HitTest(false, point);
    if (!hit) {
        InvalidateWidget(m_focusedWidget);
        m_focusedWidget = 0;
        return false;
    }
    if (hit != m_focusedWidget) {
        InvalidateWidget(m_focusedWidget);
        m_focusedWidget = hit;
        InvalidateWidget(hit);
        if (m_view) m_view->update();
    }
    WidgetFacts facts;
    if (!Facts(hit, &facts)) return false;
    tavro::CTavroTestWidget *quiz = m_quizManager ? m_quizManager->FindWidget(hit) : nullptr;
    tavro::CTavroTestWidget *question = nullptr;
    if (quiz && quiz->isQuestion) {
        // A click on a question checks its answers, or, unanswered, clears
        // them and shows the right ones when it says so.
        if (m_quizManager->IsAnswered(quiz, true)) {
            m_quizManager->CheckAnswer(quiz, true);
        } else {
            const int n = m_quizManager->ResetQuestion(quiz, false, true);
            if (quiz->showCorrectAnswer && n + m_quizManager->FillCorrectAnswers(quiz, true) > 1) MarkModified();
        }
        m_book->FlushAnnotChanges();
        return true;
    }
    if (quiz) {
        question = m_quizManager->FindQuestionWidget(quiz);
        if (question) m_quizManager->ResetQuestion(question, false, true);
        const int r = quiz->OnClick(GetFeedback(), point.x, point.y);
        if (r == tavro::kClickHandled) return true;
        if (r > tavro::kClickHandled) {
            m_book->FlushAnnotChanges();
            MarkModified();
            return true;
        }
    }
    const bool opened = OpenEditor(hit) && m_activeEditor;
    RunAction(facts.page, hit, "D", "D");
    if (opened && m_activeEditor->HasFocus()) {
        m_activeEditor->SetCaretAtPoint(point);
        m_book->FlushAnnotChanges();
        m_activeEditor->OnLButtonDown(flags, point);
    }
    if (m_activeList && m_activeList->HasFocus()) m_activeList->OnLButtonDown(flags, point);
    if (!opened && (facts.type == "Btn" || facts.type == "Sig")) {
        const bool push = facts.type == "Sig" || (facts.flags & tavro::kFfPushButton);
        std::string mode;
        int border = 0;
        if (PageAnnotation *annot = WidgetAnnot(facts.page, hit)) {
            tavro::AnnotPageSelection selection(*m_editingService, facts.page);
            const int at = selection.locked() ? m_editingService->FindAnnotByObjNum(hit) : -1;
            if (const tavro::DynStringPtr h = at >= 0 ? m_editingService->GetNameValue(at, "H") : nullptr)
                mode = h->getCString();
            if (at >= 0) border = int(m_editingService->GetBorderWidth(at));
            (void)annot;
        }
        const plat::ui::Rect rect = m_book->PageRectToDevice(facts.page, facts.rect).normalized();
        bool released = false;
        {
            tavro::CButtonTracker tracker(GetFeedback(), rect, mode, border, push, point);
            released = tracker.Track(point);
        }
        if (released && facts.type == "Btn" && !(facts.flags & tavro::kFfPushButton)) ToggleButton(facts);
    }
    // The main and "U" actions run wherever the button was released.
    RunAction(facts.page, hit, "", nullptr);
    RunAction(facts.page, hit, "U", "U");
    if (question && question->autoCheckAnswer) m_quizManager->CheckAnswer(question, true);
    m_book->FlushAnnotChanges();
    return true;
}

bool CLayerWidget::OnMouseMove(unsigned, tavro::BookPoint point) {
    if (!IsActive() || !HandTool()) return false;
    if (HitTest(true, point)) {
        m_book->m_cursor = tavro::kCursorArrow;
        return true;
    }
    if (m_book->m_cursor == tavro::kCursorArrow) m_book->m_cursor = 0;
    return false;
}

bool CLayerWidget::OnLButtonUp(unsigned, tavro::BookPoint) { return false; }

bool CLayerWidget::OnLButtonDblClk(unsigned, tavro::BookPoint point) {
    // A double-click into a field is the field's: no word selection below.
    return IsActive() && HandTool() && HitTest(false, point) != 0;
}

bool CLayerWidget::OnKeyDown(unsigned key, unsigned, unsigned flags) {
    using namespace tavro;
    if (!IsActive()) return false;
    if (key == VK_TAB) {
        const int next = (flags & kModShift) ? FindPrevWidget(m_focusedWidget) : FindNextWidget(m_focusedWidget, true);
        if (next > 0 && next != m_focusedWidget) SetFieldFocus(next);
        return true;
    }
    if (key != VK_RETURN && key != VK_SPACE) return false;
    WidgetFacts facts;
    if (!m_focusedWidget || !Facts(m_focusedWidget, &facts) || facts.type != "Btn") return false;
    RunAction(facts.page, m_focusedWidget, "D", nullptr);
    if (!(facts.flags & tavro::kFfPushButton)) {
        const bool on = m_formModel->IsBoxChecked(facts.field, std::max(facts.index, 0)) > 0;
        if (!((facts.flags & tavro::kFfRadio) && on)) ToggleButton(facts);
    }
    RunAction(facts.page, m_focusedWidget, "", nullptr);
    RunAction(facts.page, m_focusedWidget, "U", nullptr);
    m_book->FlushAnnotChanges();
    return true;
}

bool CLayerWidget::OnKeyUp(unsigned, unsigned, unsigned) { return m_focusedWidget && m_activeEditor; }

bool CLayerWidget::PreTranslateMessage(const tavro::ViewMessage &msg) {
    using namespace tavro;
    if (PreTranslateChoice(msg)) return true;
    CAnnotTextEdit *editor = m_focusedWidget ? m_activeEditor : nullptr;
    if (editor && editor->HasFocus()) {
        // Escape is the layer's: the typed text goes, the focus stays.
        if (msg.message == WM_KEYDOWN && msg.key == VK_ESCAPE) {
            EndEdit(true);
            return true;
        }
        switch (msg.message) {
            case WM_GETDLGCODE: return true;
            case WM_CHAR:
                if (editor->PreTranslateMessage(msg)) return true;
                break;
            case WM_KEYDOWN:
                if (msg.key != VK_TAB && editor->PreTranslateMessage(msg)) return true;
                break;
            case WM_IME_STARTCOMPOSITION: return editor->OnImeMessage(ImeMessage::StartComposition, 0) != 0;
            case WM_IME_COMPOSITION: return editor->OnImeMessage(ImeMessage::Composition, int(msg.key)) != 0;
            case WM_IME_ENDCOMPOSITION: return editor->OnImeMessage(ImeMessage::EndComposition, int(msg.key)) != 0;
            case WM_IME_REQUEST: {
                TQuad q;
                if (msg.caret && editor->GetCaretQuad(&q))
                    *msg.caret = {int(q.xMin), int(q.yMin), int(q.xMax) + 1, int(q.yMax) + 1};
                return true;
            }
            case WM_KILLFOCUS: editor->OnKillFocus(msg.key != 0); return true;
            case WM_LBUTTONDOWN:
            case WM_LBUTTONDBLCLK: {
                WidgetFacts facts;
                if (!Facts(m_focusedWidget, &facts)) break;
                const plat::ui::Rect r = m_book->PageRectToDevice(facts.page, facts.rect).normalized().inflated(2);
                if (!r.contains(msg.point.x, msg.point.y)) break;
                if (msg.message == WM_LBUTTONDOWN)
                    editor->OnLButtonDown(msg.flags, msg.point);
                else
                    editor->OnLButtonDblClk(msg.flags, msg.point);
                return true;
            }
            case WM_MOUSEMOVE:
                if (!editor->HasCapture()) break;
                editor->OnMouseMove(msg.flags, msg.point);
                return true;
            case WM_LBUTTONUP:
                if (!editor->HasCapture()) break;
                editor->OnLButtonUp(msg.flags, msg.point);
                return true;
            default: break;
        }
    }
    if (msg.message == WM_KEYDOWN && msg.key == VK_TAB) return OnKeyDown(VK_TAB, 1, msg.modifiers);
    if (msg.message == WM_KEYDOWN && msg.key == VK_ESCAPE && (m_activeEditor || m_activeList) && m_focusedWidget) {
        EndEdit(true);
        return true;
    }
    return false;
}

bool CLayerWidget::OnCmdMsg(int id) {
    if (m_activeEditor && m_focusedWidget && m_activeEditor->OnCommand(id)) return true;
    return RunFormCommand(id);
}

bool CLayerWidget::OnUpdateCmd(int id, tavro::CmdUI &ui) {
    if (m_activeEditor && m_focusedWidget && m_activeEditor->OnUpdateCommand(id, ui)) return true;
    return UpdateFormCommand(id, ui);
}

int CLayerWidget::OnDocEvent(uint32_t code, intptr_t arg) {
    if (int result = 0; OnFormEvent(code, arg, &result)) return result;
    switch (code) {
        case DOC_EVENT_BEFORE_SAVE:
        case DOC_EVENT_BEFORE_SAVE_PROMPT:
        case DOC_EVENT_FULL_SCREEN_BEGIN:
        case DOC_EVENT_FULL_SCREEN_END:
            // What is being typed goes into the file too; the field lets
            // the focus go.
            if (!m_focusedWidget) return 0;
            EndEdit(false);
            InvalidateWidget(m_focusedWidget);
            m_focusedWidget = 0;
            return 0;
        case DOC_EVENT_BEFORE_CLOSE:
        case DOC_EVENT_DOC_CLOSED: DestroyEditors(); return 0;
        case DOC_EVENT_CURRENT_PAGE: EndEditOffView(); return 0;
        case DOC_EVENT_VIEW_ATTACHED: BindForm(); return 0;
        case DOC_EVENT_DOWNLOAD_PROGRESS:
            if (arg == kDownloadFinishedEcho) BindForm();
            return 0;
        default: break;
    }
    if (code == uint32_t(DOC_EVENT_LIST_PICK)) {
        // The drop-down's choice, posted to its combo.
        if (m_comboEditor && m_activeEditor == m_comboEditor.get()) m_comboEditor->OnDocEvent(int(code), arg);
        return 1;
    }
    if (code != uint32_t(DOC_EVENT_EDITOR_DONE)) return 0;
    FlushPendingFocus();
    const bool list = m_activeList && arg == reinterpret_cast<intptr_t>(m_activeList);
    if (!arg || (!list && (!m_activeEditor || arg != reinterpret_cast<intptr_t>(m_activeEditor)))) return 0;
    // The editor asked for the end (Enter, loss of focus): written, the
    // focus kept.
    EndEdit(false);
    return 1;
}
