// Reading order of text blocks: comparisons, gap measures, merging of
// stacked blocks and the ordering of a page's block list.
#include <algorithm>
#include <cmath>

#include "text/TextBlockRec.h"

namespace {
constexpr double kNoGapScale = 100;
constexpr double kCentreShare = 0.5;  // of a size: edges this far apart decide the order
constexpr size_t kMaxMergeBlocks = 200;
constexpr double kMergeStartGap = 100;
constexpr double kMergeDepth = 2.0;
constexpr int kUnsortedStep = 1000;
constexpr int kSideStep = 100;
constexpr double kOrderMergeFactor = 3.0;
constexpr double kOrderMergeTolerance = 0.2;

bool Inside(const TextBlockRec &in, const TextBlockRec &out) {
    return in.xMin >= out.xMin && in.yMin >= out.yMin && out.xMax >= in.xMax && out.yMax >= in.yMax;
}

bool Meet(const TextBlockRec &a, const TextBlockRec &b) {
    return !(b.xMin > a.xMax || a.xMin > b.xMax || b.yMin > a.yMax || a.yMin > b.yMax);
}

bool VerticalOverlap(const TextBlockRec &a, const TextBlockRec &b) {
    return std::min(a.yMax, b.yMax) > std::max(a.yMin, b.yMin) || a.yMin == b.yMin;
}

int Trunc(double v) { return int(std::trunc(v)); }

double CentreX(const TextBlockRec &b) { return (b.xMin + b.xMax) / 2; }
double CentreY(const TextBlockRec &b) { return (b.yMin + b.yMax) / 2; }

enum class Gap { kAbove, kBelow, kRight, kLeft };

double GapOf(Gap kind, const TextBlockRec &s, TextBlockRec *t, TextBlockRec *q, double f, double tau) {
    const bool across = kind == Gap::kAbove || kind == Gap::kBelow;
    const double lo = (across ? s.xMin : s.yMin) - s.dominantSize;
    const double hi = (across ? s.xMax : s.yMax) + s.dominantSize;
    const double w = across ? s.Width() : s.Height();
    const double none = kNoGapScale * w;
    int order = across ? CompareBlocksHorizontal(t, q) : CompareBlocksVertical(t, q);
    bool notAfter = kind == Gap::kAbove || kind == Gap::kRight;
    if (notAfter ? order < 0 : order > 0) return none;
    const double low = across ? q->xMin : q->yMin, high = across ? q->xMax : q->yMax;
    auto inClosed = [&](double e) { return lo <= e && e <= hi; };
    auto inBand = [&](double e) { return notAfter ? inClosed(e) : (lo < e && e < hi); };
    if (!(inBand(low) && inBand(high))) {
        if (tau == 0) return none;
        if (!(inClosed(low) || inClosed(high))) return none;
        double excess = low < lo ? lo - low : high > hi ? high - hi : 0;
        if (!(w != 0 && excess / w <= tau)) return none;
    }
    const double depth = f * s.dominantSize;
    switch (kind) {
        case Gap::kAbove:
            if (!(t->yMin >= q->yMin) || (Meet(*t, *q) && q->yMax - t->yMin >= depth)) return none;
            return t->yMin - q->yMax;
        case Gap::kBelow:
            if (!(q->yMax >= t->yMax) || (Meet(*t, *q) && t->yMax - q->yMin >= depth)) return none;
            return q->yMin - t->yMax;
        case Gap::kRight:
            if (!(q->xMin >= t->xMin) || (Meet(*t, *q) && t->xMax - q->xMin >= depth)) return none;
            return q->xMin - t->xMax;
        case Gap::kLeft:
            if (!(t->xMin >= q->xMin) || (Meet(*t, *q) && q->xMax - t->xMin >= depth)) return none;
            return t->xMin - q->xMax;
    }
    return none;
}
}  // namespace

bool MeetsRect(const TextBlockRec &k, double left, double top, double right, double bottom) {
    return k.xMin <= right && k.xMax >= left && k.yMin <= bottom && k.yMax >= top;
}

