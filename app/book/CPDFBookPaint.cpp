// Painting the book: backdrop, book thickness, bookmark tags, pages, the
// centre shadow, page-turn handles, page frames and the text selection,
// through a back buffer kept between paints; and XOR feedback on the
// window's own pixels.
#include <algorithm>
#include <cmath>

#include "book/BookImages.h"
#include "book/BookPaint.h"
#include "book/BookRenderHostOfBook.h"
#include "book/CMyPDF.h"
#include "book/CPDFBook.h"
#include "book/CPDFBookView.h"
#include "book/ViewerSettings.h"
#include "gdiplus/GpBitmap.h"
#include "gdiplus/GpGraphics.h"
#include "text/TextSelection.h"

namespace {

using plat::ui::Rect;
using tavro::BookPoint;

constexpr plat::ARGB kSelectionFill = plat::MakeARGB(50, 0, 0, 255);
constexpr uint32_t kXorLineColor = 0x9B9B9B;  // RGB (155, 155, 155)
constexpr float kXorLineWidth = 2;
constexpr uint32_t kXorSelectionColor = 0xFFFFFF;  // a white brush
constexpr plat::ARGB kVolumeEdge = plat::MakeARGB(100, 110, 110, 110);
constexpr plat::ARGB kVolumeSide = plat::MakeARGB(255, 200, 200, 200);
constexpr plat::ARGB kVolumeBottom = plat::MakeARGB(255, 150, 150, 150);
constexpr plat::ARGB kReadingPosition = plat::MakeARGB(100, 0, 0, 0);
constexpr float kReadingPositionWidth = 2;
constexpr uint8_t kTagAlpha = 200;
constexpr uint8_t kFrameAlpha = 100;
constexpr float kFrameWidth = 2;
constexpr int kDefaultHandleSize = 40;
// Below this width the centre shadow is left out.
constexpr int kMinShadowWidth = 5;
// Tag size in percent of the zoom, and its least size.
constexpr int kTagSizePercent = 30;
constexpr int kMinTagSize = 3;
// Handles sit this far inside the corner; the corner reaches twice as far.
constexpr int kHandleInset = 5;
constexpr int kCornerReach = 10;

plat::ARGB Opaque(uint32_t colorRef, uint8_t alpha = 255) {
    return plat::MakeARGB(alpha, uint8_t(colorRef), uint8_t(colorRef >> 8), uint8_t(colorRef >> 16));
}

plat::RectF RectFOf(const plat::ui::Rect &r) {
    return {float(r.left), float(r.top), float(r.width()), float(r.height())};
}

void FillRect(plat::Graphics *g, const plat::ui::Rect &r, plat::ARGB color) {
    if (r.isEmpty()) return;
    g->FillRectangle(plat::SolidBrush(color), RectFOf(r));
}

// A closed polygon of whole-pixel corners, filled and outlined.
void Polygon(plat::Graphics *g, std::initializer_list<plat::PointF> points, plat::ARGB fill, plat::ARGB edge) {
    plat::GraphicsPath path;
    const plat::PointF *p = points.begin();
    for (size_t i = 1; i < points.size(); ++i)
        path.AddLine(std::trunc(p[i - 1].X), std::trunc(p[i - 1].Y), std::trunc(p[i].X), std::trunc(p[i].Y));
    path.CloseFigure();
    g->FillPath(plat::SolidBrush(fill), path);
    g->DrawPath(plat::Pen(edge, 1), path);
}

void Line(plat::Graphics *g, float x0, float y0, float x1, float y1, plat::ARGB color, float width) {
    g->DrawLine(plat::Pen(color, width), std::trunc(x0), std::trunc(y0), std::trunc(x1), std::trunc(y1));
}

}  // namespace

namespace tavro {

double BookPageThickness(int pageCount) {
    if (pageCount <= 0) return kPageThickness;
    return pageCount * kPageThickness > kMaxBookThickness ? kMaxBookThickness / pageCount : kPageThickness;
}

int CenterShadowWidth(int zoom, int shadowSize) { return zoom * shadowSize / 100; }

}  // namespace tavro

