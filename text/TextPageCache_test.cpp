#include "text/TextPageCache.h"

#include <gtest/gtest.h>

namespace {

// Entries without layouts are enough for the cache's bookkeeping.
std::unique_ptr<CTextPageCacheEntry> Entry(int page) { return std::make_unique<CTextPageCacheEntry>(nullptr, page); }

TEST(TextPageCache, KeepsTheTwentyMostRecentlyUsedPages) {
    CTextPageCache cache;
    for (int p = 1; p <= 20; ++p) cache.Insert(p, Entry(p));
    ASSERT_NE(cache.Lookup(1), nullptr);  // page 1 is now the most recent
    cache.Insert(21, Entry(21));
    EXPECT_EQ(cache.Count(), 20);
    EXPECT_NE(cache.Lookup(1), nullptr);
    EXPECT_EQ(cache.Lookup(2), nullptr);  // the least recently used went
    cache.Insert(22, Entry(22));
    EXPECT_EQ(cache.Lookup(3), nullptr);
}

TEST(TextPageCache, ReplacesRemovesAndEmpties) {
    CTextPageCache cache;
    CTextPageCacheEntry *first = cache.Insert(5, Entry(5));
    CTextPageCacheEntry *second = cache.Insert(5, Entry(5));
    EXPECT_NE(first, second);
    EXPECT_EQ(cache.Count(), 1);
    EXPECT_EQ(cache.Insert(6, nullptr), nullptr);
    std::unique_ptr<CTextPageCacheEntry> taken = cache.Remove(5);
    EXPECT_EQ(taken.get(), second);
    EXPECT_EQ(cache.Remove(5), nullptr);
    EXPECT_EQ(taken->page, 5);  // still alive: the caller owns it
    taken.reset();
    EXPECT_EQ(cache.RemoveAll(), 1);
    cache.Insert(7, Entry(7));
    EXPECT_EQ(cache.Lookup(7)->pageName, "7");
}

}  // namespace
