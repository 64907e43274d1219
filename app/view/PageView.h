#pragma once
// The page view without its widget: it binds the book, lays it out for the
// window, keeps the scroll position, paints the pages, layers and tool into
// the view's back buffer, and dispatches input, commands and document
// events to the tool, the layers, the book and itself in the view's orders.
// It reaches its window only through the seam's window, timers and prompt
// and through its PageViewHost; the widget turns Qt events into its calls.
//
// Split by concern: PageView.cpp (binding, layout, scrolling, timers),
// PageViewPaint.cpp, PageViewInput.cpp (mouse, keys, tools, edit
// commands, document events), PageViewCommands.cpp (navigation, zoom,
// modes, history, destinations).
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "book/BookGeometry.h"
#include "book/BookPaint.h"
#include "book/BookZoom.h"
#include "book/CPDFBook.h"
#include "view/CLayerBase.h"
#include "view/CToolBase.h"
#include "view/PageViewHost.h"
#include "view/PageViewInfo.h"
#include "view/ViewConstants.h"
#include "view/ViewFeedback.h"
#include "view/ViewServices.h"

class CPDFBook;
class CPDFBookView;
class PageDestination;

namespace plat {
class Window;
}

namespace tavro {

class PageView : public ViewFeedback {
public:
    using LayerList = std::vector<std::unique_ptr<CLayerBase>>;
    using LayerFactory = std::function<LayerList(CPDFBook *book, plat::Window *window)>;

    // window is the book's window (the view's own); both are borrowed.
    PageView(PageViewHost &host, plat::Window &window);
    ~PageView() override;
    PageView(const PageView &) = delete;
    PageView &operator=(const PageView &) = delete;

    // The layers a new view makes (the program's are installed at start).
    static void SetLayerFactory(LayerFactory factory);
    // The page view's seven layers in their dispatch order.
    static LayerList DefaultLayers(CPDFBook *book, plat::Window *window);
    // Creation: the layers with the book of the moment.
    void OnCreate(CPDFBook *book);
    // Layers are told the window goes.
    void OnDestroy();
    void SetNeighbours(const ViewNeighbours &neighbours) { neighbours_ = neighbours; }

    // --- structure, layout and scrolling
    void AttachBook(CPDFBook *book);
    bool RecalcLayout(int page);
    void BeginLayoutChange();
    void EndLayoutChange();
    void UpdateScrollSizes();
    void ScrollToPosition(int x, int y);
    bool OnScrollBy(int dx, int dy, bool doScroll);
    int GetZoomPercent() const;
    bool EnsureRectVisible(int page, const double *rect);
    // The book's first text selection brought into sight (a search hit).
    void RevealFirstSelection();
    void OnSize();
    void OnTimer(int id);

    // --- painting into the back buffer (part of it: clip)
    void OnDraw(const PixelBuffer &buffer, const BookRect &clip);
    // The back buffer moved or went (null): XOR feedback draws there now.
    void SetBackBuffer(const PixelBuffer &buffer);

    // --- input (client points; flags are MouseFlag bits)
    void OnLButtonDown(unsigned flags, BookPoint point);
    void OnLButtonUp(unsigned flags, BookPoint point);
    void OnLButtonDblClk(unsigned flags, BookPoint point);
    void OnMouseMove(unsigned flags, BookPoint point);
    void OnRButtonDown(unsigned flags, BookPoint point);
    void OnKeyDown(unsigned key, unsigned repeat, unsigned flags);
    void OnKeyUp(unsigned key, unsigned repeat, unsigned flags);
    // delta in wheel units (120 a notch); point in screen coordinates.
    bool OnMouseWheel(unsigned flags, int delta, BookPoint point);
    // The cursor resource to show over the client area, 0 for none.
    int CursorResource() const;
    intptr_t OnToolHitTest(BookPoint point);
    // The tooltip's text at the point, empty for none.
    std::u16string ToolTipAt(BookPoint point);
    // True when the message was handled.
    bool PreTranslateMessage(const ViewMessage &msg);
    intptr_t OnDocEvent(uint32_t code, intptr_t lParam);

    // --- tools
    unsigned SetCurrentTool(unsigned id, int cursor, std::unique_ptr<CToolBase> tool);
    // A tool's context menu at a client point.
    void ShowToolMenu(int menu, BookPoint point) { host_.ShowContextMenu(menu, ClientToScreen(point)); }

    // --- commands: the first stage of the frame's command routing
    // Every command the view itself handles.
    static const std::vector<int> &CommandIds();
    bool OnCmdMsg(int id);
    // False for commands the view does not know.
    bool OnUpdateCmd(int id, CmdUI &ui);
    void OnEditDeselect();
    void OnEditUndo();
    void OnEditRedo();