void CPDFBook::Draw(plat::Graphics *target, int left, int top, int right, int bottom) {
    if (!IsOpen() || !target) return;
    m_renderHost->UpdateVisiblePages();  // the window may have scrolled
    const int x = left - 1, y = top - 1, w = right - left + 2, h = bottom - top + 2;
    target->SetClip(plat::Rect{x, y, w, h}, plat::CombineModeReplace);
    SetFastGraphicsModes(target);
    if (m_backBuffer && (m_backBuffer->GetWidth() != w || m_backBuffer->GetHeight() != h)) {
        m_backBufferGraphics.reset();
        m_backBuffer.reset();
    }
    if (!m_backBuffer) {
        m_backBuffer = plat::Bitmap::Create(w, h, plat::PixelFormat32bppPARGB);
        if (!m_backBuffer) return;
        m_backBufferGraphics = plat::Graphics::FromImage(m_backBuffer.get());
        if (!m_backBufferGraphics) {
            m_backBuffer.reset();
            return;
        }
    }
    plat::Graphics *g = m_backBufferGraphics.get();
    g->ResetTransform();
    g->SetClip(plat::Rect{0, 0, w, h}, plat::CombineModeReplace);
    SetFastGraphicsModes(g);
    plat::Matrix shift;
    shift.Translate(-x, -y);
    g->SetTransform(shift);
    m_backBufferRect = {x, y, right + 1, bottom + 1};
    DrawPages(g, m_layoutRect, m_backBufferRect);
    g->Flush();
    target->DrawImage(m_backBuffer.get(), float(x), float(y));
}

void CPDFBook::DrawPages(plat::Graphics *g, const plat::ui::Rect &layout, const plat::ui::Rect &update) {
    m_paintRequests = m_paintRequests > 0 ? 1 : 0;
    DrawBackdrop(g, layout, update);
    DrawVisibleBookmarkTags(g, false);
    const int f = m_firstShownPage, n = m_pageCount;
    if (tavro::IsContinuousMode(m_viewMode)) {
        const BookPoint scroll = ScrollPosition();
        for (int page = 1; page <= n && size_t(page) <= m_pageRects.size(); ++page) {
            const plat::ui::Rect r = m_pageRects[size_t(page - 1)].offset(-scroll.x, -scroll.y);
            if (r.intersects(update)) DrawPageBitmaps(g, r, page);
        }
    } else if (m_viewMode == tavro::kViewModeSinglePage && m_pageRects.size() >= 1) {
        if (f >= 1 && f <= n) DrawPageBitmaps(g, m_pageRects[0], f);
    } else if (m_viewMode == tavro::kViewModeTwoPages && m_pageRects.size() >= 2) {
        if (f >= 1 && f <= n) DrawPageBitmaps(g, m_pageRects[0], f);
        if (f + 1 >= 1 && f + 1 <= n) DrawPageBitmaps(g, m_pageRects[1], f + 1);
        DrawCenterShadow(g);
    }
    DrawVisibleBookmarkTags(g, true);
    if (m_pageTurnTool) DrawPageTurn(g);
    DrawPageDecorations(g, layout, update);
    if (!m_wholePageBitmaps && GetRenderJobCount() == 0) {
        // Substitute bitmaps at the automatic zoom for later zoom changes.
        int first, last;
        GetShownPagePair(&first, &last);
        RequestPageBitmaps(first, last, false, true, -1);
    }
    if (m_paintRequests <= 1) m_paintRequests = 0;
    if (!m_pageTurnTool && m_selectionMode) {
        const BookPoint scroll = ScrollPosition();
        const bool pageMode = tavro::IsPageMode(m_viewMode);
        // Selection points come in client space.
        const plat::Matrix saved = g->GetTransform();
        if (pageMode) {
            plat::Matrix moved = saved;
            moved.Translate(scroll.x, scroll.y);
            g->SetTransform(moved);
        }
        DrawSelections(g);
        g->SetTransform(saved);
    }
}

