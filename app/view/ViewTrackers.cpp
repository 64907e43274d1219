#include "view/ViewTrackers.h"

#include <cmath>
#include <cstdlib>
#include <numbers>

#include "view/ViewConstants.h"
#include "view/XorFigures.h"

namespace tavro {

namespace {

constexpr int kOctants = 8;
constexpr int kOctantDegrees = 45;
constexpr int kHalfOctant = 23;
constexpr int kFullTurn = 360;

// Keeps a coordinate at least `least` from the start, on the side it moved
// to (+ when it did not move).
int AtLeast(int pointer, int start, int least) {
    if (least <= 0 || std::abs(pointer - start) >= least) return pointer;
    return pointer >= start ? start + least : start - least;
}

}  // namespace

CRectTracker::CRectTracker(ViewFeedback *view, BookSize minSize) : m_sizeMin(minSize), m_view(view) {}

bool CRectTracker::ShiftDown() const { return m_view && (m_view->FeedbackModifiers() & kModShift); }

void CRectTracker::Begin(BookPoint start) {
    m_rect = {start.x, start.y, start.x, start.y};
    moved_ = false;
}

void CRectTracker::MoveTo(BookPoint pointer) {
    const plat::ui::Rect before = m_rect;
    m_rect.right = AtLeast(pointer.x, m_rect.left, m_sizeMin.width);
    m_rect.bottom = AtLeast(pointer.y, m_rect.top, m_sizeMin.height);
    if (m_rect == before) return;
    moved_ = true;
    OnChangedRect(before);
}

int CRectTracker::End(bool cancelled) {
    DrawTrackerRect(m_rect);  // the frame goes with the loop
    if (cancelled || !moved_) return 0;
    return m_rect.normalized().isEmpty() ? 0 : 1;
}

int CRectTracker::TrackRubberBand(BookPoint start) {
    Begin(start);
    if (!m_view) return 0;
    const bool ended = m_view->TrackMouse(start, [this](const plat::ui::Rect &, const plat::ui::Rect &now) {
        MoveTo({now.right, now.bottom});
    });
    return End(!ended);
}

void CRectTracker::OnChangedRect(const plat::ui::Rect &before) {
    DrawTrackerRect(before);
    DrawTrackerRect(m_rect);
}

void CRectTracker::DrawTrackerRect(const plat::ui::Rect &rect) {
    if (!m_view || rect.normalized().isEmpty()) return;
    const plat::ui::Rect changed = XorDottedFrame(m_view->FeedbackPixels(), rect);
    if (!changed.isEmpty()) m_view->ShowFeedback(changed);
}

// --- figure trackers

CShapeTracker::CShapeTracker(ViewFeedback *view, int x, int y, Figure figure, int penWidth, uint32_t colorRef)
    : CRectTracker(view), m_start{x, y}, m_end{x, y}, figure_(figure), penWidth_(penWidth), color_(colorRef) {}

BookPoint CShapeTracker::Constrain(BookPoint pointer, bool shift) const {
    if (!shift) return pointer;
    const int dx = pointer.x - m_start.x, dy = pointer.y - m_start.y;
    const int c = (std::abs(dx) + std::abs(dy)) / 2;
    return {dx >= 0 ? m_start.x + c : m_start.x - c, dy >= 0 ? m_start.y + c : m_start.y - c};
}

void CShapeTracker::OnChangedRect(const plat::ui::Rect &) {
    if (!m_view) return;
    const BookPoint pointer{m_rect.right, m_rect.bottom};
    if (!m_moved) {
        if (pointer.x == m_start.x && pointer.y == m_start.y) return;
        m_moved = 1;
    }
    DrawFigure();  // erases the last one
    m_end = Constrain(pointer, ShiftDown());
    DrawFigure();
}

void CShapeTracker::DrawFigure() {
    if (m_start == m_end) return;  // nothing drawn, so erasing stays balanced
    const PixelBuffer pixels = m_view->FeedbackPixels();
    const plat::ui::Rect r{m_start.x, m_start.y, m_end.x, m_end.y};
    plat::ui::Rect changed;
    switch (figure_) {
        case Figure::Rectangle: changed = XorHatchedRectangle(pixels, r, penWidth_, color_); break;
        case Figure::Ellipse: changed = XorHatchedEllipse(pixels, r, penWidth_, color_); break;
        case Figure::Line: changed = XorHatchedPolyline(pixels, {m_start, m_end}, penWidth_, color_); break;
    }
    if (!changed.isEmpty()) m_view->ShowFeedback(changed);
}

CRectangleTracker::CRectangleTracker(ViewFeedback *view, int x, int y)
    : CShapeTracker(view, x, y, Figure::Rectangle, kShapePenWidth, kShapeTrackerColor) {}
CEllipseTracker::CEllipseTracker(ViewFeedback *view, int x, int y)
    : CShapeTracker(view, x, y, Figure::Ellipse, kShapePenWidth, kShapeTrackerColor) {}
CCropRectangleTracker::CCropRectangleTracker(ViewFeedback *view, int x, int y)
    : CShapeTracker(view, x, y, Figure::Rectangle, kShapePenWidth, kCropTrackerColor) {}
CCaptureTracker::CCaptureTracker(ViewFeedback *view, int x, int y)
    : CShapeTracker(view, x, y, Figure::Rectangle, kCapturePenWidth, kCaptureTrackerColor) {}
CLineTracker::CLineTracker(ViewFeedback *view, int x, int y)
    : CShapeTracker(view, x, y, Figure::Line, kShapePenWidth, kShapeTrackerColor) {}

BookPoint CLineTracker::Constrain(BookPoint pointer, bool shift) const {
    return shift ? SnapToOctant(m_start, pointer) : pointer;
}

BookPoint SnapToOctant(BookPoint anchor, BookPoint pointer) {
    const int dx = pointer.x - anchor.x, dy = pointer.y - anchor.y;
    if (std::abs(dx) < 1) return {anchor.x, pointer.y};
    if (std::abs(dy) < 1) return {pointer.x, anchor.y};
    const double a = std::atan2(double(dy), double(dx));
    const int deg = int(a / std::numbers::pi * 180 + kFullTurn);
    const int octant = ((deg % kFullTurn) + kHalfOctant) / kOctantDegrees % kOctants;
    const double len = std::sqrt(double(dx) * dx + double(dy) * dy);
    const int d = int(std::abs(len * std::cos(octant * kOctantDegrees * std::numbers::pi / 180)));
    switch (octant) {
        case 0:
        case 4: return {pointer.x, anchor.y};
        case 2:
        case 6: return {anchor.x, pointer.y};
        case 1: return {anchor.x + d, anchor.y + d};
        case 3: return {anchor.x - d, anchor.y + d};
        case 5: return {anchor.x - d, anchor.y - d};
        default: return {anchor.x + d, anchor.y - d};
    }
}

// --- ink

CInkTracker::CInkTracker(ViewFeedback *view, int x, int y, uint32_t colorRef)
    : CRectTracker(view, {kStartDistance, kStartDistance}), m_start{x, y}, m_end{x, y}, m_points{{x, y}},
      color_(colorRef) {}

void CInkTracker::OnChangedRect(const plat::ui::Rect &) {
    if (!m_view) return;
    const BookPoint pointer{m_rect.right, m_rect.bottom};
    if (!m_started) {
        if (std::abs(pointer.x - m_start.x) <= kStartDistance && std::abs(pointer.y - m_start.y) <= kStartDistance)
            return;
        m_started = 1;
    }
    if (pointer == m_end) return;
    DrawStroke();
    m_end = pointer;
    m_points.push_back(pointer);
    DrawStroke();
}

void CInkTracker::DrawStroke() {
    if (m_points.size() < 2) return;
    const plat::ui::Rect changed = XorHatchedPolyline(m_view->FeedbackPixels(), m_points, kShapePenWidth, color_);
    if (!changed.isEmpty()) m_view->ShowFeedback(changed);
}

CCropInkTracker::CCropInkTracker(ViewFeedback *view, int x, int y) : CInkTracker(view, x, y, kCropTrackerColor) {}

}  // namespace tavro
