#include "text/TextPageCache.h"

#include "text/TextSelection.h"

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
    recent.push_front(std::move(entry));
    byPage[page] = recent.begin();
    Trim();
    return kept;
}

std::unique_ptr<CTextPageCacheEntry> CTextPageCache::Remove(int page) {
    auto it = byPage.find(page);
    if (it == byPage.end()) return nullptr;
    std::unique_ptr<CTextPageCacheEntry> entry = std::move(*it->second);
    recent.erase(it->second);
    byPage.erase(it);
    return entry;
}

int CTextPageCache::RemoveAll() {
    recent.clear();
    byPage.clear();
    return 1;
}

int CTextPageCache::Trim() {
    int evicted = 0;
    if (capacity <= 0) return 0;
    while (int(recent.size()) > capacity) {
        Unlink(recent.back().get());
        ++evicted;
    }
    return evicted;
}

void CTextPageCache::Unlink(const CTextPageCacheEntry *entry) {
    for (auto it = byPage.begin(); it != byPage.end(); ++it) {
        if (it->second->get() != entry) continue;
        recent.erase(it->second);
        byPage.erase(it);
        break;
    }
}