void CPDFBook::DrawBackdrop(plat::Graphics *g, const plat::ui::Rect &layout, const plat::ui::Rect &update) {
    const tavro::ViewerSettingValues &settings = tavro::ViewSettings();
    const plat::ARGB backdrop = Opaque(m_pageBackColor);
    const plat::ARGB paper = Opaque(m_paperColor);
    // Tiles leave the page slots to the paper fill below.
    FillRect(g, update, backdrop);
    if (tavro::IsContinuousMode(m_viewMode)) return;
    const int n = m_pageCount, f = m_firstShownPage;
    const double z = GetZoom() / 100.0;
    const double k = tavro::BookPageThickness(n);
    if (settings.DrawVolumeEffect && m_viewMode == tavro::kViewModeSinglePage) {
        const float l = float(layout.left), t = float(layout.top), r = float(layout.right), b = float(layout.bottom);
        const float e = float(n * k * z), e3 = e / 3;
        Polygon(g, {{r, t}, {r + e, t + e3}, {r + e, b + e3}, {r, b}, {r, t}}, kVolumeSide, kVolumeEdge);
        Polygon(g, {{l, b}, {l + e, b + e3}, {r + e, b + e3}, {r, b}, {l, b}}, kVolumeBottom, kVolumeEdge);
        const float p = float((n - f) * k * z);
        Line(g, r + p, t + p / 3, r + p, b + p / 3, kReadingPosition, kReadingPositionWidth);
        Line(g, l + p, b + p / 3, r + p, b + p / 3, kReadingPosition, kReadingPositionWidth);
    } else if (settings.DrawVolumeEffect && m_viewMode == tavro::kViewModeTwoPages && m_pageRects.size() >= 2) {
        const bool rtlSide = m_rightToLeft && !m_twoPagesStacked;
        const plat::ui::Rect &a = rtlSide ? m_pageRects[1] : m_pageRects[0];
        const plat::ui::Rect &bSlot = rtlSide ? m_pageRects[0] : m_pageRects[1];
        const int before = rtlSide ? (f + 2 < n ? n - f : 0) : (f > 2 ? f : 0);
        const int after = rtlSide ? (f > 2 ? f : 0) : (f + 2 < n ? n - f : 0);
        const float lA = float(a.left), tA = float(a.top), rA = float(a.right), bA = float(a.bottom);
        const float lB = float(bSlot.left), tB = float(bSlot.top), rB = float(bSlot.right), bB = float(bSlot.bottom);
        if (before > 0) {
            const float m = float(before * k * z);
            if (!m_twoPagesStacked) {
                Polygon(g, {{lA, tA}, {lA - m, tA + m / 3}, {lA - m, bA + m / 3}, {lA, bA}, {lA, tA}}, kVolumeSide,
                        kVolumeEdge);
                Polygon(g, {{rA, bA}, {rA - m, bA + m / 3}, {lA - m, bA + m / 3}, {lA, bA}, {rA, bA}}, kVolumeBottom,
                        kVolumeEdge);
            } else {
                Polygon(g, {{lA, tA}, {lA + m / 3, tA - m}, {rA + m / 3, tA - m}, {rA, tA}, {lA, tA}}, kVolumeSide,
                        kVolumeEdge);
                Polygon(g, {{rA, bA}, {rA + m / 3, bA - m}, {rA + m / 3, tA - m}, {rA, tA}, {rA, bA}}, kVolumeBottom,
                        kVolumeEdge);
            }
        }
        if (after > 0) {
            const float m = float(after * k * z);
            if (!m_twoPagesStacked) {
                Polygon(g, {{rB, tB}, {rB + m, tB + m / 3}, {rB + m, bB + m / 3}, {rB, bB}, {rB, tB}}, kVolumeSide,
                        kVolumeEdge);
                Polygon(g, {{lB, bB}, {lB + m, bB + m / 3}, {rB + m, bB + m / 3}, {rB, bB}, {lB, bB}}, kVolumeBottom,
                        kVolumeEdge);
            } else {
                Polygon(g, {{lB, bB}, {lB + m / 3, bB + m}, {rB + m / 3, bB + m}, {rB, bB}, {lB, bB}}, kVolumeSide,
                        kVolumeEdge);
                Polygon(g, {{rB, tB}, {rB + m / 3, tB + m}, {rB + m / 3, bB + m}, {rB, bB}, {rB, tB}}, kVolumeBottom,
                        kVolumeEdge);
            }
        }
    }
    if (m_wholePageBitmaps) return;
    if (m_viewMode == tavro::kViewModeSinglePage && !m_pageRects.empty()) {
        FillRect(g, m_pageRects[0], paper);
    } else if (m_viewMode == tavro::kViewModeTwoPages && m_pageRects.size() >= 2) {
        FillRect(g, m_pageRects[1], f + 1 <= n ? paper : backdrop);
        FillRect(g, m_pageRects[0], f == 0 ? backdrop : paper);
    }
}

