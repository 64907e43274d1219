// The page text service: extraction into cache entries and the line index.
#include "text/PDFTextExtractor.h"

#include <cmath>
#include <unordered_map>

#include "core/PDFValue.h"
#include "core/Stream.h"
#include "core/TBox.h"
#include "document/ArticleThread.h"
#include "document/DocCatalog.h"
#include "document/DocPage.h"
#include "document/EngineDocument.h"
#include "text/PageTextSupport.h"
#include "text/TextGeometry.h"
#include "text/TextOutputDev.h"

namespace {
constexpr double kDPI = 72;
constexpr double kPi = 3.14159265358979323846;
constexpr double kSameLineShare = 0.5;  // of the larger size, off the previous word's line
constexpr double kRawRiseMin = -0.5;    // raw order: baseline change per size that stays on a group
constexpr double kRawRiseMax = 0.3;
constexpr double kRawLineGap = 1.5;     // raw order: a gap of 1.5 sizes breaks the line
constexpr double kRawSmallShare = 0.5;  // raw order: sizes this different with a drop
constexpr double kRawSmallDrop = 0.05;
constexpr double kRawTouch = 0.01;        // raw order: words this close touch
constexpr double kSizeChangeGap = 0.101;  // reading order: gap after a size change that breaks
constexpr double kSizeChangeRatio = 2;
// Words of one line that are this close (of the first one's size) and not
// parted by a space glyph touch: no space between them ("mc" and a raised
// "2", a citation mark).
constexpr double kTouchShare = 0.1;
// Where the font or size changes the word ended without the layout weighing
// the gap; an italic correction or a tight bracket is narrower than this.
constexpr double kTouchShareAtFontChange = 0.15;

// Coordinates of a point in the frame of a group's first word.
struct Frame {
    double x0, y0, c = 1, s = 0;
    Frame(const TextWordRec &w) : x0(w.xs[0]), y0(w.ys[0]) {
        if (w.angle != 0) {
            double t = w.angle * kPi / 180;
            while (t > kPi) t -= 2 * kPi;
            while (t <= -kPi) t += 2 * kPi;
            c = std::cos(t);
            s = std::sin(t);
        }
    }
    double u(double px, double py) const { return c * (px - x0) + s * (py - y0); }
    double v(double px, double py) const { return -s * (px - x0) + c * (py - y0); }
};

double CentreX(const TextWordRec &w) { return (w.ascentXs[0] + w.descentXs[0]) / 2; }
double CentreY(const TextWordRec &w) { return (w.ascentYs[0] + w.descentYs[0]) / 2; }
double TouchShare(const TextWordRec &p, const TextWordRec &w) {
    return p.fontInfo == w.fontInfo && p.fontSize == w.fontSize ? kTouchShare : kTouchShareAtFontChange;
}

int RoundedSize(double size) { return int(std::trunc(size * 100 + 0.5)); }

// Offset of p from the baseline of word g (negative above it for
// left-to-right text).
double BaselineOffset(const TextWordRec &g, double px, double py) {
    double ax = StartXOf(g), ay = StartYOf(g), dx = EndXOf(g) - ax, dy = EndYOf(g) - ay;
    switch (AxisClass(dx, dy)) {
        case kTextAxisHorizontal: return dx > 0 ? py - ay : ay - py;
        case kTextAxisVertical: return dy > 0 ? px - ax : ax - px;
        default: break;
    }
    double phi = TAngle::FromVector(dx, dy).radians;
    return std::cos(phi) * (py - ay) - std::sin(phi) * (px - ax);
}

bool SameRegion(const std::vector<int32_t> *regions, bool perBead, int a, int b) {
    if (!regions) return true;
    int ra = (*regions)[size_t(a)], rb = (*regions)[size_t(b)];
    return perBead ? ra == rb : ra / kArticleRegionsPerThread == rb / kArticleRegionsPerThread;
}

// Holds the engine document's lock for one extraction.
class DocumentLockHolder {
public:
    explicit DocumentLockHolder(EngineDocument *d) : doc(d) { doc->lock(); }
    ~DocumentLockHolder() { doc->unlock(); }
    DocumentLockHolder(const DocumentLockHolder &) = delete;
    DocumentLockHolder &operator=(const DocumentLockHolder &) = delete;

private:
    EngineDocument *doc;
};
}  // namespace