    // --- navigation, zoom and modes
    void ZoomTo(int percent);
    void ShowPageAt(int zoom, const PagePoint &point);
    void RestoreView(const CPageViewInfo &info, bool suppressHistory);
    std::unique_ptr<CPageViewInfo> CaptureViewInfo(int width, int height, int x, int y);
    void RecordHistory(int width, int height, int x, int y);
    bool GoToDestination(const PageDestination *dest);
    int ActivatePage(int page);
    void OnZoomSlider(int code, int position);
    void OnZoomCombo(const std::u16string &text);
    void OnPageCombo(int index);

    // --- feedback of the trackers
    PixelBuffer FeedbackPixels() override;
    void ShowFeedback(const BookRect &rect) override;
    unsigned FeedbackModifiers() const override { return host_.KeyModifiers(); }
    bool TrackMouse(BookPoint start, const PageViewHost::BandChanged &changed) override;
    void Repaint(const BookRect &rect) override { InvalidateRect(rect); }
    BookRect FeedbackClient() const override { return ClientRect(); }
    void XorFeedback(const std::function<void()> &draw) override;
    void ShowContextMenu(int menu, BookPoint client) override { host_.ShowContextMenu(menu, ClientToScreen(client)); }
    void SendViewCommand(int id) override { OnCmdMsg(id); }
    void SetTrackingCursor(int id) override { host_.SetCursorResource(id ? id : CursorResource()); }

    // --- state
    CPDFBook *book() const { return book_; }
    CToolBase *tool() const { return tool_.get(); }
    unsigned toolId() const { return toolId_; }
    int fitMode() const { return fitMode_; }
    int layoutLock() const { return layoutLock_; }
    BookPoint scrollPos() const { return {scrollX_, scrollY_}; }
    const LayerList &layers() const { return layers_; }
    CLayerBase *FindLayer(const char16_t *name) const;
    CViewHistoryManager &history() { return *history_; }
    bool slideShowRunning() const { return slideShowTimer_ != 0; }
    bool settleTimerPending() const { return settleTimer_ != 0; }
    bool firstPaintDone() const { return firstPaintDone_; }
    bool IsOpen() const;
    BookRect ClientRect() const;

private:
    // Counts the tool calls in progress, so that a tool replaced inside its
    // own handler lives until that handler has returned.
    class DispatchScope {
    public:
        explicit DispatchScope(PageView &view) : view_(view) { ++view_.toolCalls_; }
        ~DispatchScope() {
            if (--view_.toolCalls_ == 0) view_.retired_.clear();
        }
        DispatchScope(const DispatchScope &) = delete;
        DispatchScope &operator=(const DispatchScope &) = delete;

    private:
        PageView &view_;
    };

    int ViewRotation() const;
    // The installed undo stack, else the book's.
    ViewUndoStack *UndoStack();
    bool CanUseEditingTool();
    // Before undo and redo: the media players of this window go.
    void DestroyPlayers();

    void ApplyFit(int page);
    void ScrollPageToOrigin(int page);
    void ScrollPageBottomToTop(int page);
    void ScrollPagePointTo(const PagePoint &point, BookPoint at);
    PagePoint PagePointAt(BookPoint document, int defaultPage);
    void StartTimer(int id, int ms);
    void StopTimer(int id);
    void OnFitCommand(int mode);
    void OnViewMode(int mode);
    void OnRotate(int delta);
    void OnHistoryMove(int step);
    void OnEscape();
    void OnSlideShow();
    void OnToolCommand(int id);
    void OnEditCommand(int id);
    bool CanDoAny(int kind);
    void SelectAllText();
    void ZoomAboutCursor(int delta, BookPoint screen);
    bool RunViewCommand(int id);
    bool UpdateViewCommand(int id, CmdUI &ui);
    bool HasTextSelection();
    void RetireTool(std::unique_ptr<CToolBase> tool);
    // The window's own calls, for files that do not include the seam's
    // window.
    void PostToSelf(uint32_t code, intptr_t lParam);
    void InvalidateAll();
    void InvalidateRect(const BookRect &rect);
    BookPoint ClientToScreen(BookPoint p) const;
    BookPoint ScreenToClient(BookPoint p) const;

    PageViewHost &host_;
    plat::Window &window_;
    int scrollX_ = 0, scrollY_ = 0;
    LayerList layers_;
    std::unique_ptr<CToolBase> tool_;
    CPDFBook *book_ = nullptr;
    CPDFBookView *bookView_ = nullptr;
    int layoutLock_ = 0;
    uint64_t slideShowTimer_ = 0;
    unsigned toolId_ = 0;
    int toolCursor_ = 0;
    int fitMode_ = kFitPage;
    std::unique_ptr<CViewHistoryManager> history_;
    uint64_t settleTimer_ = 0;
    bool settlePass_ = false;
    bool firstPaintDone_ = false;
    ViewNeighbours neighbours_;
    std::unique_ptr<ViewUndoStack> bookUndo_;
    const void *bookUndoOf_ = nullptr;
    // Tools replaced while one of their handlers runs; freed when it returns.
    std::vector<std::unique_ptr<CToolBase>> retired_;
    int toolCalls_ = 0;
    int firedTimer_ = 0;
};

}  // namespace tavro
