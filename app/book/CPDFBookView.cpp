#include "book/CPDFBookView.h"

#include <algorithm>
#include <vector>

#include "book/DocEvents.h"
#include "ui/core/Window.h"

void CPDFBookView::Attach(plat::Window *window) {
    {
        std::lock_guard<std::mutex> hold(m_postLock);
        m_window = window;
    }
    m_scrollWnd = dynamic_cast<CPDFBookScrollWnd *>(window);
    if (window) m_dpi = window->dpi();
}

intptr_t CPDFBookView::SendEvent(int code, intptr_t lParam) {
    plat::Window *window = m_window.load();
    return window ? window->send(uint32_t(code), lParam) : 0;
}

void CPDFBookView::PostEvent(int code, intptr_t lParam) {
    std::lock_guard<std::mutex> hold(m_postLock);
    if (plat::Window *window = m_window.load()) window->post(uint32_t(code), lParam);
}

tavro::BookPoint CPDFBookView::GetScrollPos() const {
    plat::Window *window = m_window.load();
    if (!window) return {};
    const plat::ui::Point p = window->scrollPosition();
    return {p.x, p.y};
}

plat::ui::Rect CPDFBookView::GetClientRect() const {
    plat::Window *window = m_window.load();
    if (!window) return {};
    const plat::ui::Rect r = window->clientRect();
    return {r.left, r.top, r.right, r.bottom};
}

void CPDFBookView::InvalidateRect(const plat::ui::Rect &rect) {
    if (plat::Window *window = m_window.load()) window->invalidate({rect.left, rect.top, rect.right, rect.bottom});
}

void CPDFBookView::XorPolygon(const tavro::BookPoint *points, int count, uint32_t rgb) {
    std::vector<tavro::BookPoint> lent(points, points + std::max(count, 0));
    for (tavro::BookPoint &p : lent) p = {p.x - m_origin.x, p.y - m_origin.y};
    const plat::ui::Rect changed = tavro::XorPolygonPixels(m_pixels, lent.data(), count, rgb);
    if (!changed.isEmpty() && !m_quiet) InvalidateRect(changed.offset(m_origin.x, m_origin.y));
}

void CPDFBookView::XorLine(tavro::BookPoint a, tavro::BookPoint b, float width, uint32_t rgb) {
    const tavro::BookPoint la{a.x - m_origin.x, a.y - m_origin.y}, lb{b.x - m_origin.x, b.y - m_origin.y};
    const plat::ui::Rect changed = tavro::XorLinePixels(m_pixels, la, lb, width, rgb);
    if (!changed.isEmpty() && !m_quiet) InvalidateRect(changed.offset(m_origin.x, m_origin.y));
}

void CPDFBookView::Invalidate() {
    if (plat::Window *window = m_window.load()) window->invalidateAll();
}

void CPDFBookView::NotifyShowPage(int page) { SendEvent(DOC_EVENT_SHOW_PAGE, page); }
void CPDFBookView::NotifyCurrentPage(int page) { SendEvent(DOC_EVENT_CURRENT_PAGE, page); }
void CPDFBookView::NotifySelection(intptr_t arg) { SendEvent(DOC_EVENT_SELECTION_CHANGED, arg); }
void CPDFBookView::NotifyThumbnail(int page) { PostEvent(DOC_EVENT_THUMBNAIL_READY, page); }
void CPDFBookView::NotifyDeferred(intptr_t arg) { PostEvent(DOC_EVENT_DEFERRED, arg); }
void CPDFBookView::NotifyBookmark(intptr_t arg) { PostEvent(DOC_EVENT_BOOKMARK_CHANGED, arg); }

void CPDFBookView::NotifyTool(int toolId) {
    m_lastTool = toolId;
    PostEvent(DOC_EVENT_TOOL_CHANGED, toolId);
}

std::unique_ptr<CPDFBookView> CreateBookView() { return std::make_unique<CPDFBookView>(); }

namespace tavro {

intptr_t SendToWindow(plat::Window *window, int code, intptr_t lParam) {
    return window ? window->send(uint32_t(code), lParam) : 0;
}

void CaptureMouse(plat::Window *window, bool capture) {
    if (!window) return;
    if (capture)
        window->setCapture();
    else
        window->releaseCapture();
}

void UpdateWindowNow(plat::Window *window) {
    if (window) window->update();
}

void InvalidateWindow(plat::Window *window, const plat::ui::Rect *rect) {
    if (!window) return;
    if (rect)
        window->invalidate({rect->left, rect->top, rect->right, rect->bottom});
    else
        window->invalidateAll();
}

}  // namespace tavro