CPDFTextExtractor::CPDFTextExtractor() = default;

CPDFTextExtractor::~CPDFTextExtractor() { Shutdown(); }

void CPDFTextExtractor::Init(EngineDocument *doc) {
    std::lock_guard<std::recursive_mutex> hold(lock);
    document = doc;
    pageCount = doc ? doc->getPageCount() : 0;
    device.reset();
    cache.reset();
    pendingEntry.reset();
    articleThreads = nullptr;
    analyseBlocks = 1;
    textMode = 0;
    perBeadRegions = true;
    useOpLists = 0;
}

void CPDFTextExtractor::Shutdown() {
    std::lock_guard<std::recursive_mutex> hold(lock);
    device.reset();
    cache.reset();
    pendingEntry.reset();
    document = nullptr;
    pageCount = 0;
}

int CPDFTextExtractor::ResetCache() {
    std::lock_guard<std::recursive_mutex> hold(lock);
    if (cache) cache->RemoveAll();
    cache.reset();
    pendingEntry.reset();
    pageCount = document ? document->getPageCount() : 0;
    return 1;
}

void CPDFTextExtractor::SetTextMode(int mode) {
    bool changed = false;
    {
        std::lock_guard<std::recursive_mutex> hold(lock);
        if (analyseBlocks == 0) {
            analyseBlocks = 1;
            changed = true;
        }
        if (mode != textMode) {
            textMode = mode;
            changed = true;
        }
    }
    if (changed) ResetCache();
}

void CPDFTextExtractor::SetArticleThreads(const ArticleThreadList *threads) {
    std::lock_guard<std::recursive_mutex> hold(lock);
    articleThreads = threads;
}

void CPDFTextExtractor::MakeDevice() {
    device = std::make_unique<TextOutputDev>();
    device->setXRef(document->getXRef());
}

std::unique_ptr<CTextPageCacheEntry> CPDFTextExtractor::Extract(int page, bool opList) {
    DocPage *p = document->getCatalog() ? document->getCatalog()->getPage(page) : nullptr;
    if (!p) return nullptr;
    DocumentLockHolder hold(document);
    ++extractions;
    // -1 interprets the content directly; 0 replays the page's recorded
    // operator list and interprets the content when none can be had, so a
    // page whose list fails is never taken for an empty page.
    p->displaySlice(device.get(), 0, 0, 0, 0, -1, -1, false, 1, 0, opList ? 0 : -1, nullptr, nullptr, kDPI, kDPI);
    if (document->getPageStreamStatus(page) < 0) return nullptr;
    return std::make_unique<CTextPageCacheEntry>(device->takeTextLayout(), page);
}

CTextPageCacheEntry *CPDFTextExtractor::LockPageText(int page, bool keep, bool analyse, bool mergeRuns) {
    bool locked = false;
    return LockPageText(page, keep, analyse, mergeRuns, &locked);
}

CTextPageCacheEntry *CPDFTextExtractor::LockPageText(int page, bool keep, bool analyse, bool mergeRuns, bool *locked) {
    *locked = false;
    if (page < 1 || page > pageCount) return nullptr;
    lock.lock();
    *locked = true;
    if (!document || document->getPageStreamStatus(page) < 0) return nullptr;
    if (!device) MakeDevice();
    if (!device->isOk()) {
        if (cache) cache->RemoveAll();
        pendingEntry.reset();
        return nullptr;
    }
    if (!cache) cache = std::make_unique<CTextPageCache>();
    if (CTextPageCacheEntry *hit = cache->Lookup(page)) {
        if (analyse) {
            if (!hit->lineIndex) BuildLineIndex(page, hit);
            if (!hit->topBlocks) AnalyseBlocks(hit);
        }
        return hit;
    }
    PageTextLayout *layout = device->getTextLayout();
    layout->rawOrder = textMode;
    if (!mergeRuns) layout->mergeRuns = 0;
    std::unique_ptr<CTextPageCacheEntry> entry = Extract(page, keep && useOpLists == 1);
    layout = device->getTextLayout();
    layout->mergeRuns = 1;
    if (!entry) return nullptr;
    if (analyse) {
        BuildLineIndex(page, entry.get());
        AnalyseBlocks(entry.get());
    }
    if (keep) return cache->Insert(page, std::move(entry));
    pendingEntry = std::move(entry);
    return pendingEntry.get();
}

