// The form-wide side of the layer: the document events of scripts, editors
// and actions, the form commands of the Edit tab (form data in and out,
// flattening after the required-field check, the field highlight), the
// quiz commands of the current page, and flashing a widget.
#include <algorithm>
#include <string>
#include <unordered_map>

#include "annotations/edit/PageAnnotEditor.h"
#include "base/Utf16.h"
#include "book/AppUtils.h"
#include "book/CMyPDF.h"
#include "book/CPDFBook.h"
#include "book/CPDFBookView.h"
#include "book/UndoStack.h"
#include "bookscripts/BookFieldImage.h"
#include "bookscripts/BookFormData.h"
#include "bookscripts/BookFormModel.h"
#include "commands/CommandIds.h"
#include "core/DynString.h"
#include "document/FieldFlags.h"
#include "document/LinkAction.h"
#include "document/PageAnnotation.h"
#include "forms/CFormModel.h"
#include "forms/FieldDisplay.h"
#include "forms/FormText.h"
#include "forms/quiz/CTestWidgetManager.h"
#include "forms/quiz/QuizWidgets.h"
#include "gdiplus/GpGraphics.h"
#include "gdiplus/GpPen.h"
#include "ui/core/Prompt.h"
#include "ui/core/Services.h"
#include "ui/core/Window.h"
#include "view/widget/CLayerWidget.h"

namespace {

// Event 248's switch: below 100 the field highlight, from 100 the focus
// frame; the toggling value of each and the one that turns it off.
constexpr intptr_t kFocusFrameSwitches = 100;
constexpr intptr_t kToggleHighlight = 2;
constexpr intptr_t kHighlightOff = 0;
constexpr intptr_t kToggleFocusFrame = 102;
constexpr intptr_t kFocusFrameOff = 100;

// The flattening question and the required-field warning.
constexpr int kFlattenCaption = 306;
constexpr int kFlattenText = 307;
constexpr int kRequiredCaption = 310;
constexpr int kRequiredText = 311;
// The submit action's save dialog.
constexpr int kExportTitle = 35;
constexpr char16_t kExportTitleFallback[] = u"양식 데이터 내보내기";
// Bit 0 of a submit action's flags: the listed fields are left out.
constexpr int32_t kSubmitExclude = 0x1;

// Flashing: five frames 100 ms apart, outlined 6 pixels wide in two
// alternating colours.
constexpr int kFlashFrames = 5;
constexpr std::chrono::milliseconds kFlashStep{100};
constexpr float kFlashWidth = 6;
constexpr uint32_t kFlashWarm = 0xFFFFC878;
constexpr uint32_t kFlashCool = 0xFF78C8FF;

// Quiz fields of the page cleared by 33064 carry this prefix.
constexpr char16_t kQuizTextPrefix[] = u"TAVROTEST_";

std::string Text(int id) { return plat::Utf16ToUtf8(LoadResourceString(id)); }

// The XML declaration the private form data begins with.
constexpr char kUtf8Declaration[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

// The form-data XML without its own declaration, under one naming UTF-8.
std::string PrivateFormData(std::u16string xml) {
    if (xml.empty()) return {};
    auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c - u'A' + u'a') : c; };
    static const std::u16string kOpen = u"<?xml";
    const bool declared = xml.size() >= 6 && std::equal(kOpen.begin(), kOpen.end(), xml.begin(),
                                                        [&](char16_t a, char16_t b) { return a == lower(b); });
    if (declared) {
        const size_t end = xml.find(u"?>");
        xml.erase(0, end == std::u16string::npos ? xml.size() : end + 2);
        const size_t body = xml.find_first_not_of(u"\r\n\t ");
        xml.erase(0, body == std::u16string::npos ? xml.size() : body);
    }
    return kUtf8Declaration + plat::Utf16ToUtf8(xml);
}

}  // namespace

bool CLayerWidget::CanChangeForm() const {
    return m_book && m_book->IsOpen() && m_book->m_renderer && m_book->m_renderer->OkToChange() && !m_book->m_locked;
}

// --- events

