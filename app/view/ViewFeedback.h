#pragma once
// What a tracker needs of the view it runs in: the back buffer to XOR its
// figure into, a way to show a changed part of it without recomposing it,
// the keyboard state and the mouse loop itself.
#include <functional>

#include "book/BookGeometry.h"
#include "book/BookPaint.h"
#include "view/PageViewHost.h"

namespace tavro {

// The cursor resource of trackers that point at a spot: a thin cross.
constexpr int kCursorCrosshair = 323;

class ViewFeedback {
public:
    virtual ~ViewFeedback() = default;
    virtual PixelBuffer FeedbackPixels() = 0;
    // Shows the part of the buffer as it is now.
    virtual void ShowFeedback(const plat::ui::Rect &rect) = 0;
    virtual unsigned FeedbackModifiers() const = 0;
    // Runs the mouse loop; while it runs, repaints wait, so the figure is
    // never painted over. True when the left button ended it.
    virtual bool TrackMouse(BookPoint start, const PageViewHost::BandChanged &changed) = 0;
    // Repaints a part of the view (recomposing it).
    virtual void Repaint(const plat::ui::Rect &rect) = 0;
    virtual plat::ui::Rect FeedbackClient() const = 0;
    // Runs XOR drawing through the book (its selection and caret lines):
    // what it changes is shown as drawn, never recomposed.
    virtual void XorFeedback(const std::function<void()> &draw) { draw(); }
    // Shows a context menu resource at a client point.
    virtual void ShowContextMenu(int /*menu*/, BookPoint /*client*/) {}
    // Sends a command to the view, as its own menu would.
    virtual void SendViewCommand(int /*id*/) {}
    // Shows a cursor resource while a tracker runs; 0 gives the view its
    // own cursor back.
    virtual void SetTrackingCursor(int /*id*/) {}
};

// The tracking cursor for a scope: the view's own one comes back at its end.
class ScopedTrackingCursor {
public:
    ScopedTrackingCursor(ViewFeedback *view, int id) : view_(view) {
        if (view_) view_->SetTrackingCursor(id);
    }
    ~ScopedTrackingCursor() {
        if (view_) view_->SetTrackingCursor(0);
    }
    ScopedTrackingCursor(const ScopedTrackingCursor &) = delete;
    ScopedTrackingCursor &operator=(const ScopedTrackingCursor &) = delete;

private:
    ViewFeedback *view_;
};

}  // namespace tavro
