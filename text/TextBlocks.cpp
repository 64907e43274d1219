// Text blocks: line blocks from the line index, and the analysis that puts
// a page's blocks into reading order and rewrites its words to match.
#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "document/ArticleThread.h"
#include "document/DocCatalog.h"
#include "document/EngineDocument.h"
#include "text/ArticleOrder.h"
#include "text/LineJoining.h"
#include "text/PDFTextExtractor.h"
#include "text/PageTextSupport.h"
#include "text/TextGeometry.h"

namespace {
constexpr int kMaxTallies = 10;
constexpr double kPitchScale = 1.1;
constexpr double kMaxLineDistance = 2.5;  // of the size, between lines of a block
constexpr double kOnBaseline = 0.1;       // of the size: the line starts on the last one's baseline
constexpr double kSameLineGap = 1.5;      // of the size, along one baseline
constexpr double kNearZero = 0.001;
constexpr double kAxisRatio = 10;
constexpr double kTinyCross = 1.175e-38;
constexpr double kImageSlack = 10;
constexpr double kMergeAboveFactor = 2.0;
constexpr double kMergeBelowFactor = 1.0;

bool Horizontalish(double along, double across) {
    return across == 0 || (along > across && across < kNearZero && along / across > kAxisRatio);
}

bool LinesOverlap(const TextWordRec &pf, const TextWordRec &pl, const TextWordRec &f, const TextWordRec &e) {
    double g = std::min(StartXOf(pf), EndXOf(pl)), h = std::max(StartXOf(pf), EndXOf(pl));
    double a = std::min(StartYOf(pf), EndYOf(pl)), b = std::max(StartYOf(pf), EndYOf(pl));
    double d = std::min(StartYOf(f), EndYOf(e)), fy = std::max(StartYOf(f), EndYOf(e));
    double dy = b - a, dx = h - g;
    if (dy == 0 || (dy < dx && dy < kNearZero && dx / dy > kAxisRatio))
        return h >= std::min(StartXOf(f), EndXOf(e)) && g <= std::max(StartXOf(f), EndXOf(e));
    if (dx == 0 || (dx < dy && dx < kNearZero && dy / dx > kAxisRatio)) return !(b < d || a > fy);
    return true;
}

// The tallied key with the greatest weight, the earliest on a tie.
template <typename Key>
Key Dominant(const std::vector<std::pair<Key, int>> &tally, Key none) {
    Key best = none;
    int weight = -1;
    for (const auto &[k, w] : tally)
        if (w > weight) best = k, weight = w;
    return best;
}

void RunBreakPasses(CTextPageCacheEntry &entry) { JoinLines(entry); }
}  // namespace

TextBlockRec::TextBlockRec(const PageWordArray &words, const std::vector<int32_t> &lineIndex, int first, int last,
                           double pitch)
    : firstLine(first), lastLine(last), linePitch(pitch), lineCount(last - first + 1) {
    std::vector<std::pair<const PageFontInfo *, int>> fonts;
    std::vector<std::pair<double, int>> sizes;
    int verticalWords = 0, longest = -1;
    bool haveBox = false;
    const int count = words.getLength();
    for (int k = first; k <= last && k < int(lineIndex.size()); ++k) {
        int end = k + 1 < int(lineIndex.size()) ? lineIndex[size_t(k + 1)] : count;
        for (int i = lineIndex[size_t(k)]; i < end; ++i) {
            const TextWordRec *w = words.getWord(i);
            if (!w) continue;
            ++wordCount;
            charCount += w->count + ((w->flags & TextWordRec::kSpaceAfter) ? 1 : 0);
            if (!haveBox) {
                xMin = w->xMin, yMin = w->yMin, xMax = w->xMax, yMax = w->yMax;
                haveBox = true;
            } else {
                xMin = std::min(xMin, w->xMin), yMin = std::min(yMin, w->yMin);
                xMax = std::max(xMax, w->xMax), yMax = std::max(yMax, w->yMax);
            }
            if (w->count > longest) longest = w->count, angle = w->angle;
            if (w->flags & TextWordRec::kVertical) ++verticalWords;
            auto font = std::find_if(fonts.begin(), fonts.end(), [&](auto &t) { return t.first == w->fontInfo; });
            if (font != fonts.end())
                font->second += w->count;
            else if (fonts.size() < kMaxTallies)
                fonts.push_back({w->fontInfo, w->count});
            auto size = std::find_if(sizes.begin(), sizes.end(),
                                     [&](auto &t) { return std::trunc(t.first - w->fontSize + 0.05) == 0; });
            if (size != sizes.end())
                size->second += w->count;
            else if (sizes.size() < kMaxTallies)
                sizes.push_back({w->fontSize, w->count});
        }
    }
    vertical = verticalWords > wordCount / 2;
    dominantFont = Dominant(fonts, static_cast<const PageFontInfo *>(nullptr));
    dominantSize = Dominant(sizes, 0.0);
}

