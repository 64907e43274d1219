#include "view/creators/NoteCreators.h"

#include <cstdlib>
#include <memory>

#include "annotations/model/AnnotMarks.h"
#include "annotations/model/CTavroAnnotManager.h"
#include "book/CPDFBook.h"
#include "book/CPDFBookView.h"
#include "book/UndoStack.h"
#include "view/ViewTrackers.h"
#include "view/creators/CreatorServices.h"

namespace {

// A text box's border; the typewriter draws none.
constexpr double kTextBoxLineWidth = 1;

}  // namespace

CToolAnnotFreeText::CToolAnnotFreeText(CPDFBook *book, plat::Window *view, unsigned toolId)
    : CToolAnnotCreator(book, view, toolId) {
    if (!Typewriter()) m_cursor = tavro::kCursorCrosshair;
}

bool CToolAnnotFreeText::OnLButtonDown(unsigned, tavro::BookPoint point) {
    CTavroAnnotManager *manager = tavro::BookAnnotManager(m_book);
    if (!manager || !IsOverPage(point)) return false;
    int page = -1;
    const TFPoint at = PagePoint(point, &page);
    tavro::BookPoint start = point, end = point;
    std::unique_ptr<CTavroFreeTextAnnot> model;
    if (Typewriter()) {
        model = NewFreeTextModel(0, 1, at.x, at.y, at.x, at.y);
    } else {
        tavro::ScopedTrackingCursor cursor(m_feedback, tavro::kCursorCrosshair);
        tavro::CRectangleTracker tracker(m_feedback, point.x, point.y);
        if (!tracker.TrackRubberBand(point) || tracker.m_moved != 1) return true;
        start = tracker.m_start;
        end = tracker.m_end;
        if (std::abs(end.x - start.x) < kMinBoxPixels || std::abs(end.y - start.y) < kMinBoxPixels) {
            RepaintBand(start, end);
            return true;
        }
        const TFPoint s = PagePointOn(page, start), e = PagePointOn(page, end);
        model = NewFreeTextModel(kTextBoxLineWidth, 0, std::min(s.x, e.x), std::min(s.y, e.y), std::max(s.x, e.x),
                                 std::max(s.y, e.y));
    }
    if (!model) return true;
    model->page = page;
    // The typewriter's text becomes an undo step, and the document
    // changed, only when the editor commits it.
    CUndoStack *undo = Typewriter() ? nullptr : m_book->m_undoStack.get();
    if (undo) undo->BeginGroup(page);
    const int index = AddModel(std::move(model), 0);
    if (index >= 0 && !Typewriter()) {
        manager->m_changed = 1;
        m_book->m_modified = 1;
        if (m_bookView) {
            m_bookView->PostEvent(DOC_EVENT_ANNOTS_CHANGED, PackDocEventArg(kAnnotsAdded, index));
            m_bookView->PostEvent(DOC_EVENT_ANNOTS_CHANGED, PackDocEventArg(kAnnotsSelectAndShow, index));
        }
        tavro::RecordAnnotCreateUndoOf(m_book, page, manager->GetAnnotation(index)->annotNumber);
    }
    if (undo) undo->EndGroup();
    // A typewriter stays a point at the click until its first text is
    // committed: the editor starts its first line there.
    if (CTavroAnnotation *placed = Typewriter() && index >= 0 ? manager->GetAnnotation(index) : nullptr)
        placed->rect[0] = placed->rect[2] = at.x, placed->rect[1] = placed->rect[3] = at.y;
    if (index >= 0 && m_bookView) {
        // Selected now; the editor opens on it once this press is over.
        m_bookView->SendEvent(DOC_EVENT_ANNOTS_CHANGED, PackDocEventArg(kAnnotsSelectAndShow, index));
        m_bookView->PostEvent(DOC_EVENT_ANNOTS_CHANGED, PackDocEventArg(kAnnotsOpenEditor, index));
    }
    RepaintBand(start, end);
    return true;
}

CToolAnnotStickyNote::CToolAnnotStickyNote(CPDFBook *book, plat::Window *view)
    : CToolAnnotCreator(book, view, tavro::kToolStickyNote) {
    m_cursor = kCursorNoteTracking;
}

bool CToolAnnotStickyNote::OnLButtonDown(unsigned, tavro::BookPoint point) {
    if (!HasManager()) return false;
    {
        // Only waits for the release.
        tavro::ScopedTrackingCursor cursor(m_feedback, kCursorNoteTracking);
        tavro::CRectTracker band(m_feedback);
        band.TrackRubberBand(point);
    }
    int page = -1;
    const TFPoint at = PagePoint(point, &page);
    auto model = std::make_unique<CTavroStickyNoteAnnot>(at.x, at.y);
    model->page = page;
    // The layer opens the group the note shares with the text typed into
    // its pop-up, and closes it with the pop-up.
    CPDFBookView *window = m_bookView;
    if (window) window->SendEvent(DOC_EVENT_ANNOTS_CHANGED, PackDocEventArg(kAnnotsBeginNoteGroup, -1));
    const int index = CreateAnnotation(std::move(model), 0, 0);
    tavro::ViewFeedback *feedback = m_feedback;
    if (window && index >= 0) window->SendEvent(DOC_EVENT_ANNOTS_CHANGED, PackDocEventArg(kAnnotsSelectAndShow, index));
    // The view takes the hand: this tool is gone afterwards, only the
    // values saved above are used.
    if (feedback) feedback->SendViewCommand(tavro::kToolHand);
    if (window) window->PostEvent(DOC_EVENT_ANNOTS_CHANGED, PackDocEventArg(kAnnotsOpenPopup, index));
    return true;
}
