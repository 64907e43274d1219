#include "gdiplus/GdiplsClearBands.h"

#include <algorithm>
#include <cstdint>

namespace {

// Bitmaps no larger than this on a side are sent whole.
constexpr int kMinSplitSide = 600;
// Bands this close to an edge are not worth a cut.
constexpr int kBandMargin = 200;
constexpr int kMaxSplitDepth = 5;

// rect limited to the locked window.
plat::Rect InsideLock(const plat::BitmapData &b, const plat::Rect &r) {
    const int x0 = std::max(r.X, b.lockRect.X), y0 = std::max(r.Y, b.lockRect.Y);
    const int x1 = std::min(r.X + r.Width, b.lockRect.X + b.Width);
    const int y1 = std::min(r.Y + r.Height, b.lockRect.Y + b.Height);
    return plat::Rect{x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

uint8_t AlphaAt(const plat::BitmapData &b, int x, int y) {
    return b.Scan0[size_t(y - b.lockRect.Y) * b.Stride + size_t(x - b.lockRect.X) * 4 + 3];
}

// Whether the line at position p (a row when rows, else a column) is clear
// from 'from' to 'to' (exclusive) along the other axis.
bool LineClear(const plat::BitmapData &b, bool rows, int p, int from, int to) {
    for (int q = from; q < to; ++q)
        if ((rows ? AlphaAt(b, q, p) : AlphaAt(b, p, q)) != 0) return false;
    return true;
}

int FindClearBand(const plat::BitmapData &b, const plat::Rect &rect, bool rows) {
    const plat::Rect r = InsideLock(b, rect);
    if (r.Width <= kMinSplitSide || r.Height <= kMinSplitSide) return -1;
    const int start = (rows ? r.Y : r.X) + kBandMargin;
    const int end = (rows ? r.Y + r.Height : r.X + r.Width) - kBandMargin;
    const int from = rows ? r.X : r.Y, to = rows ? r.X + r.Width : r.Y + r.Height;
    int best = -1, bestLength = 0, runStart = -1;
    for (int p = start; p <= end; ++p) {
        const bool clear = p < end && LineClear(b, rows, p, from, to);
        if (clear) {
            if (runStart < 0) runStart = p;
        } else if (runStart >= 0) {
            if (p - runStart > bestLength) {
                bestLength = p - runStart;
                best = runStart;
            }
            runStart = -1;
        }
    }
    return best;
}

// Cuts rect at the band found in one direction and splits both parts.
bool SplitAt(const plat::BitmapData &b, int depth, GdiplsRectList *list, const plat::Rect &r, bool rows) {
    const int s = rows ? FindClearRowBand(b, r) : FindClearColumnBand(b, r);
    if (s <= 0) return false;
    plat::Rect first = r, second = r;
    if (rows) {
        first.Height = s - r.Y;
        second.Y = s;
        second.Height = r.Y + r.Height - s;
    } else {
        first.Width = s - r.X;
        second.X = s;
        second.Width = r.X + r.Width - s;
    }
    SplitByClearBands(b, depth, list, ContentBounds(b, first));
    SplitByClearBands(b, depth, list, ContentBounds(b, second));
    return true;
}

}  // namespace

plat::Rect ContentBounds(const plat::BitmapData &b, const plat::Rect &rect) {
    const plat::Rect r = InsideLock(b, rect);
    const int x1 = r.X + r.Width, y1 = r.Y + r.Height;
    int top = r.Y;
    while (top < y1 && LineClear(b, true, top, r.X, x1)) ++top;
    if (top == y1) return rect;
    int bottom = y1;
    while (bottom > top && LineClear(b, true, bottom - 1, r.X, x1)) --bottom;
    int left = r.X;
    while (left < x1 && LineClear(b, false, left, top, bottom)) ++left;
    int right = x1;
    while (right > left && LineClear(b, false, right - 1, top, bottom)) --right;
    return plat::Rect{left, top, right - left, bottom - top};
}

int FindClearRowBand(const plat::BitmapData &b, const plat::Rect &rect) { return FindClearBand(b, rect, true); }

int FindClearColumnBand(const plat::BitmapData &b, const plat::Rect &rect) { return FindClearBand(b, rect, false); }

bool SplitByClearBands(const plat::BitmapData &b, int depth, GdiplsRectList *list, const plat::Rect &rect) {
    if (depth < kMaxSplitDepth) {
        const bool rowsFirst = depth % 2 == 1;
        if (SplitAt(b, depth + 1, list, rect, rowsFirst)) return true;
        if (SplitAt(b, depth + 2, list, rect, !rowsFirst)) return true;
    }
    list->push_back(rect);
    return false;
}
