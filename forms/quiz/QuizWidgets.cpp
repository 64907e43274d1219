#include "forms/quiz/QuizWidgets.h"

#include "annotations/edit/PageAnnotEditor.h"
#include "core/DynString.h"
#include "forms/CFormModel.h"
#include "forms/FormText.h"
#include "forms/quiz/QuizAnswers.h"
#include "forms/quiz/QuizBook.h"

namespace tavro {

namespace {

uint32_t Component(double c) { return uint32_t(int(c * 255)) & 0xff; }

// The annotation's rectangle, when it is on its page.
bool ReadWidgetRect(PageAnnotEditor &editor, int index, CPDFRect *rect) {
    if (index < 0) return false;
    return editor.GetRect(index, &rect->x0, &rect->y0, &rect->x1, &rect->y1) != 0;
}

}  // namespace

COLORREF ColorRefOf(double r, double g, double b) { return Component(r) | Component(g) << 8 | Component(b) << 16; }

CTavroTestWidget::CTavroTestWidget(QuizBook *owner, int n, int m, const std::u16string *name,
                                   const std::u16string *type, const std::u16string *quiz)
    : book(owner), fieldIndex(n), widgetIndex(m) {
    CFormModel *forms = book ? book->FormModel() : nullptr;
    if (!forms) return;
    fieldName = name ? *name : TextStringToU16(forms->GetFieldName(n));
    fieldType = type ? *type : TextStringToU16(forms->GetFieldType(n));
    quizType = quiz ? *quiz : TakeTextString(forms->GetFieldString(n, "TAVROTEST_TYPE"));
    isQuestion = IsQuestionName(fieldName);
    if (isQuestion) {
        showCorrectAnswer = forms->GetFieldBool(n, "TAVROTEST_SHOW_CORRECT_ANSWER") != 0;
        autoCheckAnswer = forms->GetFieldBool(n, "TAVROTEST_AUTO_CHECK_ANSWER") == 1;
        group = TakeTextString(forms->GetFieldString(n, "TAVROTEST_GROUP"));
        deduction = forms->GetFieldNumber(n, "TAVROTEST_DEDUCTION", 0);
        score = forms->GetFieldNumber(n, "TAVROTEST_SCORE", 1.0);
    }
    checkStyle = forms->GetCheckStyle(n, m);
    if (m >= 0 && m < forms->GetWidgetCount(n)) {
        widgetObjNum = forms->GetWidgetObjNum(n, m);
        pageNumber = forms->GetWidgetPage(n, m);
    }
    if (PageAnnotEditor *editor = book->AnnotEditor()) {
        AnnotPageSelection page(*editor, pageNumber);
        if (page.locked()) {
            const int index = editor->FindAnnotByObjNum(widgetObjNum);
            if (ReadWidgetRect(*editor, index, &rect) && isQuestion)
                // The manager draws the question's mark in its place.
                editor->SetHiddenInView(index, true);
        }
    }
    bounds = rect;
}

int CTavroTestWidget::OnClick(ViewFeedback *, int, int) { return kClickNotHandled; }

void CTavroTestWidget::ResetState() {
    resultState.store(-1, std::memory_order_relaxed);
    resultText.clear();
}

CPairLineWidget::CPairLineWidget(QuizBook *owner, int n, int, const std::u16string *name, const std::u16string *type,
                                 const std::u16string *quiz)
    : CTavroTestWidget(owner, n, 0, name, type, quiz) {
    editableInPlace = 0;
    CFormModel *forms = book ? book->FormModel() : nullptr;
    if (!forms) return;
    int32_t selected = -1;
    if (forms->GetSelectedIndices(n, &selected, 1) == 1) selectedDestination = selected;
    const int options = forms->GetOptionCount(n);
    for (int k = 0; k < options; ++k) {
        CPDFRect d;
        if (!forms->GetLineWidgetInfo(n, k, &d.x0, &d.y0, &d.x1, &d.y1)) d = CPDFRect{};
        destinations.push_back(d);
        bounds.x0 = std::min(bounds.x0, d.x0);
        bounds.y0 = std::min(bounds.y0, d.y0);
        bounds.x1 = std::max(bounds.x1, d.x1);
        bounds.y1 = std::max(bounds.y1, d.y1);
    }
    PageAnnotEditor *editor = book->AnnotEditor();
    if (!editor) return;
    AnnotPageSelection page(*editor, pageNumber);
    const int index = page.locked() ? editor->FindAnnotByObjNum(widgetObjNum) : -1;
    if (index < 0) return;
    lineWidth = int32_t(editor->GetBorderWidth(index));
    double r, g, b;
    if (editor->GetColor(index, &r, &g, &b)) lineColor = ColorRefOf(r, g, b);
    // Its appearance changes with the selection; the manager repaints it.
    editor->MarkLayerDrawn(index);
}

CSpotDifferenceWidget::CSpotDifferenceWidget(QuizBook *owner, int n, int m, const std::u16string *name,
                                             const std::u16string *type, const std::u16string *quiz)
    : CTavroTestWidget(owner, n, m, name, type, quiz) {
    editableInPlace = 0;
    PageAnnotEditor *editor = book ? book->AnnotEditor() : nullptr;
    CFormModel *forms = book ? book->FormModel() : nullptr;
    if (!editor || !forms) return;
    AnnotPageSelection page(*editor, pageNumber);
    const int index = page.locked() ? editor->FindAnnotByObjNum(widgetObjNum) : -1;
    if (index < 0) return;
    if (isQuestion) {
        double r, g, b;
        if (editor->GetColor(index, &r, &g, &b)) strokeColor = int32_t(ColorRefOf(r, g, b));
        if (editor->GetFillColor(index, &r, &g, &b)) fillColor = int32_t(ColorRefOf(r, g, b));
        if (editor->GetTextColor(index, &r, &g, &b)) textColor = ColorRefOf(r, g, b);
        opacity = int32_t(editor->GetOpacity(index) * 255);
        borderWidth = editor->GetBorderWidth(index);
    }
    // Switching its box adds no change record; the manager repaints it.
    editor->MarkLayerDrawn(index);
    // A spot found before the document was saved stays found.
    if (forms->IsBoxChecked(n, m) == 1) resultState = 1;
}

}  // namespace tavro
