#pragma once
// What both page windows' core asks of the widget it lives in, beyond the
// seam's window: moving its pixels, the focus, its frame, menus and the
// cursor. The page view's host and the full-screen window's host add
// their own (scroll bars and the band tracker, the pan and pop-up buttons).
#include <cstdint>
#include <functional>

#include "book/BookGeometry.h"

namespace tavro {

class PageCoreHost {
public:
    virtual ~PageCoreHost() = default;

    // Moves the shown pixels by (dx, dy); what they uncover is repainted.
    virtual void ScrollWindow(int dx, int dy) = 0;
    // Moves the scroll bars' thumbs only, where the window has bars.
    virtual void SetScrollBarPositions(BookPoint /*position*/) {}
    // While suspended the window shows what it showed before.
    virtual void SuspendPainting(bool suspended) = 0;
    virtual void TakeFocus() = 0;

    // The frame around the window: events sent and posted to it, commands
    // posted to it or to the window itself.
    virtual intptr_t SendToFrame(uint32_t code, intptr_t lParam) = 0;
    virtual void PostToFrame(uint32_t code, intptr_t lParam) = 0;
    virtual void PostCommand(int id, bool toFrame) = 0;

    // Shows context menu resource `menu` at a screen point.
    virtual void ShowContextMenu(int menu, BookPoint screen) = 0;
    // Shows a cursor resource of the program (0 leaves the cursor).
    virtual void SetCursorResource(int id) = 0;

    // The keyboard's modifier state now (KeyModifier bits).
    virtual unsigned KeyModifiers() const = 0;
    // The system's lines per wheel notch.
    virtual int WheelScrollLines() const { return 3; }

    // A tracker's report of the rectangle before a change and now.
    using BandChanged = std::function<void(const plat::ui::Rect &before, const plat::ui::Rect &now)>;
};

}  // namespace tavro
