#include "view/creators/MarkupCreators.h"

#include <climits>
#include <memory>

#include "annotations/model/AnnotMarkups.h"
#include "book/CPDFBook.h"
#include "text/TextSelection.h"
#include "view/TextRangeTracker.h"
#include "view/ViewTrackers.h"

CToolAnnotTextMarkup::CToolAnnotTextMarkup(CPDFBook *book, plat::Window *view, unsigned toolId)
    : CToolAnnotCreator(book, view, toolId) {
    m_cursor = kCursorMarkupTracking;
    if (book && book->IsOpen()) book->GetTextPage();
}

CToolAnnotHighlight::CToolAnnotHighlight(CPDFBook *book, plat::Window *view, unsigned toolId, bool areaMode)
    : CToolAnnotTextMarkup(book, view, toolId), m_areaMode(areaMode) {
    if (areaMode) m_cursor = tavro::kCursorCrosshair;
}

CToolAnnotStrikeOut::CToolAnnotStrikeOut(CPDFBook *book, plat::Window *view)
    : CToolAnnotTextMarkup(book, view, tavro::kToolStrikeOut) {}

CToolAnnotUnderline::CToolAnnotUnderline(CPDFBook *book, plat::Window *view)
    : CToolAnnotTextMarkup(book, view, tavro::kToolUnderline) {}

bool CToolAnnotHighlight::OnLButtonDown(unsigned flags, tavro::BookPoint point) {
    if (!m_areaMode) return CToolAnnotTextMarkup::OnLButtonDown(flags, point);
    if (!HasManager()) return false;
    return TrackArea(point);
}

bool CToolAnnotTextMarkup::OnLButtonDown(unsigned, tavro::BookPoint point) {
    if (!HasManager()) return false;
    int page = -1;
    PagePoint(point, &page);
    tavro::ScopedTrackingCursor cursor(m_feedback, kCursorMarkupTracking);
    tavro::CTextRangeSelectTracker tracker(m_feedback, m_book, {}, 0, point.x, point.y);
    // The markup never leaves the page the press was on.
    tracker.m_lowerBound = {page, 0, 0};
    tracker.m_upperBound = {page, INT_MAX, INT_MAX};
    if (!tracker.TrackRubberBand(point)) {
        if (tracker.CaretShown()) {
            // The caret line the press drew goes with it, from the view's
            // own pixels.
            const auto erase = [&] { m_book->DrawXorLine(tracker.m_current.page, tracker.m_caretLine); };
            if (m_feedback)
                m_feedback->XorFeedback(erase);
            else
                erase();
        }
        return true;
    }
    const tavro::TextPoint &a = tracker.m_anchor, &c = tracker.m_current;
    const int from[2] = {a.word, a.caret}, to[2] = {c.word, c.caret};
    m_book->SelectTextRange(a.page, from, c.page, to, 0);
    std::unique_ptr<CTextSelection> selection;
    if (m_book->m_selections.size() == 1) selection = m_book->DetachTextSelection(0);
    if (selection && !selection->quads.empty()) {
        std::unique_ptr<CTavroAnnotation> model;
        switch (m_toolId) {
            case tavro::kToolUnderline:
                model = NewUnderlineModel(selection.get(), a.word, a.caret, c.word, c.caret);
                break;
            case tavro::kToolStrikeOut:
                model = NewStrikeOutModel(selection.get(), a.word, a.caret, c.word, c.caret);
                break;
            default: model = NewHighlightModel(selection.get(), a.word, a.caret, c.word, c.caret); break;
        }
        if (model) {
            model->page = selection->page;
            CreateAnnotation(std::move(model), 0, 0);
        }
    }
    m_book->ClearTextSelection();
    return true;
}

bool CToolAnnotHighlight::TrackArea(tavro::BookPoint point) {
    const int page = m_book->m_currentPage;
    tavro::ScopedTrackingCursor cursor(m_feedback, tavro::kCursorCrosshair);
    tavro::CRectangleTracker tracker(m_feedback, point.x, point.y);
    if (tracker.TrackRubberBand(point) && tracker.m_moved == 1) {
        const TFPoint s = PagePointOn(page, tracker.m_start), e = PagePointOn(page, tracker.m_end);
        CTextSelection selection(page);
        // One box whichever way the drag went: from the start, up or down
        // to the end's height, across to the end's side.
        TOrientedBox box;
        box.x1 = s.x;
        box.y1 = s.y;
        box.vx = 0;
        box.vy = e.y - s.y;
        box.hx = e.x - s.x;
        box.hy = 0;
        selection.AddBox(&box, nullptr, true, false, true, nullptr);
        if (!selection.quads.empty()) {
            std::unique_ptr<CTavroHighlightAnnot> model = NewHighlightModel(&selection, -1, -1, -1, -1);
            if (model) {
                model->rectangleHighlight = 1;
                model->page = page;
                CreateAnnotation(std::move(model), 0, 0);
            }
        }
    }
    RepaintBand(tracker.m_start, tracker.m_end);
    return true;
}
