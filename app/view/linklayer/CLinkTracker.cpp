#include "view/linklayer/CLinkTracker.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "book/BookPaint.h"

namespace tavro {

namespace {

constexpr uint32_t kXorWhite = 0xFFFFFF;
constexpr uint32_t kBlack = 0xFF000000;
constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr int kQuadPoints = 4;

plat::ui::Rect Union(const plat::ui::Rect &a, const plat::ui::Rect &b) {
    if (a.isEmpty()) return b;
    if (b.isEmpty()) return a;
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

// Crossing test on a polygon of device points.
bool InPolygon(const BookPoint *p, int n, BookPoint at) {
    bool in = false;
    for (int i = 0, j = n - 1; i < n; j = i++) {
        if ((p[i].y > at.y) == (p[j].y > at.y)) continue;
        const double x = p[j].x + double(at.y - p[j].y) * (p[i].x - p[j].x) / double(p[i].y - p[j].y);
        if (at.x < x) in = !in;
    }
    return in;
}

uint32_t *Row(const PixelBuffer &b, int y) {
    return reinterpret_cast<uint32_t *>(b.pixels + std::ptrdiff_t(y) * b.stride);
}

plat::ui::Rect XorRect(const PixelBuffer &b, const plat::ui::Rect &r) {
    const plat::ui::Rect area = r.intersected({0, 0, b.width, b.height});
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x) Row(b, y)[x] ^= kXorWhite;
    return area;
}

void FillRect(const PixelBuffer &b, const plat::ui::Rect &r, uint32_t colour, const plat::ui::Rect &clip) {
    const plat::ui::Rect area = r.intersected(clip).intersected({0, 0, b.width, b.height});
    for (int y = area.top; y < area.bottom; ++y) std::fill(Row(b, y) + area.left, Row(b, y) + area.right, colour);
}

}  // namespace

CLinkTracker::CLinkTracker(ViewFeedback *view, const plat::ui::Rect &rect, std::vector<BookPoint> quads,
                           std::string mode, int borderWidth)
    : CRectTracker(view), rect_(rect.normalized()), quads_(std::move(quads)), mode_(std::move(mode)),
      border_(std::max(0, borderWidth)) {
    quads_.resize(quads_.size() / kQuadPoints * kQuadPoints);
    if (mode_ == "P" && quads_.empty() && m_view) {
        const PixelBuffer pixels = m_view->FeedbackPixels();
        savedRect_ = rect_.inflated(-border_).intersected({0, 0, pixels.width, pixels.height});
        for (int y = savedRect_.top; y < savedRect_.bottom; ++y)
            saved_.insert(saved_.end(), Row(pixels, y) + savedRect_.left, Row(pixels, y) + savedRect_.right);
    }
    Draw();
}

CLinkTracker::~CLinkTracker() {
    if (!inside_) return;
    inside_ = false;
    Draw();
}

bool CLinkTracker::Track(BookPoint start) {
    const bool ended =
        m_view && m_view->TrackMouse(start, [this, start](const plat::ui::Rect &, const plat::ui::Rect &now) {
            if (m_rect.right == now.right && m_rect.bottom == now.bottom) return;
            const plat::ui::Rect before = m_rect;
            m_rect = {start.x, start.y, now.right, now.bottom};
            OnChangedRect(before);
        });
    return ended && inside_;
}

bool CLinkTracker::HitsLink(BookPoint p) const {
    if (!rect_.contains(p.x, p.y)) return false;
    if (quads_.empty()) return true;
    for (size_t i = 0; i < quads_.size(); i += kQuadPoints)
        if (InPolygon(&quads_[i], kQuadPoints, p)) return true;
    return false;
}

void CLinkTracker::OnChangedRect(const plat::ui::Rect &) {
    const bool inside = HitsLink({m_rect.right, m_rect.bottom});
    if (inside == inside_) return;
    inside_ = inside;
    Draw();
}

void CLinkTracker::Show(const plat::ui::Rect &changed) {
    if (m_view && !changed.isEmpty()) m_view->ShowFeedback(changed);
}

void CLinkTracker::Draw() {
    if (!m_view) return;
    const PixelBuffer pixels = m_view->FeedbackPixels();
    if (!pixels) return;
    plat::ui::Rect changed;
    if (mode_ == "I") {
        if (quads_.empty()) {
            // The filled rectangle takes its right and bottom edges too.
            changed = XorRect(pixels, {rect_.left, rect_.top, rect_.right + 1, rect_.bottom + 1});
        } else {
            for (size_t i = 0; i < quads_.size(); i += kQuadPoints)
                changed = Union(changed, XorPolygonPixels(pixels, &quads_[i], kQuadPoints, kXorWhite));
        }
    } else if (mode_ == "O") {
        const int w = std::max(1, border_);
        if (quads_.empty()) {
            // A pen centred on the rectangle shrunk by half its width
            // reaches the link's edge: four strips inward from it that never
            // overlap, so each pixel flips once.
            const plat::ui::Rect &r = rect_;
            changed = Union(changed, XorRect(pixels, {r.left, r.top, r.right, r.top + w}));
            changed = Union(changed, XorRect(pixels, {r.left, r.bottom - w, r.right, r.bottom}));
            changed = Union(changed, XorRect(pixels, {r.left, r.top + w, r.left + w, r.bottom - w}));
            changed = Union(changed, XorRect(pixels, {r.right - w, r.top + w, r.right, r.bottom - w}));
        } else {
            for (size_t i = 0; i < quads_.size(); i += kQuadPoints)
                for (int k = 0; k < kQuadPoints; ++k)
                    changed =
                        Union(changed, XorLinePixels(pixels, quads_[i + size_t(k)],
                                                     quads_[i + size_t((k + 1) % kQuadPoints)], float(w), kXorWhite));
        }
    } else if (mode_ == "P") {
        if (!quads_.empty()) {
            for (size_t i = 0; i < quads_.size(); i += kQuadPoints) {
                const BookPoint *q = &quads_[i];
                changed = Union(changed, XorLinePixels(pixels, q[2], q[3], float(kPushPenWidth), kPushPenColor));
                changed = Union(changed, XorLinePixels(pixels, q[3], q[0], float(kPushPenWidth), kPushPenColor));
            }
        } else {
            DrawPushedRect(pixels, savedRect_);
            changed = savedRect_;
        }
    }
    Show(changed);
}

void CLinkTracker::DrawPushedRect(const PixelBuffer &pixels, const plat::ui::Rect &area) {
    if (area.isEmpty() || saved_.size() != size_t(area.width()) * size_t(area.height())) return;
    const auto savedAt = [&](int x, int y) {
        return saved_[size_t(y - area.top) * size_t(area.width()) + size_t(x - area.left)];
    };
    if (!inside_ || area.width() <= kPushOffset || area.height() <= kPushOffset) {
        for (int y = area.top; y < area.bottom; ++y)
            std::memcpy(Row(pixels, y) + area.left, &saved_[size_t(y - area.top) * size_t(area.width())],
                        size_t(area.width()) * 4);
        return;
    }
    for (int y = area.bottom - 1; y >= area.top + kPushOffset; --y)
        for (int x = area.right - 1; x >= area.left + kPushOffset; --x)
            Row(pixels, y)[x] = savedAt(x - kPushOffset, y - kPushOffset);
    // Dark edges above and left, light ones below and right: pressed in.
    FillRect(pixels, {area.left, area.top, area.right, area.top + 2}, kBlack, area);
    FillRect(pixels, {area.left, area.top, area.left + 2, area.bottom}, kBlack, area);
    FillRect(pixels, {area.left, area.bottom - 1, area.right, area.bottom}, kWhite, area);
    FillRect(pixels, {area.right - 1, area.top, area.right, area.bottom}, kWhite, area);
}

}  // namespace tavro
