#include "view/PageCore.h"

#include <algorithm>

#include "book/BookLayout.h"
#include "book/BookZoom.h"
#include "book/CMyPDF.h"
#include "book/CPDFBookView.h"
#include "book/ViewerSettings.h"
#include "ui/core/Services.h"
#include "ui/core/Timers.h"
#include "ui/core/Window.h"
#include "view/SlideShow.h"
#include "view/ViewConstants.h"

namespace tavro {

PageCore::PageCore(PageCoreHost &host, plat::Window &window, Traits traits)
    : coreHost_(host), window_(window), traits_(traits) {}

PageCore::~PageCore() { TearDown(); }

void PageCore::TearDown() {
    StopTimer(kSlideShowTimer);
    StopTimer(kSettleTimer);
    if (tool_) tool_->Deactivate();
    tool_.reset();
    layers_.clear();
    ReleaseBookView();
}

void PageCore::AdoptLayers(LayerList layers) {
    layers_ = std::move(layers);
    for (auto &layer : layers_)
        if (layer) layer->SetFeedback(this);
}

bool PageCore::ShowsBookView() const { return bookView_ && bookView_->GetWindow() == &window_; }

void PageCore::ReleaseBookView() {
    if (!ShowsBookView()) return;
    bookView_->LendPixels({});
    bookView_->Attach(nullptr);
}

bool PageCore::IsOpen() const { return book_ && book_->IsOpen(); }

plat::ui::Rect PageCore::ClientRect() const {
    const plat::ui::Rect r = window_.clientRect();
    return {r.left, r.top, r.right, r.bottom};
}

void PageCore::InvalidateAll() { window_.invalidateAll(); }

void PageCore::InvalidateRect(const plat::ui::Rect &r) { window_.invalidate({r.left, r.top, r.right, r.bottom}); }

BookPoint PageCore::ClientToScreen(BookPoint p) const {
    const plat::ui::Point s = window_.clientToScreen({p.x, p.y});
    return {s.x, s.y};
}

BookPoint PageCore::ScreenToClient(BookPoint p) const {
    const plat::ui::Point c = window_.screenToClient({p.x, p.y});
    return {c.x, c.y};
}

void PageCore::ShowContextMenu(int menu, BookPoint client) { coreHost_.ShowContextMenu(menu, ClientToScreen(client)); }

PixelBuffer PageCore::FeedbackPixels() { return ShowsBookView() ? bookView_->GetPixels() : PixelBuffer{}; }

bool PageCore::AnswerScrollQuery(uint32_t code, intptr_t *answer) const {
    switch (code) {
        case DOC_EVENT_GET_SCROLL_POS:
            *answer = intptr_t(uint32_t(scrollY_) << 16 | (uint32_t(scrollX_) & 0xFFFF));
            return true;
        case DOC_EVENT_GET_SCROLL_X: *answer = scrollX_; return true;
        case DOC_EVENT_GET_SCROLL_Y: *answer = scrollY_; return true;
        default: return false;
    }
}

int PageCore::ViewRotation() const { return book_ && book_->m_renderer ? book_->m_renderer->m_rotation.load() : 0; }

int PageCore::GetZoomPercent() const { return IsOpen() ? book_->GetZoom() : 0; }

// --- layout

void PageCore::ApplyFit(int page) {
    if (!IsOpen()) return;
    if (fitMode_ < kFitPage) {
        book_->LayoutPages(bookView_);
        return;
    }
    const int zoom = book_->ComputeFitZoom(page, fitMode_);
    if (zoom > 0) book_->SetZoom(zoom);
}

bool PageCore::RecalcLayout(int page) {
    if (!IsOpen()) {
        InvalidateAll();
        return false;
    }
    const PagePoint kept = PagePointAt({scrollX_, scrollY_}, book_->m_currentPage);
    BeginLayoutChange();
    ApplyFit(page < 0 ? kept.page : page);
    UpdateScrollSizes();
    if (page < 0)
        ScrollPagePointTo(kept, {0, 0});
    else
        ScrollPageToOrigin(page);
    EndLayoutChange();
    return true;
}

void PageCore::BeginLayoutChange() {
    if (SuspendsPainting()) coreHost_.SuspendPainting(true);
    ++layoutDepth_;
    if (book_) book_->HideOverlays();
    for (auto &layer : layers_)
        if (layer) layer->Show(false);
}

void PageCore::EndLayoutChange() {
    for (auto &layer : layers_)
        if (layer) layer->Show(true);
    if (book_) book_->ShowOverlays();
    if (--layoutDepth_ > 0) return;
    // The whole window shows the new layout, as a hidden window does when
    // it is shown again.
    InvalidateAll();
    if (SuspendsPainting()) coreHost_.SuspendPainting(false);
    coreHost_.PostToFrame(DOC_EVENT_VIEW_UPDATED, 0);
    LayoutChangeEnded();
}

// --- scrolling

PagePoint PageCore::PagePointAt(BookPoint document, int defaultPage) {
    PagePoint point;
    point.page = defaultPage;
    if (IsOpen() && !book_->DevicePointToPage(document.x, document.y, &point)) point.page = defaultPage;
    return point;
}

void PageCore::ScrollPagePointTo(const PagePoint &point, BookPoint at) {
    const BookPoint device = book_->PagePointToDeviceD(point.page, point.x, point.y);
    ScrollToPosition(device.x - at.x, device.y - at.y);
}

void PageCore::ScrollPageToOrigin(int page) {
    if (!IsOpen()) return;
    const plat::ui::Rect r = book_->GetPageLayoutRect(page);
    ScrollToPosition(r.left, r.top);
}

void PageCore::ScrollPageBottomToTop(int page) {
    if (!IsOpen()) return;
    // Scrolling clamps, so the end of the page shows.
    const plat::ui::Rect r = book_->GetPageLayoutRect(page);
    ScrollToPosition(r.left, r.bottom);
}

bool PageCore::OnScrollBy(int dx, int dy, bool doScroll) {
    if (!HasScrollBar(false)) dy = 0;
    if (!HasScrollBar(true)) dx = 0;
    const BookPoint limit = ScrollLimit();
    // In 64 bits: "bottom" asks for the largest int.
    const int x = int(std::clamp<int64_t>(int64_t(scrollX_) + dx, 0, std::max(0, limit.x)));
    const int y = int(std::clamp<int64_t>(int64_t(scrollY_) + dy, 0, std::max(0, limit.y)));
    if (x == scrollX_ && y == scrollY_) return false;
    const int oldX = scrollX_, oldY = scrollY_;
    scrollX_ = x;
    scrollY_ = y;
    for (auto &layer : layers_)
        if (layer) layer->OnScroll(x - oldX, y - oldY, doScroll);
    if (tool_) tool_->OnScroll(x - oldX, y - oldY, doScroll);
    if (!doScroll) return true;
    coreHost_.SetScrollBarPositions({x, y});
    if (layoutDepth_ == 0) coreHost_.ScrollWindow(oldX - x, oldY - y);
    return true;
}

// --- tools

void PageCore::RetireTool(std::unique_ptr<CToolBase> tool) {
    if (!tool) return;
    if (toolCalls_ > 0)
        retired_.push_back(std::move(tool));
    else
        tool.reset();
}

unsigned PageCore::SetCurrentTool(unsigned id, int cursor, std::unique_ptr<CToolBase> tool) {
    if (id == 0 && tool) id = tool->GetToolId();
    if (cursor == 0 && tool) cursor = tool->GetCursor();
    if (id == toolId_) return toolId_;
    toolCursor_ = 0;
    if (tool_) {
        DispatchScope scope(*this);
        tool_->Deactivate();
        RetireTool(std::move(tool_));
    }
    toolId_ = id;
    toolCursor_ = cursor;
    tool_ = std::move(tool);
    if (tool_ && !tool_->GetFeedback()) tool_->SetFeedback(this);
    if (cursor) coreHost_.SetCursorResource(cursor);
    if (tool_) {
        DispatchScope scope(*this);
        tool_->Activate();
    }
    if (bookView_) bookView_->NotifyTool(int(toolId_));
    return toolId_;
}

void PageCore::TakeTool(std::unique_ptr<CToolBase> tool) {
    // A tool that is not taken is freed when this returns.
    if (!book_ || !tool || (traits_.dropsToolsInLayout && layoutDepth_ > 0)) return;
    if (tool->GetToolId() == toolId_)
        SameToolOffered();
    else
        SetCurrentTool(0, 0, std::move(tool));
}

// --- timers

void PageCore::StartTimer(int id, int ms) {
    StopTimer(id);
    plat::Timers *timers = plat::services().timers;
    if (!timers) return;
    const plat::TimerId timer = timers->startOnce(std::chrono::milliseconds(std::max(1, ms)), [this, id] {
        // One shot: the id is spent before the handler runs.
        (id == kSlideShowTimer ? slideShowTimer_ : settleTimer_) = 0;
        firedTimer_ = id;
        OnTimer(id);
        firedTimer_ = 0;
    });
    (id == kSlideShowTimer ? slideShowTimer_ : settleTimer_) = timer;
}

void PageCore::StopTimer(int id) {
    uint64_t &timer = id == kSlideShowTimer ? slideShowTimer_ : settleTimer_;
    if (timer && plat::services().timers) plat::services().timers->stop(timer);
    timer = 0;
}

void PageCore::ToggleSlideShow() {
    if (slideShowTimer_)
        StopTimer(kSlideShowTimer);
    else
        StartTimer(kSlideShowTimer, ViewSettings().SlideShowInterval);
}

void PageCore::OnTimer(int id) {
    for (auto &layer : layers_)
        if (layer && layer->OnTimer(uintptr_t(id))) return;
    if (id == kSlideShowTimer && firedTimer_ == kSlideShowTimer) {
        StopTimer(kSlideShowTimer);
        if (book_ && SlideShowStep(*book_)) StartTimer(kSlideShowTimer, ViewSettings().SlideShowInterval);
    } else if (id == kSettleTimer && firedTimer_ == kSettleTimer) {
        StopTimer(kSettleTimer);
        if (book_ && book_->FirstPaintDone()) {
            settlePass_ = true;
            InvalidateAll();
        }
    }
}

}  // namespace tavro
