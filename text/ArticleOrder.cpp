#include "text/ArticleOrder.h"

#include <algorithm>
#include <unordered_set>

#include "document/ArticleThread.h"
#include "document/DocCatalog.h"
#include "document/EngineDocument.h"
#include "text/PDFTextExtractor.h"

namespace {
constexpr int kFirstBeadColumn = 100;
constexpr double kMergeAboveFactor = 2.0;
constexpr double kMergeBelowFactor = 1.0;
constexpr double kOverlapShare = 1.0 / 3;

struct Rect {
    double x0, y0, x1, y1;
};

bool InsideWithMargin(const TextBlockRec &u, const Rect &r) {
    double s = u.dominantSize;
    return u.xMin >= r.x0 - s && u.yMin >= r.y0 - s && r.x1 + s >= u.xMax && r.y1 + s >= u.yMax;
}

// The bead rectangles of a thread on the page, in page display space, with
// each bead's position in the thread.
std::vector<std::pair<Rect, int>> BeadsOnPage(const ArticleThread &thread, int pageObj, const double *crop,
                                              int rotation) {
    std::vector<std::pair<Rect, int>> out;
    for (int n = 0; n < thread.getBeadCount(); ++n) {
        const ArticleBead *b = thread.getBead(n);
        if (b->pageRef.num != pageObj) continue;
        double u0, v0, u1, v1;
        UserToPageDisplayPoint(crop, rotation, b->x1, b->y1, &u0, &v0);
        UserToPageDisplayPoint(crop, rotation, b->x2, b->y2, &u1, &v1);
        out.push_back({{std::min(u0, u1), std::min(v0, v1), std::max(u0, u1), std::max(v0, v1)}, n});
    }
    return out;
}

TextBlockRec *ByBeads(TextBlockStore &store, BlockList &list, const std::vector<std::pair<Rect, int>> &beads,
                      int serial, BlockList &obstacles) {
    TextBlockRec *g = store.make(0.0, 0.0, 0.0, 0.0);
    g->orderKey = serial;
    for (const auto &[rect, n] : beads) {
        TextBlockRec *s = store.make(0.0, 0.0, 0.0, 0.0);
        s->orderKey = g->orderKey;
        s->columnNumber = n + kFirstBeadColumn;
        g->children.push_back(s);
        double verticalSum = 0, horizontalSum = 0;
        TextBlockRec *most = nullptr;
        for (TextBlockRec *u : list) {
            if (u->orderKey > 0 || !InsideWithMargin(*u, rect)) continue;
            u->orderKey = s->orderKey;
            u->columnNumber = s->columnNumber;
            s->AddChild(u);
            (u->vertical ? verticalSum : horizontalSum) += u->Area();
            if (!most || u->charCount > most->charCount) most = u;
        }
        s->vertical = verticalSum > horizontalSum;
        SortBlocks(s->children, s->vertical ? CompareBlocksVertical : CompareBlocksHorizontal);
        if (most) {
            s->dominantFont = most->dominantFont;
            s->dominantSize = most->dominantSize;
        }
        s->xMin = rect.x0, s->yMin = rect.y0, s->xMax = rect.x1, s->yMax = rect.y1;
    }
    g->columnCount = int(g->children.size());
    for (TextBlockRec *s : g->children) {
        g->Grow(*s);
        obstacles.push_back(s);
    }
    return g;
}

TextBlockRec *ByThread(TextBlockStore &store, BlockList &list, const std::vector<std::pair<Rect, int>> &beads,
                       int &serial, BlockList &obstacles) {
    TextBlockRec *g = store.make(0.0, 0.0, 0.0, 0.0);
    g->orderKey = serial;
    for (const auto &bead : beads) {
        TextBlockRec r(bead.first.x0, bead.first.y0, bead.first.x1, bead.first.y1);
        g->Grow(r);
    }
    Rect box{g->xMin, g->yMin, g->xMax, g->yMax};
    for (TextBlockRec *u : list) {
        if (u->orderKey > 0 || !InsideWithMargin(*u, box)) continue;
        double overlap = 0, s = u->dominantSize;
        for (const auto &bead : beads) {
            const Rect &r = bead.first;
            if (InsideWithMargin(*u, r)) {
                overlap = -1;
                break;
            }
            double ix = std::min(u->xMax, r.x1 + s) - std::max(u->xMin, r.x0 - s);
            double iy = std::min(u->yMax, r.y1 + s) - std::max(u->yMin, r.y0 - s);
            if (ix >= 0 && iy >= 0) {
                overlap += ix * iy;
                if (overlap > kOverlapShare * u->Area()) {
                    overlap = -1;
                    break;
                }
            }
        }
        if (overlap < 0) g->children.push_back(u);
    }
    int hint = -1;
    BlockList groups;
    ++serial;
    while (TextBlockRec *c = BuildColumnGroup(g->children, store, serial, obstacles)) {
        groups.push_back(c);
        hint = c->vertical ? 1 : std::max(hint, 0);
        ++serial;
    }
    if (!groups.empty()) {
        BlockList kept;
        for (TextBlockRec *c : g->children) {
            if (c->orderKey > 0) continue;
            c->orderKey = g->orderKey;
            kept.push_back(c);
        }
        kept.insert(kept.end(), groups.begin(), groups.end());
        g->children = std::move(kept);
    }
    MergeAdjacentBlocks(g->children, store, serial, true, false, kMergeAboveFactor, 0);
    MergeAdjacentBlocks(g->children, store, serial, false, true, kMergeBelowFactor, 0);
    OrderBlocks(g->children, store, serial, hint);
    return g;
}
}  // namespace