void CPDFTextExtractor::KeepPending(const CTextPageCacheEntry *entry) {
    if (!entry || pendingEntry.get() != entry || !cache) return;
    const int page = pendingEntry->page;
    cache->Insert(page, std::move(pendingEntry));
}

int CPDFTextExtractor::ReleasePending() {
    pendingEntry.reset();
    lock.unlock();
    return 0;
}

std::unique_ptr<CTextPageCacheEntry> CPDFTextExtractor::ExtractPageText(int page, bool fromCache) {
    if (page < 1 || page > pageCount || !document || document->getPageStreamStatus(page) < 0) return nullptr;
    std::lock_guard<std::recursive_mutex> hold(lock);
    if (!device) MakeDevice();
    if (fromCache && cache) {
        if (std::unique_ptr<CTextPageCacheEntry> hit = cache->Remove(page)) return hit;
    }
    if (!device->isOk()) return nullptr;
    std::unique_ptr<CTextPageCacheEntry> entry = Extract(page, false);
    if (!entry) return nullptr;
    BuildLineIndex(page, entry.get());
    if (fromCache) AnalyseBlocks(entry.get());
    return entry;
}

int CPDFTextExtractor::InvalidatePage(int page) {
    if (page < 1 || page > pageCount) return 0;
    std::lock_guard<std::recursive_mutex> hold(lock);
    if (cache) cache->Remove(page);
    return 0;
}

std::vector<int32_t> CPDFTextExtractor::RegionsOf(int page, const PageWordArray &words) const {
    std::vector<int32_t> ids(size_t(words.getLength()), -1);
    DocCatalog *catalog = document->getCatalog();
    const ObjRef *ref = catalog ? catalog->getPageRef(page) : nullptr;
    double crop[4];
    int rotation = 0;
    if (!ref || !PageBox(page, crop, &rotation)) return ids;
    struct Region {
        double x0, y0, x1, y1;
        int id;
    };
    std::vector<Region> regions;
    for (int t = 0; t < articleThreads->getCount(); ++t) {
        const ArticleThread *thread = articleThreads->getThread(t);
        for (int b = 0; b < thread->getBeadCount(); ++b) {
            const ArticleBead *bead = thread->getBead(b);
            if (bead->pageRef.num != ref->num) continue;
            double u0, v0, u1, v1;
            UserToPageDisplayPoint(crop, rotation, bead->x1, bead->y1, &u0, &v0);
            UserToPageDisplayPoint(crop, rotation, bead->x2, bead->y2, &u1, &v1);
            regions.push_back({std::min(u0, u1), std::min(v0, v1), std::max(u0, u1), std::max(v0, v1),
                               t * kArticleRegionsPerThread + b});
        }
    }
    for (int i = 0; i < words.getLength(); ++i) {
        const TextWordRec *w = words.getWord(i);
        for (const Region &r : regions) {
            if (w->xMin >= r.x0 && w->yMin >= r.y0 && w->xMax <= r.x1 && w->yMax <= r.y1) {
                ids[size_t(i)] = r.id;
                break;
            }
        }
    }
    return ids;
}