void CPDFBook::DrawCenterShadow(plat::Graphics *g) {
    const tavro::ViewerSettingValues &settings = tavro::ViewSettings();
    const int f = m_firstShownPage;
    if (!settings.DrawCenterShadow || f <= 0 || f + 1 > m_pageCount || m_pageRects.size() < 2) return;
    const int u = tavro::CenterShadowWidth(GetZoom(), settings.CenterShadowSize);
    if (u < kMinShadowWidth) return;
    const bool rtlSide = m_rightToLeft && !m_twoPagesStacked;
    const plat::ui::Rect &a = rtlSide ? m_pageRects[1] : m_pageRects[0];
    const plat::ui::Rect &b = rtlSide ? m_pageRects[0] : m_pageRects[1];
    if (m_twoPagesStacked) {
        DrawShadowGradient(g, 3, float(a.left), float(b.top - u), float(a.width() + 1), float(u));
        DrawShadowGradient(g, 1, float(b.left), float(b.top), float(b.width() + 1), float(u));
    } else {
        DrawShadowGradient(g, 2, float(a.right - u), float(a.top), float(u), float(a.height() + 1));
        DrawShadowGradient(g, 0, float(b.left), float(b.top), float(u), float(b.height() + 1));
    }
}

void CPDFBook::DrawPageDecorations(plat::Graphics *g, const plat::ui::Rect &layout, const plat::ui::Rect &update) {
    const int m = tavro::ViewSettings().PageMargin;
    if (tavro::IsContinuousMode(m_viewMode)) {
        if (IsPlayerBook() || m / 2 != 0) return;
        const BookPoint scroll = ScrollPosition();
        const plat::Pen frame(Opaque(m_pageBackColor, kFrameAlpha), kFrameWidth);
        for (const plat::ui::Rect &page : m_pageRects) {
            const plat::ui::Rect r = page.offset(-scroll.x, -scroll.y);
            if (r.intersects(update))
                g->DrawPath(frame, [&] {
                    plat::GraphicsPath path;
                    path.AddRectangle(RectFOf(r));
                    return path;
                }());
        }
        return;
    }
    if (!m_wholePageBitmaps || m_pageTurnMode == 0 || m_pageTurnTool) return;
    m_pageTurnCorners[0] = m_pageTurnCorners[1] = plat::ui::Rect{};
    const bool showHandles = tavro::ViewSettings().ShowPageTurnHandle != 0;
    const int f = m_firstShownPage, s = m_viewMode == tavro::kViewModeTwoPages ? 2 : 1;
    const bool nextExists = f + s <= m_pageCount;
    const auto handle = [&](int id, int x, int y) {
        if (!showHandles) return;
        if (plat::Bitmap *image = GetPageTurnHandleImage(id))
            g->DrawImage(image, plat::RectF{float(x), float(y), float(image->GetWidth()), float(image->GetHeight())},
                         plat::RectF{0, 0, float(image->GetWidth()), float(image->GetHeight())},
                         GetPageTurnHandleAttributes());
    };
    int w = kDefaultHandleSize, h = kDefaultHandleSize;
    if (showHandles)
        if (plat::Bitmap *image = GetPageTurnHandleImage(kPageTurnHandleNext))
            w = image->GetWidth(), h = image->GetHeight();
    const int l = layout.left, t = layout.top, r = layout.right, b = layout.bottom;
    plat::ui::Rect &previous = m_pageTurnCorners[0], &next = m_pageTurnCorners[1];
    if (m_twoPagesStacked) {
        if (f > 1) {
            handle(kPageTurnHandlePrevV, r - w - kHandleInset, t + kHandleInset);
            previous = {r - w - kCornerReach, t, r, t + h + kCornerReach};
        }
        if (nextExists) {
            handle(kPageTurnHandleNextV, r - w - kHandleInset, b - h - kHandleInset);
            next = {r - w - kCornerReach, b - h - kCornerReach, r, b};
        }
        return;
    }
    const plat::ui::Rect leftCorner{l, b - h - kCornerReach, l + w + kCornerReach, b};
    const plat::ui::Rect rightCorner{r - w - kCornerReach, b - h - kCornerReach, r, b};
    const bool rtl = m_rightToLeft != 0;
    if (rtl ? nextExists : f > 1) {
        handle(kPageTurnHandlePrev, l + kHandleInset, b - h - kHandleInset);
        (rtl ? next : previous) = leftCorner;
    }
    if (rtl ? f > 1 : nextExists) {
        handle(kPageTurnHandleNext, r - w - kHandleInset, b - h - kHandleInset);
        (rtl ? previous : next) = rightCorner;
    }
}

// --- the running page turn

