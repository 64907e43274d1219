#include "raster/T3GlyphCache.h"

#include <gtest/gtest.h>

namespace {
const double kIdentity[4] = {1, 0, 0, 1};
}

TEST(T3GlyphCache, AFullSetReplacesTheEarliestClaim) {
    T3CacheList *list = new T3CacheList();
    T3GlyphCache *cache = list->insert(ObjRef{5, 0}, kIdentity, true);
    // Codes 3, 11, 19, ... share set 3.
    for (int i = 0; i < T3GlyphCache::kWays; ++i) ASSERT_NE(cache->claim(3 + 8 * i, 0, 0, 2, 2, 4), nullptr);
    for (int i = 0; i < T3GlyphCache::kWays; ++i) EXPECT_NE(cache->lookup(3 + 8 * i), nullptr) << i;
    // Looking the first one up again does not save it.
    EXPECT_NE(cache->lookup(3), nullptr);
    T3CacheEntry *ninth = cache->claim(3 + 8 * 8, -1, -2, 3, 4, 12);
    ASSERT_NE(ninth, nullptr);
    EXPECT_EQ(cache->lookup(3), nullptr);
    EXPECT_EQ(cache->lookup(3 + 8 * 8), ninth);
    EXPECT_EQ(ninth->size, 12);
    EXPECT_NE(cache->lookup(11), nullptr);
    // Another set is untouched.
    EXPECT_EQ(cache->lookup(4), nullptr);
    cache->Delete();
    list->release();
}

TEST(T3GlyphCache, ListKeepsTheLatestEightFontsAndMatrices) {
    T3CacheList *list = new T3CacheList();
    list->getLock().lock();
    const double big[4] = {2, 0, 0, 2};
    T3GlyphCache *a = list->insert(ObjRef{5, 0}, kIdentity, false);
    T3GlyphCache *found = list->find(ObjRef{5, 0}, kIdentity);
    EXPECT_EQ(found, a);
    EXPECT_EQ(a->getRefCount(), 3);  // the list, the inserter and the finder
    found->Delete();
    EXPECT_EQ(list->find(ObjRef{5, 0}, big), nullptr);
    EXPECT_EQ(list->find(ObjRef{6, 0}, kIdentity), nullptr);
    for (int i = 0; i < T3CacheList::kMaxCaches; ++i) list->insert(ObjRef{10 + i, 0}, big, false)->Delete();
    EXPECT_EQ(list->getCount(), T3CacheList::kMaxCaches);
    // The first cache fell out of the list; its holder still has it.
    EXPECT_EQ(list->find(ObjRef{5, 0}, kIdentity), nullptr);
    EXPECT_EQ(a->getRefCount(), 1);
    a->Delete();
    T3GlyphBox box{0, -10, 500, 700};
    const T3GlyphBox *kept = list->internBox(5, 65, box);
    EXPECT_EQ(list->findBox(5, 65), kept);
    EXPECT_EQ(list->findBox(5, 66), nullptr);
    EXPECT_EQ(list->findBox(6, 65), nullptr);
    EXPECT_EQ(kept->ury, 700);
    list->getLock().unlock();
    list->release();
}
