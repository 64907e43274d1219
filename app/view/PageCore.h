#pragma once
// What the page view and the full-screen page window share: the bound
// book, the scroll position and its clamping, layout changes, fits and
// zoom, destinations, revealing an area, painting into the back buffer,
// the slide show and settle timers, and the current tool with its
// hand-over. What differs between the two windows comes through the
// protected hooks below and the Traits each passes in; the windows keep
// their own binding, input and command maps.
//
// Split by concern: PageCore.cpp (layout, scrolling, fits, tools,
// timers), PageCorePaint.cpp, PageCoreDestinations.cpp (destinations,
// revealing an area, zoom and rotation).
#include <cstdint>
#include <memory>
#include <vector>

#include "book/BookGeometry.h"
#include "book/BookPaint.h"
#include "book/CPDFBook.h"
#include "view/CLayerBase.h"
#include "view/CToolBase.h"
#include "view/PageCoreHost.h"
#include "view/ViewFeedback.h"

class CPDFBookView;
class PageDestination;

namespace plat {
class Window;
}

namespace tavro {

class PageCore : public ViewFeedback, public ToolTaker {
public:
    using LayerList = std::vector<std::unique_ptr<CLayerBase>>;

    ~PageCore() override;
    PageCore(const PageCore &) = delete;
    PageCore &operator=(const PageCore &) = delete;

    // --- layout and scrolling
    // A negative page keeps the page point at the top-left; false when no
    // document is open.
    bool RecalcLayout(int page);
    void BeginLayoutChange();
    void EndLayoutChange();
    // False when nothing moved (the position is clamped to the layout).
    bool ScrollToPosition(int x, int y) { return OnScrollBy(x - scrollX_, y - scrollY_, true); }
    bool OnScrollBy(int dx, int dy, bool doScroll);
    int GetZoomPercent() const;
    // The zoom with the page point at the top-left kept; no fit after it.
    void ZoomTo(int percent);
    // The zoom with the page point centred in the window.
    void ShowPageAt(int zoom, const PagePoint &point);
    bool GoToDestination(const PageDestination *dest);
    // Scrolls a page area (page space) into sight, turning to its page in
    // the page modes; true when anything moved.
    bool EnsureRectVisible(int page, const double *rect);

    // --- painting into the back buffer (part of it: clip)
    void OnDraw(const PixelBuffer &buffer, const plat::ui::Rect &clip);
    // The back buffer moved or went (null): XOR feedback draws there now.
    void SetBackBuffer(const PixelBuffer &buffer);

    void OnTimer(int id);
    unsigned SetCurrentTool(unsigned id, int cursor, std::unique_ptr<CToolBase> tool);
    // A tool handed over by a layer: made current unless it is the current
    // one's kind (then freed).
    void TakeTool(std::unique_ptr<CToolBase> tool) override;

    // --- feedback of the trackers, alike in both windows
    PixelBuffer FeedbackPixels() override;
    unsigned FeedbackModifiers() const override { return coreHost_.KeyModifiers(); }
    void Repaint(const plat::ui::Rect &rect) override { InvalidateRect(rect); }
    plat::ui::Rect FeedbackClient() const override { return ClientRect(); }
    void ShowContextMenu(int menu, BookPoint client) override;

    // --- state
    CPDFBook *book() const { return book_; }
    CToolBase *tool() const { return tool_.get(); }
    unsigned toolId() const { return toolId_; }
    int fitMode() const { return fitMode_; }
    int layoutDepth() const { return layoutDepth_; }
    BookPoint scrollPos() const { return {scrollX_, scrollY_}; }
    const LayerList &layers() const { return layers_; }
    bool slideShowRunning() const { return slideShowTimer_ != 0; }
    bool settleTimerPending() const { return settleTimer_ != 0; }
    bool IsOpen() const;
    plat::ui::Rect ClientRect() const;

protected:
    struct Traits {
        // A destination on another page lays a page mode out for it at
        // once (the view) or leaves that to the fit that follows.
        bool destinationLaysOutPage = true;
        // Tools handed over while the layout changes are dropped.
        bool dropsToolsInLayout = true;
    };
    PageCore(PageCoreHost &host, plat::Window &window, Traits traits);

