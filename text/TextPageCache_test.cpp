#include "text/TextPageCache.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Entries without layouts are enough for the cache's bookkeeping.
std::unique_ptr<CTextPageCacheEntry> Entry(int page) { return std::make_unique<CTextPageCacheEntry>(nullptr, page); }

// A page of lines of five-letter words with gaps between them.
std::unique_ptr<CTextPageCacheEntry> TextPage(int page, int lines, int wordsPerLine) {
    auto layout = std::make_unique<PageTextLayout>(1);
    layout->beginPage(600, 800);
    layout->updateFont(PageFontInfo(), 4);
    for (int l = 0; l < lines; ++l) {
        double x = 10;
        for (int w = 0; w < wordsPerLine; ++w, x += 10)
            for (int i = 0; i < 5; ++i, x += 2) {
                TextCharRec c;
                c.x = x;
                c.y = 10 + l * 5;
                c.dx = 2;
                c.ascentY = -3;
                c.descentY = 1;
                uint32_t v = 'a' + uint32_t(i);
                layout->addChar(c, v, 1, &v, 1);
            }
    }
    layout->finishPage();
    return std::make_unique<CTextPageCacheEntry>(std::move(layout), page);
}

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

// Dense pages (some 2.5 MB of words each) are held to the byte limit, not
// to twenty of them; the newest stay whatever their size.
TEST(TextPageCache, DensePagesAreHeldToTheByteLimit) {
    const int64_t dense = TextPage(0, 150, 20)->HeldBytes();
    EXPECT_GT(dense, 150 * 20 * 5 * 60);  // six edges in doubles a letter, and more
    CTextPageCache cache;
    for (int p = 1; p <= 20; ++p) {
        cache.Insert(p, TextPage(p, 150, 20));
        EXPECT_LE(cache.Bytes(), std::max(CTextPageCache::kByteLimit, CTextPageCache::kSpared * dense));
    }
    EXPECT_LT(cache.Count(), 20);
    EXPECT_NE(cache.Lookup(20), nullptr);
    EXPECT_NE(cache.Lookup(19), nullptr);
    EXPECT_EQ(cache.Lookup(1), nullptr);
    // Sparse pages still fill the twenty by count, and the total follows
    // every removal.
    for (int p = 21; p <= 45; ++p) cache.Insert(p, TextPage(p, 2, 2));
    EXPECT_EQ(cache.Count(), 20);
    cache.Remove(45);
    cache.Unlink(cache.Lookup(44));
    int64_t sum = 0;
    for (int p = 21; p <= 45; ++p)
        if (const CTextPageCacheEntry *e = cache.Lookup(p)) sum += e->cachedBytes;
    EXPECT_EQ(cache.Bytes(), sum);
    cache.RemoveAll();
    EXPECT_EQ(cache.Bytes(), 0);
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
