#pragma once
// The trackers of the annotation layer's drags, one on the stack per drag:
// moving the selection, resizing a model by a handle and dragging a line's
// end point. All feedback is XOR on the view (the selection drawn again at
// an offset or with a replacement rectangle, a hatched line with its end
// squares), erased by drawing it again; only the result repaints.
#include <functional>

#include "view/ViewTrackers.h"

namespace tavro {

// The layer's XOR drawing of its selection, at an offset in device pixels
// and, when given, with every handle frame replaced by a rectangle.
using SelectionXorDraw = std::function<void(int dx, int dy, const plat::ui::Rect *replacement)>;

class CAnnotationMoveTracker : public CRectTracker {
public:
    CAnnotationMoveTracker(ViewFeedback *view, SelectionXorDraw draw, BookPoint start);
    // Draws the selection back where it was; the end of every drag.
    void RestoreFeedback();

    BookPoint m_start;
    BookPoint m_offset;
    bool m_started = false;

protected:
    void OnChangedRect(const plat::ui::Rect &before) override;
    void DrawTrackerRect(const plat::ui::Rect &) override {}

private:
    SelectionXorDraw draw_;
};

class CAnnotScaleTracker : public CRectTracker {
public:
    // deviceRect: the model's normalised device rectangle.
    CAnnotScaleTracker(ViewFeedback *view, SelectionXorDraw draw, int handle, const plat::ui::Rect &deviceRect,
                       BookPoint start);
    void RestoreFeedback();

    plat::ui::Rect m_startRect;
    plat::ui::Rect m_current;
    BookPoint m_start;
    int m_handle;
    bool m_started = false;

protected:
    void OnChangedRect(const plat::ui::Rect &before) override;
    void DrawTrackerRect(const plat::ui::Rect &) override {}

private:
    SelectionXorDraw draw_;
};

class CLineEditTracker : public CRectTracker {
public:
    // anchor: the end that stays; moving: the dragged end.
    CLineEditTracker(ViewFeedback *view, BookPoint anchor, BookPoint moving);
    void RestoreFeedback();

    BookPoint m_anchor;
    BookPoint m_moving;
    BookPoint m_movingStart;
    bool m_started = false;

protected:
    void OnChangedRect(const plat::ui::Rect &before) override;
    void DrawTrackerRect(const plat::ui::Rect &) override {}
};

// The line between two points and a handle square at each end, XORed;
// nothing when they are equal.
void DrawLineFeedback(ViewFeedback *view, BookPoint from, BookPoint to);

}  // namespace tavro