bool CLayerWidget::OnFormEvent(uint32_t code, intptr_t arg, int *result) {
    *result = 0;
    switch (code) {
        case DOC_EVENT_ACTION: {
            auto *action = reinterpret_cast<LinkAction *>(arg);
            if (!action || action->GetKind() != actionSubmitForm) return false;
            SubmitAsFile(*static_cast<LinkSubmitForm *>(action));
            *result = 1;
            return true;
        }
        case DOC_EVENT_PEN_CLEARED: OnPenCleared(); return true;
        case DOC_EVENT_PEN_DONE:
            CommitPenInk(false);
            EndEdit(true);
            return true;
        case DOC_EVENT_FIELD_FOCUS:
            if (IsActive() && int(arg) >= 0 && m_formModel->GetWidgetCount(int(arg)) > 0)
                if (const int widget = m_formModel->GetWidgetObjNum(int(arg), 0); widget >= 1) SetFieldFocus(widget);
            return true;
        case DOC_EVENT_APP_MESSAGE: {
            const auto *text = reinterpret_cast<const std::u16string *>(arg);
            if (!m_book || !text || !IsActive()) return true;
            // A quiz widget takes no picture.
            const bool quiz = m_quizManager && m_focusedWidget && m_quizManager->FindWidget(m_focusedWidget);
            *result = quiz ? 0 : tavro::RunFormAppMessage(*m_book, *text, m_focusedWidget);
            return true;
        }
        case DOC_EVENT_TEST_ACTION:
            if (m_book && arg) m_book->FlushAnnotChanges();
            return true;
        case DOC_EVENT_FOCUS_NEXT_FIELD: {
            const int next = FindNextWidget(int(arg), false);
            if (next >= 1 && next != m_focusedWidget) SetFieldFocus(next);
            return true;
        }
        case DOC_EVENT_FIELD_CHANGED: Reformat(arg); return true;
        case DOC_EVENT_GOTO_FIELD:
            if (const auto *name = reinterpret_cast<const std::u16string *>(arg)) GoToField(*name);
            return true;
        case DOC_EVENT_FIELD_HIGHLIGHT: {
            bool &flag = arg < kFocusFrameSwitches ? m_highlightFields : m_showFocusFrame;
            const intptr_t toggle = arg < kFocusFrameSwitches ? kToggleHighlight : kToggleFocusFrame;
            const intptr_t off = arg < kFocusFrameSwitches ? kHighlightOff : kFocusFrameOff;
            flag = arg == toggle ? !flag : arg != off;
            if (m_view) m_view->invalidateAll();
            return true;
        }
        default: return false;
    }
}

void CLayerWidget::SubmitAsFile(const LinkSubmitForm &action) {
    plat::Prompt *prompt = plat::services().prompt;
    if (!m_book || !m_bookView || !prompt) return;
    plat::FileDialogRequest request;
    request.mode = plat::FileDialogRequest::Mode::Save;
    const std::u16string title = LoadResourceString(kExportTitle);
    request.title = plat::Utf16ToUtf8(title.empty() ? kExportTitleFallback : title);
    request.filters = {{"XML Form Data File(*.xfdf)", {"*.xfdf"}}};
    request.defaultExtension = "xfdf";
    const std::optional<plat::FileDialogResult> chosen = prompt->fileDialog(request);
    if (!chosen || chosen->paths.empty()) return;
    CFormModel *form = tavro::FormModelOf(*m_book);
    if (!form) return;
    std::unordered_map<int, int> set;
    for (int i = 0; i < action.fields.getCount(); ++i) {
        const PDFValue *entry = action.fields.get(i);
        int field = -1;
        if (entry && entry->isRef()) field = form->FindFieldByObjNum(entry->getRefNum());
        if (entry && entry->isString())
            field = form->FindFieldByName(tavro::TextStringToU16(entry->getString()).c_str());
        if (field >= 0) set[field] = 1;
    }
    // An action that names no field submits every field.
    const bool all = action.fields.getCount() == 0;
    tavro::ExportXfdfFormData(*m_book, chosen->paths.front(), all ? nullptr : &set,
                              all ? 0 : (action.flags & kSubmitExclude));
}

void CLayerWidget::Reformat(intptr_t arg) {
    if (!m_book) return;
    CFormModel *form = tavro::FormModelOf(*m_book);
    if (form) {
        const int count = form->GetFieldCount();
        const int first = arg >= 1 ? int(arg) - 1 : 0;
        const int last = arg >= 1 ? std::min(first + 1, count) : count;
        for (int n = first; n < last; ++n) tavro::ShowFormattedValue(*form, n);
    }
    m_book->FlushAnnotChanges();
}