TextBlockRec::TextBlockRec(double x0, double y0, double x1, double y1) : xMin(x0), yMin(y0), xMax(x1), yMax(y1) {}

void TextBlockRec::Grow(const TextBlockRec &o) {
    if (xMin == xMax && yMin == yMax) {
        xMin = o.xMin, yMin = o.yMin, xMax = o.xMax, yMax = o.yMax;
        return;
    }
    xMin = std::min(xMin, o.xMin), yMin = std::min(yMin, o.yMin);
    xMax = std::max(xMax, o.xMax), yMax = std::max(yMax, o.yMax);
}

int TextBlockRec::AddChild(TextBlockRec *child) {
    Grow(*child);
    children.push_back(child);
    return int(children.size());
}

TextBlockRec *TextBlockRec::LastLeaf() {
    TextBlockRec *b = this;
    while (!b->children.empty()) b = b->children.back();
    return b;
}

bool TextBlockRec::ContainsColumnGroup() const {
    if (orderKey > 0 && columnCount > 0) return true;
    for (const TextBlockRec *c : children)
        if (c->ContainsColumnGroup()) return true;
    return false;
}

bool SameStyle(const TextBlockRec &a, const TextBlockRec &b) {
    return a.dominantFont == b.dominantFont && std::trunc(a.dominantSize - b.dominantSize) == 0;
}

bool IsBeforeLine(double x0, double y0, double x1, double y1, double px, double py) {
    double h = std::fabs(x1 - x0), l = std::fabs(y1 - y0);
    if (Horizontalish(h, l)) return x1 > x0 ? py < y0 : y0 < py;
    if (Horizontalish(l, h)) return y1 > y0 ? px > x0 : px < x0;
    double c = (py - y0) * (x1 - x0) - (px - x0) * (y1 - y0);
    if (c < -kTinyCross) return true;
    return std::fabs(c) <= kTinyCross && ((px - x0) * (x1 - x0) < 0 || (py - y0) * (y1 - y0) < 0);
}

int CompareImageRects(const PageImageRect &ra, const PageImageRect &rb) {
    struct R {
        double x0, y0, x1, y1;
    } a{double(ra.xMin), double(ra.yMin), double(ra.xMax), double(ra.yMax)},
        b{double(rb.xMin), double(rb.yMin), double(rb.xMax), double(rb.yMax)};
    if (b.x0 > a.x1 || a.x0 > b.x1 || b.y0 > a.y1 || a.y0 > b.y1) {
        if (std::min(a.y1, b.y1) > std::max(a.y0, b.y0) || a.y0 == b.y0) return int(std::trunc(a.x0 - b.x0));
        return int(std::trunc(a.y0 - b.y0));
    }
    double areaA = (a.x1 - a.x0) * (a.y1 - a.y0), areaB = (b.x1 - b.x0) * (b.y1 - b.y0);
    if (areaA > areaB) {
        if (a.y0 - b.y0 > kImageSlack || a.x0 - b.x0 > kImageSlack) return 1;
        if (b.y1 - a.y1 > kImageSlack || b.x1 - a.x1 > kImageSlack) return -1;
    } else {
        if (b.y0 - a.y0 > kImageSlack || b.x0 - a.x0 > kImageSlack) return -1;
        if (a.y1 - b.y1 > kImageSlack || a.x1 - b.x1 > kImageSlack) return 1;
    }
    double ca = (a.y0 + a.y1) / 2, cb = (b.y0 + b.y1) / 2;
    if (ca != cb) return int(std::trunc(ca - cb));
    return int(std::trunc((a.x0 + a.x1) / 2 - (b.x0 + b.x1) / 2));
}

