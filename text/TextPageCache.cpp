#include "text/TextPageCache.h"

#include "text/TextSelection.h"

namespace {

// What the allocator adds to each block it hands out.
constexpr int64_t kAllocOverhead = 16;

template <typename T>
int64_t VectorBytes(const std::vector<T> &v) {
    return v.capacity() ? int64_t(v.capacity() * sizeof(T)) + kAllocOverhead : 0;
}

int64_t WordBytes(const TextWordRec &w) {
    return int64_t(sizeof(TextWordRec)) + kAllocOverhead + VectorBytes(w.xs) + VectorBytes(w.ys) +
           VectorBytes(w.descentXs) + VectorBytes(w.descentYs) + VectorBytes(w.ascentXs) + VectorBytes(w.ascentYs) +
           VectorBytes(w.codes) + VectorBytes(w.charPos) + VectorBytes(w.text);
}

}  // namespace

CTextPageCacheEntry::CTextPageCacheEntry(std::unique_ptr<PageTextLayout> l, int pageA)
    : layout(std::move(l)), page(pageA), pageName(std::to_string(pageA)) {
    if (layout) words = std::make_unique<PageWordArray>(*layout);
}

// The word array refers to the layout's words: it goes first.
CTextPageCacheEntry::~CTextPageCacheEntry() {
    lineIndex.reset();
    words.reset();
    layout.reset();
}

int64_t CTextPageCacheEntry::HeldBytes() const {
    int64_t n = int64_t(sizeof(*this)) + int64_t(pageName.capacity());
    // Every word of the layout is in the word array (the block analysis
    // only reorders it).
    if (words) {
        n += VectorBytes(words->words);
        for (const TextWordRec *w : words->words) n += WordBytes(*w);
    }
    if (layout) {
        n += int64_t(sizeof(PageTextLayout)) + VectorBytes(layout->getFonts()) + VectorBytes(layout->getImageRects());
        for (const auto &f : layout->getFonts())
            n += int64_t(sizeof(PageFontInfo) + f->name.capacity() + f->collection.capacity()) + kAllocOverhead;
        n += int64_t(layout->getImageRects().size()) * int64_t(sizeof(PageImageRect) + kAllocOverhead);
    }
    if (lineIndex) n += VectorBytes(*lineIndex);
    if (regionIds) n += VectorBytes(*regionIds);
    for (const BlockList *list : {blocks.get(), columns.get(), topBlocks.get()})
        if (list) n += VectorBytes(*list);
    // Each block is in one parent's children.
    n += int64_t(blockStore.count()) * int64_t(sizeof(TextBlockRec) + sizeof(void *) * 2 + 2 * kAllocOverhead);
    return n;
}

std::unique_ptr<CTextSelection> CTextPageCacheEntry::SelectAll() const {
    if (WordCount() == 0 || LineCount() == 0) return nullptr;
    auto sel = std::make_unique<CTextSelection>(page);
    for (int k = 0; k < LineCount(); ++k) {
        int first = LineStart(k), last = LineEnd(k) - 1;
        if (last < first) continue;
        sel->AddRange(first, 0, last, Word(last)->count);
    }
    return sel;
}

TextBlockRec *CTextPageCacheEntry::GetBlock(int index) const {
    if (!topBlocks || topBlocks->empty() || !blocks || index < 0 || index >= int(blocks->size())) return nullptr;
    return (*blocks)[size_t(index)];
}

CTextPageCache::~CTextPageCache() { RemoveAll(); }

CTextPageCacheEntry *CTextPageCache::Lookup(int page) {
    auto it = byPage.find(page);
    if (it == byPage.end()) return nullptr;
    recent.splice(recent.begin(), recent, it->second);
    return it->second->get();
}

CTextPageCacheEntry *CTextPageCache::Insert(int page, std::unique_ptr<CTextPageCacheEntry> entry) {
    Remove(page);
    if (!entry) return nullptr;
    CTextPageCacheEntry *kept = entry.get();
    kept->cachedBytes = kept->HeldBytes();
    byteTotal += kept->cachedBytes;
    recent.push_front(std::move(entry));
    byPage[page] = recent.begin();
    Trim();
    return kept;
}

std::unique_ptr<CTextPageCacheEntry> CTextPageCache::Remove(int page) {
    auto it = byPage.find(page);
    if (it == byPage.end()) return nullptr;
    std::unique_ptr<CTextPageCacheEntry> entry = std::move(*it->second);
    byteTotal -= entry->cachedBytes;
    recent.erase(it->second);
    byPage.erase(it);
    return entry;
}

int CTextPageCache::RemoveAll() {
    recent.clear();
    byPage.clear();
    byteTotal = 0;
    return 1;
}

int CTextPageCache::Trim() {
    int evicted = 0;
    auto over = [&] {
        const int count = int(recent.size());
        return (capacity > 0 && count > capacity) || (byteLimit > 0 && byteTotal > byteLimit && count > kSpared);
    };
    while (over()) {
        Unlink(recent.back().get());
        ++evicted;
    }
    return evicted;
}

void CTextPageCache::Unlink(const CTextPageCacheEntry *entry) {
    for (auto it = byPage.begin(); it != byPage.end(); ++it) {
        if (it->second->get() != entry) continue;
        byteTotal -= entry->cachedBytes;
        recent.erase(it->second);
        byPage.erase(it);
        break;
    }
}
