#include "view/PageView.h"

#include <algorithm>
#include <string_view>

#include "base/Utf16.h"
#include "book/BookLayout.h"
#include "book/CPDFBookView.h"
#include "book/UndoStack.h"
#include "book/ViewerSettings.h"
#include "ui/core/Services.h"
#include "ui/core/Timers.h"
#include "ui/core/Window.h"
#include "view/CLayerText.h"
#include "view/SlideShow.h"
#include "view/attach/CLayerEmbeddedFile.h"
#include "view/linklayer/CLayerLink.h"
#include "view/tags/CLayerBookmark.h"

namespace tavro {

namespace {

PageView::LayerFactory &Factory() {
    static PageView::LayerFactory factory;
    return factory;
}

constexpr BookSize kEmptyScrollSize{10, 10};

}  // namespace

PageView::PageView(PageViewHost &host, plat::Window &window)
    : host_(host), window_(window), history_(std::make_unique<CViewHistoryManager>()) {}

PageView::~PageView() {
    StopTimer(kSlideShowTimer);
    StopTimer(kSettleTimer);
    if (tool_) tool_->Deactivate();
    tool_.reset();
    layers_.clear();
    if (book_ && bookView_ && bookView_->GetWindow() == &window_) {
        bookView_->LendPixels({});
        bookView_->Attach(nullptr);
    }
}

void PageView::SetLayerFactory(LayerFactory factory) { Factory() = std::move(factory); }

PageView::LayerList PageView::DefaultLayers(CPDFBook *book, plat::Window *window) {
    // The layers' own behaviour comes with their parts; each is inert until then.
    LayerList layers;
    for (const char16_t *name : {u"ANNOTATION", u"EMBEDDEDFILE", u"BOOKMARK", u"TEXT", u"LINK", u"SCRAP", u"WIDGET"}) {
        if (std::u16string_view(name) == kTextLayerName)
            layers.push_back(std::make_unique<CLayerText>(book, window));
        else if (std::u16string_view(name) == kLinkLayerName)
            layers.push_back(std::make_unique<CLayerLink>(book, window));
        else if (std::u16string_view(name) == kBookmarkLayerName)
            layers.push_back(std::make_unique<CLayerBookmark>(book, window));
        else if (std::u16string_view(name) == kEmbeddedFileLayerName)
            layers.push_back(std::make_unique<CLayerEmbeddedFile>(book, window));
        else
            layers.push_back(std::make_unique<CLayerBase>(name, book, window));
    }
    return layers;
}

void PageView::OnCreate(CPDFBook *book) {
    toolCursor_ = 0;
    book_ = book;
    layers_ = Factory() ? Factory()(book, &window_) : DefaultLayers(book, &window_);
    for (auto &layer : layers_)
        if (layer) layer->SetFeedback(this);
}

void PageView::OnDestroy() {
    for (auto &layer : layers_)
        if (layer) layer->Reset(true);
    StopTimer(kSlideShowTimer);
}

void PageView::PostToSelf(uint32_t code, intptr_t lParam) { window_.post(code, lParam); }

void PageView::InvalidateAll() { window_.invalidateAll(); }

void PageView::InvalidateRect(const BookRect &r) { window_.invalidate({r.left, r.top, r.right, r.bottom}); }

BookPoint PageView::ClientToScreen(BookPoint p) const {
    const plat::ui::Point s = window_.clientToScreen({p.x, p.y});
    return {s.x, s.y};
}

BookPoint PageView::ScreenToClient(BookPoint p) const {
    const plat::ui::Point c = window_.screenToClient({p.x, p.y});
    return {c.x, c.y};
}

bool PageView::IsOpen() const { return book_ && book_->IsOpen(); }

BookRect PageView::ClientRect() const {
    const plat::ui::Rect r = window_.clientRect();
    return {r.left, r.top, r.right, r.bottom};
}

CLayerBase *PageView::FindLayer(const char16_t *name) const {
    const std::u16string wanted = name ? name : u"";
    const auto lower = [](std::u16string s) {
        for (char16_t &c : s)
            if (c >= u'A' && c <= u'Z') c = char16_t(c - u'A' + u'a');
        return s;
    };
    for (const auto &layer : layers_)
        if (layer && lower(layer->GetName()) == lower(wanted)) return layer.get();
    return nullptr;
}

void PageView::AttachBook(CPDFBook *book) {
    if (book_ && book_ != book && bookView_ && bookView_->GetWindow() == &window_) {
        bookView_->LendPixels({});
        bookView_->Attach(nullptr);
    }
    book_ = book;
    for (auto &layer : layers_)
        if (layer) layer->Attach(book, &window_);
    BeginLayoutChange();
    history_->Clear();
    bookView_ = book ? book->m_bookView.get() : nullptr;
    if (bookView_) bookView_->Attach(&window_);
    if (IsOpen()) {
        fitMode_ = kFitPage;
        book_->InitPageRange(bookView_, 1);
        ApplyFit(book_->m_currentPage);
        UpdateScrollSizes();
        ScrollPageToOrigin(1);
    } else {
        UpdateScrollSizes();
        ScrollToPosition(0, 0);
    }
    SetCurrentTool(kToolHand, kCursorHandTool, nullptr);
    host_.TakeFocus();
    EndLayoutChange();
    if (IsOpen()) window_.post(DOC_EVENT_VIEW_ATTACHED, 0);
    if (book_ && book_->m_undoStack) book_->m_undoStack->SetWindow(&window_);
    firstPaintDone_ = false;
    if (IsOpen() && !book_->IsTemporaryDocument() && !book_->m_untitled) {
        const std::string path = plat::Utf16ToUtf8(book_->GetFilePath());
        if (!path.empty()) book_->RegisterOpenWindow(path);
    }
}

void PageView::ApplyFit(int page) {
    if (!IsOpen()) return;
    if (fitMode_ < kFitPage) {
        book_->LayoutPages(bookView_);
        return;
    }
    const int zoom = book_->ComputeFitZoom(page, fitMode_);
    if (zoom > 0) book_->SetZoom(zoom);
}

PagePoint PageView::PagePointAt(BookPoint document, int defaultPage) {
    PagePoint point;
    point.page = defaultPage;
    if (IsOpen() && !book_->DevicePointToPage(document.x, document.y, &point)) point.page = defaultPage;
    return point;
}

void PageView::ScrollPagePointTo(const PagePoint &point, BookPoint at) {
    const BookPoint device = book_->PagePointToDeviceD(point.page, point.x, point.y);
    ScrollToPosition(device.x - at.x, device.y - at.y);
}

void PageView::ScrollPageToOrigin(int page) {
    if (!IsOpen()) return;
    const BookRect r = book_->GetPageLayoutRect(page);
    ScrollToPosition(r.left, r.top);
}

void PageView::ScrollPageBottomToTop(int page) {
    if (!IsOpen()) return;
    // Scrolling clamps, so the end of the page shows.
    const BookRect r = book_->GetPageLayoutRect(page);
    ScrollToPosition(r.left, r.bottom);
}

bool PageView::RecalcLayout(int page) {
    if (!IsOpen()) {
        window_.invalidateAll();
        return false;
    }
    const PagePoint kept = PagePointAt({scrollX_, scrollY_}, book_->m_currentPage);
    BeginLayoutChange();
    ApplyFit(page < 0 ? kept.page : page);
    UpdateScrollSizes();
    if (page < 0) {
        ScrollPagePointTo(kept, {0, 0});
    } else {
        ScrollPageToOrigin(page);
    }
    EndLayoutChange();
    return true;
}

void PageView::OnSize() {
    if (IsOpen())
        RecalcLayout(-1);
    else
        UpdateScrollSizes();
}

void PageView::UpdateScrollSizes() {
    const BookRect client = ClientRect();
    if (IsOpen()) {
        host_.SetScrollSizes({book_->m_layoutWidth, book_->m_layoutHeight}, {client.width(), client.height()},
                             kScrollLine);
    } else {
        host_.SetScrollSizes(kEmptyScrollSize, {client.width(), client.height()}, kScrollLine);
    }
    // A shorter range pulls the position in, as scroll bars do.
    const BookPoint limit = host_.ScrollLimit();
    const int x = std::clamp(scrollX_, 0, std::max(0, limit.x)), y = std::clamp(scrollY_, 0, std::max(0, limit.y));
    if (x != scrollX_ || y != scrollY_) {
        scrollX_ = x;
        scrollY_ = y;
        host_.SetScrollBarPositions({x, y});
        window_.invalidateAll();
    }
}

void PageView::BeginLayoutChange() {
    if (!host_.IsBackstageVisible()) host_.SuspendPainting(true);
    ++layoutLock_;
    if (book_) --book_->m_overlayEnable;
    for (auto &layer : layers_)
        if (layer) layer->Show(false);
}

void PageView::EndLayoutChange() {
    for (auto &layer : layers_)
        if (layer) layer->Show(true);
    if (book_) ++book_->m_overlayEnable;
    --layoutLock_;
    if (layoutLock_ > 0) return;
    // The whole window shows the new layout, as a hidden window does when
    // it is shown again.
    window_.invalidateAll();
    if (!host_.IsBackstageVisible()) host_.SuspendPainting(false);
    ViewSettings().LastViewFit = fitMode_;
    host_.PostToFrame(DOC_EVENT_VIEW_UPDATED, 0);
}

void PageView::ScrollToPosition(int x, int y) { OnScrollBy(x - scrollX_, y - scrollY_, true); }

bool PageView::OnScrollBy(int dx, int dy, bool doScroll) {
    if (!host_.HasVerticalScrollBar()) dy = 0;
    if (!host_.HasHorizontalScrollBar()) dx = 0;
    const BookPoint limit = host_.ScrollLimit();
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
    host_.SetScrollBarPositions({x, y});
    if (layoutLock_ == 0) host_.ScrollWindow(oldX - x, oldY - y);
    return true;
}

int PageView::GetZoomPercent() const { return IsOpen() ? book_->GetZoom() : 0; }

bool PageView::EnsureRectVisible(int page, const double *rect) {
    if (!IsOpen()) return false;
    if (page < 1) {
        window_.invalidateAll();
        return true;
    }
    bool result = false;
    if (IsPageMode(book_->m_viewMode) && page != book_->m_currentPage) {
        BeginLayoutChange();
        book_->SetCurrentPage(page, false);
        ApplyFit(page);
        UpdateScrollSizes();
        host_.PostCommand(kCmdPageBox, true);
        EndLayoutChange();
        result = true;
    }
    const BookRect client = ClientRect();
    if (client.width() >= book_->m_layoutWidth && client.height() >= book_->m_layoutHeight) return result;
    const BookRect r =
        book_->PageRectToDevice(page, rect).normalized().offset(scrollX_, scrollY_).inflated(kRevealMargin);
    const BookRect view = client.offset(scrollX_, scrollY_);
    int x = scrollX_, y = scrollY_;
    const bool insideX = r.left >= view.left && r.right <= view.right;
    if (book_->m_layoutWidth > client.width() && !insideX) {
        if (r.width() < view.width() && r.left >= view.left && r.left < view.right)
            x = r.right - view.width();
        else
            x = r.left;
    }
    const bool insideY = r.top >= view.top && r.bottom <= view.bottom;
    if (book_->m_layoutHeight > client.height() && !insideY) {
        if (r.height() <= view.height())
            y = r.top < view.top ? r.top : r.bottom - view.height();
        else
            y = r.top;
    }
    x = std::max(0, x);
    y = std::max(0, y);
    if (x == scrollX_ && y == scrollY_) return result;
    BeginLayoutChange();
    OnScrollBy(x - scrollX_, y - scrollY_, true);
    EndLayoutChange();
    return true;
}

void PageView::StartTimer(int id, int ms) {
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

void PageView::StopTimer(int id) {
    uint64_t &timer = id == kSlideShowTimer ? slideShowTimer_ : settleTimer_;
    if (timer && plat::services().timers) plat::services().timers->stop(timer);
    timer = 0;
}

void PageView::OnTimer(int id) {
    for (auto &layer : layers_)
        if (layer && layer->OnTimer(uintptr_t(id))) return;
    if (id == kSlideShowTimer && firedTimer_ == kSlideShowTimer) {
        StopTimer(kSlideShowTimer);
        if (book_ && SlideShowStep(*book_)) StartTimer(kSlideShowTimer, ViewSettings().SlideShowInterval);
    } else if (id == kSettleTimer && firedTimer_ == kSettleTimer) {
        StopTimer(kSettleTimer);
        if (book_ && book_->m_firstPaintDone) {
            settlePass_ = true;
            window_.invalidateAll();
        }
    }
}

}  // namespace tavro
