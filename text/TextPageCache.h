#pragma once
// One page's extracted text (layout, word array, line index and the block
// analysis's results) and the cache of recent pages that holds such
// entries. Both are used under the page text service's lock only.
#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "text/PageTextLayout.h"
#include "text/PageWordArray.h"
#include "text/TextBlockRec.h"

class CTextSelection;

class CTextPageCacheEntry {
public:
    CTextPageCacheEntry(std::unique_ptr<PageTextLayout> layout, int page);
    virtual ~CTextPageCacheEntry();
    CTextPageCacheEntry(const CTextPageCacheEntry &) = delete;
    CTextPageCacheEntry &operator=(const CTextPageCacheEntry &) = delete;

    // One range per line, without boxes or text; none without lines.
    std::unique_ptr<CTextSelection> SelectAll() const;
    TextBlockRec *GetBlock(int index) const;
    int WordCount() const { return words ? words->getLength() : 0; }
    TextWordRec *Word(int i) const { return words ? words->getWord(i) : nullptr; }
    bool Analysed() const { return topBlocks != nullptr; }
    int LineCount() const { return lineIndex ? int(lineIndex->size()) : 0; }
    // The words [first, end) of line k of the line index.
    int LineStart(int k) const { return (*lineIndex)[size_t(k)]; }
    int LineEnd(int k) const { return k + 1 < LineCount() ? (*lineIndex)[size_t(k + 1)] : WordCount(); }
    // Bytes the entry holds now: its words with their characters' edges,
    // codes and text, the indexes and the blocks, with the allocator's
    // overhead of each allocation.
    int64_t HeldBytes() const;

    std::unique_ptr<PageTextLayout> layout;
    std::unique_ptr<PageWordArray> words;
    std::unique_ptr<std::vector<int32_t>> lineIndex;
    int32_t page;
    std::string pageName;
    std::unique_ptr<std::vector<int32_t>> regionIds;
    std::unique_ptr<BlockList> blocks;
    std::unique_ptr<BlockList> columns;
    std::unique_ptr<BlockList> topBlocks;
    TextBlockStore blockStore;
    // What HeldBytes said when the entry was cached.
    int64_t cachedBytes = 0;
};

// Up to kCapacity pages and kByteLimit bytes, least recently used first
// out; the kSpared most recent pages stay whatever their size.
class CTextPageCache {
public:
    static constexpr int kCapacity = 20;
    // A full page of body text (60 lines, some 5,300 characters) holds
    // about 0.9 MB of words (bench_text_page: each character keeps six edges
    // in doubles), so twenty such pages fit; a dense page (a map, a table of
    // figures) holds several MB, and twenty of those took over 100 MB.
    static constexpr int64_t kByteLimit = int64_t(32) << 20;
    // Callers may use the entries of the last pages they asked for at once
    // (a selection or a search hit across a page break): those are never
    // evicted for their bytes.
    static constexpr int kSpared = 2;

    CTextPageCache() = default;
    virtual ~CTextPageCache();
    CTextPageCache(const CTextPageCache &) = delete;
    CTextPageCache &operator=(const CTextPageCache &) = delete;

    CTextPageCacheEntry *Lookup(int page);
    CTextPageCacheEntry *Insert(int page, std::unique_ptr<CTextPageCacheEntry> entry);
    // The page's entry, taken out of the cache; null when it was not cached.
    std::unique_ptr<CTextPageCacheEntry> Remove(int page);
    int RemoveAll();
    int Trim();
    // Drops the entry from the cache and deletes it.
    void Unlink(const CTextPageCacheEntry *entry);
    int Count() const { return int(recent.size()); }
    // The entries' bytes as measured when each was cached.
    int64_t Bytes() const { return byteTotal; }

    int32_t capacity = kCapacity;
    // 0 or less: no byte limit.
    int64_t byteLimit = kByteLimit;

private:
    // Most recently used first; the cache owns the entries.
    std::list<std::unique_ptr<CTextPageCacheEntry>> recent;
    std::unordered_map<int, std::list<std::unique_ptr<CTextPageCacheEntry>>::iterator> byPage;
    int64_t byteTotal = 0;
};