std::vector<int32_t> *CPDFTextExtractor::BuildLineIndex(int page, CTextPageCacheEntry *entry) {
    if (page < 1 || page > pageCount || !entry || !entry->words) return nullptr;
    auto index = std::make_unique<std::vector<int32_t>>();
    const PageWordArray &words = *entry->words;
    const int n = words.getLength();
    if (textMode == 0 && articleThreads && articleThreads->getCount() > 0)
        entry->regionIds = std::make_unique<std::vector<int32_t>>(RegionsOf(page, words));
    const std::vector<int32_t> *regions = entry->regionIds.get();
    const bool raw = textMode != 0;
    int g = 0;
    while (g < n) {
        TextWordRec *first = words.getWord(g);
        Frame frame(*first);
        // Grouping: the words that follow on the first word's line.
        int t = g;
        double vPrev = frame.v(EndXOf(*first), EndYOf(*first));
        while (t + 1 < n) {
            const TextWordRec &e = *words.getWord(t);
            const TextWordRec &o = *words.getWord(t + 1);
            if (!SameRegion(regions, perBeadRegions, t, t + 1)) break;
            if (std::abs(o.angle - e.angle) > 1) break;
            if (raw) {
                double vs = frame.v(StartXOf(o), StartYOf(o));
                double ve = frame.v(EndXOf(o), EndYOf(o));
                bool ok = true;
                if (vs != 0) {
                    double rise = (ve - vPrev) / std::max(e.fontSize, o.fontSize);
                    ok = rise >= kRawRiseMin && rise <= kRawRiseMax;
                }
                vPrev = ve;
                if (!ok) break;
            } else {
                double cx = CentreX(e), cy = CentreY(e);
                double d = DistanceToLine(cx, cy, cx + EndXOf(e) - StartXOf(e), cy + EndYOf(e) - StartYOf(e),
                                          CentreX(o), CentreY(o));
                if (!(d < kSameLineShare * std::max(e.fontSize, o.fontSize))) break;
            }
            ++t;
        }
        // The size with the most characters, the first to reach it on a tie.
        std::unordered_map<int, int> sizes;
        int dominant = 0, dominantCount = 0;
        for (int i = g; i <= t; ++i) {
            const TextWordRec &w = *words.getWord(i);
            int &c = sizes[RoundedSize(w.fontSize)];
            c += w.count;
            if (c > dominantCount) {
                dominantCount = c;
                dominant = RoundedSize(w.fontSize);
            }
        }
        if (t > g && first->count == 1 && RoundedSize(first->fontSize) > dominant &&
            sizes[RoundedSize(first->fontSize)] == 1) {
            const TextWordRec &next = *words.getWord(g + 1);
            if (BaselineOffset(*first, StartXOf(next), StartYOf(next)) < -next.fontSize) {
                // A drop capital: a line of its own.
                index->push_back(g);
                first->flags |= TextWordRec::kLineEnd;
                ++g;
                continue;
            }
        }
        index->push_back(g);
        double uPrev = frame.u(EndXOf(*first), EndYOf(*first));
        vPrev = frame.v(EndXOf(*first), EndYOf(*first));
        bool marked = false;
        for (int i = g + 1; i <= t; ++i) {
            TextWordRec &p = *words.getWord(i - 1);
            TextWordRec &w = *words.getWord(i);
            double du = frame.u(StartXOf(w), StartYOf(w)) - uPrev;
            double dv = frame.v(StartXOf(w), StartYOf(w)) - vPrev;
            double mn = std::min(p.fontSize, w.fontSize), mx = std::max(p.fontSize, w.fontSize);
            bool newLine = uPrev > frame.u(EndXOf(w), EndYOf(w));
            if (!newLine) {
                if (raw)
                    newLine = du >= kRawLineGap * mn || (mn / mx < kRawSmallShare && dv > kRawSmallDrop * mn);
                else
                    newLine = std::trunc(p.fontSize - w.fontSize + 0.05) != 0 && du > kSizeChangeGap * w.fontSize &&
                              mx / mn > kSizeChangeRatio && p.count > 1;
            }
            if (newLine) {
                p.flags |= TextWordRec::kLineEnd;
                index->push_back(i);
                if (raw) {
                    p.flags |= TextWordRec::kBreaks;
                    marked = true;
                }
            } else if ((p.flags & TextWordRec::kSpaceAfter) && !(p.flags & TextWordRec::kSpaceGlyph) &&
                       (raw ? du <= kRawTouch : du <= TouchShare(p, w) * p.fontSize)) {
                p.flags &= uint16_t(~TextWordRec::kSpaceAfter);
                w.flags &= uint16_t(~TextWordRec::kSpaceBefore);
            }
            uPrev = frame.u(EndXOf(w), EndYOf(w));
            vPrev = frame.v(EndXOf(w), EndYOf(w));
        }
        TextWordRec &last = *words.getWord(t);
        last.flags |= TextWordRec::kLineEnd;
        if (marked) last.flags |= TextWordRec::kBreaks;
        g = t + 1;
    }
    entry->lineIndex = std::move(index);
    return entry->lineIndex.get();
}