namespace {
// A block reached twice (it should not be) gives its words once.
int ReorderInto(std::vector<TextWordRec *> &newWords, std::vector<int32_t> &newIndex,
                const std::vector<TextWordRec *> &words, const std::vector<int32_t> &oldIndex, const BlockList &blocks,
                std::unordered_set<const TextBlockRec *> &seen) {
    int moved = 0;
    for (TextBlockRec *b : blocks) {
        if (!seen.insert(b).second) continue;
        if (b->HasChildren()) {
            moved += ReorderInto(newWords, newIndex, words, oldIndex, b->children, seen);
            continue;
        }
        if (b->firstLine < 0 || b->lastLine < 0) continue;
        int oldFirst = b->firstLine, oldLast = b->lastLine;
        b->firstLine = int(newIndex.size());
        b->lastLine = b->firstLine + (oldLast - oldFirst);
        for (int k = oldFirst; k <= oldLast; ++k) {
            newIndex.push_back(int32_t(newWords.size()));
            if (k < 0 || k >= int(oldIndex.size())) continue;
            int end = k + 1 < int(oldIndex.size()) ? oldIndex[size_t(k + 1)] : int(words.size());
            for (int i = oldIndex[size_t(k)]; i < end && i < int(words.size()); ++i) {
                if (!words[size_t(i)]) continue;
                newWords.push_back(words[size_t(i)]);
                ++moved;
            }
        }
    }
    return moved;
}
}  // namespace

int ReorderWordsByBlocks(std::vector<TextWordRec *> &newWords, std::vector<int32_t> &newIndex,
                         const std::vector<TextWordRec *> &words, const std::vector<int32_t> &oldIndex,
                         const BlockList &blocks) {
    std::unordered_set<const TextBlockRec *> seen;
    return ReorderInto(newWords, newIndex, words, oldIndex, blocks, seen);
}

int FlattenBlockTree(TextBlockRec *block, BlockList &leaves, BlockList &columns, int top, int column) {
    block->orderKey = top;
    block->columnNumber = column;
    if (block->HasChildren()) {
        int d = block->columnCount > 0 ? 1 : column;
        for (TextBlockRec *child : block->children) {
            int number = d;
            if (block->columnCount > 0 && child->columnNumber > 0) {
                columns.push_back(child);
                ++d;
            }
            FlattenBlockTree(child, leaves, columns, top, number);
        }
        return 0;
    }
    if (block->firstLine >= 0 && block->lastLine >= 0) leaves.push_back(block);
    return 0;
}

// Lines into line blocks, in line order.
static BlockList GroupLines(const CPDFTextExtractor &service, CTextPageCacheEntry &entry) {
    BlockList list;
    const PageWordArray &words = *entry.words;
    const std::vector<int32_t> &index = *entry.lineIndex;
    const bool raw = service.textMode != 0;
    const std::vector<int32_t> *regions = raw ? nullptr : entry.regionIds.get();
    const int lines = int(index.size());
    int first = 0;
    double sum = 0;
    int distances = 0;
    auto finish = [&](int last) {
        int end = last + 1 < lines ? index[size_t(last + 1)] : words.getLength();
        if (TextWordRec *w = words.getWord(end - 1)) w->flags |= TextWordRec::kBreaks;
        double pitch = kPitchScale * (distances > 1 ? sum / distances : sum);
        TextBlockRec *b = entry.blockStore.make(words, index, first, last, pitch);
        b->serial = int(list.size()) + 1;
        list.push_back(b);
    };
    for (int k = 1; k < lines; ++k) {
        TextWordRec *pf = words.getWord(index[size_t(k - 1)]);
        TextWordRec *pl = words.getWord(index[size_t(k)] - 1);
        TextWordRec *f = words.getWord(index[size_t(k)]);
        int endIdx = k + 1 < lines ? index[size_t(k + 1)] : words.getLength();
        TextWordRec *e = words.getWord(endIdx - 1);
        bool joins = true;
        if (pl && f && pf && e) {
            if (regions) {
                int ra = (*regions)[size_t(index[size_t(k - 1)])], rb = (*regions)[size_t(index[size_t(k)])];
                bool same =
                    service.perBeadRegions ? ra == rb : ra / kArticleRegionsPerThread == rb / kArticleRegionsPerThread;
                if (!same) {
                    pl->flags |= TextWordRec::kBreaks;
                    joins = false;
                }
            }
            if (joins && raw && ((pl->flags & TextWordRec::kBreaks) || (e->flags & TextWordRec::kBreaks)))
                joins = false;
            if (joins && (f->flags & TextWordRec::kVertical) != (pl->flags & TextWordRec::kVertical)) joins = false;
            if (joins && std::trunc(f->fontSize - pl->fontSize + 0.05) != 0) joins = false;
            if (joins && !(f->fontInfo == pf->fontInfo || e->fontInfo == pl->fontInfo || f->fontInfo == pl->fontInfo ||
                           e->fontInfo == pf->fontInfo))
                joins = false;
            if (joins && std::abs(f->angle - pl->angle) > 1) {
                pl->flags |= TextWordRec::kBreaks;
                joins = false;
            }
            double d = joins ? DistanceToLine(StartXOf(*pl), StartYOf(*pl), EndXOf(*pl), EndYOf(*pl), StartXOf(*f),
                                              StartYOf(*f))
                             : 0;
            if (joins && d > kMaxLineDistance * f->fontSize) joins = false;
            if (joins &&
                IsBeforeLine(StartXOf(*pl), StartYOf(*pl), EndXOf(*pl), EndYOf(*pl), StartXOf(*f), StartYOf(*f)))
                joins = false;
            if (joins && d < kOnBaseline * f->fontSize) {
                if (raw ||
                    NearAxisLength(EndXOf(*pl), EndYOf(*pl), StartXOf(*f), StartYOf(*f)) > kSameLineGap * pl->fontSize)
                    joins = false;
            }
            if (joins && raw && !LinesOverlap(*pf, *pl, *f, *e)) joins = false;
            if (joins && d > kOnBaseline * f->fontSize) {
                sum += d;
                ++distances;
            }
        }
        if (!joins) {
            finish(k - 1);
            first = k;
            sum = 0;
            distances = 0;
        }
    }
    if (lines > 0) finish(lines - 1);
    return list;
}

