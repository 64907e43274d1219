// Column groups: from the largest unplaced block of body text, the blocks
// of its style before and after it in the list are gathered into columns
// side by side; wider blocks of another style stop the walk as obstacles.
#include <algorithm>

#include "text/TextBlockRec.h"

namespace {
// The refinement passes scan the whole list for every child: past this
// many blocks (a page of thousands of paragraphs, none in practice) the
// page is ordered without column groups, so a page's blocks cannot make
// the analysis quadratic without end.
constexpr size_t kMaxColumnBlocks = 2000;
constexpr int kMinSeedLines = 2;
constexpr int kMinSeedChars = 20;
constexpr int kFirstColumn = 100;
constexpr double kJoinLimitWidths = 10;
constexpr int kStyleLookahead = 5;      // list positions a block of another style may lie off
constexpr double kObstacleWidth = 1.5;  // of the column, for a spanning block
constexpr double kGutterShare = 0.3;    // of the column's width, between columns
constexpr double kGapDepth = 2.0;
constexpr double kWalkTolerance = 0.2;
constexpr double kNeighbourGap = 1.5;   // of the size, for the refinement passes
constexpr double kAboveBestStart = 10;  // of the limit
constexpr double kBelowBestStart = 100;

bool Placed(const TextBlockRec *b) { return b->orderKey > 0; }

bool MeetsBlock(const TextBlockRec &k, const TextBlockRec &r) { return MeetsRect(k, r.xMin, r.yMin, r.xMax, r.yMax); }

TextBlockRec *MakeColumn(TextBlockStore &store, const TextBlockRec &group, const TextBlockRec &from, int number) {
    TextBlockRec *c = store.make(0.0, 0.0, 0.0, 0.0);
    c->orderKey = group.orderKey;
    c->vertical = group.vertical;
    c->angle = group.angle;
    c->dominantFont = from.dominantFont;
    c->dominantSize = from.dominantSize;
    c->columnNumber = number;
    return c;
}

void Join(TextBlockRec *column, TextBlockRec *b, size_t at) {
    b->orderKey = column->orderKey;
    b->columnNumber = column->columnNumber;
    column->Grow(*b);
    column->children.insert(column->children.begin() + long(std::min(at, column->children.size())), b);
}

int IndexBySerial(const BlockList &list, const TextBlockRec *b) {
    if (!b || b->serial <= 0) return -1;
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i]->serial == b->serial) return int(i);
    return -1;
}

bool ObstacleMeets(const BlockList &obstacles, const TextBlockRec *k, const TextBlockRec &area) {
    for (const TextBlockRec *o : obstacles)
        if (o != k && MeetsBlock(*o, area)) return true;
    return false;
}

TextBlockRec Union(const TextBlockRec &a, const TextBlockRec &b) {
    TextBlockRec u(a.xMin, a.yMin, a.xMax, a.yMax);
    u.Grow(b);
    return u;
}

int Compare(bool vertical, TextBlockRec *a, TextBlockRec *b) {
    return vertical ? CompareBlocksVertical(a, b) : CompareBlocksHorizontal(a, b);
}

void NeighboursInListOrder(BlockList &list, TextBlockRec *f) {
    const bool v = f->vertical;
    const double limit = kNeighbourGap * f->dominantSize;
    for (int i = -1; i < int(f->children.size());) {
        TextBlockRec *r = i >= 0 ? f->children[size_t(i)] : nullptr;
        TextBlockRec *n = i + 1 < int(f->children.size()) ? f->children[size_t(i + 1)] : nullptr;
        int k = IndexBySerial(list, r), m = IndexBySerial(list, n);
        int joined = 0;
        if (!r && m >= 0) {
            TextBlockRec *t = n;
            for (int j = m - 1; j >= 0 && !Placed(list[size_t(j)]); --j) {
                TextBlockRec *q = list[size_t(j)];
                double gap = v ? BlockGapRight(*f, t, q, kGapDepth, kWalkTolerance)
                               : BlockGapAbove(*f, t, q, kGapDepth, kWalkTolerance);
                if (gap > limit) break;
                Join(f, q, 0);
                t = q;
                ++joined;
            }
        } else if (k >= 0 && m >= 0) {
            for (int j = m - 1; j > k; --j) {
                TextBlockRec *q = list[size_t(j)];
                bool inBand = v ? MeetsRect(*q, n->xMax, f->yMin, r->xMin, f->yMax)
                                : MeetsRect(*q, f->xMin, r->yMax, f->xMax, n->yMin);
                if (Placed(q) || !inBand) break;
                Join(f, q, size_t(i + 1));
                ++joined;
            }
        } else if (k >= 0 && !n) {
            TextBlockRec *t = r;
            for (int j = k + 1; j < int(list.size()) && !Placed(list[size_t(j)]); ++j) {
                TextBlockRec *q = list[size_t(j)];
                double gap = v ? BlockGapLeft(*f, t, q, kGapDepth, 0) : BlockGapBelow(*f, t, q, kGapDepth, 0);
                if (gap > limit) break;
                Join(f, q, f->children.size());
                t = q;
                ++joined;
            }
        }
        i += joined + 1;
    }
}

