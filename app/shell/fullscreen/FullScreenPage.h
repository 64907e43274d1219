#pragma once
// The full-screen page window without its widget: it binds the book, lays
// it out for the window, keeps the scroll position, paints the pages, the
// layers and the tool into the window's back buffer, runs the slide show,
// and dispatches keys, the wheel, the mouse, commands and document events
// in the full-screen window's orders. It reaches its window only through
// the seam's window and timers and through its FullScreenHost.
//
// Split by concern: FullScreenPage.cpp (binding, layout, scrolling,
// painting, timers, pop-up buttons), FullScreenPageCommands.cpp (the
// command map, destinations), FullScreenPageInput.cpp (keys, wheel, mouse,
// document events).
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "book/BookGeometry.h"
#include "book/BookPaint.h"
#include "book/CPDFBook.h"
#include "shell/fullscreen/FullScreenHost.h"
#include "shell/fullscreen/PopupButtons.h"
#include "view/CLayerBase.h"
#include "view/CToolBase.h"
#include "view/ViewConstants.h"
#include "view/ViewFeedback.h"

class CPDFBookView;
class PageDestination;

namespace plat {
class Window;
}

namespace tavro {

class FullScreenPage : public ViewFeedback {
public:
    using LayerList = std::vector<std::unique_ptr<CLayerBase>>;
    using LayerFactory = std::function<LayerList(CPDFBook *book, plat::Window *window)>;

    // window is the book's window (the page window's own); both borrowed.
    FullScreenPage(FullScreenHost &host, plat::Window &window);
    ~FullScreenPage() override;
    FullScreenPage(const FullScreenPage &) = delete;
    FullScreenPage &operator=(const FullScreenPage &) = delete;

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
    // False when nothing moved (the position is clamped to the layout).
    bool ScrollTo(int x, int y);
    bool ScrollBy(int dx, int dy) { return ScrollTo(scrollX_ + dx, scrollY_ + dy); }
    // A negative page keeps the page point at the top-left.
    void Relayout(int page);
    void BeginLayoutChange();
    void EndLayoutChange();
    // The window's size changed.
    void OnSize();
    unsigned SetTool(unsigned id, int cursor, std::unique_ptr<CToolBase> tool);
    void UpdatePopupButtons();
    bool GoToDestination(const PageDestination *dest);
    bool ScrollAreaIntoView(int page, const double *area);

    // --- painting into the back buffer (part of it: clip)
    void OnDraw(const PixelBuffer &buffer, const BookRect &clip);
    void SetBackBuffer(const PixelBuffer &buffer);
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
    void OnTimer(int id);
    intptr_t OnDocEvent(uint32_t code, intptr_t lParam);

    // --- commands: layers in reverse order, then the window's map
    bool OnCmdMsg(int id);
    // False for commands the window has no update rule for.
    bool OnUpdateCmd(int id, CmdUI &ui);

    // --- feedback of the trackers
    PixelBuffer FeedbackPixels() override;
    void ShowFeedback(const BookRect &rect) override;
    unsigned FeedbackModifiers() const override { return host_.KeyModifiers(); }
    bool TrackMouse(BookPoint start, const PageViewHost::BandChanged &changed) override;
    void Repaint(const BookRect &rect) override;
    BookRect FeedbackClient() const override { return ClientRect(); }
    void ShowContextMenu(int menu, BookPoint client) override;
    // A command from a layer or tool, as the window's own menu sends it.
    void SendViewCommand(int id) override { OnCmdMsg(id); }

    // --- state
    CPDFBook *book() const { return book_; }
    CToolBase *tool() const { return tool_.get(); }
    unsigned toolId() const { return toolId_; }
    int fitMode() const { return fitMode_; }
    int layoutDepth() const { return layoutDepth_; }
    BookPoint scrollPos() const { return {scrollX_, scrollY_}; }
    const LayerList &layers() const { return layers_; }
    const std::vector<PopupButtonSpec> &popupButtons() const { return popups_; }
    bool slideShowRunning() const { return slideShowTimer_ != 0; }
    bool repaintTimerPending() const { return repaintTimer_ != 0; }
    bool hideContextMenu() const { return hideContextMenu_; }
    bool IsOpen() const;
    BookRect ClientRect() const;
    // The layout passes the window's width or height.
    bool LayoutWider() const;
    bool LayoutTaller() const;

private:
    void ApplyFitSetting();
    PagePoint PagePointAt(BookPoint layout, int defaultPage);
    void ScrollPagePointTo(const PagePoint &point, BookPoint at);
    void ScrollToPageTop(int page);
    void ScrollToPageBottom(int page);
    void ZoomKeepingTopLeft(int zoom);
    void ZoomStep(bool up, BookPoint anchor);
    void FitCommand(int mode);
    void PresetZoom(int percent);
    void ViewModeCommand(int mode);
    void Rotate(int delta);
    void ScrollCommand(int id);
    void Deselect();
    void Save();
    bool CanSave() const;
    bool RunWindowCommand(int id);
    void StartTimer(int id, int ms);
    void StopTimer(int id);
    void InvalidateAll();
    BookPoint ScreenToClient(BookPoint p) const;
    bool TurnPageByWheel(int delta);

    // The repaint after pages still rendering, and its delay.
    static constexpr int kRepaintTimer = 101;
    static constexpr int kRepaintDelayMs = 500;

    FullScreenHost &host_;
    plat::Window &window_;
    int scrollX_ = 0, scrollY_ = 0;
    LayerList layers_;
    std::unique_ptr<CToolBase> tool_;
    unsigned toolId_ = 0;
    int toolCursor_ = 0;
    CPDFBook *book_ = nullptr;
    CPDFBookView *bookView_ = nullptr;
    int fitMode_ = 0;
    int layoutDepth_ = 0;
    uint32_t background_ = 0;
    uint64_t slideShowTimer_ = 0;
    uint64_t repaintTimer_ = 0;
    bool repaintPending_ = false;
    bool hideContextMenu_ = false;
    std::vector<PopupButtonSpec> popups_;
    // Wheel units not yet spent: in lines times 120, and in notches.
    int wheelLineRest_ = 0;
    int wheelNotchRest_ = 0;
    int firedTimer_ = 0;
};

}  // namespace tavro
