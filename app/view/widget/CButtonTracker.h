#pragma once
// The press feedback of a button or signature widget while the left button
// is down: the widget looks pressed while the pointer is over it and
// plain again when it leaves, by the widget's highlight mode ("I" inverts,
// "O" outlines, "P" pushes the picture in, "N" nothing) or, for check
// boxes and radio buttons, a white XOR frame. The feedback is drawn in the
// view's back buffer and is gone when the tracker ends.
#include <string>
#include <vector>

#include "view/ViewTrackers.h"

namespace tavro {

class CButtonTracker : public CRectTracker {
public:
    // buttonRect: the widget in client coordinates; mode: its H name.
    CButtonTracker(ViewFeedback *view, const plat::ui::Rect &buttonRect, std::string mode, int borderWidth,
                   bool useHighlightMode, BookPoint press);
    ~CButtonTracker() override;

    // Runs the press through the view's mouse loop: true when the left
    // button was released over the widget.
    bool Track(BookPoint press);
    bool IsPressed() const { return pressed_; }
    // Feeds the loop by hand (tests): the pointer moved there.
    void PointerAt(BookPoint p) { MoveTo(p); }

protected:
    void OnChangedRect(const plat::ui::Rect &before) override;
    void DrawTrackerRect(const plat::ui::Rect &) override {}

private:
    void DrawFeedback();

    plat::ui::Rect buttonRect_;
    std::string mode_;
    int borderWidth_;
    bool useHighlightMode_;
    bool pressed_ = false;
    // "P": the widget's pixels before the press (buttonRect inflated by 1).
    plat::ui::Rect savedRect_;
    std::vector<uint32_t> saved_;
};

}  // namespace tavro