void CLayerWidget::GoToField(const std::u16string &name) {
    if (!m_book) return;
    if (name.empty()) {
        if (m_view) m_view->setFocus();
        return;
    }
    IsActive();
    if (const int widget = FindWidgetOfField(name); widget >= 1) {
        SetFieldFocus(widget);
        return;
    }
    // A node of the form-data XML may name a place in the document.
    double rect[4] = {0, 0, 0, 0};
    int page = 0;
    const char16_t *names[] = {u"page", u"left", u"top", u"right", u"bottom"};
    for (int i = 0; i < 5; ++i) {
        std::u16string text;
        m_book->m_formXml[0].GetPathAttribute(name, names[i], &text);
        const int value = std::atoi(plat::Utf16ToUtf8(text).c_str());
        if (i == 0)
            page = value;
        else
            rect[i - 1] = value;
    }
    if (page > 0 && page <= m_book->m_pageCount) ScrollToPageRect(page, rect);
}

// --- required fields, flattening and flashing

int CLayerWidget::FindEmptyRequiredField() {
    if (!IsActive()) return 0;
    for (int page = 1; page <= m_book->m_pageCount; ++page) {
        tavro::AnnotPageSelection selection(*m_editingService, page);
        if (!selection.locked()) continue;
        for (int i = 0; i < m_editingService->GetAnnotCount(); ++i) {
            const DynString *subtype = m_editingService->GetAnnotSubtype(i);
            if (!subtype || subtype->compareCStr("Widget") != 0 || !m_editingService->IsVisible(i)) continue;
            const int widget = m_editingService->GetAnnotObjNum(i);
            const int field = m_formModel->FindFieldByWidget(widget);
            if (field < 0 || !(m_formModel->GetFieldFlags(field) & tavro::kFfRequired)) continue;
            const tavro::DynStringPtr value = m_formModel->GetFieldValue(field);
            if (!value || value->getLength() == 0) return widget;
        }
    }
    return 0;
}

int CLayerWidget::FlattenFormData() {
    if (!CanChangeForm() || !IsActive() || m_formModel->GetFieldCount() < 1) return 0;
    EndEdit(false);
    if (const int required = FindEmptyRequiredField()) {
        SetFieldFocus(required);
        FlashWidget(required);
        if (plat::Prompt *prompt = plat::services().prompt) {
            plat::MessageBoxRequest warning;
            warning.text = Text(kRequiredText);
            warning.caption = Text(kRequiredCaption);
            warning.icon = plat::Icon::Warning;
            prompt->messageBox(warning);
        }
        if (m_view) m_view->setFocus();
        SetFieldFocus(required);
        FlashWidget(required);
        return 0;
    }
    // The values as they were, kept with the document.
    if (const std::string data = PrivateFormData(tavro::GetFormXmlText(*m_book)); !data.empty())
        m_book->SavePrivateFormData(data);
    InvalidateWidget(m_focusedWidget);
    m_focusedWidget = 0;
    if (!m_formModel->FlattenAllFields()) return 0;
    if (m_book->m_undoStack) m_book->m_undoStack->Clear();
    MarkModified();
    m_book->FlushAnnotChanges();
    if (m_view) m_view->invalidateAll();
    return 1;
}

void CLayerWidget::FlashWidget(int widget) {
    WidgetFacts facts;
    plat::Timers *timers = plat::services().timers;
    if (!m_book || !m_view || !timers || !Facts(widget, &facts) || !m_book->IsPageVisible(facts.page)) return;
    StopFlash();
    double rect[4];
    std::copy(facts.rect, facts.rect + 4, rect);
    if (const tavro::CTavroTestWidget *quiz = m_quizManager ? m_quizManager->FindWidget(widget) : nullptr)
        std::copy_n(&quiz->rect.x0, 4, rect);
    m_flashRect = m_book->PageRectToDevice(facts.page, rect).normalized();
    m_flashFrame = 1;
    const plat::ui::Rect dirty = m_flashRect.inflated(int(kFlashWidth));
    m_view->invalidate(dirty);
    m_flashTimer = timers->start(kFlashStep, [this, dirty] {
        if (m_flashFrame >= kFlashFrames) {
            // The last frame stays until the area is painted again.
            StopFlash();
            return;
        }
        ++m_flashFrame;
        if (m_view) m_view->invalidate(dirty);
    });
}

void CLayerWidget::StopFlash() {
    if (m_flashTimer)
        if (plat::Timers *timers = plat::services().timers) timers->stop(m_flashTimer);
    m_flashTimer = 0;
    m_flashFrame = 0;
}