    // --- what each window does its own way
    virtual bool HasScrollBar(bool horizontal) const = 0;
    // The largest scroll position on each axis.
    virtual BookPoint ScrollLimit() const = 0;
    // The scroll bars follow the layout.
    virtual void UpdateScrollSizes() {}
    virtual bool SuspendsPainting() const { return true; }
    // The last of nested layout changes ended.
    virtual void LayoutChangeEnded() {}
    // Whether the window paints now at all.
    virtual bool PaintsNow() const { return true; }
    // Requests the page bitmaps the next paint of the whole window will
    // show, as that paint does, without painting.
    void RequestShownBitmaps();
    // A paint showed every page rendered (the view records it).
    virtual void PaintSettled() {}
    virtual void PaintEnded() {}
    // Turns to a page to reveal an area on it in a page mode.
    virtual void TurnToRevealedPage(int page) = 0;
    // The destination's page differs from the page shown before.
    virtual void DestinationPageShown(int page) = 0;
    // A tool of the current one's kind was handed over (and is freed).
    virtual void SameToolOffered() {}

    // Counts the tool calls in progress, so that a tool replaced inside its
    // own handler lives until that handler has returned.
    class DispatchScope {
    public:
        explicit DispatchScope(PageCore &core) : core_(core) { ++core_.toolCalls_; }
        ~DispatchScope() {
            if (--core_.toolCalls_ == 0) core_.retired_.clear();
        }
        DispatchScope(const DispatchScope &) = delete;
        DispatchScope &operator=(const DispatchScope &) = delete;

    private:
        PageCore &core_;
    };

    // Timers, tool, layers and the book's view go; each window calls it
    // first in its destructor, while its own hooks still answer.
    void TearDown();
    // The layers a window made, wired to it.
    void AdoptLayers(LayerList layers);
    // The book's view lets go of this window when it still shows it.
    void ReleaseBookView();
    bool ShowsBookView() const;
    int ViewRotation() const;
    // The fit mode's zoom for a page, or the plain layout without a fit.
    void ApplyFit(int page);
    void Rotate(int delta);
    void ToggleSlideShow();
    // The zoom with the page point under `anchor` (client) kept there.
    void ZoomKeeping(int zoom, BookPoint anchor);
    PagePoint PagePointAt(BookPoint document, int defaultPage);
    void ScrollPagePointTo(const PagePoint &point, BookPoint at);
    void ScrollPageToOrigin(int page);
    void ScrollPageBottomToTop(int page);
    void StartTimer(int id, int ms);
    void StopTimer(int id);
    void InvalidateAll();
    void InvalidateRect(const plat::ui::Rect &rect);
    BookPoint ClientToScreen(BookPoint p) const;
    BookPoint ScreenToClient(BookPoint p) const;
    // The scroll questions of the book's events; false for other codes.
    bool AnswerScrollQuery(uint32_t code, intptr_t *answer) const;

    PageCoreHost &coreHost_;
    plat::Window &window_;
    const Traits traits_;
    int scrollX_ = 0, scrollY_ = 0;
    LayerList layers_;
    std::unique_ptr<CToolBase> tool_;
    unsigned toolId_ = 0;
    int toolCursor_ = 0;
    CPDFBook *book_ = nullptr;
    CPDFBookView *bookView_ = nullptr;
    int fitMode_ = 0;
    int layoutDepth_ = 0;
    uint64_t slideShowTimer_ = 0;
    uint64_t settleTimer_ = 0;
    bool settlePass_ = false;
    int firedTimer_ = 0;

private:
    void RetireTool(std::unique_ptr<CToolBase> tool);

    // Tools replaced while one of their handlers runs; freed when it returns.
    std::vector<std::unique_ptr<CToolBase>> retired_;
    int toolCalls_ = 0;
};

}  // namespace tavro