tavro::PageTurnPages tavro::PageTurnPagesFor(int mode, bool rightToLeftSideBySide, int direction, int f, int n) {
    const bool fromLeft = (direction & PageTurnToolService::kFromLeft) != 0;
    // Backwards: from the left edge reading left to right, from the right
    // edge reading right to left.
    const bool back = fromLeft != rightToLeftSideBySide;
    if (mode == kViewModeSinglePage) {
        if (back) return {f - 1, 0, rightToLeftSideBySide ? 0 : 1, 0};
        return {0, f + 1, rightToLeftSideBySide ? 1 : (f + 1 <= n ? 1 : 0), rightToLeftSideBySide ? f + 2 : f + 1};
    }
    if (back) return {f - 1, f - 2, f >= 3 ? 1 : 0, rightToLeftSideBySide ? f - 3 : f - 1};
    return {f + 2, f + 3, f + 3 <= n ? 1 : 0, rightToLeftSideBySide ? f + 4 : f + 2};
}

BookPoint tavro::PageTurnOrigin(const plat::ui::Rect &layout, int mode, bool stacked, bool rightToLeft) {
    BookPoint p{layout.left, layout.top};
    if (mode != kViewModeSinglePage) return p;
    if (stacked)
        p.y -= layout.height();
    else if (!rightToLeft)
        p.x -= layout.width();
    return p;
}

void CPDFBook::DrawPageTurn(plat::Graphics *g) {
    if (!m_pageTurnTool || !tavro::IsPageMode(m_viewMode)) return;
    const bool stacked = m_twoPagesStacked != 0;
    const bool rtlSideBySide = m_rightToLeft && !stacked;
    const tavro::PageTurnPages pages = tavro::PageTurnPagesFor(
        m_viewMode, rtlSideBySide, m_pageTurnTool->DirectionAndState(), m_firstShownPage, m_pageCount);
    const bool showsTags = m_bookmarkTags && m_bookmarkTags->ShowsTags();
    m_pageTurnTool->SetTagPage(showsTags ? pages.tagPage : 0);
    const plat::Matrix saved = g->GetTransform();
    if (IsPlayerBook()) {
        if (const auto &draw = tavro::GetBookServiceFactory().drawVisibleAnnotations) {
            const BookPoint scroll = ScrollPosition();
            plat::Matrix moved = saved;
            moved.Translate(scroll.x, scroll.y);
            g->SetTransform(moved);
            draw(*this, g);
            g->SetTransform(saved);
        }
    }
    const BookPoint at = tavro::PageTurnOrigin(m_layoutRect, m_viewMode, stacked, m_rightToLeft != 0);
    plat::Matrix origin = saved;
    origin.Translate(float(at.x), float(at.y));
    g->SetTransform(origin);
    m_pageTurnTool->Draw(*this, g, pages.page, pages.nextPage, pages.flag, plat::SolidBrush(Opaque(m_pageBackColor)));
    g->SetTransform(saved);
}

// --- bookmark tags

namespace {

struct TagGeometry {
    int size;   // l
    int half;   // t
    int pitch;  // u
};

TagGeometry TagGeometryAt(int zoom) {
    const int l = std::max(kMinTagSize, zoom * kTagSizePercent / 100);
    return {l, l / 2, l + l / 2};
}

// Which side of a continuous-mode page its bookmark tags stand on (0 left,
// 1 right): two columns put the first page of a row on the left unless the
// book reads right to left.
int ContinuousTagSide(int viewMode, int page, bool startAtLeft, bool rightToLeft) {
    if (viewMode != tavro::kViewModeTwoColumns) return 1;
    const bool firstInRow = (page % 2 == 1) == startAtLeft;
    return firstInRow != rightToLeft ? 0 : 1;
}

}  // namespace

