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

CTextSelection *CTextPageCacheEntry::SelectAll() const {
    if (WordCount() == 0 || LineCount() == 0) return nullptr;
    auto *sel = new CTextSelection(page);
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
    return *it->second;
}

CTextPageCacheEntry *CTextPageCache::Insert(int page, CTextPageCacheEntry *entry) {
    Remove(page, true);
    if (!entry) return nullptr;
    recent.push_front(entry);
    byPage[page] = recent.begin();
    Trim();
    return entry;
}

int CTextPageCache::Remove(int page, bool del) {
    auto it = byPage.find(page);
    if (it == byPage.end()) return 0;
    CTextPageCacheEntry *entry = *it->second;
    recent.erase(it->second);
    byPage.erase(it);
    if (del) delete entry;
    return 1;
}

int CTextPageCache::RemoveAll() {
    for (CTextPageCacheEntry *e : recent) delete e;
    recent.clear();
    byPage.clear();
    return 1;
}

int CTextPageCache::Trim() {
    int evicted = 0;
    if (capacity <= 0) return 0;
    while (int(recent.size()) > capacity) {
        Unlink(recent.back(), true);
        ++evicted;
    }
    return evicted;
}

void CTextPageCache::Unlink(CTextPageCacheEntry *entry, bool del) {
    for (auto it = byPage.begin(); it != byPage.end(); ++it) {
        if (*it->second != entry) continue;
        recent.erase(it->second);
        byPage.erase(it);
        break;
    }
    if (del) delete entry;
}
