// The widget under a point and the tab order over the document's pages.
#include <algorithm>
#include <cmath>

#include "annotations/edit/EditorLocks.h"
#include "annotations/edit/PageAnnotEditor.h"
#include "book/CPDFBook.h"
#include "core/DynString.h"
#include "document/FieldFlags.h"
#include "document/PageAnnotation.h"
#include "forms/CFormModel.h"
#include "forms/quiz/CTestWidgetManager.h"
#include "forms/quiz/QuizWidgets.h"
#include "view/widget/CLayerWidget.h"

namespace {

bool IsWidget(PageAnnotEditor &service, int index) {
    const DynString *subtype = service.GetAnnotSubtype(index);
    return subtype && subtype->compareCStr("Widget") == 0;
}

}  // namespace

int CLayerWidget::HitTest(bool forHover, tavro::BookPoint point) {
    if (!IsActive()) return 0;
    float x = 0, y = 0;
    int page = 0;
    if (!m_book->DeviceToPagePoint(&x, &y, &page, point.x, point.y) || page < 1) return 0;
    tavro::AnnotPageSelection selection(*m_editingService, page);
    if (!selection.locked()) return 0;
    const int count = m_editingService->GetAnnotCount();
    for (int i = 0; i < count; ++i) {
        PageAnnotation *a = m_editingService->GetAnnot(i);
        if (!a || !m_editingService->IsVisible(i) || !IsWidget(*m_editingService, i)) continue;
        const double *r = a->rect;
        // Bounds count as inside.
        if (x < std::min(r[0], r[2]) || x > std::max(r[0], r[2]) || y < std::min(r[1], r[3]) ||
            y > std::max(r[1], r[3]))
            continue;
        const int field = m_formModel->FindFieldByWidget(a->ref.num);
        if (field < 0) continue;
        if (const tavro::CTavroTestWidget *quiz = m_quizManager ? m_quizManager->FindWidget(a->ref.num) : nullptr) {
            // A spot is clicked once, never hovered; any other quiz widget
            // takes the click.
            if (quiz->quizType == u"SpotDifference" && (forHover || quiz->ResultState() > 0 || quiz->isQuestion))
                continue;
            return a->ref.num;
        }
        const DynString *type = m_formModel->GetFieldType(field);
        if (type && type->compareCStr("Btn") == 0 && (m_formModel->GetFieldFlags(field) & tavro::kFfReadOnly)) continue;
        return a->ref.num;
    }
    return 0;
}

bool CLayerWidget::CandidateForTab(int index) const {
    PageAnnotation *a = m_editingService->GetAnnot(index);
    if (!a || !m_editingService->IsVisible(index) || !IsWidget(*m_editingService, index)) return false;
    const int field = m_formModel->FindFieldByWidget(a->ref.num);
    if (field < 0) return false;
    const DynString *type = m_formModel->GetFieldType(field);
    return !(type && type->compareCStr("Btn") == 0 && (m_formModel->GetFieldFlags(field) & tavro::kFfReadOnly));
}

// The first candidate of the page from index from in steps of step (from
// below 0: the page's first, or last, annotation); skip: the object number
// the scan starts after (0: none).
int CLayerWidget::ScanPage(int page, int from, int step, int skip) const {
    tavro::AnnotPageSelection selection(*m_editingService, page);
    if (!selection.locked()) return 0;
    const int count = m_editingService->GetAnnotCount();
    int i = step > 0 ? 0 : count - 1;
    if (skip) {
        const int at = m_editingService->FindAnnotByObjNum(skip);
        if (at >= 0) i = at + step;
    } else if (from >= 0) {
        i = from;
    }
    for (; i >= 0 && i < count; i += step)
        if (CandidateForTab(i)) return m_editingService->GetAnnot(i)->ref.num;
    return 0;
}

int CLayerWidget::FindNextWidget(int widget, bool wrapOnStartPage) {
    if (!IsActive() || m_book->m_pageCount < 1) return 0;
    WidgetFacts facts;
    const bool known = widget && Facts(widget, &facts);
    const int start = known ? facts.page : std::clamp(m_book->m_currentPage, 1, m_book->m_pageCount);
    if (const int found = ScanPage(start, -1, 1, known ? widget : 0)) return found;
    for (int p = start % m_book->m_pageCount + 1; p != start; p = p % m_book->m_pageCount + 1)
        if (const int found = ScanPage(p, -1, 1, 0)) return found;
    // Every page once, the start page a second time from its top.
    return wrapOnStartPage && known ? ScanPage(start, -1, 1, 0) : 0;
}

int CLayerWidget::FindPrevWidget(int widget) {
    if (!IsActive() || m_book->m_pageCount < 1) return 0;
    WidgetFacts facts;
    const bool known = widget && Facts(widget, &facts);
    const int pages = m_book->m_pageCount;
    const int start = known ? facts.page : std::clamp(m_book->m_currentPage, 1, pages);
    if (const int found = ScanPage(start, -1, -1, known ? widget : 0)) return found;
    for (int p = start == 1 ? pages : start - 1; p != start; p = p == 1 ? pages : p - 1)
        if (const int found = ScanPage(p, -1, -1, 0)) return found;
    return known ? ScanPage(start, -1, -1, 0) : 0;
}
