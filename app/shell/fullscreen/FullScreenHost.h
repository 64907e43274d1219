#pragma once
// What the full-screen page window's core asks of the widget it lives in,
// beyond the seam's window: moving its pixels, the focus, its frame, the
// context menu, the hand pan and the pop-up buttons. Tests implement it
// without a display.
#include <cstdint>
#include <functional>

#include "book/BookGeometry.h"

namespace tavro {

class FullScreenHost {
public:
    virtual ~FullScreenHost() = default;

    // Moves the shown pixels by (dx, dy); what they uncover is repainted.
    virtual void ScrollWindow(int dx, int dy) = 0;
    // While suspended the window shows what it showed before.
    virtual void SuspendPainting(bool suspended) = 0;
    virtual void TakeFocus() = 0;
    // The page commands run only while the window takes input.
    virtual bool IsEnabled() const { return true; }

    // The frame: events sent and posted to it, commands posted to it or to
    // the page window itself, and its close message.
    virtual intptr_t SendToFrame(uint32_t code, intptr_t lParam) = 0;
    virtual void PostToFrame(uint32_t code, intptr_t lParam) = 0;
    virtual void PostCommand(int id, bool toFrame) = 0;
    virtual void PostCloseFrame() = 0;
    // The frame's automatic bar follows the mouse (client y).
    virtual void MouseMovedTo(int /*y*/) {}

    // Shows context menu resource `menu` at a screen point.
    virtual void ShowContextMenu(int menu, BookPoint screen) = 0;
    // Shows a cursor resource of the program (0 leaves the cursor).
    virtual void SetCursorResource(int id) = 0;
    // The hand pan: runs until the button comes up and reports each move
    // of the mouse since the one before.
    using PanMoved = std::function<void(int dx, int dy)>;
    virtual void TrackPan(BookPoint start, const PanMoved &moved) = 0;

    // The keyboard's modifier state now (KeyModifier bits).
    virtual unsigned KeyModifiers() const = 0;
    // The system's lines per wheel notch.
    virtual int WheelScrollLines() const { return 3; }

    // Pop-up button `index` (in the core's list): its size, and its place
    // in client coordinates with whether it shows.
    virtual BookSize PopupButtonSize(size_t index) const = 0;
    virtual void PlacePopupButton(size_t index, BookPoint at, bool shown) = 0;
};

}  // namespace tavro