void CLayerWidget::PaintFlash(tavro::ViewDC *dc) {
    if (!m_flashFrame || !dc || !dc->graphics) return;
    const plat::Pen pen(m_flashFrame % 2 ? kFlashWarm : kFlashCool, kFlashWidth);
    // The pen is centred on the widget's edge, as the focus frame's is not.
    const float x0 = float(m_flashRect.left), y0 = float(m_flashRect.top);
    const float x1 = float(m_flashRect.right), y1 = float(m_flashRect.bottom);
    dc->graphics->DrawLine(pen, x0, y0, x1, y0);
    dc->graphics->DrawLine(pen, x1, y0, x1, y1);
    dc->graphics->DrawLine(pen, x1, y1, x0, y1);
    dc->graphics->DrawLine(pen, x0, y1, x0, y0);
}

// --- quiz commands of the current page

void CLayerWidget::CheckPageAnswers() {
    if (!IsActive() || !m_quizManager) return;
    const int page = m_book->m_currentPage;
    int checked = 0;
    for (int n = 0; n < m_formModel->GetFieldCount(); ++n)
        for (int m = 0; m < m_formModel->GetWidgetCount(n); ++m) {
            if (m_formModel->GetWidgetPage(n, m) != page) continue;
            tavro::CTavroTestWidget *quiz = m_quizManager->FindWidget(m_formModel->GetWidgetObjNum(n, m));
            if (quiz && quiz->isQuestion) {
                m_quizManager->CheckAnswer(quiz, true);
                ++checked;
            }
        }
    if (checked) m_book->FlushAnnotChanges();
}

void CLayerWidget::ClearPageAnswers() {
    if (!IsActive() || !m_quizManager) return;
    std::vector<int> widgets;
    {
        tavro::AnnotPageSelection selection(*m_editingService, m_book->m_currentPage);
        if (selection.locked())
            for (int i = 0; i < m_editingService->GetAnnotCount(); ++i)
                widgets.push_back(m_editingService->GetAnnotObjNum(i));
    }
    // The page is released before fields change: their appearances lock it.
    int changed = 0;
    for (const int widget : widgets) {
        tavro::CTavroTestWidget *quiz = m_quizManager->FindWidget(widget);
        if (quiz) {
            if (quiz->isQuestion) changed += m_quizManager->ResetQuestion(quiz, true, true);
            continue;
        }
        const int field = m_formModel->FindFieldByWidget(widget);
        const DynString *type = field >= 0 ? m_formModel->GetFieldType(field) : nullptr;
        if (!type || type->compareCStr("Tx") != 0) continue;
        if (tavro::TextStringToU16(m_formModel->GetFieldName(field)).rfind(kQuizTextPrefix, 0) == 0)
            changed += m_formModel->SetFieldValue(field, u"");
    }
    if (changed > 0) MarkModified();
    m_book->FlushAnnotChanges();
}

// --- commands

bool CLayerWidget::RunFormCommand(int id) {
    using namespace tavro;
    switch (id) {
        case kCmdImportFormData:
            if (CanChangeForm()) RunImportFormDataCommand(*m_book);
            return true;
        case kCmdExportFormData:
            if (CanChangeForm()) RunExportFormDataCommand(*m_book);
            return true;
        case kCmdFlattenFormData: {
            plat::Prompt *prompt = plat::services().prompt;
            if (!CanChangeForm() || !IsActive() || m_formModel->GetFieldCount() < 1 || !prompt) return true;
            plat::MessageBoxRequest question;
            question.text = Text(kFlattenText);
            question.caption = Text(kFlattenCaption);
            question.buttons = plat::Buttons::YesNo;
            question.icon = plat::Icon::Question;
            if (prompt->messageBox(question) == plat::Answer::Yes) FlattenFormData();
            return true;
        }
        case kCmdHighlightFields: OnDocEvent(DOC_EVENT_FIELD_HIGHLIGHT, kToggleHighlight); return true;
        case kCmdPageQuizNoop: return true;
        case kCmdCheckPageAnswers: CheckPageAnswers(); return true;
        case kCmdClearPageAnswers: ClearPageAnswers(); return true;
        default: return false;
    }
}

bool CLayerWidget::UpdateFormCommand(int id, tavro::CmdUI &ui) {
    using namespace tavro;
    switch (id) {
        case kCmdImportFormData:
        case kCmdExportFormData: ui.enabled = CanChangeForm(); return true;
        case kCmdFlattenFormData:
            ui.enabled = CanChangeForm() && IsActive() && m_formModel->GetFieldCount() > 0;
            return true;
        case kCmdHighlightFields:
            ui.enabled = true;
            ui.checked = m_highlightFields;
            return true;
        case kCmdPageQuizNoop:
        case kCmdCheckPageAnswers:
        case kCmdClearPageAnswers: ui.enabled = m_book && m_book->IsOpen(); return true;
        default: return false;
    }
}