void FillGaps(BlockList &list, TextBlockRec *f, const TextBlockRec &g) {
    const bool v = f->vertical;
    for (int j = -1; j < int(f->children.size());) {
        const int count = int(f->children.size());
        if (count == 0) break;
        double x0, y0, x1, y1;
        TextBlockRec *before = j >= 0 ? f->children[size_t(j)] : nullptr;
        TextBlockRec *after = j + 1 < count ? f->children[size_t(j + 1)] : nullptr;
        bool use = true;
        if (j == -1) {
            TextBlockRec *first = after;
            if (v) {
                x0 = first->xMax, x1 = g.xMax, y0 = f->yMin, y1 = f->yMax;
                use = g.xMax > first->xMax;
            } else {
                x0 = f->xMin, x1 = f->xMax, y0 = g.yMin, y1 = first->yMin;
                use = first->yMin > g.yMin;
            }
        } else if (j == count - 1) {
            TextBlockRec *z = before;
            if (v) {
                x0 = g.xMin, x1 = z->xMin, y0 = f->yMin, y1 = f->yMax;
                use = z->xMin > g.xMin;
            } else {
                x0 = f->xMin, x1 = f->xMax, y0 = z->yMax, y1 = g.yMax;
                use = g.yMax > z->yMax;
            }
        } else if (v) {
            x0 = after->xMax, x1 = before->xMin, y0 = f->yMin, y1 = f->yMax;
        } else {
            x0 = f->xMin, x1 = f->xMax, y0 = before->yMax, y1 = after->yMin;
        }
        int taken = 0;
        if (use && !(x0 == x1 && y0 == y1)) {
            const double s = f->dominantSize;
            bool abandon = false, any = false;
            BlockList take;
            for (TextBlockRec *b : list) {
                if (b == before || b == after || !MeetsRect(*b, x0, y0, x1, y1)) continue;
                any = true;
                if (Placed(b) || !(b->xMin >= x0 - s && b->yMin >= y0 - s && b->xMax <= x1 + s && b->yMax <= y1 + s)) {
                    abandon = true;
                    break;
                }
                take.push_back(b);
            }
            if (any && !abandon) {
                SortBlocks(take, v ? CompareBlocksVertical : CompareBlocksHorizontal);
                for (TextBlockRec *b : take) Join(f, b, size_t(j + 1 + taken++));
            }
        }
        j += taken + 1;
    }
}

void NearestNeighbours(BlockList &list, TextBlockRec *f) {
    const bool v = f->vertical;
    const double limit = kNeighbourGap * f->dominantSize;
    auto nearest = [&](TextBlockRec *z, bool above, double best) -> TextBlockRec * {
        TextBlockRec *found = nullptr;
        for (TextBlockRec *b : list) {
            if (Placed(b) || b->vertical != f->vertical) continue;
            double gap = above ? (v ? BlockGapRight(*f, z, b, kGapDepth, 0) : BlockGapAbove(*f, z, b, kGapDepth, 0))
                               : (v ? BlockGapLeft(*f, z, b, kGapDepth, 0) : BlockGapBelow(*f, z, b, kGapDepth, 0));
            if (gap <= limit && gap < best) {
                best = gap;
                found = b;
            }
        }
        return found;
    };
    auto clear = [&](TextBlockRec *b, TextBlockRec *z, double top, double bottom) {
        for (TextBlockRec *k : list)
            if (k != b && k != z && MeetsRect(*k, f->xMin, top, f->xMax, bottom)) return false;
        return true;
    };
    for (size_t h = 0; h < f->children.size();) {
        TextBlockRec *z = f->children[h];
        TextBlockRec *b = nearest(z, true, kAboveBestStart * limit);
        if (b && clear(b, z, b->yMin, z->yMin)) {
            Join(f, b, h);
            continue;
        }
        b = nearest(z, false, kBelowBestStart);
        if (b && clear(b, z, z->yMax, b->yMin)) Join(f, b, h + 1);
        ++h;
    }
}
}  // namespace