// Calls fn(store index, tag rectangle) for every tag of pages first..last
// in the strip along one side of a page rectangle; false from fn stops.
template <typename Fn>
static void ForEachTagInStrip(CPDFBook &book, const plat::ui::Rect &page, int first, int last, int highlight, int side,
                              Fn fn) {
    if (!book.m_bookmarkTags) return;
    const TagGeometry tg = TagGeometryAt(book.GetZoom());
    const int l = tg.size;
    const int length = side <= 1 ? page.height() : page.width();
    const int perColumn = (length - l) / tg.pitch;
    if (perColumn <= 0) return;
    const bool continuous = tavro::IsContinuousMode(book.m_viewMode);
    const bool stacked = book.m_twoPagesStacked != 0;
    const int count = book.m_bookmarkTags->Count();
    // Sides 1 and 3 run in store order, 0 and 2 backwards; a spread read
    // from the right swaps its left and right strips' orders.
    bool ascending = side == 1 || side == 3;
    if (book.m_viewMode == tavro::kViewModeTwoPages && book.m_rightToLeft && !stacked && side <= 1)
        ascending = !ascending;
    const int f = book.m_firstShownPage, n = book.m_pageCount;
    // With the volume effect a tag sits on the edge of its own page, as far
    // into the book's thickness as pages lie between it and the shown ones.
    const bool volume = !continuous && tavro::ViewSettings().DrawVolumeEffect;
    const double perPage = tavro::BookPageThickness(n) * book.GetZoom() / 100.0;
    const auto pagesBetween = [&](int p) {
        if (book.m_viewMode == tavro::kViewModeTwoPages) return p <= f ? f - p : p - f - 1;
        if (p == f) return 0;
        return p > f ? p - f : p - f + n;
    };
    int drawn = 0;
    for (int step = 0; step < count; ++step) {
        const int index = ascending ? step : count - 1 - step;
        const tavro::BookmarkTag tag = book.m_bookmarkTags->GetTag(index);
        if (tag.page < first || tag.page > last) continue;
        const int i = continuous ? drawn++ : index;
        const int column = i / perColumn, row = i % perColumn;
        const int along = tg.half + row * tg.pitch + (column % 2 ? 3 * l / 4 : 0);
        plat::ui::Rect r;
        if (continuous) {
            const int x = side == 0 ? page.left - l : page.right - 2 * l;
            r = {x, page.top + along, x + 3 * l, page.top + along + l};
        } else {
            const bool lit = tag.page == highlight;
            const int across = lit ? 3 * l : l;
            switch (side) {
                case 0: r = {page.left - l, page.top + along, page.left - l + across, page.top + along + l}; break;
                case 1: {
                    const int x = lit ? page.right - 2 * l : page.right;
                    r = {x, page.top + along, x + across, page.top + along + l};
                    break;
                }
                case 2: r = {page.left + along, page.top - l, page.left + along + l, page.top - l + across}; break;
                default: {
                    const int y = lit ? page.bottom - 2 * l : page.bottom;
                    r = {page.left + along, y, page.left + along + l, y + across};
                    break;
                }
            }
            if (volume) {
                const double j = pagesBetween(tag.page) * perPage;
                const int full = int(j), third = int(j / 3);
                const int out = side <= 1
                                    ? (stacked ? (book.m_viewMode == tavro::kViewModeSinglePage ? full : third) : full)
                                    : (stacked ? third : full);
                const int along2 = stacked ? full : third;  // down for sides 0 and 1, right for 2 and 3
                switch (side) {
                    case 0: r = r.offset(-out, along2); break;
                    case 1: r = r.offset(out, along2); break;
                    case 2: r = r.offset(along2, -out); break;
                    default: r = r.offset(along2, out); break;
                }
            }
        }
        if (!fn(index, tag, r)) return;
    }
}

void CPDFBook::DrawBookmarkTags(plat::Graphics *g, const plat::ui::Rect &pageRect, int firstPage, int lastPage,
                                int highlightPage, int side) {
    ForEachTagInStrip(*this, pageRect, firstPage, lastPage, highlightPage, side,
                      [&](int, const tavro::BookmarkTag &tag, const plat::ui::Rect &r) {
                          FillRect(g, r, Opaque(tag.color, kTagAlpha));
                          return true;
                      });
}

int CPDFBook::BookmarkTagInStrip(const plat::ui::Rect &pageRect, int firstPage, int lastPage, int highlightPage,
                                 int side, int x, int y) {
    int hit = -1;
    ForEachTagInStrip(*this, pageRect, firstPage, lastPage, highlightPage, side,
                      [&](int index, const tavro::BookmarkTag &, const plat::ui::Rect &r) {
                          if (!r.contains(x, y)) return true;
                          hit = index;
                          return false;
                      });
    return hit;
}

