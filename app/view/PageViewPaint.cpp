// The page view's paint: the book's pages, then the layers from the last
// to the first, then the tool, all into the view's back buffer.
#include <cstring>
#include <memory>
#include <vector>

#include "book/BookLayout.h"
#include "book/CPDFBookView.h"
#include "gdiplus/GpGraphics.h"
#include "view/PageView.h"

namespace tavro {

namespace {

// The book draws one pixel beyond the rectangle it is asked for, and that
// ring is not the picture a full paint gives; the pixels around a partial
// paint are kept as they were.
class KeptRing {
public:
    KeptRing(const PixelBuffer &buffer, const BookRect &area) : buffer_(buffer) {
        const BookRect ring = area.inflated(1).intersected({0, 0, buffer.width, buffer.height});
        for (int y = ring.top; y < ring.bottom; ++y) {
            if (y < area.top || y >= area.bottom) {
                Keep(ring.left, y, ring.width());
            } else {
                if (ring.left < area.left) Keep(ring.left, y, 1);
                if (ring.right > area.right) Keep(area.right, y, 1);
            }
        }
    }
    ~KeptRing() {
        size_t at = 0;
        for (const Run &run : runs_) {
            std::memcpy(Row(run.x, run.y), saved_.data() + at, size_t(run.count) * 4);
            at += size_t(run.count) * 4;
        }
    }
    KeptRing(const KeptRing &) = delete;
    KeptRing &operator=(const KeptRing &) = delete;

private:
    struct Run {
        int x, y, count;
    };
    uint8_t *Row(int x, int y) const { return buffer_.pixels + size_t(y) * size_t(buffer_.stride) + size_t(x) * 4; }
    void Keep(int x, int y, int count) {
        runs_.push_back({x, y, count});
        const uint8_t *p = Row(x, y);
        saved_.insert(saved_.end(), p, p + size_t(count) * 4);
    }

    PixelBuffer buffer_;
    std::vector<Run> runs_;
    std::vector<uint8_t> saved_;
};

}  // namespace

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
    const bool pageMode = IsPageMode(book_->m_viewMode);
    const KeptRing ring(buffer, area);
    if (pageMode && (scrollX_ || scrollY_)) {
        // Page modes lay the pages out in the window's own plane.
        plat::Matrix origin;
        origin.Translate(float(-scrollX_), float(-scrollY_));
        g->SetTransform(origin);
        book_->Draw(g.get(), area.left + scrollX_, area.top + scrollY_, area.right + scrollX_, area.bottom + scrollY_);
        g->ResetTransform();
    } else {
        book_->Draw(g.get(), area.left, area.top, area.right, area.bottom);
    }
    g->SetClip(plat::Rect{area.left, area.top, area.width(), area.height()}, plat::CombineModeReplace);
    ViewDC dc{g.get(), buffer, area};
    for (auto it = layers_.rbegin(); it != layers_.rend(); ++it)
        if (*it) (*it)->Draw(&dc);
    if (tool_) tool_->Draw(&dc);
    g->Flush();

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
