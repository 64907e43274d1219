#pragma once
// The page view without its widget: on the page windows' shared core
// (layout, scrolling, fits, destinations, paint, tools) it binds the book,
// keeps the view history and dispatches input, commands and document
// events to the tool, the layers, the book and itself in the view's orders.
// It reaches its window only through the seam's window, timers and prompt
// and through its PageViewHost; the widget turns Qt events into its calls.
//
// Split by concern: PageView.cpp (binding, the core's hooks, paint
// bookkeeping), PageViewInput.cpp (mouse, keys, tools, edit commands,
// document events), PageViewCommands.cpp (navigation, zoom, modes,
// history).
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "book/BookGeometry.h"
#include "book/BookPaint.h"
#include "book/BookZoom.h"
#include "book/CPDFBook.h"
#include "view/PageCore.h"
#include "view/PageViewHost.h"
#include "view/PageViewInfo.h"
#include "view/ViewConstants.h"
#include "view/ViewServices.h"

class CPDFBook;
class CPDFBookView;
class PageDestination;

namespace plat {
class Window;
}

namespace tavro {

class PageView : public PageCore {
public:
    using LayerFactory = std::function<LayerList(CPDFBook *book, plat::Window *window)>;

    // window is the book's window (the view's own); both are borrowed.
    PageView(PageViewHost &host, plat::Window &window);
    ~PageView() override;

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
    void UpdateScrollSizes() override;
    // The book's first text selection brought into sight (a search hit).
    void RevealFirstSelection();
    void OnSize();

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
    // A mouse message offered to the layers before the tool (an in-place
    // editor takes the presses inside it); true when taken.
    bool PreTranslateMouse(uint32_t message, unsigned flags, BookPoint point);
    intptr_t OnDocEvent(uint32_t code, intptr_t lParam);

    // --- tools
    // A tool's context menu at a client point.
    void ShowToolMenu(int menu, BookPoint point) { PageCore::ShowContextMenu(menu, point); }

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
    void RestoreView(const CPageViewInfo &info, bool suppressHistory);
    std::unique_ptr<CPageViewInfo> CaptureViewInfo(int width, int height, int x, int y);
    void RecordHistory(int width, int height, int x, int y);
    int ActivatePage(int page);
    void OnZoomSlider(int code, int position);
    void OnZoomCombo(const std::u16string &text);
    void OnPageCombo(int index);

    // --- feedback of the trackers
    void ShowFeedback(const plat::ui::Rect &rect) override;
    bool TrackMouse(BookPoint start, const PageViewHost::BandChanged &changed) override;
    void XorFeedback(const std::function<void()> &draw) override;
    void SendViewCommand(int id) override { OnCmdMsg(id); }
    void SetTrackingCursor(int id) override { host_.SetCursorResource(id ? id : CursorResource()); }

    // --- state
    int layoutLock() const { return layoutDepth(); }
    CLayerBase *FindLayer(const char16_t *name) const;
    CViewHistoryManager &history() { return *history_; }
    bool firstPaintDone() const { return firstPaintDone_; }

private:
    bool HasScrollBar(bool horizontal) const override {
        return horizontal ? host_.HasHorizontalScrollBar() : host_.HasVerticalScrollBar();
    }
    BookPoint ScrollLimit() const override { return host_.ScrollLimit(); }
    bool SuspendsPainting() const override { return !host_.IsBackstageVisible(); }
    void LayoutChangeEnded() override;
    bool PaintsNow() const override { return !host_.IsBackstageVisible(); }
    void PaintSettled() override;
    void PaintEnded() override;
    void TurnToRevealedPage(int page) override;
    void DestinationPageShown(int page) override;

    // The installed undo stack, else the book's.
    ViewUndoStack *UndoStack();
    bool CanUseEditingTool();
    // Before undo and redo: the media players of this window go.
    void DestroyPlayers();

    void OnFitCommand(int mode);
    void OnViewMode(int mode);
    void OnHistoryMove(int step);
    void OnEscape();
    void OnToolCommand(int id);
    void OnEditCommand(int id);
    bool CanDoAny(int kind);
    void SelectAllText();
    void ZoomAboutCursor(int delta, BookPoint screen);
    bool RunViewCommand(int id);
    bool UpdateViewCommand(int id, CmdUI &ui);
    bool HasTextSelection();

    PageViewHost &host_;
    std::unique_ptr<CViewHistoryManager> history_;
    bool firstPaintDone_ = false;
    ViewNeighbours neighbours_;
    std::unique_ptr<ViewUndoStack> bookUndo_;
    const void *bookUndoOf_ = nullptr;
};

}  // namespace tavro