int CompareBlocksHorizontal(TextBlockRec *a, TextBlockRec *b) {
    if (Inside(*b, *a) && a->HasChildren()) return CompareBlocksHorizontal(a->LastLeaf(), b);
    if (Inside(*a, *b) && b->HasChildren()) return CompareBlocksHorizontal(a, b->LastLeaf());
    if (Meet(*a, *b)) {
        if (a->Area() > b->Area()) {
            double t = kCentreShare * b->dominantSize;
            if (a->yMin - b->yMin > t || a->xMin - b->xMin > t) return 1;
            if (b->yMax - a->yMax > t || b->xMax - a->xMax > t) return -1;
        } else {
            double t = kCentreShare * a->dominantSize;
            if (b->yMin - a->yMin > t || b->xMin - a->xMin > t) return -1;
            if (a->yMax - b->yMax > t || a->xMax - b->xMax > t) return 1;
        }
        if (CentreY(*a) != CentreY(*b)) return Trunc(CentreY(*a) - CentreY(*b));
        return Trunc(CentreX(*a) - CentreX(*b));
    }
    if (VerticalOverlap(*a, *b)) return Trunc(a->xMin - b->xMin);
    return Trunc(a->yMin - b->yMin);
}

int CompareBlocksVertical(TextBlockRec *a, TextBlockRec *b) {
    if (!a->vertical && !b->vertical) return CompareBlocksHorizontal(a, b);
    if (Inside(*b, *a) && a->HasChildren()) return CompareBlocksVertical(a->LastLeaf(), b);
    if (Inside(*a, *b) && b->HasChildren()) return CompareBlocksVertical(a, b->LastLeaf());
    if (Meet(*a, *b)) {
        if (a->Area() > b->Area()) {
            double t = kCentreShare * b->dominantSize;
            if (a->yMin - b->yMin > t || b->xMax - a->xMax > t) return 1;
            if (b->yMax - a->yMax > t || a->xMin - b->xMin > t) return -1;
        } else {
            double t = kCentreShare * a->dominantSize;
            if (b->yMin - a->yMin > t || a->xMax - b->xMax > t) return -1;
            if (a->yMax - b->yMax > t || b->xMin - a->xMin > t) return 1;
        }
        if (CentreY(*a) != CentreY(*b)) return Trunc(CentreY(*a) - CentreY(*b));
        return Trunc(CentreX(*b) - CentreX(*a));
    }
    if (VerticalOverlap(*a, *b)) return Trunc(b->xMax - a->xMax);
    return Trunc(a->yMin - b->yMin);
}

double BlockGapAbove(const TextBlockRec &s, TextBlockRec *t, TextBlockRec *q, double f, double tau) {
    return GapOf(Gap::kAbove, s, t, q, f, tau);
}
double BlockGapBelow(const TextBlockRec &s, TextBlockRec *t, TextBlockRec *q, double f, double tau) {
    return GapOf(Gap::kBelow, s, t, q, f, tau);
}
double BlockGapRight(const TextBlockRec &s, TextBlockRec *t, TextBlockRec *q, double f, double tau) {
    return GapOf(Gap::kRight, s, t, q, f, tau);
}
double BlockGapLeft(const TextBlockRec &s, TextBlockRec *t, TextBlockRec *q, double f, double tau) {
    return GapOf(Gap::kLeft, s, t, q, f, tau);
}

void SortBlocks(BlockList &list, int (*compare)(TextBlockRec *, TextBlockRec *)) { SafeMergeSort(list, compare); }

int FindLargestColumnGroup(const BlockList &list) {
    int best = -1;
    for (size_t i = 0; i < list.size(); ++i) {
        if (!list[i]->ContainsColumnGroup()) continue;
        if (best < 0 || list[i]->Area() > list[size_t(best)]->Area()) best = int(i);
    }
    return best;
}

