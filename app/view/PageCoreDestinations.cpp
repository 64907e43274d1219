// The page windows' moves that land on a place: link destinations, an
// area brought into sight, zoom about a point and rotation.
#include <algorithm>
#include <cmath>

#include "book/BookLayout.h"
#include "book/BookZoom.h"
#include "book/CPDFBookView.h"
#include "document/PageDestination.h"
#include "view/PageCore.h"
#include "view/ViewConstants.h"
#include "view/ZoomControls.h"

namespace tavro {

namespace {

// The book's zoom limits, for a destination's factor before it becomes an int.
constexpr double kLeastZoom = kMinZoom;
constexpr double kMostZoom = kMaxZoom;

}  // namespace

bool PageCore::GoToDestination(const PageDestination *dest) {
    if (!dest || !dest->isOk() || !IsOpen()) return false;
    const int page = book_->GetDestPageNumber(dest);
    if (page < 1 || page > book_->m_pageCount) return false;

    BeginLayoutChange();
    const bool changed = page != book_->m_currentPage;
    // Coordinates a destination leaves open keep the point shown now, or
    // the page's top-left when the page changes.
    BookPoint base{scrollX_, scrollY_};
    if (changed) {
        book_->SetCurrentPage(page, traits_.destinationLaysOutPage);
        const plat::ui::Rect r = book_->GetPageLayoutRect(page);
        base = {r.left, r.top};
    }
    PagePoint point = PagePointAt(base, page);
    point.page = page;
    const auto fitTo = [&](int kind) {
        const int zoom = book_->ComputeFitZoom(page, kind);
        if (zoom > 0) book_->SetZoom(zoom);
        fitMode_ = kind;
    };
    switch (dest->getKind()) {
        case destXYZ:
            fitMode_ = 0;
            if (dest->changeLeft) point.x = dest->left;
            if (dest->changeTop) point.y = dest->top;
            // A factor from the file may be infinite or pass int: it is
            // clamped to the book's range before it becomes a percentage.
            if (dest->changeZoom && dest->zoom > 0)
                book_->SetZoom(int(std::lround(std::clamp(dest->zoom * 100, kLeastZoom, kMostZoom))));
            break;
        // A null coordinate keeps the one shown (the page's top or left
        // edge on another page), as for XYZ.
        case destFitH:
        case destFitBH:
            fitTo(kFitWidth);
            if (dest->changeTop) point.y = dest->top;
            break;
        case destFitV:
        case destFitBV:
            fitTo(kFitHeight);
            if (dest->changeLeft) point.x = dest->left;
            break;
        case destFitR: {
            // The rectangle's top-left as shown, whichever way the page turns.
            const plat::ui::Rect r = book_->PageAreaToDevice(page, dest->left, dest->bottom, dest->right, dest->top);
            const PagePoint corner = PagePointAt({r.left, r.top}, page);
            const double factor = FitRectFactor(r, ClientRect());
            if (factor > 0) {
                const double zoom = std::clamp(GetZoomPercent() * factor, kLeastZoom, kMostZoom);
                book_->SetZoom(int(zoom));
            }
            fitMode_ = 0;
            point = corner;
            point.page = page;
            break;
        }
        default: {
            fitTo(kFitPage);
            const plat::ui::Rect r = book_->GetPageLayoutRect(page);
            point = PagePointAt({r.left, r.top}, page);
            point.page = page;
            break;
        }
    }
    UpdateScrollSizes();
    ScrollPagePointTo(point, {0, 0});
    EndLayoutChange();
    if (changed) DestinationPageShown(page);
    return true;
}

bool PageCore::EnsureRectVisible(int page, const double *rect) {
    if (!IsOpen() || page < 1 || page > book_->m_pageCount || !rect) return false;
    bool moved = false;
    if (IsPageMode(book_->m_viewMode) && page != book_->m_currentPage) {
        BeginLayoutChange();
        TurnToRevealedPage(page);
        EndLayoutChange();
        moved = true;
    }
    const plat::ui::Rect client = ClientRect();
    if (client.width() >= book_->m_layoutWidth && client.height() >= book_->m_layoutHeight) return moved;
    const plat::ui::Rect r =
        book_->PageRectToDevice(page, rect).normalized().offset(scrollX_, scrollY_).inflated(kRevealMargin);
    const plat::ui::Rect view = client.offset(scrollX_, scrollY_);
    int x = scrollX_, y = scrollY_;
    const bool insideX = r.left >= view.left && r.right <= view.right;
    if (book_->m_layoutWidth > client.width() && !insideX) {
        if (r.width() < view.width() && r.left >= view.left && r.left < view.right)
            x = r.right - view.width();
        else
            x = r.left;
    }
    const bool insideY = r.top >= view.top && r.bottom <= view.bottom;
    if (book_->m_layoutHeight > client.height() && !insideY) {
        if (r.height() <= view.height())
            y = r.top < view.top ? r.top : r.bottom - view.height();
        else
            y = r.top;
    }
    x = std::max(0, x);
    y = std::max(0, y);
    if (x == scrollX_ && y == scrollY_) return moved;
    BeginLayoutChange();
    OnScrollBy(x - scrollX_, y - scrollY_, true);
    EndLayoutChange();
    return true;
}

void PageCore::ZoomKeeping(int zoom, BookPoint anchor) {
    BeginLayoutChange();
    const PagePoint kept = PagePointAt({scrollX_ + anchor.x, scrollY_ + anchor.y}, book_->m_currentPage);
    book_->SetZoom(zoom);
    UpdateScrollSizes();
    ScrollPagePointTo(kept, anchor);
    EndLayoutChange();
}

void PageCore::ZoomTo(int percent) {
    fitMode_ = 0;
    if (IsOpen()) ZoomKeeping(percent, {0, 0});
}

void PageCore::ShowPageAt(int zoom, const PagePoint &point) {
    fitMode_ = 0;
    if (!IsOpen()) return;
    BeginLayoutChange();
    book_->SetZoom(zoom);
    UpdateScrollSizes();
    const plat::ui::Rect client = ClientRect();
    ScrollPagePointTo(point, {client.width() / 2, client.height() / 2});
    EndLayoutChange();
}

void PageCore::Rotate(int delta) {
    if (!IsOpen()) return;
    const int rotation = ViewRotation();
    BeginLayoutChange();
    if (IsPageMode(book_->m_viewMode)) {
        book_->SetViewRotation(rotation + delta);
        RecalcLayout(-1);
    } else {
        const int page = book_->m_currentPage;
        book_->SetViewRotation(rotation + delta);
        ApplyFit(page);
        UpdateScrollSizes();
        ScrollPageToOrigin(page);
    }
    EndLayoutChange();
}

}  // namespace tavro
