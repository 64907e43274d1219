// The page view's paint: the book's pages, then the layers from the last
// to the first, then the tool, all into the view's back buffer.
#include <memory>

#include "book/BookLayout.h"
#include "book/CPDFBookView.h"
#include "gdiplus/GpGraphics.h"
#include "view/BookAreaPaint.h"
#include "view/PageView.h"

namespace tavro {

void PageView::SetBackBuffer(const PixelBuffer &buffer) {
    if (bookView_) bookView_->LendPixels(buffer);
}

void PageView::OnDraw(const PixelBuffer &buffer, const BookRect &clip) {
    if (!book_ || layoutLock_ > 0 || !book_->IsOpen() || host_.IsBackstageVisible() || !buffer) return;
    const BookRect client = ClientRect();
    book_->UpdateCurrentPage(client);
    const BookRect area = clip.intersected({0, 0, buffer.width, buffer.height});
    if (area.isEmpty()) return;
    std::unique_ptr<plat::Graphics> g =
        plat::Graphics::FromPixels(buffer.pixels, buffer.width, buffer.height, buffer.stride);
    if (!g) return;
    SetBackBuffer(buffer);
    book_->m_visibleRect = client.offset(scrollX_, scrollY_);

    const bool async = book_->m_firstPaintDone != 0;
    book_->m_paintRequests = async && !settlePass_ ? 1 : 0;
    DrawWindowArea(*book_, *g, buffer, area, {scrollX_, scrollY_}, layers_, tool_.get());

    // The settle pass: a paint that deferred pages is followed, 500 ms after
    // the last such paint, by one that renders them; only a settled paint
    // records the view.
    const BookSize size{client.width(), client.height()};
    if (!async) {
        RecordHistory(size.width, size.height, scrollX_, scrollY_);
        book_->m_firstPaintDone = 1;
    } else if (settlePass_) {
        RecordHistory(size.width, size.height, scrollX_, scrollY_);
        settlePass_ = false;
    } else {
        StopTimer(kSettleTimer);
        if (book_->m_paintRequests != 0)
            StartTimer(kSettleTimer, kSettleDelayMs);
        else
            RecordHistory(size.width, size.height, scrollX_, scrollY_);
    }
    history_->suppress = false;
    if (!firstPaintDone_ && !settleTimer_) {
        firstPaintDone_ = true;
        PostToSelf(DOC_EVENT_FIRST_PAINT, 0);
    }
}

}  // namespace tavro
