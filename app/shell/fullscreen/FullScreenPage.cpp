#include "shell/fullscreen/FullScreenPage.h"

#include <algorithm>

#include "book/BookLayout.h"
#include "book/BookZoom.h"
#include "book/CPDFBookView.h"
#include "book/ViewerSettings.h"
#include "shell/AppViewSettings.h"
#include "ui/core/Services.h"
#include "ui/core/Timers.h"
#include "ui/core/Window.h"
#include "view/SlideShow.h"
#include "view/linklayer/CLayerLink.h"
#include "view/measure/CLayerMeasure.h"

namespace tavro {

namespace {

FullScreenPage::LayerFactory &Factory() {
    static FullScreenPage::LayerFactory factory;
    return factory;
}

// A fit setting above this is a fixed zoom in percent.
constexpr int kFixedZoomSetting = 10;

}  // namespace

FullScreenPage::FullScreenPage(FullScreenHost &host, plat::Window &window) : host_(host), window_(window) {
    background_ = ViewSettings().BackdropColor();
}

FullScreenPage::~FullScreenPage() {
    StopTimer(kSlideShowTimer);
    StopTimer(kRepaintTimer);
    if (tool_) tool_->Deactivate();
    tool_.reset();
    layers_.clear();
    if (bookView_ && bookView_->GetWindow() == &window_) {
        bookView_->LendPixels({});
        bookView_->Attach(nullptr);
    }
}

void FullScreenPage::SetLayerFactory(LayerFactory factory) { Factory() = std::move(factory); }

FullScreenPage::LayerList FullScreenPage::DefaultLayers(CPDFBook *book, plat::Window *window) {
    LayerList layers;
    layers.push_back(std::make_unique<CLayerBase>(u"WIDGET", book, window));
    layers.push_back(std::make_unique<CLayerLink>(book, window));
    // No geospatial pop-up of its own here: the layer measures without it.
    layers.push_back(std::make_unique<CLayerMeasure>(book, window, nullptr));
    return layers;
}

void FullScreenPage::OnCreate(CPDFBook *book, std::vector<PopupButtonSpec> skinButtons) {
    book_ = book;
    SetTool(kToolHand, kCursorHandTool, nullptr);
    scrollX_ = scrollY_ = 0;
    popups_.clear();
    if (ViewSettings().FullScreenScroller) popups_ = ScrollPopupButtons();
    for (PopupButtonSpec &spec : skinButtons) popups_.push_back(std::move(spec));
    hideContextMenu_ = book && book->m_properties && book->m_properties->HasKey("HideContextMenu") &&
                       book->m_properties->GetInt("HideContextMenu") != 0;
    layers_ = Factory() ? Factory()(book, &window_) : DefaultLayers(book, &window_);
    for (auto &layer : layers_)
        if (layer) layer->SetFeedback(this);
}

void FullScreenPage::OnDestroy() {
    for (auto &layer : layers_)
        if (layer) layer->Reset(true);
    StopTimer(kSlideShowTimer);
    StopTimer(kRepaintTimer);
}

bool FullScreenPage::IsOpen() const { return book_ && book_->IsOpen(); }

BookRect FullScreenPage::ClientRect() const {
    const plat::ui::Rect r = window_.clientRect();
    return {r.left, r.top, r.right, r.bottom};
}

bool FullScreenPage::LayoutWider() const { return IsOpen() && book_->m_layoutWidth > ClientRect().width(); }

bool FullScreenPage::LayoutTaller() const { return IsOpen() && book_->m_layoutHeight > ClientRect().height(); }

void FullScreenPage::InvalidateAll() { window_.invalidateAll(); }

BookPoint FullScreenPage::ScreenToClient(BookPoint p) const {
    const plat::ui::Point c = window_.screenToClient({p.x, p.y});
    return {c.x, c.y};
}

// --- binding and layout

void FullScreenPage::AttachBook(CPDFBook *book) {
    if (book_ && book_ != book && bookView_ && bookView_->GetWindow() == &window_) {
        bookView_->LendPixels({});
        bookView_->Attach(nullptr);
    }
    book_ = book;
    if (!book) {
        bookView_ = nullptr;
        InvalidateAll();
        return;
    }
    background_ = book->m_pageBackColor;
    for (auto &layer : layers_)
        if (layer) layer->Attach(book, &window_);
    BeginLayoutChange();
    bookView_ = book->m_bookView.get();
    if (bookView_) bookView_->Attach(&window_);
    book->InitPageRange(bookView_, std::max(1, book->m_firstShownPage));
    ApplyFitSetting();
    scrollX_ = scrollY_ = 0;
    if (IsOpen() && IsContinuousMode(book->m_viewMode)) ScrollToPageTop(std::max(1, book->m_firstShownPage));
    EndLayoutChange();
    host_.TakeFocus();
    InvalidateAll();
}

void FullScreenPage::ApplyFitSetting() {
    const int mode = book_->m_viewMode;
    const int setting = mode % 2 == 1 ? AppViewSettings().InitialFitSingle : AppViewSettings().InitialFitDouble;
    if (setting >= kFitPage && setting <= kFitOnePage)
        fitMode_ = setting;
    else if (setting > kFixedZoomSetting)
        fitMode_ = 0;
    else
        fitMode_ = mode <= kViewModeTwoPages ? kFitPage : kFitWidth;
    if (!IsOpen()) return;
    const int page = std::max(1, book_->m_firstShownPage);
    if (fitMode_ > 0) {
        const int zoom = book_->ComputeFitZoom(page, fitMode_);
        if (zoom > 0) book_->SetZoom(zoom);
    } else if (setting > kFixedZoomSetting) {
        book_->SetZoom(setting);
    } else {
        book_->LayoutPages(bookView_);
    }
}

PagePoint FullScreenPage::PagePointAt(BookPoint layout, int defaultPage) {
    PagePoint point;
    point.page = defaultPage;
    if (IsOpen() && !book_->DevicePointToPage(layout.x, layout.y, &point)) point.page = defaultPage;
    return point;
}

void FullScreenPage::ScrollPagePointTo(const PagePoint &point, BookPoint at) {
    const BookPoint device = book_->PagePointToDeviceD(point.page, point.x, point.y);
    ScrollTo(device.x - at.x, device.y - at.y);
}

void FullScreenPage::ScrollToPageTop(int page) {
    const BookRect r = book_->GetPageLayoutRect(page);
    ScrollTo(r.left, r.top);
}

void FullScreenPage::ScrollToPageBottom(int page) {
    // The scroll clamps, so the end of the page shows.
    const BookRect r = book_->GetPageLayoutRect(page);
    ScrollTo(r.left, r.bottom);
}

bool FullScreenPage::ScrollTo(int x, int y) {
    const BookRect client = ClientRect();
    const int maxX = IsOpen() ? std::max(0, book_->m_layoutWidth - client.width()) : 0;
    const int maxY = IsOpen() ? std::max(0, book_->m_layoutHeight - client.height()) : 0;
    x = std::clamp(x, 0, maxX);
    y = std::clamp(y, 0, maxY);
    if (x == scrollX_ && y == scrollY_) return false;
    const int dx = scrollX_ - x, dy = scrollY_ - y;
    const bool scrolling = layoutDepth_ == 0;
    for (auto &layer : layers_)
        if (layer) layer->OnScroll(dx, dy, scrolling);
    scrollX_ = x;
    scrollY_ = y;
    if (scrolling) host_.ScrollWindow(dx, dy);
    return true;
}

void FullScreenPage::Relayout(int page) {
    if (!IsOpen()) {
        InvalidateAll();
        return;
    }
    BeginLayoutChange();
    const PagePoint kept = PagePointAt({scrollX_, scrollY_}, book_->m_currentPage);
    if (fitMode_ == 0) {
        book_->LayoutPages(bookView_);
    } else {
        const int zoom = book_->ComputeFitZoom(kept.page, fitMode_);
        if (zoom > 0) book_->SetZoom(zoom);
    }
    if (page < 0)
        ScrollPagePointTo(kept, {0, 0});
    else
        ScrollToPageTop(std::max(1, page));
    EndLayoutChange();
}

void FullScreenPage::OnSize() {
    if (IsOpen())
        Relayout(-1);
    else
        InvalidateAll();
}

void FullScreenPage::BeginLayoutChange() {
    if (++layoutDepth_ == 1) host_.SuspendPainting(true);
    if (book_) --book_->m_overlayEnable;
    for (auto &layer : layers_)
        if (layer) layer->Show(false);
}

void FullScreenPage::EndLayoutChange() {
    for (auto &layer : layers_)
        if (layer) layer->Show(true);
    if (book_) ++book_->m_overlayEnable;
    if (--layoutDepth_ > 0) return;
    UpdatePopupButtons();
    InvalidateAll();
    host_.SuspendPainting(false);
    host_.PostToFrame(DOC_EVENT_VIEW_UPDATED, 0);
    host_.TakeFocus();
}

unsigned FullScreenPage::SetTool(unsigned id, int cursor, std::unique_ptr<CToolBase> tool) {
    if (id == 0 && tool) id = tool->GetToolId();
    if (cursor == 0 && tool) cursor = tool->GetCursor();
    if (id == toolId_ && !tool) return toolId_;
    if (tool_) tool_->Deactivate();
    toolId_ = id;
    toolCursor_ = cursor;
    tool_ = std::move(tool);
    if (tool_ && !tool_->GetFeedback()) tool_->SetFeedback(this);
    if (cursor) host_.SetCursorResource(cursor);
    if (tool_) tool_->Activate();
    if (bookView_) bookView_->NotifyTool(int(toolId_));
    return toolId_;
}

void FullScreenPage::UpdatePopupButtons() {
    const BookRect client = ClientRect();
    const bool pageMode = book_ && IsPageMode(book_->m_viewMode);
    const bool wider = LayoutWider(), taller = LayoutTaller();
    for (size_t i = 0; i < popups_.size(); ++i) {
        const PopupButtonSpec &spec = popups_[i];
        const BookPoint at = PlacePopupButton(spec, host_.PopupButtonSize(i), client);
        host_.PlacePopupButton(i, at, !spec.autoHide && PopupButtonShown(spec.command, pageMode, wider, taller));
    }
}

bool FullScreenPage::ScrollAreaIntoView(int page, const double *area) {
    if (!IsOpen()) return false;
    if (page < 1 || page > book_->m_pageCount || !area) {
        InvalidateAll();
        return false;
    }
    bool moved = false;
    if (IsPageMode(book_->m_viewMode) && page != book_->m_currentPage) {
        BeginLayoutChange();
        book_->SetCurrentPage(page, false);
        Relayout(page);
        EndLayoutChange();
        moved = true;
    }
    const BookRect client = ClientRect();
    const BookRect r =
        book_->PageRectToDevice(page, area).normalized().offset(scrollX_, scrollY_).inflated(kRevealMargin);
    const BookRect view = client.offset(scrollX_, scrollY_);
    int x = scrollX_, y = scrollY_;
    if (r.left < view.left || r.right > view.right)
        x = r.width() <= view.width() && r.left >= view.left ? r.right - view.width() : r.left;
    if (r.top < view.top || r.bottom > view.bottom)
        y = r.height() <= view.height() && r.top >= view.top ? r.bottom - view.height() : r.top;
    if (ScrollTo(x, y)) moved = true;
    if (!moved) InvalidateAll();
    return moved;
}

// --- feedback

void FullScreenPage::ShowContextMenu(int menu, BookPoint client) {
    const plat::ui::Point s = window_.clientToScreen({client.x, client.y});
    host_.ShowContextMenu(menu, {s.x, s.y});
}

void FullScreenPage::ShowFeedback(const BookRect &r) { window_.invalidate({r.left, r.top, r.right, r.bottom}); }

void FullScreenPage::Repaint(const BookRect &r) { window_.invalidate({r.left, r.top, r.right, r.bottom}); }

bool FullScreenPage::TrackMouse(BookPoint start, const PageViewHost::BandChanged &changed) {
    // The tools' bands run on the pan's mouse loop.
    BookRect band{start.x, start.y, start.x, start.y};
    host_.TrackPan(start, [&](int dx, int dy) {
        const BookRect before = band;
        band.right += dx;
        band.bottom += dy;
        changed(before, band);
    });
    return true;
}

// --- timers

void FullScreenPage::StartTimer(int id, int ms) {
    StopTimer(id);
    plat::Timers *timers = plat::services().timers;
    if (!timers) return;
    uint64_t &slot = id == kSlideShowTimer ? slideShowTimer_ : repaintTimer_;
    slot = timers->startOnce(std::chrono::milliseconds(std::max(1, ms)), [this, id] {
        // One shot: the id is spent before the handler runs.
        (id == kSlideShowTimer ? slideShowTimer_ : repaintTimer_) = 0;
        firedTimer_ = id;
        OnTimer(id);
        firedTimer_ = 0;
    });
}

void FullScreenPage::StopTimer(int id) {
    uint64_t &timer = id == kSlideShowTimer ? slideShowTimer_ : repaintTimer_;
    if (timer && plat::services().timers) plat::services().timers->stop(timer);
    timer = 0;
}

void FullScreenPage::OnTimer(int id) {
    for (auto &layer : layers_)
        if (layer && layer->OnTimer(uintptr_t(id))) return;
    if (id == kSlideShowTimer && firedTimer_ == kSlideShowTimer) {
        StopTimer(kSlideShowTimer);
        if (book_ && SlideShowStep(*book_)) StartTimer(kSlideShowTimer, ViewSettings().SlideShowInterval);
    } else if (id == kRepaintTimer && firedTimer_ == kRepaintTimer) {
        repaintPending_ = true;
        InvalidateAll();
    }
}

}  // namespace tavro
