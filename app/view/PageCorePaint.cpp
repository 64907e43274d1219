// The page windows' paint: the book's pages, then the layers from the last
// to the first, then the tool, all into the window's back buffer; a paint
// that deferred pages still rendering is followed by a settled one.
#include <memory>

#include "book/BookLayout.h"
#include "book/CPDFBookView.h"
#include "gdiplus/GpBitmap.h"
#include "gdiplus/GpGraphics.h"
#include "view/BookAreaPaint.h"
#include "view/PageCore.h"
#include "view/ViewConstants.h"

namespace tavro {

void PageCore::SetBackBuffer(const PixelBuffer &buffer) {
    if (ShowsBookView()) bookView_->LendPixels(buffer);
}

void PageCore::OnDraw(const PixelBuffer &buffer, const plat::ui::Rect &clip) {
    if (!IsOpen() || !ShowsBookView() || layoutDepth_ > 0 || !PaintsNow() || !buffer) return;
    const plat::ui::Rect client = ClientRect();
    book_->UpdateCurrentPage(client);
    const plat::ui::Rect area = clip.intersected({0, 0, buffer.width, buffer.height});
    if (area.isEmpty()) return;
    std::unique_ptr<plat::Graphics> g =
        plat::Graphics::FromPixels(buffer.pixels, buffer.width, buffer.height, buffer.stride);
    if (!g) return;
    SetBackBuffer(buffer);
    const bool async = book_->FirstPaintDone();
    book_->BeginWindowPaint(client.offset(scrollX_, scrollY_), !settlePass_);
    DrawWindowArea(*book_, *g, buffer, area, {scrollX_, scrollY_}, layers_, tool_.get());
    const bool deferred = book_->EndWindowPaint();

    // The settle pass: a paint that deferred pages is followed, 500 ms after
    // the last such paint, by one that renders them; only a settled paint
    // counts as showing the view.
    if (!async) {
        PaintSettled();
    } else if (settlePass_) {
        PaintSettled();
        settlePass_ = false;
    } else {
        StopTimer(kSettleTimer);
        if (deferred)
            StartTimer(kSettleTimer, kSettleDelayMs);
        else
            PaintSettled();
    }
    PaintEnded();
}

void PageCore::RequestShownBitmaps() {
    if (!IsOpen() || !ShowsBookView() || layoutDepth_ > 0 || !PaintsNow()) return;
    const plat::ui::Rect client = ClientRect();
    if (client.isEmpty()) return;
    // The book composes in a buffer of its own; this target keeps nothing.
    std::unique_ptr<plat::Bitmap> target = plat::Bitmap::Create(1, 1, plat::PixelFormat32bppPARGB);
    std::unique_ptr<plat::Graphics> g = target ? plat::Graphics::FromImage(target.get()) : nullptr;
    if (!g) return;
    book_->UpdateCurrentPage(client);
    book_->BeginWindowPaint(client.offset(scrollX_, scrollY_), !settlePass_);
    DrawBookArea(*book_, *g, client, {scrollX_, scrollY_});
    book_->EndWindowPaint();
}

}  // namespace tavro
