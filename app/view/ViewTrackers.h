#pragma once
// The rubber-band trackers the tools run while the left button is down:
// the plain band with its dotted frame, and the trackers that draw their
// own hatched XOR figure (rectangle, ellipse, line, ink, crop and capture).
// Each is fed the press point, every pointer position and the end, by the
// view's mouse loop or by a test.
#include <cstdint>
#include <vector>

#include "book/BookGeometry.h"
#include "view/ViewFeedback.h"

namespace tavro {

class CRectTracker {
public:
    // A band that keeps at least minSize in the direction of movement.
    explicit CRectTracker(ViewFeedback *view, BookSize minSize = {0, 0});
    virtual ~CRectTracker() = default;
    CRectTracker(const CRectTracker &) = delete;
    CRectTracker &operator=(const CRectTracker &) = delete;

    // The whole drag through the view's loop: nonzero when the left button
    // ended it after a move that left a non-empty rectangle; 0 for Escape,
    // the right button or a click without movement.
    int TrackRubberBand(BookPoint start);
    // The same drag fed by hand.
    void Begin(BookPoint start);
    void MoveTo(BookPoint pointer);
    int End(bool cancelled);

    // left/top: the press point; right/bottom: the pointer (inverted when
    // it went above or left).
    plat::ui::Rect m_rect;
    BookSize m_sizeMin;

protected:
    // After every change, with the rectangle before it.
    virtual void OnChangedRect(const plat::ui::Rect &before);
    // The class library's dotted frame; the figure trackers draw nothing.
    virtual void DrawTrackerRect(const plat::ui::Rect &rect);
    bool ShiftDown() const;

    ViewFeedback *m_view;

private:
    bool moved_ = false;
};

// The trackers of one figure between the press point and the end point.
class CShapeTracker : public CRectTracker {
public:
    enum class Figure { Rectangle, Ellipse, Line };
    CShapeTracker(ViewFeedback *view, int x, int y, Figure figure, int penWidth, uint32_t colorRef);

    BookPoint m_start;
    BookPoint m_end;
    int m_moved = 0;

protected:
    void OnChangedRect(const plat::ui::Rect &before) override;
    void DrawTrackerRect(const plat::ui::Rect &) override {}
    // The end point for a pointer (Shift squares it, or snaps a line).
    virtual BookPoint Constrain(BookPoint pointer, bool shift) const;
    void DrawFigure();

    Figure figure_;
    int penWidth_;
    uint32_t color_;
};

class CRectangleTracker : public CShapeTracker {
public:
    CRectangleTracker(ViewFeedback *view, int x, int y);
};
class CEllipseTracker : public CShapeTracker {
public:
    CEllipseTracker(ViewFeedback *view, int x, int y);
};
class CCropRectangleTracker : public CShapeTracker {
public:
    CCropRectangleTracker(ViewFeedback *view, int x, int y);
};
class CCaptureTracker : public CShapeTracker {
public:
    CCaptureTracker(ViewFeedback *view, int x, int y);
};
class CLineTracker : public CShapeTracker {
public:
    CLineTracker(ViewFeedback *view, int x, int y);

protected:
    BookPoint Constrain(BookPoint pointer, bool shift) const override;
};

// Shift's snap of a line end: horizontal, vertical or 45 degrees from the
// anchor, by the octant the pointer lies in (y downwards).
BookPoint SnapToOctant(BookPoint anchor, BookPoint pointer);

// A freehand stroke: every pointer position once it left 4 pixels of the
// press point.
class CInkTracker : public CRectTracker {
public:
    CInkTracker(ViewFeedback *view, int x, int y, uint32_t colorRef = kInkColor);

    static constexpr uint32_t kInkColor = 0x164E98;  // RGB(152, 78, 22)
    static constexpr int kStartDistance = 4;

    BookPoint m_start;
    BookPoint m_end;
    int m_moved = 0;
    int m_started = 0;
    std::vector<BookPoint> m_points;

protected:
    void OnChangedRect(const plat::ui::Rect &before) override;
    void DrawTrackerRect(const plat::ui::Rect &) override {}

private:
    void DrawStroke();
    uint32_t color_;
};

class CCropInkTracker : public CInkTracker {
public:
    CCropInkTracker(ViewFeedback *view, int x, int y);
};

}  // namespace tavro
