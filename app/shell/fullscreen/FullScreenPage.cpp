#include "shell/fullscreen/FullScreenPage.h"

#include <algorithm>

#include "book/BookLayout.h"
#include "book/BookZoom.h"
#include "book/CPDFBook.h"
#include "book/CPDFBookView.h"
#include "book/ViewerSettings.h"
#include "shell/AppViewSettings.h"
#include "shell/fullscreen/FullScreenHost.h"
#include "ui/core/Window.h"
#include "view/ViewConstants.h"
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

FullScreenPage::FullScreenPage(FullScreenHost &host, plat::Window &window)
    : PageCore(host, window, Traits{.destinationLaysOutPage = false, .dropsToolsInLayout = false}), host_(host) {
    background_ = ViewSettings().BackdropColor();
}

FullScreenPage::~FullScreenPage() { TearDown(); }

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
    SetCurrentTool(kToolHand, kCursorHandTool, nullptr);
    scrollX_ = scrollY_ = 0;
    popups_.clear();
    if (ViewSettings().FullScreenScroller) popups_ = ScrollPopupButtons();
    for (PopupButtonSpec &spec : skinButtons) popups_.push_back(std::move(spec));
    hideContextMenu_ = book && book->m_properties && book->m_properties->HasKey("HideContextMenu") &&
                       book->m_properties->GetInt("HideContextMenu") != 0;
    AdoptLayers(Factory() ? Factory()(book, &window_) : DefaultLayers(book, &window_));
}

void FullScreenPage::OnDestroy() {
    for (auto &layer : layers_)
        if (layer) layer->Reset(true);
    StopTimer(kSlideShowTimer);
    StopTimer(kSettleTimer);
}

bool FullScreenPage::LayoutWider() const { return IsOpen() && book_->m_layoutWidth > ClientRect().width(); }

bool FullScreenPage::LayoutTaller() const { return IsOpen() && book_->m_layoutHeight > ClientRect().height(); }

BookPoint FullScreenPage::ScrollLimit() const {
    if (!IsOpen()) return {0, 0};
    const plat::ui::Rect client = ClientRect();
    return {std::max(0, book_->m_layoutWidth - client.width()), std::max(0, book_->m_layoutHeight - client.height())};
}

// --- binding and layout

void FullScreenPage::AttachBook(CPDFBook *book) {
    if (book_ && book_ != book) ReleaseBookView();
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
    if (IsOpen() && IsContinuousMode(book->m_viewMode)) ScrollPageToOrigin(std::max(1, book->m_firstShownPage));
    EndLayoutChange();
    // The layers are told the document is attached; the frame is not, as
    // it answers that code by attaching again.
    if (IsOpen())
        for (auto &layer : layers_)
            if (layer) layer->OnDocEvent(DOC_EVENT_VIEW_ATTACHED, 0);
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
    if (fitMode_ == 0 && setting > kFixedZoomSetting)
        book_->SetZoom(setting);
    else
        ApplyFit(page);
}

void FullScreenPage::OnSize() {
    if (IsOpen())
        RecalcLayout(-1);
    else
        InvalidateAll();
}

void FullScreenPage::UpdatePopupButtons() {
    const plat::ui::Rect client = ClientRect();
    const bool pageMode = book_ && IsPageMode(book_->m_viewMode);
    const bool wider = LayoutWider(), taller = LayoutTaller();
    for (size_t i = 0; i < popups_.size(); ++i) {
        const PopupButtonSpec &spec = popups_[i];
        const BookPoint at = PlacePopupButton(spec, host_.PopupButtonSize(i), client);
        host_.PlacePopupButton(i, at, !spec.autoHide && PopupButtonShown(spec.command, pageMode, wider, taller));
    }
}

void FullScreenPage::LayoutChangeEnded() {
    UpdatePopupButtons();
    host_.TakeFocus();
}

void FullScreenPage::TurnToRevealedPage(int page) {
    book_->SetCurrentPage(page, false);
    RecalcLayout(page);
}

void FullScreenPage::DestinationPageShown(int page) {
    if (bookView_) bookView_->NotifyCurrentPage(page);
}

bool FullScreenPage::ScrollAreaIntoView(int page, const double *area) {
    if (!IsOpen()) return false;
    const bool moved = EnsureRectVisible(page, area);
    if (!moved) InvalidateAll();
    return moved;
}

// --- feedback

bool FullScreenPage::TrackMouse(BookPoint start, const PageCoreHost::BandChanged &changed) {
    // The tools' bands run on the pan's mouse loop.
    plat::ui::Rect band{start.x, start.y, start.x, start.y};
    host_.TrackPan(start, [&](int dx, int dy) {
        const plat::ui::Rect before = band;
        band.right += dx;
        band.bottom += dy;
        changed(before, band);
    });
    return true;
}

}  // namespace tavro
