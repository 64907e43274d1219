#pragma once
// What the page view's core asks of the widget it lives in, beyond the
// seam's window: its scroll bars, moving its pixels, the focus, its frame,
// menus and the mouse tracking loop. Tests implement it without a display.
#include <cstdint>
#include <functional>

#include "book/BookGeometry.h"

namespace tavro {

class PageViewHost {
public:
    virtual ~PageViewHost() = default;

    // The scroll sizes: the whole layout, one page (the client size) and
    // one line. The host shows a bar where the total passes the page.
    virtual void SetScrollSizes(BookSize total, BookSize page, int line) = 0;
    virtual bool HasVerticalScrollBar() const = 0;
    virtual bool HasHorizontalScrollBar() const = 0;
    // The largest scroll position on each axis.
    virtual BookPoint ScrollLimit() const = 0;
    // Moves the bars' thumbs only.
    virtual void SetScrollBarPositions(BookPoint position) = 0;
    // Moves the shown pixels by (dx, dy); what they uncover is repainted.
    virtual void ScrollWindow(int dx, int dy) = 0;
    // Paints what is invalid now.
    virtual void UpdateWindow() = 0;
    // While suspended the window shows what it showed before.
    virtual void SuspendPainting(bool suspended) = 0;
    virtual void TakeFocus() = 0;

    // The frame around the view: events sent and posted to it, commands
    // posted to it or to the view itself.
    virtual intptr_t SendToFrame(uint32_t code, intptr_t lParam) = 0;
    virtual void PostToFrame(uint32_t code, intptr_t lParam) = 0;
    virtual void PostCommand(int id, bool toFrame) = 0;
    virtual bool IsBackstageVisible() const { return false; }

    // Shows context menu resource `menu` at a screen point.
    virtual void ShowContextMenu(int menu, BookPoint screen) = 0;
    // Shows a cursor resource of the program (0 leaves the cursor).
    virtual void SetCursorResource(int id) = 0;
    // Runs a rubber band from the press point until the button comes up;
    // every change reports the rectangle before it and now. True when the
    // left button ended it (false for Escape or the right button).
    using BandChanged = std::function<void(const BookRect &before, const BookRect &now)>;
    virtual bool TrackRubberBand(BookPoint start, const BandChanged &changed) = 0;

    // Between these, a repaint the book asks for shows the buffer as it is
    // (XOR feedback drawn into it) instead of recomposing it.
    virtual void BeginXorFeedback() {}
    virtual void EndXorFeedback() {}
    // While a tracker runs, repaints wait until it ends, so finished render
    // jobs never paint over the figure it drew.
    virtual void BeginTracking() {}
    virtual void EndTracking() {}

    // The keyboard's modifier state now (KeyModifier bits).
    virtual unsigned KeyModifiers() const = 0;
    // The system's lines per wheel notch.
    virtual int WheelScrollLines() const { return 3; }
};

}  // namespace tavro
