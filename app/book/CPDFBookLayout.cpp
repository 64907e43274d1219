// Where the pages of the open document lie in the window: layout for the
// view mode, the current and first shown page, visibility and page labels.
#include <algorithm>

#include "book/BookRenderHostOfBook.h"
#include "book/CMyPDF.h"
#include "book/CPDFBook.h"
#include "book/CPDFBookView.h"
#include "book/CPageImageCache.h"
#include "book/ViewerSettings.h"
#include "document/DocCatalog.h"
#include "document/EngineDocument.h"
#include "document/PageLabelRun.h"

namespace {

// Labels longer than this are cut in the label map.
constexpr int kMaxLabelUnits = 99;

std::u16string NumberLabel(int page) {
    const std::string digits = std::to_string(page);
    return std::u16string(digits.begin(), digits.end());
}

std::u16string FormatLabel(const PageLabelRun *run, int page) {
    if (!run) return NumberLabel(page);
    const int n = run->formatLabel(page, nullptr, 0);
    if (n <= 0) return {};
    std::u16string text(size_t(n) + 1, u'\0');
    run->formatLabel(page, text.data(), n + 1);
    text.resize(size_t(n));
    return text;
}

}  // namespace

tavro::LayoutInput CPDFBook::MakeLayoutInput() const {
    tavro::LayoutInput in;
    in.viewMode = m_viewMode;
    in.pageCount = m_pageCount;
    in.firstShownPage = m_firstShownPage;
    in.margin = tavro::ViewSettings().PageMargin;
    in.arrangement = m_twoPageArrangement;
    in.startAtLeft = m_startAtLeft != 0;
    in.rightToLeft = m_rightToLeft != 0;
    if (m_bookView) {
        const plat::ui::Rect client = m_bookView->GetClientRect();
        in.client = {client.width(), client.height()};
    }
    CMyPDF *renderer = m_renderer.get();
    in.pageSize = [renderer](int page) {
        tavro::BookSize s;
        renderer->GetPageSizePixels(0, page, -1, &s.width, &s.height);
        return s;
    };
    return in;
}

tavro::LayoutOutput CPDFBook::CurrentLayout() const {
    tavro::LayoutOutput out;
    out.layoutRect = m_layoutRect;
    out.width = m_layoutWidth;
    out.height = m_layoutHeight;
    out.pageRects = m_pageRects;
    out.stacked = m_twoPagesStacked != 0;
    return out;
}

int CPDFBook::ClampPage(int page) const { return std::clamp(page, 1, std::max(1, m_pageCount)); }

int CPDFBook::SetViewMode(int mode) {
    m_viewMode = mode;
    if (mode < tavro::kViewModeOneColumn) SetCurrentPage(m_firstShownPage, false);
    return mode;
}

void CPDFBook::LayoutPages(CPDFBookView *bookView) {
    // The binding laid out for is the book's own (an unbound view lays out
    // for an empty client area).
    (void)bookView;
    if (!IsOpen()) return;
    const tavro::LayoutOutput out = tavro::ComputeLayout(MakeLayoutInput());
    m_layoutRect = out.layoutRect;
    m_layoutWidth = out.width;
    m_layoutHeight = out.height;
    m_pageRects = out.pageRects;
    m_twoPagesStacked = out.stacked ? 1 : 0;
    m_renderHost->UpdateVisiblePages();
}

tavro::BookSize CPDFBook::GetLayoutSize(double resolution, int page) {
    if (!IsOpen()) return {};
    tavro::LayoutInput in = MakeLayoutInput();
    CMyPDF *renderer = m_renderer.get();
    in.pageSize = [renderer, resolution](int p) {
        tavro::BookSize s;
        renderer->GetPageSizePixels(resolution, p, -1, &s.width, &s.height);
        return s;
    };
    bool stacked = false;
    const tavro::BookSize size = tavro::ComputeLayoutSize(in, page, &stacked);
    if (tavro::IsPageMode(m_viewMode)) m_twoPagesStacked = stacked ? 1 : 0;
    return size;
}

bool CPDFBook::IsPageLoaded(int page) {
    if (!IsOpen() || page < 1 || page > m_pageCount) return false;
    return m_renderer->m_doc->getCatalog()->isPageLoaded(page);
}

plat::ui::Rect CPDFBook::GetPageLayoutRect(int page) const {
    if (m_pageCount < 1 || m_pageRects.empty()) return {};
    size_t slot;
    if (tavro::IsPageMode(m_viewMode))
        slot = size_t(std::clamp(page - m_firstShownPage, 0, m_viewMode == tavro::kViewModeTwoPages ? 1 : 0));
    else
        slot = size_t(ClampPage(page) - 1);
    return slot < m_pageRects.size() ? m_pageRects[slot] : plat::ui::Rect{};
}

int CPDFBook::GetPageCropBox(int page, double *box) {
    if (!IsOpen() || page < 1 || page > m_pageCount) return 0;
    return m_renderer->GetPageCropBox(page, box) ? 1 : 0;
}

int CPDFBook::PageFromPoint(int *page, int x, int y) {
    if (!IsOpen() || m_pageCount < 1) return 0;
    const int found =
        tavro::PageFromLayoutPoint(MakeLayoutInput(), CurrentLayout(), m_currentPage, page ? *page : -1, x, y);
    if (page) *page = found;
    return found;
}