int PickSeedBlock(const BlockList &list) {
    int best = -1;
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i]->orderKey > 0) continue;
        if (best < 0 || list[i]->charCount > list[size_t(best)]->charCount) best = int(i);
    }
    return best;
}

TextBlockRec *BuildColumnGroup(BlockList &list, TextBlockStore &store, int serial, BlockList &obstacles) {
    if (list.size() > kMaxColumnBlocks) return nullptr;
    const int s = PickSeedBlock(list);
    if (s < 0) return nullptr;
    TextBlockRec *seed = list[size_t(s)];
    if (seed->lineCount < kMinSeedLines || seed->charCount < kMinSeedChars) return nullptr;
    const bool v = seed->vertical;
    TextBlockRec *g = store.make(0.0, 0.0, 0.0, 0.0);
    g->orderKey = serial;
    g->dominantSize = seed->dominantSize;
    g->dominantFont = seed->dominantFont;
    g->vertical = v;
    g->angle = seed->angle;
    TextBlockRec *c0 = MakeColumn(store, *g, *seed, kFirstColumn);
    g->children.push_back(c0);
    Join(c0, seed, 0);
    TextBlockRec r(seed->xMin, seed->yMin, seed->xMax, seed->yMax);
    const double joinLimit = kJoinLimitWidths * seed->Width();
    auto extent = [v](const TextBlockRec &b) { return v ? b.Height() : b.Width(); };

    for (int pass = 0; pass < 2; ++pass) {
        const bool back = pass == 0;
        TextBlockRec *cur = c0, *last = seed;
        int lastIdx = s;
        for (int i = back ? s - 1 : s + 1; back ? i >= 0 : i < int(list.size()); i += back ? -1 : 1) {
            TextBlockRec *k = list[size_t(i)];
            if (Placed(k)) continue;
            if (!SameStyle(*k, *seed)) {
                if (std::abs(lastIdx - i) >= kStyleLookahead) break;
                int c = Compare(v, last, k);
                if ((back ? c > 0 : c < 0) && extent(*k) > kObstacleWidth * extent(*cur)) {
                    obstacles.push_back(k);
                    break;
                }
                continue;
            }
            if (ObstacleMeets(obstacles, k, Union(back ? *cur : r, *k))) break;
            double gap = back ? (v ? BlockGapRight(*cur, last, k, kGapDepth, kWalkTolerance)
                                   : BlockGapAbove(*cur, last, k, kGapDepth, kWalkTolerance))
                              : (v ? BlockGapLeft(*cur, last, k, kGapDepth, kWalkTolerance)
                                   : BlockGapBelow(*cur, last, k, kGapDepth, kWalkTolerance));
            if (gap <= joinLimit) {
                Join(cur, k, back ? 0 : cur->children.size());
            } else {
                double gutter = back ? (v ? cur->yMin - k->yMax : cur->xMin - k->xMax)
                                     : (v ? k->yMin - cur->yMax : k->xMin - cur->xMax);
                if (!(gutter >= 0 && kGutterShare * extent(*cur) >= gutter)) continue;
                TextBlockRec *col = MakeColumn(store, *g, *k, cur->columnNumber + (back ? -1 : 1));
                if (back)
                    g->children.insert(g->children.begin(), col);
                else
                    g->children.push_back(col);
                Join(col, k, 0);
                cur = col;
            }
            last = k;
            lastIdx = i;
            r.Grow(*k);
        }
    }
    g->columnCount = int(g->children.size());
    for (TextBlockRec *c : g->children) {
        g->Grow(*c);
        obstacles.push_back(c);
    }
    for (TextBlockRec *f : g->children) {
        NeighboursInListOrder(list, f);
        FillGaps(list, f, *g);
        NearestNeighbours(list, f);
    }
    TextBlockRec box(0, 0, 0, 0);
    for (TextBlockRec *c : g->children) box.Grow(*c);
    g->xMin = box.xMin, g->yMin = box.yMin, g->xMax = box.xMax, g->yMax = box.yMax;
    return g;
}
