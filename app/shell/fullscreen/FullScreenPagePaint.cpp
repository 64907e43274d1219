// The full-screen page window's paint: the book's pages, then the layers
// from the last to the first, then the tool, all into the back buffer.
#include <memory>

#include "book/BookLayout.h"
#include "book/CPDFBookView.h"
#include "gdiplus/GpGraphics.h"
#include "shell/fullscreen/FullScreenPage.h"
#include "view/BookAreaPaint.h"

namespace tavro {

void FullScreenPage::SetBackBuffer(const PixelBuffer &buffer) {
    if (bookView_ && bookView_->GetWindow() == &window_) bookView_->LendPixels(buffer);
}

void FullScreenPage::OnDraw(const PixelBuffer &buffer, const BookRect &clip) {
    if (!IsOpen() || !bookView_ || bookView_->GetWindow() != &window_ || layoutDepth_ > 0 || !buffer) return;
    const BookRect client = ClientRect();
    book_->UpdateCurrentPage(client);
    const BookRect area = clip.intersected({0, 0, buffer.width, buffer.height});
    if (area.isEmpty()) return;
    std::unique_ptr<plat::Graphics> g =
        plat::Graphics::FromPixels(buffer.pixels, buffer.width, buffer.height, buffer.stride);
    if (!g) return;
    SetBackBuffer(buffer);
    book_->m_visibleRect = client.offset(scrollX_, scrollY_);

    const bool firstPaint = book_->m_firstPaintDone == 0;
    book_->m_paintRequests = !firstPaint && !repaintPending_ ? 1 : 0;
    DrawWindowArea(*book_, *g, buffer, area, {scrollX_, scrollY_}, layers_, tool_.get());

    // After the first paint and after the timer's own paint nothing is
    // armed; otherwise pages still rendering bring one more paint.
    if (firstPaint) {
        book_->m_firstPaintDone = 1;
    } else if (repaintPending_) {
        repaintPending_ = false;
    } else if (book_->m_paintRequests != 0) {
        StartTimer(kRepaintTimer, kRepaintDelayMs);
    }
}

PixelBuffer FullScreenPage::FeedbackPixels() {
    return bookView_ && bookView_->GetWindow() == &window_ ? bookView_->GetPixels() : PixelBuffer{};
}

}  // namespace tavro
