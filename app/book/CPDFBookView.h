#pragma once
// The binding of a book to the window that shows it: every notification of
// the book reaches that window through it as a document event, sent on the
// user-interface thread or posted from any thread. An unbound view drops
// everything.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "book/BookGeometry.h"
#include "book/BookPaint.h"

namespace plat {
class Window;
}

// What the book asks of a window that scrolls it, besides the seam's
// scroll position: which scroll bars it shows and the system's bar sizes.
class CPDFBookScrollWnd {
public:
    virtual ~CPDFBookScrollWnd() = default;
    virtual bool HasVerticalScrollBar() const = 0;
    virtual bool HasHorizontalScrollBar() const = 0;
    virtual int VerticalScrollBarWidth() const = 0;
    virtual int HorizontalScrollBarHeight() const = 0;
};

class CPDFBookView {
public:
    static constexpr int kDefaultDpi = 96;

    CPDFBookView() = default;
    virtual ~CPDFBookView() = default;
    CPDFBookView(const CPDFBookView &) = delete;
    CPDFBookView &operator=(const CPDFBookView &) = delete;

    // A window binds (reading its dpi); null unbinds (the dpi stays).
    void Attach(plat::Window *window);
    plat::Window *GetWindow() const { return m_window.load(); }
    CPDFBookScrollWnd *GetScrollWnd() const { return m_scrollWnd; }
    bool IsBound() const { return m_window.load() != nullptr; }
    int GetDpi() const { return m_dpi; }

    // The send result, 0 when unbound. User-interface thread only.
    intptr_t SendEvent(int code, intptr_t lParam);
    // Any thread; nothing when unbound.
    void PostEvent(int code, intptr_t lParam);
    // The window's scroll position, (0, 0) when unbound. Seam types stay
    // out of this header: the book speaks in its own geometry.
    tavro::BookPoint GetScrollPos() const;
    // The client area, empty when unbound.
    plat::ui::Rect GetClientRect() const;
    // Repaints part of the window later (nothing when unbound).
    void InvalidateRect(const plat::ui::Rect &rect);

    // The window lends its pixels for XOR feedback (null: none lent).
    // origin: the client point of the first pixel lent, when the window
    // lends only the part it is painting; quiet: the window shows what
    // changes itself, so nothing is repainted.
    void LendPixels(const tavro::PixelBuffer &pixels, tavro::BookPoint origin = {}, bool quiet = false) {
        m_pixels = pixels;
        m_origin = origin;
        m_quiet = quiet;
    }
    const tavro::PixelBuffer &GetPixels() const { return m_pixels; }
    // XOR feedback on the lent pixels, then the changed part is repainted.
    void XorPolygon(const tavro::BookPoint *points, int count, uint32_t rgb);
    void XorLine(tavro::BookPoint a, tavro::BookPoint b, float width, uint32_t rgb);

    virtual void Invalidate();
    virtual void NotifyShowPage(int page);
    virtual void NotifyCurrentPage(int page);
    virtual void NotifySelection(intptr_t arg);
    virtual void NotifyThumbnail(int page);
    virtual void NotifyDeferred(intptr_t arg);
    virtual void NotifyBookmark(intptr_t arg);
    // Stores the id even when unbound.
    virtual void NotifyTool(int toolId);
    virtual int GetLastTool() const { return m_lastTool; }

private:
    // Read on render workers too: they ask whether a window is bound and
    // post to it.
    std::atomic<plat::Window *> m_window{nullptr};
    // Held by each post and by Attach, so a window once unbound is posted
    // to no more by a worker that read it before.
    std::mutex m_postLock;
    CPDFBookScrollWnd *m_scrollWnd = nullptr;
    int m_lastTool = 0;
    int m_dpi = kDefaultDpi;
    tavro::PixelBuffer m_pixels;
    tavro::BookPoint m_origin;
    bool m_quiet = false;
};

// A new unbound binding.
std::unique_ptr<CPDFBookView> CreateBookView();

// Calls on any window for code that does not include the seam's window;
// each does nothing for null.
namespace tavro {
intptr_t SendToWindow(plat::Window *window, int code, intptr_t lParam);
void CaptureMouse(plat::Window *window, bool capture);
// Paints what is invalid now.
void UpdateWindowNow(plat::Window *window);
// rect null: the whole window.
void InvalidateWindow(plat::Window *window, const plat::ui::Rect *rect);
}  // namespace tavro