int CPDFBook::SetCurrentPage(int page, bool notify) {
    if (!IsOpen() || m_pageCount < 1) return m_currentPage;
    page = ClampPage(page);
    m_currentPage = page;
    const int first = m_viewMode == tavro::kViewModeTwoPages ? tavro::SpreadStart(page, m_startAtLeft != 0) : page;
    if (first != m_firstShownPage) {
        m_firstShownPage = first;
        if (notify && tavro::IsPageMode(m_viewMode)) {
            LayoutPages(m_bookView.get());
            // Never switched back on here.
            if (m_wholePageBitmaps && !FitsWholePageBitmap(GetZoom())) m_wholePageBitmaps = 0;
            SyncBitmapState();
        }
    }
    if (IsBound()) {
        m_bookView->NotifyCurrentPage(page);
        if (notify) m_bookView->NotifyShowPage(page);
    }
    return m_currentPage;
}

int CPDFBook::UpdateCurrentPage(plat::ui::Rect clientRect) {
    if (!IsOpen() || m_pageCount < 1) return m_currentPage;
    const tavro::BookPoint scroll = ScrollPosition();
    const plat::ui::Rect visible = clientRect.normalized().offset(scroll.x, scroll.y);
    const tavro::CurrentPagePick pick =
        tavro::PickCurrentPage(MakeLayoutInput(), CurrentLayout(), m_currentPage, m_currentPageByPoint != 0, visible);
    m_currentPageByPoint = pick.byPoint ? 1 : 0;
    const int page = ClampPage(pick.page);
    if (page != m_currentPage) SetCurrentPage(page, false);
    return m_currentPage;
}

bool CPDFBook::IsPageVisible(int page) {
    if (!IsOpen()) return false;
    if (tavro::IsPageMode(m_viewMode))
        return page >= m_firstShownPage && page <= m_firstShownPage + (m_viewMode == tavro::kViewModeTwoPages ? 1 : 0);
    if (page < 1 || page > m_pageCount || size_t(page) > m_pageRects.size()) return false;
    const tavro::BookPoint scroll = ScrollPosition();
    const plat::ui::Rect client = m_bookView ? m_bookView->GetClientRect() : plat::ui::Rect{};
    return m_pageRects[size_t(page - 1)].intersects(client.offset(scroll.x, scroll.y));
}

void CPDFBook::GetShownPagePair(int *first, int *last) const {
    const int current = m_currentPage;
    *first = *last = current;
    if (m_pageCount < 1) return;
    if (m_viewMode != tavro::kViewModeTwoPages && m_viewMode != tavro::kViewModeTwoColumns) return;
    if (m_startAtLeft) {
        *first = 2 * ((current - 1) / 2) + 1;
    } else if (current == 1) {
        *first = *last = 1;
        return;
    } else {
        *first = 2 * (current / 2);
    }
    *last = std::min(*first + 1, m_pageCount);
}

void CPDFBook::GetVisiblePageRange(int *first, int *last) {
    if (tavro::IsPageMode(m_viewMode)) {
        *first = m_firstShownPage;
        *last = m_firstShownPage + (m_viewMode == tavro::kViewModeTwoPages ? 1 : 0);
    } else {
        // Scan out from the current page, stopping at the second invisible
        // page in a row, then step back over the invisible ends.
        const int current = ClampPage(m_currentPage);
        const auto scan = [&](int step) {
            int end = current, misses = 0;
            for (int p = current + step; p >= 1 && p <= m_pageCount && misses < 2; p += step) {
                if (IsPageVisible(p)) {
                    end = p;
                    misses = 0;
                } else {
                    ++misses;
                }
            }
            return end;
        };
        *first = scan(-1);
        *last = scan(1);
    }
    *first = ClampPage(*first);
    *last = ClampPage(*last);
}

int CPDFBook::GetPageLabel(int page, char16_t *buffer, int size) {
    if (!IsOpen()) return -1;
    DocCatalog *catalog = m_renderer->m_doc->getCatalog();
    if (!catalog->getPageLabels()) return -1;
    page = ClampPage(page);
    const std::u16string label = FormatLabel(catalog->findLabelRun(page), page);
    if (buffer && size > 0) {
        const int n = std::min(int(label.size()), size - 1);
        label.copy(buffer, size_t(n));
        buffer[n] = 0;
    }
    return int(label.size());
}

int CPDFBook::BuildPageLabelMap() {
    if (!IsOpen()) return -1;
    DocCatalog *catalog = m_renderer->m_doc->getCatalog();
    if (!catalog->getPageLabels()) {
        m_pageLabelMap.clear();
        return 0;
    }
    if (m_pageLabelMap.empty())
        for (int page = 1; page <= m_pageCount; ++page) {
            std::u16string label = FormatLabel(catalog->findLabelRun(page), page);
            if (label.size() > size_t(kMaxLabelUnits)) label.resize(size_t(kMaxLabelUnits));
            m_pageLabelMap[label] = page;
        }
    return int(m_pageLabelMap.size());
}

tavro::BookPoint CPDFBook::ScrollPosition() const {
    return m_bookView ? m_bookView->GetScrollPos() : tavro::BookPoint{};
}