static void CollectTree(const BlockList &blocks, std::unordered_set<const TextBlockRec *> &out) {
    for (const TextBlockRec *b : blocks) {
        out.insert(b);
        CollectTree(b->children, out);
    }
}

bool ThreadHasBeadOnPage(const ArticleThread &thread, int pageObjNum) {
    for (int n = 0; n < thread.getBeadCount(); ++n)
        if (thread.getBead(n)->pageRef.num == pageObjNum) return true;
    return false;
}

bool OrderArticles(const CPDFTextExtractor &service, CTextPageCacheEntry &entry, BlockList &list, int &serial,
                   BlockList &obstacles, int &hint) {
    DocCatalog *catalog = service.document ? service.document->getCatalog() : nullptr;
    const ObjRef *ref = catalog ? catalog->getPageRef(entry.page) : nullptr;
    const double *crop = catalog ? catalog->getPageCropBox(entry.page) : nullptr;
    if (!ref || !crop) return false;
    const int rotation = catalog->getPageRotate(entry.page);
    BlockList articles;
    for (int t = 0; t < service.articleThreads->getCount(); ++t) {
        const ArticleThread &thread = *service.articleThreads->getThread(t);
        if (!ThreadHasBeadOnPage(thread, ref->num)) continue;
        ++serial;
        auto beads = BeadsOnPage(thread, ref->num, crop, rotation);
        TextBlockRec *g = service.perBeadRegions ? ByBeads(entry.blockStore, list, beads, serial, obstacles)
                                                 : ByThread(entry.blockStore, list, beads, serial, obstacles);
        articles.push_back(g);
        hint = g->vertical ? 1 : std::max(hint, 0);
    }
    if (articles.empty()) return false;
    // Blocks an article took stay out of the lists before and after it,
    // whatever key ordering gave them.
    std::unordered_set<const TextBlockRec *> taken;
    CollectTree(articles, taken);
    BlockList before, after;
    for (TextBlockRec *b : list) {
        if (b->orderKey > 0 || taken.count(b)) continue;
        int c = hint == 1 ? CompareBlocksVertical(articles[0], b) : CompareBlocksHorizontal(articles[0], b);
        (c > 0 ? before : after).push_back(b);
    }
    list.clear();
    if (!before.empty()) {
        OrderPlainBlocks(before, entry.blockStore, serial, obstacles, hint);
        list.insert(list.end(), before.begin(), before.end());
    }
    list.insert(list.end(), articles.begin(), articles.end());
    if (!after.empty()) {
        OrderPlainBlocks(after, entry.blockStore, serial, obstacles, hint);
        list.insert(list.end(), after.begin(), after.end());
    }
    return true;
}
