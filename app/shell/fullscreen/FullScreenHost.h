#pragma once
// What the full-screen page window asks of the widget it lives in beyond
// the shared core's host: whether it takes input, closing the frame, the
// hand pan and the pop-up buttons. Tests implement it without a display.
#include <cstddef>
#include <functional>

#include "view/PageCoreHost.h"

namespace tavro {

class FullScreenHost : public PageCoreHost {
public:
    // The page commands run only while the window takes input.
    virtual bool IsEnabled() const { return true; }

    // The frame's close message.
    virtual void PostCloseFrame() = 0;
    // The frame's automatic bar follows the mouse (client y).
    virtual void MouseMovedTo(int /*y*/) {}

    // The hand pan: runs until the button comes up and reports each move
    // of the mouse since the one before.
    using PanMoved = std::function<void(int dx, int dy)>;
    virtual void TrackPan(BookPoint start, const PanMoved &moved) = 0;

    // Pop-up button `index` (in the core's list): its size, and its place
    // in client coordinates with whether it shows.
    virtual BookSize PopupButtonSize(size_t index) const = 0;
    virtual void PlacePopupButton(size_t index, BookPoint at, bool shown) = 0;
};

}  // namespace tavro
