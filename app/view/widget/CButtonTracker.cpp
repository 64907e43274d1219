#include "view/widget/CButtonTracker.h"

#include <algorithm>

#include "book/BookPaint.h"

namespace tavro {

namespace {

constexpr uint32_t kXorWhite = 0xFFFFFF;
constexpr uint32_t kOpaqueBlack = 0xFF000000;
constexpr uint32_t kOpaqueWhite = 0xFFFFFFFF;

uint32_t *Pixel(const PixelBuffer &b, int x, int y) {
    return reinterpret_cast<uint32_t *>(b.pixels + y * b.stride) + x;
}

plat::ui::Rect Inside(const PixelBuffer &b, const plat::ui::Rect &r) {
    return r.normalized().intersected({0, 0, b.width, b.height});
}

// XORs white into every pixel of r (within the buffer).
void XorFill(const PixelBuffer &b, const plat::ui::Rect &rect) {
    const plat::ui::Rect r = Inside(b, rect);
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) *Pixel(b, x, y) ^= kXorWhite;
}

// An outline of the given width inside rect, XORed.
void XorFrame(const PixelBuffer &b, const plat::ui::Rect &rect, int width) {
    const plat::ui::Rect r = rect.normalized();
    const int w = std::max(1, std::min(width, std::min(r.width(), r.height()) / 2 + 1));
    if (r.width() <= 2 * w || r.height() <= 2 * w) {
        XorFill(b, r);
        return;
    }
    XorFill(b, {r.left, r.top, r.right, r.top + w});
    XorFill(b, {r.left, r.bottom - w, r.right, r.bottom});
    XorFill(b, {r.left, r.top + w, r.left + w, r.bottom - w});
    XorFill(b, {r.right - w, r.top + w, r.right, r.bottom - w});
}

}  // namespace

CButtonTracker::CButtonTracker(ViewFeedback *view, const plat::ui::Rect &buttonRect, std::string mode, int borderWidth,
                               bool useHighlightMode, BookPoint press)
    : CRectTracker(view), buttonRect_(buttonRect.normalized()), mode_(mode.empty() ? "I" : std::move(mode)),
      borderWidth_(borderWidth), useHighlightMode_(useHighlightMode) {
    if (useHighlightMode_ && mode_ == "P" && m_view) {
        const PixelBuffer b = m_view->FeedbackPixels();
        savedRect_ = Inside(b, buttonRect_.inflated(1));
        for (int y = savedRect_.top; y < savedRect_.bottom; ++y)
            for (int x = savedRect_.left; x < savedRect_.right; ++x) saved_.push_back(*Pixel(b, x, y));
    }
    pressed_ = buttonRect_.contains(press.x, press.y);
    if (pressed_) DrawFeedback();
}

CButtonTracker::~CButtonTracker() {
    if (!pressed_) return;
    pressed_ = false;
    DrawFeedback();
}

bool CButtonTracker::Track(BookPoint press) {
    Begin(press);
    if (!m_view) return pressed_;
    const bool ended = m_view->TrackMouse(press, [this](const plat::ui::Rect &, const plat::ui::Rect &now) {
        MoveTo({now.right, now.bottom});
    });
    End(!ended);
    return ended && pressed_;
}

void CButtonTracker::OnChangedRect(const plat::ui::Rect &) {
    const bool inside = buttonRect_.contains(m_rect.right, m_rect.bottom);
    if (inside == pressed_) return;
    pressed_ = inside;
    DrawFeedback();
}

void CButtonTracker::DrawFeedback() {
    if (!m_view) return;
    const PixelBuffer b = m_view->FeedbackPixels();
    if (!b) return;
    const plat::ui::Rect shown = buttonRect_.inflated(2);
    if (!useHighlightMode_) {
        XorFrame(b, buttonRect_.inflated(1), 1);
    } else if (mode_ == "I") {
        XorFill(b, buttonRect_);
    } else if (mode_ == "O") {
        const int w = (borderWidth_ + 1) / 2 * 2;
        XorFrame(b, buttonRect_, std::max(w, 1));
    } else if (mode_ == "P") {
        const plat::ui::Rect &s = savedRect_;
        if (pressed_ && buttonRect_.width() > 2 && buttonRect_.height() > 2) {
            // The picture moves one pixel down and right, a dark edge above
            // and left and a light one below and right.
            for (int y = s.bottom - 1; y >= s.top; --y)
                for (int x = s.right - 1; x >= s.left; --x) {
                    const int sx = x - 1, sy = y - 1;
                    if (sx >= s.left && sy >= s.top)
                        *Pixel(b, x, y) = saved_[size_t((sy - s.top) * s.width() + (sx - s.left))];
                }
            const plat::ui::Rect r = Inside(b, buttonRect_);
            for (int x = r.left; x < r.right; ++x) {
                *Pixel(b, x, r.top) = kOpaqueBlack;
                *Pixel(b, x, r.bottom - 1) = kOpaqueWhite;
            }
            for (int y = r.top; y < r.bottom; ++y) {
                *Pixel(b, r.left, y) = kOpaqueBlack;
                *Pixel(b, r.right - 1, y) = kOpaqueWhite;
            }
        } else {
            for (int y = s.top; y < s.bottom; ++y)
                for (int x = s.left; x < s.right; ++x)
                    *Pixel(b, x, y) = saved_[size_t((y - s.top) * s.width() + (x - s.left))];
        }
    } else {
        return;
    }
    m_view->ShowFeedback(shown);
}

}  // namespace tavro
