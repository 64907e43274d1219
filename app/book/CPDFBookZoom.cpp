// Zoom percent, view rotation, zoom steps and fit zooms of a book.
#include <algorithm>

#include "book/BookZoom.h"
#include "book/CMyPDF.h"
#include "book/CPDFBook.h"
#include "book/CPDFBookView.h"
#include "book/ViewerSettings.h"

namespace {

double ResolutionOf(int zoom) { return zoom * tavro::ViewSettings().DeviceResolution / 100.0; }

}  // namespace

int CPDFBook::GetZoom() const {
    return int(m_renderer->m_resolution * 100 / tavro::ViewSettings().DeviceResolution + 0.5);
}

void CPDFBook::SetZoom(int percent) {
    percent = tavro::ClampZoom(percent);
    m_wholePageBitmaps = FitsWholePageBitmap(percent) ? 1 : 0;
    SyncBitmapState();
    const double resolution = ResolutionOf(percent);
    if (resolution != m_renderer->m_resolution) {
        CancelRenderJobs(2);
        m_renderer->m_resolution = resolution;
    }
    LayoutPages(m_bookView.get());
}

void CPDFBook::SetViewRotation(int degrees) {
    const int rotation = tavro::NormalizeViewRotation(degrees);
    if (rotation != m_renderer->m_rotation) m_renderer->m_rotation = rotation;
}

int CPDFBook::GetNextZoom(bool up, int zoom, int fitWidth, int fitHeight) {
    if (fitWidth < 1) fitWidth = ComputeFitZoom(m_currentPage, tavro::kFitWidth);
    if (fitHeight < 1) fitHeight = ComputeFitZoom(m_currentPage, tavro::kFitHeight);
    std::vector<int> candidates;
    if (m_viewMode == tavro::kViewModeTwoPages || m_viewMode == tavro::kViewModeTwoColumns)
        candidates.push_back(ComputeFitZoom(m_currentPage, tavro::kFitOnePage));
    candidates.push_back(fitWidth);
    candidates.push_back(fitHeight);
    return tavro::NextZoomFrom(up, zoom, candidates);
}

int CPDFBook::ComputeFitZoom(int page, int kind) {
    if (!IsOpen() || !IsBound()) return 0;
    const plat::ui::Rect client = m_bookView->GetClientRect();
    if (client.isEmpty()) return 0;
    page = ClampPage(page);
    tavro::FitZoomInput in;
    in.kind = kind;
    in.viewMode = m_viewMode;
    in.pageCount = m_pageCount;
    in.startAtLeft = m_startAtLeft != 0;
    in.margin = tavro::ViewSettings().PageMargin;
    in.client = {client.width(), client.height()};
    if (const CPDFBookScrollWnd *bars = m_bookView->GetScrollWnd()) {
        in.verticalBarShown = bars->HasVerticalScrollBar();
        in.horizontalBarShown = bars->HasHorizontalScrollBar();
        in.verticalBarWidth = bars->VerticalScrollBarWidth();
        in.horizontalBarHeight = bars->HorizontalScrollBarHeight();
    }
    in.layoutSize = [this, page](int zoom, bool *stacked) {
        const tavro::BookSize size = GetLayoutSize(ResolutionOf(zoom), page);
        if (stacked) *stacked = m_twoPagesStacked != 0;
        return size;
    };
    in.pageSize = [this, page](int zoom) {
        tavro::BookSize s;
        m_renderer->GetPageSizePixels(ResolutionOf(zoom), page, -1, &s.width, &s.height);
        return s;
    };
    return tavro::ComputeFitZoomFor(in);
}
