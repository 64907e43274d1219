// The book's render jobs and page bitmaps are its tavro::BookRenderer's:
// the book hands them on and keeps the renderer's paint state in step with
// its own fields.
#include "book/BookRenderHostOfBook.h"
#include "book/BookRenderer.h"
#include "book/CPDFBook.h"
#include "book/DocEvents.h"

static_assert(DOC_EVENT_BITMAPS_READY == tavro::kDocEventBitmapsReady);

namespace {

constexpr uint32_t kOpaque = 0xFF000000;

// 0x00BBGGRR to opaque ARGB.
uint32_t ColorRefToArgb(uint32_t c) { return kOpaque | (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF); }

}  // namespace

void CPDFBook::SyncBitmapState() {
    m_bitmaps->m_wholePageBitmaps = m_wholePageBitmaps;
    m_bitmaps->m_paintRequests = m_paintRequests;
    m_bitmaps->m_firstPaintDone = m_firstPaintDone;
    m_bitmaps->m_paperColor = ColorRefToArgb(m_paperColor);
}

int CPDFBook::GetRenderJobCount() { return m_bitmaps->GetRenderJobCount(); }

int CPDFBook::CancelRenderJobs(int threshold) { return m_bitmaps->CancelRenderJobs(threshold); }

void CPDFBook::WaitRenderJobs() { m_bitmaps->WaitRenderJobs(); }

bool CPDFBook::FitsWholePageBitmap(int zoom) { return m_bitmaps->FitsWholePageBitmap(zoom); }

int CPDFBook::DrawPageBitmaps(plat::Graphics *g, const plat::ui::Rect &pageRect, int page) {
    SyncBitmapState();
    const int drawn =
        m_bitmaps->DrawPageBitmaps(g, {pageRect.left, pageRect.top, pageRect.right, pageRect.bottom}, page);
    m_paintRequests = m_bitmaps->m_paintRequests;
    return drawn;
}

void CPDFBook::RequestPageBitmaps(int first, int last, bool invalidate, bool async, int zoom) {
    SyncBitmapState();
    m_renderHost->UpdateVisiblePages();
    m_bitmaps->RequestPageBitmaps(first, last, invalidate, async, zoom);
}

bool CPDFBook::RenderThumbnail(int page, int boxWidth, int boxHeight, bool useCache, bool printMode, bool withAnnots,
                               std::unique_ptr<plat::Bitmap> *image) {
    // Workers take no render lock: none may run while the print state holds.
    if (printMode) {
        m_bitmaps->HoldJobs(true);
        CancelRenderJobs(2);
        WaitRenderJobs();
    }
    const bool made =
        m_bitmaps->RenderThumbnail(page, boxWidth, boxHeight, useCache, printMode, withAnnots, nullptr, nullptr, image);
    if (printMode && !m_printJob) m_bitmaps->HoldJobs(false);
    return made;
}