int MergeAdjacentBlocks(BlockList &list, TextBlockStore &store, int &serial, bool above, bool below, double x,
                        double tau) {
    if (list.size() > kMaxMergeBlocks) return 0;
    int merges = 0;
    for (;;) {
        double best = kMergeStartGap;
        TextBlockRec *upper = nullptr, *lower = nullptr;
        size_t ui = 0, li = 0;
        auto clear = [&](TextBlockRec *a, TextBlockRec *b, double left, double top, double right, double bottom) {
            for (TextBlockRec *k : list)
                if (k != a && k != b && MeetsRect(*k, left, top, right, bottom)) return false;
            return true;
        };
        for (size_t i = 0; i < list.size(); ++i) {
            TextBlockRec *a = list[i];
            for (size_t j = 0; j < list.size(); ++j) {
                TextBlockRec *b = list[j];
                if (i == j || a->vertical != b->vertical) continue;
                if (a->ContainsColumnGroup() && b->ContainsColumnGroup()) continue;
                double m = x * std::min(a->dominantSize, b->dominantSize);
                double left = std::min(a->xMin, b->xMin), right = std::max(a->xMax, b->xMax);
                if (above) {
                    double t = a->vertical ? BlockGapRight(*a, a, b, kMergeDepth, tau)
                                           : BlockGapAbove(*a, a, b, kMergeDepth, tau);
                    if (t <= m && t < best && clear(a, b, left, b->yMin, right, std::max(a->yMin, b->yMax))) {
                        best = t;
                        upper = b, lower = a, ui = j, li = i;
                    }
                }
                if (below) {
                    double t = a->vertical ? BlockGapLeft(*a, a, b, kMergeDepth, tau)
                                           : BlockGapBelow(*a, a, b, kMergeDepth, tau);
                    if (t <= m && t < best && clear(a, b, left, std::min(a->yMax, b->yMin), right, b->yMax)) {
                        best = t;
                        upper = a, lower = b, ui = i, li = j;
                    }
                }
            }
        }
        if (!upper) return merges;
        if (upper->ContainsColumnGroup())
            lower->orderKey = upper->orderKey;
        else if (lower->ContainsColumnGroup())
            upper->orderKey = lower->orderKey;
        else
            upper->orderKey = lower->orderKey = serial;
        TextBlockRec *pair = store.make(0.0, 0.0, 0.0, 0.0);
        pair->dominantSize = std::min(upper->dominantSize, lower->dominantSize);
        pair->vertical = upper->vertical;
        pair->angle = upper->angle;
        pair->AddChild(upper);
        pair->AddChild(lower);
        pair->orderKey = upper->orderKey;
        size_t hiIdx = std::max(ui, li), loIdx = std::min(ui, li);
        list.erase(list.begin() + long(hiIdx));
        list.erase(list.begin() + long(loIdx));
        list.insert(list.begin() + long(loIdx), pair);
        ++merges;
    }
}

int OrderBlocks(BlockList &list, TextBlockStore &store, int &serial, int mode) {
    int p = FindLargestColumnGroup(list);
    if (p < 0) {
        serial += kUnsortedStep;
        MergeAdjacentBlocks(list, store, serial, true, true, kOrderMergeFactor, kOrderMergeTolerance);
        double verticalSum = 0, horizontalSum = 0;
        for (size_t i = list.size(); i-- > 0;) {
            list[i]->orderKey = ++serial;
            (list[i]->vertical ? verticalSum : horizontalSum) += list[i]->Area();
        }
        bool vertical = mode == 1 || (mode == -1 && verticalSum > horizontalSum);
        SortBlocks(list, vertical ? CompareBlocksVertical : CompareBlocksHorizontal);
        return 1;
    }
    TextBlockRec *pivot = list[size_t(p)];
    int d = mode != -1 ? mode : pivot->vertical ? 1 : 0;
    BlockList before, after;
    for (TextBlockRec *b : list) {
        if (b == pivot) continue;
        int c = d == 1 ? CompareBlocksVertical(pivot, b) : CompareBlocksHorizontal(pivot, b);
        (c > 0 ? before : after).push_back(b);
    }
    list.clear();
    if (!before.empty()) {
        serial += kSideStep;
        OrderBlocks(before, store, serial, d);
        list.insert(list.end(), before.begin(), before.end());
    }
    list.push_back(pivot);
    if (!after.empty()) {
        serial += kSideStep;
        OrderBlocks(after, store, serial, d);
        list.insert(list.end(), after.begin(), after.end());
    }
    return 1;
}
