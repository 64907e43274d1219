#include "view/creators/CToolAnnotInk.h"

#include <memory>
#include <vector>

#include "annotations/edit/PageAnnotEditor.h"
#include "annotations/model/AnnotShapes.h"
#include "annotations/model/CTavroAnnotManager.h"
#include "book/CPDFBook.h"
#include "book/CPDFBookView.h"
#include "book/UndoStack.h"
#include "view/ViewTrackers.h"
#include "view/creators/CreatorServices.h"

namespace {

// New ink is drawn with a pen of one point.
constexpr double kInkLineWidth = 1;

}  // namespace

CToolAnnotInk::CToolAnnotInk(CPDFBook *book, plat::Window *view) : CToolAnnotCreator(book, view, tavro::kToolInk) {
    m_cursor = kCursorInkTracking;
}

bool CToolAnnotInk::OnLButtonDown(unsigned, tavro::BookPoint point) {
    CTavroAnnotManager *manager = tavro::BookAnnotManager(m_book);
    if (!manager) return true;
    const int page = m_book->m_currentPage;
    tavro::ScopedTrackingCursor cursor(m_feedback, kCursorInkTracking);
    tavro::CInkTracker tracker(m_feedback, point.x, point.y);
    const bool tracked = tracker.TrackRubberBand(point) != 0;
    if (!tracked || !tracker.m_started || tracker.m_points.size() < 2) {
        // A click without drawing ends the current annotation.
        if (m_currentInk) {
            m_currentInk = nullptr;
            InvalidateView();
        }
        return true;
    }
    std::vector<TFPoint> stroke;
    stroke.reserve(tracker.m_points.size());
    for (const tavro::BookPoint &p : tracker.m_points) stroke.push_back(PagePointOn(page, p));
    if (m_currentInk && manager->IndexOf(m_currentInk) < 0) m_currentInk = nullptr;
    if (m_currentInk && m_currentInk->page == page) {
        ExtendCurrent(stroke);
    } else {
        auto model = std::make_unique<CTavroInkAnnot>(stroke.data(), int(stroke.size()));
        model->page = page;
        model->SetLineWidth(kInkLineWidth);
        CTavroInkAnnot *made = model.get();
        m_currentInk = CreateAnnotation(std::move(model), 0, 0) >= 0 ? made : nullptr;
    }
    InvalidateView();
    return true;
}

void CToolAnnotInk::ExtendCurrent(const std::vector<TFPoint> &stroke) {
    CTavroAnnotManager *manager = tavro::BookAnnotManager(m_book);
    CUndoStack *undo = m_book->m_undoStack.get();
    const int page = m_currentInk->page;
    if (undo) undo->BeginGroup(page);
    m_currentInk->AddStroke(stroke.data(), int(stroke.size()));
    m_currentInk->DropCachedImage(m_book);
    if (PageAnnotEditor *editor = tavro::BookAnnotEditor(m_book)) {
        std::vector<double> numbers;
        numbers.reserve(stroke.size() * 2);
        for (const TFPoint &p : stroke) {
            numbers.push_back(p.x);
            numbers.push_back(p.y);
        }
        tavro::AnnotPageSelection selection(*editor, page);
        const int index = selection.locked() ? editor->FindAnnotByObjNum(m_currentInk->annotNumber) : -1;
        // Not replacing: the stroke joins the annotation's ink list.
        if (index >= 0) editor->SetPoints(index, numbers.data(), int(stroke.size()), false);
    }
    // No record of its own: the stroke goes and comes back with the
    // annotation's creation step, and the empty group is dropped.
    if (undo) undo->EndGroup();
    m_book->FlushAnnotChanges();
    manager->m_changed = 1;
    m_book->m_modified = 1;
    if (m_bookView)
        m_bookView->PostEvent(DOC_EVENT_ANNOTS_CHANGED,
                              PackDocEventArg(kAnnotsChanged, manager->IndexOf(m_currentInk)));
}

bool CToolAnnotInk::OnLButtonDblClk(unsigned, tavro::BookPoint) {
    if (m_currentInk) {
        m_currentInk = nullptr;
        InvalidateView();
    }
    return true;
}

int CToolAnnotInk::OnDocEvent(uint32_t code, intptr_t arg) {
    if (code != DOC_EVENT_ANNOTS_CHANGED || !m_currentInk) return 0;
    const int kind = int((arg & kDocEventKindMask) >> 16);
    CTavroAnnotManager *manager = tavro::BookAnnotManager(m_book);
    if (kind == kAnnotsRemoved && manager && manager->GetAnnotation(int(arg & kDocEventIndexMask)) == m_currentInk)
        m_currentInk = nullptr;
    return 0;
}
