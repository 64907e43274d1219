#include "book/BookLayout.h"

#include <algorithm>

namespace tavro {

namespace {

// A current page keeps its place while this much of it stays visible.
constexpr int kKeepVisiblePixels = 20;
// A visible "rectangle" no larger than this in both directions is a click.
constexpr int kClickPixels = 2;

bool StackedSingle(int arrangement, BookSize s) {
    if (arrangement == kArrangeAuto) return s.width > s.height;
    if (arrangement == kArrangeAutoInverted) return s.width < s.height;
    return arrangement == kArrangeStacked;
}

bool Present(BookSize s) { return s.width != 0; }

bool StackedSpread(int arrangement, BookSize a, BookSize b) {
    if (arrangement == kArrangeAuto)
        return !((Present(a) && a.width <= a.height) || (Present(b) && b.width <= b.height));
    if (arrangement == kArrangeAutoInverted)
        return !((Present(a) && a.width >= a.height) || (Present(b) && b.width >= b.height));
    return arrangement == kArrangeStacked;
}

// A missing page of a spread counts as a copy of its partner, so a lone
// first or last page keeps its half.
void FillMissing(BookSize &a, BookSize &b) {
    if (!Present(a)) a = b;
    if (!Present(b)) b = a;
}

int FirstRowPage(bool startAtLeft) { return startAtLeft ? 1 : 0; }

// The pages of the two-column row starting at p, as (left, right) columns.
void RowColumns(const LayoutInput &in, int p, int *left, int *right) {
    *left = in.rightToLeft ? p + 1 : p;
    *right = in.rightToLeft ? p : p + 1;
}

bool Exists(const LayoutInput &in, int page) { return page >= 1 && page <= in.pageCount; }

int Clamp(const LayoutInput &in, int page) { return std::clamp(page, 1, std::max(1, in.pageCount)); }

void LayoutPageModes(const LayoutInput &in, LayoutOutput &out) {
    const int m = in.margin;
    bool stacked = false;
    const BookSize size = ComputeLayoutSize(in, in.firstShownPage, &stacked);
    plat::ui::Rect rect{m, m, m + size.width, m + size.height};
    out.width = size.width + 2 * m;
    out.height = size.height + 2 * m;
    if (in.client.width > out.width) rect = rect.offset((in.client.width - out.width) / 2, 0);
    if (in.client.height > out.height) rect = rect.offset(0, (in.client.height - out.height) / 2);
    out.layoutRect = rect;
    out.pageRects.assign(2, plat::ui::Rect{});
    if (in.viewMode == kViewModeSinglePage) {
        out.pageRects[0] = rect;
        out.stacked = StackedSingle(in.arrangement, {rect.width(), rect.height()});
        return;
    }
    if (in.viewMode != kViewModeTwoPages) return;
    plat::ui::Rect &s0 = out.pageRects[0];
    plat::ui::Rect &s1 = out.pageRects[1];
    s0 = s1 = rect;
    BookSize a = in.sizeOf(in.firstShownPage);
    BookSize b = in.sizeOf(in.firstShownPage + 1);
    out.stacked = StackedSpread(in.arrangement, a, b);
    const int w1 = a.width, h1 = a.height, w2 = b.width, h2 = b.height;
    FillMissing(a, b);
    if (out.stacked) {
        s0.bottom = h1 > 0 ? rect.top + h1 : rect.bottom - h2;
        s1.top = h2 > 0 ? rect.bottom - h2 : rect.top + h1;
        for (auto [slot, w] : {std::pair<plat::ui::Rect *, int>{&s0, a.width}, {&s1, b.width}}) {
            if (w >= rect.width()) continue;
            slot->left += (rect.width() - w) / 2;
            slot->right = slot->left + w;
        }
        return;
    }
    if (!in.rightToLeft) {
        s0.right = w1 > 0 ? rect.left + w1 : rect.right - w2;
        s1.left = w2 > 0 ? rect.right - w2 : rect.left + w1;
    } else {
        s0.left = w1 > 0 ? rect.right - w1 : rect.left + w2;
        s1.right = w2 > 0 ? rect.left + w2 : rect.right - w1;
    }
    for (auto [slot, h] : {std::pair<plat::ui::Rect *, int>{&s0, a.height}, {&s1, b.height}}) {
        if (h >= rect.height()) continue;
        slot->top += (rect.height() - h) / 2;
        slot->bottom = slot->top + h;
    }
}

void LayoutOneColumn(const LayoutInput &in, LayoutOutput &out) {
    const int m = in.margin;
    int bottom = 0, widest = 0;
    for (int i = 1; i <= in.pageCount; ++i) {
        const BookSize s = in.sizeOf(i);
        bottom += m;
        out.pageRects[size_t(i - 1)] = {0, bottom, s.width, bottom + s.height};
        bottom += s.height + m;
        widest = std::max(widest, s.width);
    }
    for (plat::ui::Rect &r : out.pageRects) {
        const int w = r.width();
        r.left += m + (widest - w) / 2;
        r.right = r.left + w;
    }
    out.layoutRect = {0, 0, widest + 2 * m, bottom};
}

void LayoutTwoColumns(const LayoutInput &in, LayoutOutput &out) {
    const int m = in.margin;
    int leftWidest = 0, rightWidest = 0;
    for (int p = FirstRowPage(in.startAtLeft); p <= in.pageCount; p += 2) {
        int l, r;
        RowColumns(in, p, &l, &r);
        leftWidest = std::max(leftWidest, in.sizeOf(l).width);
        rightWidest = std::max(rightWidest, in.sizeOf(r).width);
    }
    int bottom = 0;
    for (int p = FirstRowPage(in.startAtLeft); p <= in.pageCount; p += 2) {
        bottom += m;
        const int rowHeight = std::max(in.sizeOf(p).height, in.sizeOf(p + 1).height);
        int l, r;
        RowColumns(in, p, &l, &r);
        for (int page : {l, r}) {
            if (!Exists(in, page)) continue;
            const BookSize s = in.sizeOf(page);
            const int top = bottom + (rowHeight - s.height) / 2;
            const int left = (page == l ? leftWidest - s.width : leftWidest + m / 2) + m;
            out.pageRects[size_t(page - 1)] = {left, top, left + s.width, top + s.height};
        }
        bottom += rowHeight + m;
    }
    out.layoutRect = {0, 0, 2 * m + leftWidest + m / 2 + rightWidest, bottom};
}

// Continuous layouts move as a whole into the middle of a larger window;
// an odd difference leaves the extra pixel right and below.
void CentreContinuous(const LayoutInput &in, LayoutOutput &out) {
    out.width = out.layoutRect.width();
    out.height = out.layoutRect.height();
    const int dx = in.client.width > out.width ? (in.client.width - out.width) / 2 : 0;
    const int dy = in.client.height > out.height ? (in.client.height - out.height) / 2 : 0;
    if (!dx && !dy) return;
    out.layoutRect = out.layoutRect.offset(dx, dy);
    for (plat::ui::Rect &r : out.pageRects) r = r.offset(dx, dy);
}

int PageFromPointContinuous(const LayoutInput &in, const LayoutOutput &out, int x, int y) {
    const int m = in.margin;
    const auto rect = [&](int page) { return out.pageRects[size_t(page - 1)]; };
    const auto inBand = [&](int page) { return y >= rect(page).top - m && y <= rect(page).bottom + m; };
    if (in.viewMode == kViewModeOneColumn) {
        for (int i = 1; i <= in.pageCount; ++i)
            if (inBand(i)) return i;
        return in.pageCount;
    }
    for (int p = FirstRowPage(in.startAtLeft); p <= in.pageCount; p += 2) {
        int l, r;
        RowColumns(in, p, &l, &r);
        const bool leftHit = Exists(in, l) && inBand(l);
        const bool rightHit = Exists(in, r) && inBand(r);
        // Both match: the middle of the column gap divides them.
        if (leftHit && rightHit) return x + (m / 2) / 2 < rect(r).left ? l : r;
        if (leftHit) return l;
        if (rightHit) return r;
    }
    return y > rect(1).bottom ? in.pageCount : 1;
}

int64_t Area(const plat::ui::Rect &r) { return r.isEmpty() ? 0 : int64_t(r.width()) * r.height(); }

bool Inside(const plat::ui::Rect &inner, const plat::ui::Rect &outer) {
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

}  // namespace

int SpreadStart(int page, bool startAtLeft) {
    if (startAtLeft) return page % 2 == 0 ? page - 1 : page;
    return 2 * (page / 2);
}

BookSize ComputeLayoutSize(const LayoutInput &in, int page, bool *stacked) {
    if (page < 0) page = in.firstShownPage;
    switch (in.viewMode) {
        case kViewModeSinglePage: {
            const BookSize s = in.sizeOf(page);
            if (stacked) *stacked = StackedSingle(in.arrangement, s);
            return s;
        }
        case kViewModeTwoPages: {
            const int first = SpreadStart(page, in.startAtLeft);
            BookSize a = in.sizeOf(first), b = in.sizeOf(first + 1);
            const bool st = StackedSpread(in.arrangement, a, b);
            if (stacked) *stacked = st;
            FillMissing(a, b);
            if (st) return {std::max(a.width, b.width), a.height + b.height};
            return {a.width + b.width, std::max(a.height, b.height)};
        }
        case kViewModeOneColumn: {
            BookSize total;
            for (int i = 1; i <= in.pageCount; ++i) {
                const BookSize s = in.sizeOf(i);
                total.width = std::max(total.width, s.width);
                total.height += s.height;
            }
            return total;
        }
        case kViewModeTwoColumns: {
            int first = 0, second = 0, height = 0;
            for (int p = FirstRowPage(in.startAtLeft); p <= in.pageCount; p += 2) {
                const BookSize a = in.sizeOf(p), b = in.sizeOf(p + 1);
                first = std::max(first, a.width);
                second = std::max(second, b.width);
                height += std::max(a.height, b.height);
            }
            if (stacked) *stacked = false;
            return {first + second, height};
        }
        default: return {};
    }
}

LayoutOutput ComputeLayout(const LayoutInput &in) {
    LayoutOutput out;
    if (IsPageMode(in.viewMode)) {
        LayoutPageModes(in, out);
        return out;
    }
    out.pageRects.assign(size_t(std::max(0, in.pageCount)), plat::ui::Rect{});
    if (in.viewMode == kViewModeOneColumn)
        LayoutOneColumn(in, out);
    else
        LayoutTwoColumns(in, out);
    CentreContinuous(in, out);
    return out;
}

int PageFromLayoutPoint(const LayoutInput &in, const LayoutOutput &out, int currentPage, int page, int x, int y) {
    if (in.pageCount < 1) return 1;
    if (IsContinuousMode(in.viewMode)) {
        if (page > 0) return Clamp(in, page);
        if (out.pageRects.size() < size_t(in.pageCount)) return Clamp(in, currentPage);
        return Clamp(in, PageFromPointContinuous(in, out, x, y));
    }
    const int shownSlots = in.viewMode == kViewModeTwoPages ? 2 : in.viewMode == kViewModeSinglePage ? 1 : 0;
    int slot = -1;
    if (page >= 0) {
        slot = page - in.firstShownPage;
    } else {
        for (int i = 0; i < shownSlots && i < int(out.pageRects.size()); ++i)
            if (out.pageRects[size_t(i)].contains(x, y)) {
                slot = i;
                break;
            }
    }
    if (slot < 0 || slot >= shownSlots) return Clamp(in, currentPage);
    return Clamp(in, in.firstShownPage + slot);
}

CurrentPagePick PickCurrentPage(const LayoutInput &in, const LayoutOutput &out, int currentPage, bool byPoint,
                                plat::ui::Rect visible) {
    visible = visible.normalized();
    CurrentPagePick pick{currentPage, byPoint};
    if (in.pageCount < 1) return pick;
    if (visible.width() <= kClickPixels && visible.height() <= kClickPixels) {
        const int cx = (visible.left + visible.right) / 2, cy = (visible.top + visible.bottom) / 2;
        return {PageFromLayoutPoint(in, out, currentPage, -1, cx, cy), true};
    }
    const int cur = Clamp(in, currentPage);
    if (IsContinuousMode(in.viewMode)) {
        if (out.pageRects.size() < size_t(in.pageCount)) return pick;
        const plat::ui::Rect r = out.pageRects[size_t(cur - 1)];
        if (Inside(r, visible) || (byPoint && r.inflated(-kKeepVisiblePixels).intersects(visible))) return pick;
        const int leadX = in.rightToLeft ? visible.right - 1 : visible.left;
        const int trailX = in.rightToLeft ? visible.left : visible.right - 1;
        const int a = PageFromLayoutPoint(in, out, cur, -1, leadX, visible.top);
        const int b = PageFromLayoutPoint(in, out, cur, -1, trailX, visible.bottom - 1);
        pick.byPoint = false;
        if (a == b) {
            pick.page = a;
            return pick;
        }
        int best = std::min(a, b);
        int64_t bestArea = -1;
        for (int p = std::min(a, b); p <= std::max(a, b); ++p) {
            const plat::ui::Rect pr = out.pageRects[size_t(p - 1)];
            if (Inside(pr, visible)) {
                pick.page = p;
                return pick;
            }
            const int64_t area = Area(pr.intersected(visible));
            if (area > bestArea) bestArea = area, best = p;
        }
        pick.page = best;
        return pick;
    }
    const int f = in.firstShownPage;
    if (in.viewMode != kViewModeTwoPages || out.pageRects.size() < 2) {
        pick.page = Clamp(in, f);
        return pick;
    }
    const plat::ui::Rect slot = out.pageRects[size_t(std::clamp(cur - f, 0, 1))];
    if (slot.inflated(-kKeepVisiblePixels).intersects(visible)) return pick;
    const plat::ui::Rect &l = out.layoutRect;
    const int cx = (visible.left + visible.right) / 2, cy = (visible.top + visible.bottom) / 2;
    const auto centre = [&] { return PageFromLayoutPoint(in, out, cur, -1, cx, cy); };
    int chosen;
    if (out.stacked) {
        if (l.top >= visible.top && l.bottom <= visible.bottom)
            chosen = cur;
        else if (l.top < visible.top)
            chosen = l.bottom <= visible.bottom ? f + 1 : centre();
        else
            chosen = f;
    } else if (l.left >= visible.left && l.right <= visible.right) {
        chosen = cur;
    } else if (!in.rightToLeft) {
        if (l.left < visible.left)
            chosen = l.right > visible.right ? centre() : f + 1;
        else
            chosen = f;
    } else {
        if (l.left >= visible.left)
            chosen = f + 1;
        else if (l.right > visible.right)
            chosen = centre();
        else
            chosen = f;
    }
    pick.page = Clamp(in, chosen);
    return pick;
}

}  // namespace tavro
