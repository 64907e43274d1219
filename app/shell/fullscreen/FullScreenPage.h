#pragma once
// The full-screen page window without its widget: on the page windows'
// shared core (layout, scrolling, fits, destinations, paint, tools, the
// slide show) it binds the book, places the pop-up buttons and dispatches
// keys, the wheel, the mouse, commands and document events in the
// full-screen window's orders. It reaches its window only through the
// seam's window and timers and through its FullScreenHost.
//
// Split by concern: FullScreenPage.cpp (binding, the core's hooks, pop-up
// buttons), FullScreenPageCommands.cpp (the command map),
// FullScreenPageInput.cpp (keys, wheel, mouse, document events).
#include <cstdint>
#include <functional>
#include <vector>

#include "book/BookGeometry.h"
#include "shell/fullscreen/PopupButtons.h"
#include "view/CToolBase.h"
#include "view/PageCore.h"

class CPDFBook;

namespace plat {
class Window;
}

namespace tavro {

class FullScreenHost;
struct CmdUI;
struct ViewMessage;

class FullScreenPage : public PageCore {
public:
    using LayerFactory = std::function<LayerList(CPDFBook *book, plat::Window *window)>;

    // window is the book's window (the page window's own); both borrowed.
    FullScreenPage(FullScreenHost &host, plat::Window &window);
    ~FullScreenPage() override;

    // The layers a new window makes (the program's are installed at start);
    // by default the widget (inert until it lands), link and measure layers.
    static void SetLayerFactory(LayerFactory factory);
    static LayerList DefaultLayers(CPDFBook *book, plat::Window *window);
    // Creation: the hand tool, the scroll buttons when the setting asks for
    // them, the skin's pop-up buttons, then the layers.
    void OnCreate(CPDFBook *book, std::vector<PopupButtonSpec> skinButtons);
    // Every layer is reset and both timers stop.
    void OnDestroy();

    // --- structure, layout and scrolling
    void AttachBook(CPDFBook *book);
    // The window's size changed.
    void OnSize();
    void UpdatePopupButtons();
    // As the core's, and the window is repainted when nothing moved.
    bool ScrollAreaIntoView(int page, const double *area);

    // Whether the window fills itself with the background colour (no
    // document to paint).
    bool ErasesBackground() const { return !IsOpen(); }
    uint32_t backgroundColor() const { return background_; }

    // --- input (client points; flags are MouseFlag bits)
    // The page window's pre-translation: tool, layers, then Space, Page Up
    // and Page Down to OnKeyDown (their release consumed). True when taken.
    bool PreTranslateMessage(const ViewMessage &msg);
    void OnKeyDown(unsigned key, unsigned repeat, unsigned flags);
    // delta in wheel units (120 a notch) as they come, fractions too;
    // point in screen coordinates.
    void OnMouseWheel(unsigned flags, int delta, BookPoint point);
    void OnLButtonDown(unsigned flags, BookPoint point);
    void OnLButtonUp(unsigned flags, BookPoint point);
    void OnLButtonDblClk(unsigned flags, BookPoint point);
    void OnMouseMove(unsigned flags, BookPoint point);
    // screen: the point in screen coordinates for the menu.
    void OnRButtonDown(unsigned flags, BookPoint point, BookPoint screen);
    int CursorResource() const;
    intptr_t OnToolHitTest(BookPoint point);
    intptr_t OnDocEvent(uint32_t code, intptr_t lParam);

    // --- commands: layers in reverse order, then the window's map
    bool OnCmdMsg(int id);
    // False for commands the window has no update rule for.
    bool OnUpdateCmd(int id, CmdUI &ui);

    // --- feedback of the trackers
    void ShowFeedback(const plat::ui::Rect &rect) override { InvalidateRect(rect); }
    bool TrackMouse(BookPoint start, const PageCoreHost::BandChanged &changed) override;
    // A command from a layer or tool, as the window's own menu sends it.
    void SendViewCommand(int id) override { OnCmdMsg(id); }

    // --- state
    const std::vector<PopupButtonSpec> &popupButtons() const { return popups_; }
    bool hideContextMenu() const { return hideContextMenu_; }
    // The layout passes the window's width or height.
    bool LayoutWider() const;
    bool LayoutTaller() const;

private:
    // No scroll bars: the layout scrolls where it passes the window.
    bool HasScrollBar(bool horizontal) const override { return horizontal ? LayoutWider() : LayoutTaller(); }
    BookPoint ScrollLimit() const override;
    void LayoutChangeEnded() override;
    void TurnToRevealedPage(int page) override;
    void DestinationPageShown(int page) override;
    // The offer is freed; the current tool starts over.
    void SameToolOffered() override {
        if (tool_) tool_->Activate();
    }

    void ApplyFitSetting();
    void ZoomStep(bool up, BookPoint anchor);
    void FitCommand(int mode);
    void PresetZoom(int percent);
    void ViewModeCommand(int mode);
    void ScrollCommand(int id);
    void Deselect();
    void Save();
    bool CanSave() const;
    bool RunWindowCommand(int id);
    bool TurnPageByWheel(int delta);

    FullScreenHost &host_;
    uint32_t background_ = 0;
    bool hideContextMenu_ = false;
    std::vector<PopupButtonSpec> popups_;
    // Wheel units not yet spent: in lines times 120, and in notches.
    int wheelLineRest_ = 0;
    int wheelNotchRest_ = 0;
};

}  // namespace tavro
