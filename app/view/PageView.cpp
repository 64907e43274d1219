#include "view/PageView.h"

#include <algorithm>
#include <string_view>

#include "base/Utf16.h"
#include "book/BookLayout.h"
#include "book/CPDFBookView.h"
#include "book/UndoStack.h"
#include "book/ViewerSettings.h"
#include "ui/core/Window.h"
#include "view/CLayerText.h"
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
    : PageCore(host, window, Traits{}), host_(host), history_(std::make_unique<CViewHistoryManager>()) {
    fitMode_ = kFitPage;
}

PageView::~PageView() { TearDown(); }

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
    AdoptLayers(Factory() ? Factory()(book, &window_) : DefaultLayers(book, &window_));
}

void PageView::OnDestroy() {
    for (auto &layer : layers_)
        if (layer) layer->Reset(true);
    StopTimer(kSlideShowTimer);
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
    if (book_ && book_ != book) ReleaseBookView();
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

void PageView::OnSize() {
    if (IsOpen())
        RecalcLayout(-1);
    else
        UpdateScrollSizes();
}

void PageView::UpdateScrollSizes() {
    const plat::ui::Rect client = ClientRect();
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

void PageView::LayoutChangeEnded() {
    ViewSettings().LastViewFit = fitMode_;
    // Before the first paint of a shown window, its pages start rendering
    // at once, while the rest of the window is still being made ready.
    if (!firstPaintDone_ && host_.IsShownOnScreen()) RequestShownBitmaps();
}

void PageView::TurnToRevealedPage(int page) {
    book_->SetCurrentPage(page, false);
    ApplyFit(page);
    UpdateScrollSizes();
    host_.PostCommand(kCmdPageBox, true);
}

// The new page is announced to the frame only: shown through the view
// again, a continuous mode would scroll to the page's top and lose the
// destination's point.
void PageView::DestinationPageShown(int page) { host_.SendToFrame(DOC_EVENT_SHOW_PAGE, page); }

void PageView::PaintSettled() {
    const plat::ui::Rect client = ClientRect();
    RecordHistory(client.width(), client.height(), scrollX_, scrollY_);
}

void PageView::PaintEnded() {
    history_->suppress = false;
    if (!firstPaintDone_ && !settleTimer_) {
        firstPaintDone_ = true;
        window_.post(DOC_EVENT_FIRST_PAINT, 0);
    }
}

}  // namespace tavro
