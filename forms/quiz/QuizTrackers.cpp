#include "forms/quiz/QuizTrackers.h"

#include <cmath>
#include <numbers>
#include <set>

#include "annotations/edit/PageAnnotEditor.h"
#include "forms/CFormModel.h"
#include "forms/quiz/CTestWidgetManager.h"
#include "forms/quiz/QuizAnswers.h"
#include "forms/quiz/QuizBook.h"
#include "forms/quiz/QuizWidgets.h"
#include "view/XorFigures.h"

namespace tavro {

namespace {

constexpr int kRubberLineWidth = 3;
constexpr uint32_t kInvertRgb = 0xFFFFFF;
// Pixels around the line and its targets repainted after the drag.
constexpr int kRepaintSlack = 2;

BookPoint Centre(const plat::ui::Rect &r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

plat::ui::Rect Union(const plat::ui::Rect &a, const plat::ui::Rect &b) {
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

}  // namespace

plat::ui::Rect XorEllipseOutline(const PixelBuffer &buffer, const plat::ui::Rect &rect) {
    const plat::ui::Rect r = rect.normalized();
    if (!buffer || r.isEmpty()) return {};
    const double cx = (r.left + r.right - 1) / 2.0, cy = (r.top + r.bottom - 1) / 2.0;
    const double rx = (r.width() - 1) / 2.0, ry = (r.height() - 1) / 2.0;
    // Enough steps that neighbouring samples are at most a pixel apart.
    const int steps = std::max(16, int(8 * (rx + ry)));
    std::set<std::pair<int, int>> pixels;
    for (int i = 0; i < steps; ++i) {
        const double a = 2 * std::numbers::pi * i / steps;
        pixels.insert({int(std::lround(cx + rx * std::cos(a))), int(std::lround(cy + ry * std::sin(a)))});
    }
    plat::ui::Rect changed{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    for (const auto &[x, y] : pixels) {
        if (x < 0 || y < 0 || x >= buffer.width || y >= buffer.height) continue;
        auto *p = reinterpret_cast<uint32_t *>(buffer.pixels + ptrdiff_t(y) * buffer.stride) + x;
        *p ^= kInvertRgb;
        changed = Union(changed, {x, y, x + 1, y + 1});
    }
    return changed.isEmpty() ? plat::ui::Rect{} : changed;
}

CPairLineTracker::CPairLineTracker(ViewFeedback *view, QuizBook *book, CPairLineWidget *widget, int x, int y)
    : CRectTracker(view), m_book(book), m_press{x, y} {
    const double r[4] = {widget->rect.x0, widget->rect.y0, widget->rect.x1, widget->rect.y1};
    m_widgetRect = book->PageRectToDevice(widget->pageNumber, r).normalized();
    m_start = m_end = Centre(m_widgetRect);
    m_unionRect = m_widgetRect;
    for (const CPDFRect &d : widget->destinations) {
        const double dr[4] = {d.x0, d.y0, d.x1, d.y1};
        const plat::ui::Rect client = book->PageRectToDevice(widget->pageNumber, dr).normalized();
        m_destinations.push_back(client);
        m_unionRect = Union(m_unionRect, client);
    }
}

void CPairLineTracker::DrawTargets() {
    if (!m_view) return;
    for (const plat::ui::Rect &d : m_destinations) {
        const plat::ui::Rect changed = XorEllipseOutline(m_view->FeedbackPixels(), d);
        if (!changed.isEmpty()) m_view->ShowFeedback(changed);
    }
}

void CPairLineTracker::DrawRubberLine(BookPoint from, BookPoint to) {
    if (!m_view || from == to) return;
    const plat::ui::Rect changed =
        XorHatchedPolyline(m_view->FeedbackPixels(), {from, to}, kRubberLineWidth, kShapeTrackerColor);
    if (!changed.isEmpty()) m_view->ShowFeedback(changed);
}

void CPairLineTracker::OnChangedRect(const plat::ui::Rect &) {
    if (!m_view) return;
    const BookPoint p{m_rect.right, m_rect.bottom};
    if (!m_moved) {
        if (p == m_press) return;
        m_moved = true;
    }
    DrawRubberLine(m_start, m_end);
    m_end = p;
    m_target = -1;
    // A later destination is tested against the centre of the one found before it.
    for (size_t k = 0; k < m_destinations.size(); ++k)
        if (m_destinations[k].contains(m_end.x, m_end.y)) {
            m_end = Centre(m_destinations[k]);
            m_target = int(k);
        }
    DrawRubberLine(m_start, m_end);
}

CSpotDifferenceTracker::CSpotDifferenceTracker(ViewFeedback *view, QuizBook *book, CSpotDifferenceWidget *widget, int x,
                                               int y)
    : CRectTracker(view), m_book(book) {
    double r[4] = {0, 0, 0, 0};
    if (PageAnnotEditor *editor = book->AnnotEditor()) {
        AnnotPageSelection page(*editor, widget->pageNumber);
        const int index = page.locked() ? editor->FindAnnotByObjNum(widget->widgetObjNum) : -1;
        if (index >= 0) editor->GetRect(index, &r[0], &r[1], &r[2], &r[3]);
    }
    m_widgetRect = book->PageRectToDevice(widget->pageNumber, r).normalized();
    m_inside = m_widgetRect.contains(x, y);
}

void CSpotDifferenceTracker::OnChangedRect(const plat::ui::Rect &) {
    m_inside = m_widgetRect.contains(m_rect.right, m_rect.bottom);
}

int CPairLineWidget::OnClick(ViewFeedback *view, int x, int y) {
    CFormModel *forms = book ? book->FormModel() : nullptr;
    if (!forms) return kClickHandled;
    const ScopedTrackingCursor crosshair(view, kCursorCrosshair);
    CPairLineTracker tracker(view, book, this, x, y);
    tracker.DrawTargets();
    int result = kClickHandled;
    const bool changed = tracker.TrackRubberBand({x, y}) != 0;
    // The line goes with the drag, also when it was cancelled.
    if (tracker.m_moved) tracker.DrawRubberLine(tracker.m_start, tracker.m_end);
    if (changed && tracker.m_moved) {
        const int32_t target = tracker.m_target;
        selectedDestination.store(target, std::memory_order_relaxed);
        forms->SetSelectedIndices(fieldIndex, target >= 0 ? &target : nullptr, target >= 0 ? 1 : 0, -1);
        if (CTestWidgetManager *manager = book->QuizManager()) manager->InvalidateWidget(this);
        if (view) view->Repaint(tracker.m_unionRect.inflated(kRepaintSlack));
        result = kClickChanged;
    }
    tracker.DrawTargets();
    return result;
}

int CSpotDifferenceWidget::OnClick(ViewFeedback *view, int x, int y) {
    if (isQuestion || ResultState() > 0) return kClickHandled;
    CFormModel *forms = book ? book->FormModel() : nullptr;
    PageAnnotEditor *editor = book ? book->AnnotEditor() : nullptr;
    if (!forms || !editor) return kClickHandled;
    CSpotDifferenceTracker tracker(view, book, this, x, y);
    {
        const ScopedTrackingCursor crosshair(view, kCursorCrosshair);
        tracker.TrackRubberBand({x, y});
    }
    if (!tracker.m_inside) return kClickHandled;
    CTestWidgetManager *manager = book->QuizManager();
    // Marks change after the page is released: drawing takes the widget
    // lock before the page's.
    std::vector<CTavroTestWidget *> found;
    {
        AnnotPageSelection page(*editor, pageNumber);
        // Every picture's copy of the spot shows as found.
        const int widgets = forms->GetWidgetCount(fieldIndex);
        for (int i = 0; i < widgets; ++i) {
            forms->CheckBox(fieldIndex, i, 1);
            const int32_t num = forms->GetWidgetObjNum(fieldIndex, i);
            if (i != widgetIndex && num > 0 && manager) found.push_back(manager->FindWidget(num));
        }
        const std::u16string questionName = SpotQuestionName(fieldName);
        const int q = forms->FindFieldByName(questionName.c_str());
        if (q >= 0) {
            forms->CheckBox(q, 0, 1);
            const int32_t num = forms->GetWidgetCount(q) > 0 ? forms->GetWidgetObjNum(q, 0) : 0;
            if (num > 0 && manager) found.push_back(manager->FindWidget(num));
        }
    }
    resultState.store(1, std::memory_order_relaxed);
    for (CTavroTestWidget *w : found)
        if (w) {
            manager->SetMark(w, 1);
            manager->InvalidateWidget(w);
        }
    if (manager) manager->InvalidateWidget(this);
    return kClickChanged;
}

}  // namespace tavro