void CPDFBook::DrawVisibleBookmarkTags(plat::Graphics *g, bool front) {
    if (!m_bookmarkTags || !m_bookmarkTags->ShowsTags()) return;
    const int f = m_firstShownPage, n = m_pageCount;
    if (tavro::IsContinuousMode(m_viewMode)) {
        if (!front) return;
        const BookPoint scroll = ScrollPosition();
        const plat::ui::Rect client = m_bookView ? m_bookView->GetClientRect() : plat::ui::Rect{};
        for (int page = 1; page <= n && size_t(page) <= m_pageRects.size(); ++page) {
            const plat::ui::Rect r = m_pageRects[size_t(page - 1)].offset(-scroll.x, -scroll.y);
            if (!r.intersects(client)) continue;
            const int side = ContinuousTagSide(m_viewMode, page, m_startAtLeft != 0, m_rightToLeft != 0);
            DrawBookmarkTags(g, r, page, page, page, side);
        }
        return;
    }
    if (m_viewMode == tavro::kViewModeSinglePage && !m_pageRects.empty()) {
        const plat::ui::Rect &r = m_pageRects[0];
        if (!front) {
            DrawBookmarkTags(g, r, 1, f - 2, -1, 1);
            DrawBookmarkTags(g, r, f + 1, n, -1, 1);
        } else {
            DrawBookmarkTags(g, r, f - 1, f - 1, -1, 1);
            DrawBookmarkTags(g, r, f, f, f, 1);
        }
        return;
    }
    if (m_viewMode != tavro::kViewModeTwoPages || m_pageRects.size() < 2) return;
    const bool rtlSide = m_rightToLeft && !m_twoPagesStacked;
    const int side0 = rtlSide ? 1 : (m_twoPagesStacked ? 1 : 0);
    const int side1 = rtlSide ? 0 : 1;
    const bool sal = m_startAtLeft != 0;
    if (!front) {
        DrawBookmarkTags(g, m_pageRects[0], 1, sal ? f - 1 : f - 2, -1, side0);
        DrawBookmarkTags(g, m_pageRects[1], sal ? f + 2 : f + 3, n, -1, side1);
    } else {
        DrawBookmarkTags(g, m_pageRects[0], sal ? f : f - 1, f, f, side0);
        DrawBookmarkTags(g, m_pageRects[1], f + 1, sal ? f + 1 : f + 2, f + 1, side1);
    }
}

int CPDFBook::BookmarkTagAt(int x, int y) {
    if (!IsOpen() || !m_bookmarkTags || !m_bookmarkTags->ShowsTags()) return -1;
    const int f = m_firstShownPage, n = m_pageCount;
    const TagGeometry tg = TagGeometryAt(GetZoom());
    const BookPoint scroll = ScrollPosition();
    if (tavro::IsPageMode(m_viewMode)) {
        // The slots are in layout space; the point comes in client space.
        x += scroll.x;
        y += scroll.y;
        int reach = tg.size;
        if (tavro::ViewSettings().DrawVolumeEffect) reach += int(n * tavro::BookPageThickness(n) * GetZoom() / 100.0);
        if (m_layoutRect.inflated(-2 * tg.size).contains(x, y) || !m_layoutRect.inflated(reach).contains(x, y))
            return -1;
        if (m_viewMode == tavro::kViewModeSinglePage && !m_pageRects.empty()) {
            int hit = BookmarkTagInStrip(m_pageRects[0], f, n, f, 1, x, y);
            if (hit < 0) hit = BookmarkTagInStrip(m_pageRects[0], 1, f - 1, f - 1, 1, x, y);
            return hit;
        }
        if (m_viewMode != tavro::kViewModeTwoPages || m_pageRects.size() < 2) return -1;
        const bool rtlSide = m_rightToLeft && !m_twoPagesStacked;
        const int side0 = rtlSide ? 1 : (m_twoPagesStacked ? 1 : 0);
        const int side1 = rtlSide ? 0 : 1;
        int hit = BookmarkTagInStrip(m_pageRects[0], 1, f, f, side0, x, y);
        if (hit < 0) hit = BookmarkTagInStrip(m_pageRects[1], f + 1, n, f + 1, side1, x, y);
        return hit;
    }
    const plat::ui::Rect client = m_bookView ? m_bookView->GetClientRect() : plat::ui::Rect{};
    for (int page = 1; page <= n && size_t(page) <= m_pageRects.size(); ++page) {
        const plat::ui::Rect r = m_pageRects[size_t(page - 1)].offset(-scroll.x, -scroll.y);
        if (!r.intersects(client)) continue;
        const int side = ContinuousTagSide(m_viewMode, page, m_startAtLeft != 0, m_rightToLeft != 0);
        const int hit = BookmarkTagInStrip(r, page, page, page, side, x, y);
        if (hit >= 0) return hit;
    }
    return -1;
}

// --- selections

