#pragma once
// What the page view asks of the widget it lives in beyond the shared
// core's host: its scroll bars, the backstage and the mouse tracking loop.
// Tests implement it without a display.
#include "view/PageCoreHost.h"

namespace tavro {

class PageViewHost : public PageCoreHost {
public:
    // The scroll sizes: the whole layout, one page (the client size) and
    // one line. The host shows a bar where the total passes the page.
    virtual void SetScrollSizes(BookSize total, BookSize page, int line) = 0;
    virtual bool HasVerticalScrollBar() const = 0;
    virtual bool HasHorizontalScrollBar() const = 0;
    // The largest scroll position on each axis.
    virtual BookPoint ScrollLimit() const = 0;
    // Paints what is invalid now.
    virtual void UpdateWindow() = 0;
    virtual bool IsBackstageVisible() const { return false; }
    // Whether the window is shown (its pages are about to be painted).
    virtual bool IsShownOnScreen() const { return false; }

    // Runs a rubber band from the press point until the button comes up;
    // every change reports the rectangle before it and now. True when the
    // left button ended it (false for Escape or the right button).
    virtual bool TrackRubberBand(BookPoint start, const BandChanged &changed) = 0;

    // Between these, a repaint the book asks for shows the buffer as it is
    // (XOR feedback drawn into it) instead of recomposing it.
    virtual void BeginXorFeedback() {}
    virtual void EndXorFeedback() {}
    // While a tracker runs, repaints wait until it ends, so finished render
    // jobs never paint over the figure it drew.
    virtual void BeginTracking() {}
    virtual void EndTracking() {}
};

}  // namespace tavro
