// Page navigation: to a page, the neighbouring page, spread or row, the
// first and last page, and the double click that turns a page.
#include "book/CMyPDF.h"
#include "book/CPDFBook.h"
#include "book/CPDFBookView.h"
#include "document/DocCatalog.h"
#include "document/EngineDocument.h"
#include "document/PageDestination.h"

namespace {

bool IsLeafMode(int mode) { return mode == tavro::kViewModeSinglePage || mode == tavro::kViewModeTwoPages; }

}  // namespace

bool CPDFBook::CanGoPrevPage() const { return m_viewMode != tavro::kViewModeNone && m_currentPage > 1; }

bool CPDFBook::CanGoNextPage() const { return m_viewMode != tavro::kViewModeNone && m_currentPage + 1 <= m_pageCount; }

bool CPDFBook::CanGoFirstPage() const { return m_viewMode != tavro::kViewModeNone && IsOpen() && m_firstShownPage > 1; }

namespace {

// The first shown page that shows the last page.
int LastTarget(int mode, int pageCount) {
    return mode == tavro::kViewModeTwoPages ? 2 * ((pageCount + 1) / 2) : pageCount;
}

}  // namespace

bool CPDFBook::CanGoLastPage() const {
    return m_viewMode != tavro::kViewModeNone && IsOpen() && m_firstShownPage < LastTarget(m_viewMode, m_pageCount);
}

void CPDFBook::GoFirstPage() {
    if (!IsOpen() || m_firstShownPage <= 1 || m_viewMode == tavro::kViewModeNone) return;
    // Page 0 in two-page mode: the first spread.
    SetCurrentPage(m_viewMode == tavro::kViewModeTwoPages ? 0 : 1, true);
}

void CPDFBook::GoLastPage() {
    if (!IsOpen() || m_viewMode == tavro::kViewModeNone) return;
    const int target = LastTarget(m_viewMode, m_pageCount);
    if (m_viewMode == tavro::kViewModeTwoPages && m_firstShownPage >= target) return;
    SetCurrentPage(target, true);
}

int CPDFBook::GoToPage(int page) {
    if (m_viewMode == tavro::kViewModeNone) return m_currentPage;
    if (IsLeafMode(m_viewMode)) {
        const int f = m_firstShownPage, s = m_viewMode == tavro::kViewModeTwoPages ? 2 : 1;
        const int reach = m_viewMode == tavro::kViewModeTwoPages ? 3 : 1;
        if (page >= f - s && page <= f - 1 && CanGoPrevPage()) {
            GoPrevPage();
            return m_currentPage;
        }
        if (page >= f + s && page <= f + reach && !IsPageVisible(page) && CanGoNextPage()) {
            GoNextPage();
            return m_currentPage;
        }
    }
    return SetCurrentPage(page, true);
}

void CPDFBook::GoNextPage() {
    if (TakeTurnAsked(1)) return;
    if (m_viewMode == tavro::kViewModeNone || m_currentPage >= m_pageCount) return;
    const plat::ui::Rect client = m_bookView ? m_bookView->GetClientRect() : plat::ui::Rect{};
    const int current = m_currentPage, f = m_firstShownPage;
    int target = current + 1;
    if (m_viewMode == tavro::kViewModeTwoPages) {
        const bool fits =
            m_twoPagesStacked ? client.height() >= m_layoutRect.height() : client.width() >= m_layoutRect.width();
        if (fits) target = f + 2 <= m_pageCount ? f + 2 : current + 1;
    }
    if (IsLeafMode(m_viewMode) && !IsPageVisible(target) && m_wholePageBitmaps && m_pageTurnMode && CurlsNextTurn() &&
        StartPageTurn(true, nullptr))
        return;
    if (m_viewMode == tavro::kViewModeTwoColumns && client.width() >= m_layoutWidth) {
        if (m_startAtLeft)
            target = current % 2 ? current + 2 : current + 1;
        else
            target = 2 * (current / 2) + 2;
    }
    SetCurrentPage(target, true);
}

void CPDFBook::GoPrevPage() {
    if (TakeTurnAsked(-1)) return;
    if (m_viewMode == tavro::kViewModeNone || m_currentPage <= 1) return;
    const plat::ui::Rect client = m_bookView ? m_bookView->GetClientRect() : plat::ui::Rect{};
    const int current = m_currentPage, f = m_firstShownPage;
    int target = current - 1;
    if (m_viewMode == tavro::kViewModeTwoPages) {
        const bool fits =
            m_twoPagesStacked ? client.height() >= m_layoutRect.height() : client.width() >= m_layoutRect.width();
        if (fits) target = f - 1 > 0 ? f - 1 : current - 1;
    }
    if (IsLeafMode(m_viewMode) && !IsPageVisible(target) && m_wholePageBitmaps && m_pageTurnMode && CurlsNextTurn() &&
        StartPageTurn(false, nullptr))
        return;
    if (m_viewMode == tavro::kViewModeTwoColumns && client.width() >= m_layoutWidth) {
        if (m_startAtLeft)
            target = current % 2 ? current - 1 : current - 2;
        else
            target = 2 * (current / 2) - 2;
        if (target < 1) target = 1;
    }
    SetCurrentPage(target, true);
}

void CPDFBook::TogglePageTurn() {
    m_pageTurnMode = m_pageTurnMode == 0 ? 2 : 0;
    m_wholePageBitmaps = FitsWholePageBitmap(GetZoom()) ? 1 : 0;
    SyncBitmapState();
}

int CPDFBook::OnLButtonDblClk(plat::Window *, int x, int y) {
    if (m_pageTurnTool || !IsLeafMode(m_viewMode)) return 0;
    const int px = x - m_layoutRect.left, py = y - m_layoutRect.top;
    const int w = m_layoutRect.width(), h = m_layoutRect.height();
    bool forward;
    if (m_twoPagesStacked)
        forward = py >= h / 2;
    else if (m_rightToLeft)
        forward = px < w / 2;
    else
        forward = px >= w / 2;
    if (forward) {
        if (CanGoNextPage()) GoNextPage();
    } else if (CanGoPrevPage()) {
        GoPrevPage();
    }
    return 1;
}

int CPDFBook::GetDestPageNumber(const PageDestination *dest) {
    if (!dest) return 0;
    if (!dest->isPageRef()) return dest->getPageNum();
    if (!IsOpen()) return 0;
    std::lock_guard<std::recursive_mutex> lock(m_renderer->m_docLock);
    DocCatalog *catalog = m_renderer->m_doc ? m_renderer->m_doc->getCatalog() : nullptr;
    return catalog ? catalog->findPage(dest->getPageNum(), dest->getPageGen()) : 0;
}
