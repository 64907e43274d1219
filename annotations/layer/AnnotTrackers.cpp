#include "annotations/layer/AnnotTrackers.h"

#include "annotations/layer/AnnotTrackGeometry.h"
#include "annotations/model/CTavroAnnotation.h"
#include "view/ViewConstants.h"
#include "view/XorFigures.h"

namespace tavro {
namespace {

bool HasModifier(ViewFeedback *view, unsigned mod) { return view && (view->FeedbackModifiers() & mod); }

plat::ui::Rect Union(const plat::ui::Rect &a, const plat::ui::Rect &b) {
    if (a.isEmpty()) return b;
    if (b.isEmpty()) return a;
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

}  // namespace

// --- moving

CAnnotationMoveTracker::CAnnotationMoveTracker(ViewFeedback *view, SelectionXorDraw draw, BookPoint start)
    : CRectTracker(view), m_start(start), draw_(std::move(draw)) {}

void CAnnotationMoveTracker::OnChangedRect(const plat::ui::Rect &) {
    const int dx = m_rect.right - m_start.x, dy = m_rect.bottom - m_start.y;
    if (!m_started) {
        if (!MoveDragStarted(dx, dy)) return;
        m_started = true;
    }
    const BookPoint offset = MoveDragOffset(dx, dy, HasModifier(m_view, kModShift));
    if (offset == m_offset) return;
    if (draw_) draw_(m_offset.x, m_offset.y, nullptr);
    m_offset = offset;
    if (draw_) draw_(m_offset.x, m_offset.y, nullptr);
}

void CAnnotationMoveTracker::RestoreFeedback() {
    if (m_offset == BookPoint{} || !draw_) return;
    draw_(m_offset.x, m_offset.y, nullptr);
    draw_(0, 0, nullptr);
}

// --- resizing

CAnnotScaleTracker::CAnnotScaleTracker(ViewFeedback *view, SelectionXorDraw draw, int handle,
                                       const plat::ui::Rect &deviceRect, BookPoint start)
    : CRectTracker(view, {1, 1}), m_startRect(deviceRect), m_current(deviceRect), m_start(start), m_handle(handle),
      draw_(std::move(draw)) {}

void CAnnotScaleTracker::OnChangedRect(const plat::ui::Rect &) {
    const int dx = m_rect.right - m_start.x, dy = m_rect.bottom - m_start.y;
    if (!m_started) {
        if (!ResizeDragStarted(dx, dy)) return;
        m_started = true;
    }
    if (draw_) draw_(0, 0, &m_current);
    m_current =
        ResizedHandleRect(m_startRect, m_handle, dx, dy, HasModifier(m_view, kModShift), HasModifier(m_view, kModCtrl));
    if (draw_) draw_(0, 0, &m_current);
}

void CAnnotScaleTracker::RestoreFeedback() {
    if (!m_started || !draw_) return;
    draw_(0, 0, &m_current);
    draw_(0, 0, &m_startRect);
}

// --- line ends

CLineEditTracker::CLineEditTracker(ViewFeedback *view, BookPoint anchor, BookPoint moving)
    : CRectTracker(view), m_anchor(anchor), m_moving(moving), m_movingStart(moving) {}

void CLineEditTracker::OnChangedRect(const plat::ui::Rect &) {
    m_started = true;  // any movement counts
    // The first erase takes the selection's own line away.
    DrawLineFeedback(m_view, m_anchor, m_moving);
    const BookPoint pointer{m_rect.right, m_rect.bottom};
    m_moving = HasModifier(m_view, kModShift) ? SnapToOctant(m_anchor, pointer) : pointer;
    DrawLineFeedback(m_view, m_anchor, m_moving);
}

void CLineEditTracker::RestoreFeedback() {
    if (!m_started) return;
    DrawLineFeedback(m_view, m_anchor, m_moving);
    DrawLineFeedback(m_view, m_anchor, m_movingStart);
}

void DrawLineFeedback(ViewFeedback *view, BookPoint from, BookPoint to) {
    if (!view || from == to) return;
    const PixelBuffer pixels = view->FeedbackPixels();
    plat::ui::Rect changed = XorHatchedPolyline(pixels, {from, to}, kSelectionPenWidth, kShapeTrackerColor);
    for (const BookPoint &p : {from, to}) {
        const plat::ui::Rect square{p.x - kHandleReach, p.y - kHandleReach, p.x + kHandleReach, p.y + kHandleReach};
        changed = Union(changed, XorSquare(pixels, square, true));
    }
    if (!changed.isEmpty()) view->ShowFeedback(changed);
}

}  // namespace tavro