// Column groups over the list until none is found, then the merges and
// the order of what is left.
void OrderPlainBlocks(BlockList &list, TextBlockStore &store, int &serial, BlockList &obstacles, int &hint) {
    BlockList groups;
    ++serial;
    while (TextBlockRec *g = BuildColumnGroup(list, store, serial, obstacles)) {
        groups.push_back(g);
        hint = g->vertical ? 1 : std::max(hint, 0);
        ++serial;
    }
    if (!groups.empty()) {
        list.erase(std::remove_if(list.begin(), list.end(), [](TextBlockRec *b) { return b->orderKey > 0; }),
                   list.end());
        list.insert(list.end(), groups.begin(), groups.end());
    }
    MergeAdjacentBlocks(list, store, serial, true, false, kMergeAboveFactor, 0);
    MergeAdjacentBlocks(list, store, serial, false, true, kMergeBelowFactor, 0);
    OrderBlocks(list, store, serial, hint);
}

BlockList *CPDFTextExtractor::AnalyseBlocks(CTextPageCacheEntry *entry) {
    if (!analyseBlocks || !entry || entry->page < 1 || entry->page > pageCount || entry->topBlocks) return nullptr;
    if (entry->layout) {
        auto &rects = const_cast<std::vector<std::unique_ptr<PageImageRect>> &>(entry->layout->getImageRects());
        SafeMergeSort(rects, [](const auto &a, const auto &b) { return CompareImageRects(*a, *b); });
    }
    if (!entry->words || entry->WordCount() == 0) return nullptr;
    if (!entry->lineIndex) BuildLineIndex(entry->page, entry);
    BlockList list = GroupLines(*this, *entry);
    int serial = 0;
    BlockList obstacles;
    int hint = -1;
    if (textMode == 0) {
        bool articles = false;
        if (articleThreads && articleThreads->getCount() > 0)
            articles = OrderArticles(*this, *entry, list, serial, obstacles, hint);
        if (!articles) OrderPlainBlocks(list, entry->blockStore, serial, obstacles, hint);
    }
    std::vector<TextWordRec *> newWords;
    auto newIndex = std::make_unique<std::vector<int32_t>>();
    ReorderWordsByBlocks(newWords, *newIndex, entry->words->words, *entry->lineIndex, list);
    if (newWords.size() != entry->words->words.size()) {
        // Every line is in some block; should one be missed, its words
        // still stay on the page, one line each, after the others.
        std::unordered_set<TextWordRec *> seen(newWords.begin(), newWords.end());
        for (TextWordRec *w : entry->words->words) {
            if (seen.count(w)) continue;
            newIndex->push_back(int32_t(newWords.size()));
            newWords.push_back(w);
        }
    }
    entry->lineIndex = std::move(newIndex);
    entry->words->words = std::move(newWords);
    entry->blocks = std::make_unique<BlockList>();
    entry->columns = std::make_unique<BlockList>();
    for (size_t i = 0; i < list.size(); ++i) FlattenBlockTree(list[i], *entry->blocks, *entry->columns, int(i) + 1, 0);
    entry->topBlocks = std::make_unique<BlockList>(std::move(list));
    RunBreakPasses(*entry);
    return entry->topBlocks.get();
}
