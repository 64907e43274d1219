#include "view/CToolZoom.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "book/CPDFBook.h"
#include "book/CPDFBookView.h"
#include "view/PageViewInfo.h"
#include "view/ViewTrackers.h"

namespace {

constexpr double kZoomInFactor = 1.2;
constexpr double kZoomOutFactor = 0.8;
// The plain band's least size: twice the system's in-place border of 4.
constexpr int kBandMinimum = 8;
// Percentages past the book's range change nothing (it clamps them).
constexpr double kZoomCeiling = 1e6;

}  // namespace

CToolZoomIn::CToolZoomIn(CPDFBook *book, plat::Window *view, unsigned toolId) : CToolBase(book, view, toolId) {
    m_cursor = kCursor;
}

int CToolZoomIn::ZoomPercent() const { return m_book && m_book->IsOpen() ? m_book->GetZoom() : 0; }

bool CToolZoomIn::OnLButtonDown(unsigned, tavro::BookPoint point) {
    if (!m_book || !m_book->IsOpen()) return true;
    tavro::CRectTracker band(m_feedback);
    const bool dragged = band.TrackRubberBand(point) != 0;
    const plat::ui::Rect r = band.m_rect.normalized();
    if (dragged && (r.width() > kBandMinimum || r.height() > kBandMinimum)) {
        ZoomToRect(r.left, r.top, r.right, r.bottom);
    } else {
        const tavro::BookPoint centre =
            dragged ? tavro::BookPoint{(r.left + r.right) / 2, (r.top + r.bottom) / 2} : point;
        ZoomAt(int(std::trunc(ZoomPercent() * kZoomInFactor)), centre.x, centre.y);
    }
    return true;
}

void CToolZoomIn::ZoomAt(int zoom, int x, int y) {
    if (!m_book || !m_book->IsOpen() || !m_bookView) return;
    CPageViewInfo info;
    info.zoom = zoom;
    float px = 0, py = 0;
    int page = -1;
    m_book->DeviceToPagePoint(&px, &py, &page, x, y);
    info.page = page;
    info.pointX = px;
    info.pointY = py;
    m_bookView->SendEvent(DOC_EVENT_SET_VIEW, reinterpret_cast<intptr_t>(&info));
}

void CToolZoomIn::ZoomToRect(int left, int top, int right, int bottom) {
    if (!m_book || !m_book->IsOpen() || !m_bookView) return;
    const plat::ui::Rect client = m_bookView->GetClientRect();
    constexpr double kInfinite = std::numeric_limits<double>::infinity();
    // A side of no length gives that axis no say.
    const double sy = bottom > top ? double(client.height()) / (bottom - top) : kInfinite;
    const double sx = right > left ? double(client.width()) / (right - left) : kInfinite;
    const double zoom = std::min(ZoomPercent() * std::min(sx, sy), kZoomCeiling);
    ZoomAt(int(std::trunc(zoom)), (left + right) / 2, (top + bottom) / 2);
}

CToolZoomOut::CToolZoomOut(CPDFBook *book, plat::Window *view, unsigned) : CToolZoomIn(book, view, 33075) {
    m_cursor = kCursor;
}

bool CToolZoomOut::OnLButtonDown(unsigned, tavro::BookPoint point) {
    if (!m_book || !m_book->IsOpen()) return true;
    ZoomAt(int(std::trunc(ZoomPercent() * kZoomOutFactor)), point.x, point.y);
    return true;
}
