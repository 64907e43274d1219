#include "gdiplus/GdiplsSplit.h"

namespace tavro {

namespace {

constexpr int kMinSplitSide = 600;
constexpr int kBandMargin = 200;
constexpr int kMaxSplitDepth = 5;

// Alpha of pixel (x, y), or of (y, x) when the axes are exchanged.
struct AlphaReader {
    const plat::BitmapData &b;
    bool exchanged;
    uint8_t at(int u, int v) const {
        const int x = exchanged ? v : u, y = exchanged ? u : v;
        return b.Scan0[size_t(y) * size_t(b.Stride) + 4 * size_t(x) + 3];
    }
};

// Whether line v (a row, or a column when exchanged) is clear from u0 to u1.
bool LineClear(const AlphaReader &r, int v, int u0, int u1) {
    for (int u = u0; u < u1; ++u)
        if (r.at(u, v)) return false;
    return true;
}

int FindClearBand(const plat::BitmapData &bitmap, const plat::Rect &rect, bool columns) {
    if (rect.Width <= kMinSplitSide || rect.Height <= kMinSplitSide) return -1;
    const AlphaReader r{bitmap, columns};
    const int u0 = columns ? rect.Y : rect.X, u1 = u0 + (columns ? rect.Height : rect.Width);
    const int v0 = (columns ? rect.X : rect.Y) + kBandMargin;
    const int v1 = (columns ? rect.X + rect.Width : rect.Y + rect.Height) - kBandMargin;
    int best = -1, bestLength = 0, start = -1;
    for (int v = v0; v <= v1; ++v) {
        const bool clear = v < v1 && LineClear(r, v, u0, u1);
        if (clear && start < 0) start = v;
        if (!clear && start >= 0) {
            if (v - start > bestLength) {
                best = start;
                bestLength = v - start;
            }
            start = -1;
        }
    }
    return best;
}

bool SplitAt(const plat::BitmapData &bitmap, int depth, std::vector<plat::Rect> *list, const plat::Rect &rect,
             bool columns, int next) {
    const int s = columns ? FindClearColumnBand(bitmap, rect) : FindClearRowBand(bitmap, rect);
    if (s <= 0) return false;
    plat::Rect first = rect, second = rect;
    if (columns) {
        first.Width = s - rect.X;
        second.X = s;
        second.Width = rect.X + rect.Width - s;
    } else {
        first.Height = s - rect.Y;
        second.Y = s;
        second.Height = rect.Y + rect.Height - s;
    }
    SplitByClearBands(bitmap, depth + next, list, ContentBounds(bitmap, first));
    SplitByClearBands(bitmap, depth + next, list, ContentBounds(bitmap, second));
    return true;
}

}  // namespace

plat::Rect ContentBounds(const plat::BitmapData &bitmap, const plat::Rect &rect) {
    const AlphaReader rows{bitmap, false}, cols{bitmap, true};
    const int x0 = rect.X, x1 = rect.X + rect.Width, y0 = rect.Y, y1 = rect.Y + rect.Height;
    int top = y0;
    while (top < y1 && LineClear(rows, top, x0, x1)) ++top;
    if (top == y1) return rect;
    int bottom = y1;
    while (bottom > top && LineClear(rows, bottom - 1, x0, x1)) --bottom;
    int left = x0;
    while (left < x1 && LineClear(cols, left, top, bottom)) ++left;
    int right = x1;
    while (right > left && LineClear(cols, right - 1, top, bottom)) --right;
    return plat::Rect{left, top, right - left, bottom - top};
}

int FindClearRowBand(const plat::BitmapData &bitmap, const plat::Rect &rect) {
    return FindClearBand(bitmap, rect, false);
}

int FindClearColumnBand(const plat::BitmapData &bitmap, const plat::Rect &rect) {
    return FindClearBand(bitmap, rect, true);
}

bool SplitByClearBands(const plat::BitmapData &bitmap, int depth, std::vector<plat::Rect> *list,
                       const plat::Rect &rect) {
    if (depth >= kMaxSplitDepth) {
        list->push_back(rect);
        return false;
    }
    const bool rowsFirst = depth % 2 == 1;
    if (SplitAt(bitmap, depth, list, rect, !rowsFirst, 1) || SplitAt(bitmap, depth, list, rect, rowsFirst, 2))
        return true;
    list->push_back(rect);
    return false;
}

}  // namespace tavro