void CPDFBook::SetPageSelection(int page, std::vector<std::array<double, 6>> pieces) {
    std::lock_guard<std::recursive_mutex> lock(m_selectionLock);
    auto it = std::find_if(m_textSelections.begin(), m_textSelections.end(),
                           [page](const auto &entry) { return entry.first == page; });
    if (it != m_textSelections.end()) m_textSelections.erase(it);
    m_textSelections.emplace_back(page, std::move(pieces));
    if (m_textSelections.size() > kMaxCachedSelections) m_textSelections.erase(m_textSelections.begin());
}

void CPDFBook::DrawSelections(plat::Graphics *g) {
    if (tavro::IsPageMode(m_viewMode)) {
        DrawPageSelection(g, m_firstShownPage);
        if (m_viewMode == tavro::kViewModeTwoPages) DrawPageSelection(g, m_firstShownPage + 1);
        return;
    }
    for (int page = 1; page <= m_pageCount; ++page)
        if (IsPageVisible(page)) DrawPageSelection(g, page);
}

void CPDFBook::DrawPageSelection(plat::Graphics *g, int page) {
    std::lock_guard<std::recursive_mutex> lock(m_selectionLock);
    for (const auto &[selected, pieces] : m_textSelections) {
        if (selected != page) continue;
        const plat::SolidBrush fill(kSelectionFill);
        for (const auto &p : pieces) {
            const double corners[8] = {
                p[0], p[1], p[0] + p[2], p[1] + p[3], p[0] + p[2] + p[4], p[1] + p[3] + p[5], p[0] + p[4], p[1] + p[5]};
            BookPoint pts[4];
            PagePointsToDevice(page, corners, pts, 4);
            plat::GraphicsPath path;
            for (int i = 0; i < 4; ++i)
                path.AddLine(float(pts[i].x), float(pts[i].y), float(pts[(i + 1) % 4].x), float(pts[(i + 1) % 4].y));
            path.CloseFigure();
            g->FillPath(fill, path);
        }
    }
}

void CPDFBook::XorPageSelection(int page) {
    std::lock_guard<std::recursive_mutex> lock(m_selectionLock);
    auto it = std::find_if(m_textSelections.begin(), m_textSelections.end(),
                           [page](const auto &entry) { return entry.first == page; });
    // A pending range: {start page, x, y, end page, x, y}.
    const int *r = m_pendingSelection;
    const bool pending = r[0] > 0 && r[3] > 0;
    if (it != m_textSelections.end()) {
        // The page's selection becomes the most recent one.
        if (pending) std::rotate(it, it + 1, m_textSelections.end());
    } else if (pending && m_paintRequests == 0 && page >= r[0] && page <= r[3]) {
        std::unique_ptr<CTextSelection> selection = SelectPendingPage(page);
        if (!selection) return;
        auto pieces = tavro::SelectionPieces(*selection);
        if (pieces.empty()) return;
        SetPageSelection(page, std::move(pieces));
    } else {
        return;
    }
    const auto &pieces = std::find_if(m_textSelections.begin(), m_textSelections.end(), [page](const auto &e) {
                             return e.first == page;
                         })->second;
    for (const auto &p : pieces) {
        const double corners[8] = {
            p[0], p[1], p[0] + p[2], p[1] + p[3], p[0] + p[2] + p[4], p[1] + p[3] + p[5], p[0] + p[4], p[1] + p[5]};
        BookPoint pts[4];
        PagePointsToDevice(page, corners, pts, 4);
        if (m_bookView) m_bookView->XorPolygon(pts, 4, kXorSelectionColor);
    }
}

void CPDFBook::XorSelections() {
    if (tavro::IsPageMode(m_viewMode)) {
        XorPageSelection(m_firstShownPage);
        if (m_viewMode == tavro::kViewModeTwoPages) XorPageSelection(m_firstShownPage + 1);
        return;
    }
    for (int page = 1; page <= m_pageCount; ++page)
        if (IsPageVisible(page)) XorPageSelection(page);
}

void CPDFBook::DrawXorLine(int page, const double *segment) {
    if (!segment || !m_bookView) return;
    std::lock_guard<std::recursive_mutex> lock(m_selectionLock);
    const BookPoint a = PagePointToDevice(page, float(segment[0]), float(segment[1]));
    const BookPoint b = PagePointToDevice(page, float(segment[2]), float(segment[3]));
    m_bookView->XorLine(a, b, kXorLineWidth, kXorLineColor);
}
