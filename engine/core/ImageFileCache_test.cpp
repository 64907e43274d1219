#include "core/ImageFileCache.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/CachedBlockStream.h"
#include "core/FileBlockCache.h"
#include "core/PtrList.h"
#include "core/StrHash.h"
#include "support/TempDir.h"

using tavro::test::TempDir;

namespace {

// The renderer's side: lookups that refresh an entry's place.
class TestCache : public CImageFileCache {
public:
    using CImageFileCache::CImageFileCache;

    CImageFileCacheEntry *find(const char *key) {
        std::lock_guard<std::recursive_mutex> g(lock);
        StrHashNode *node = keyTable->findNodeCStr(key, nullptr);
        if (!node) return nullptr;
        for (int i = 0; i < recency->getLength(); ++i)
            if (recency->get(i) == node->key) {
                recency->insert(0, recency->remove(i));
                break;
            }
        return static_cast<CImageFileCacheEntry *>(node->value);
    }
    bool has(const char *key) const { return keyTable->lookupCStr(key) != nullptr; }
    int count() const { return keyTable->getLength(); }
    int listLength() const { return recency->getLength(); }
    CFileBlockCache *getStore() { return store.get(); }
};

std::string Pixels(int bytes, char seed) {
    std::string p(static_cast<size_t>(bytes), '\0');
    for (int i = 0; i < bytes; ++i) p[i] = static_cast<char>(seed + i * 7);
    return p;
}

std::string ReadBack(CImageFileCacheEntry *e) {
    std::string out(static_cast<size_t>(e->rowSize) * e->height, '\0');
    e->stream->seekTo(0);
    int n = e->stream->readBlock(&out[0], static_cast<int>(out.size()));
    out.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return out;
}

TEST(ImageFileCache, KeepsPixelsAndRefusesAPresentKey) {
    TempDir dir;
    TestCache cache(dir.path().c_str(), 10, 4, CFileBlockCache::CipherNone, 0);
    std::string a = Pixels(30000, 1);
    CImageFileCacheEntry *e = cache.addImage("P-1", a.data(), 100, 100, 300, 24);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->width, 100);
    EXPECT_EQ(e->bitsPerPixel, 24);
    EXPECT_EQ(cache.addImage("P-1", Pixels(300, 9).data(), 10, 1, 300, 24), nullptr);
    EXPECT_EQ(ReadBack(cache.find("P-1")), a);
    EXPECT_EQ(cache.count(), 1);
}

TEST(ImageFileCache, EvictsLeastRecentlyUsedOverTheEntryLimit) {
    TempDir dir;
    TestCache cache(dir.path().c_str(), 3, 16, CFileBlockCache::CipherNone, 0);
    std::string p = Pixels(1000, 3);
    for (const char *k : {"A", "B", "C"}) ASSERT_TRUE(cache.addImage(k, p.data(), 10, 10, 100, 8));
    cache.find("A");  // B is now the least recently used
    ASSERT_TRUE(cache.addImage("D", p.data(), 10, 10, 100, 8));
    EXPECT_EQ(cache.count(), 3);
    EXPECT_FALSE(cache.has("B"));
    for (const char *k : {"A", "C", "D"}) EXPECT_TRUE(cache.has(k)) << k;
    ASSERT_TRUE(cache.addImage("E", p.data(), 10, 10, 100, 8));
    EXPECT_FALSE(cache.has("C"));
    EXPECT_EQ(cache.listLength(), 3);
}

TEST(ImageFileCache, ZeroMaximumNeverEvicts) {
    TempDir dir;
    TestCache cache(dir.path().c_str(), 0, 2, CFileBlockCache::CipherNone, 1);
    std::string p = Pixels(300000, 5);
    for (int i = 0; i < 12; ++i)
        ASSERT_TRUE(cache.addImage(("K" + std::to_string(i)).c_str(), p.data(), 100, 1000, 300, 24));
    EXPECT_EQ(cache.count(), 12);
    EXPECT_EQ(ReadBack(cache.find("K0")), p);
}

TEST(ImageFileCache, ByteLimitKeepsTheNewestEvenWhenLarger) {
    TempDir dir;
    TestCache cache(dir.path().c_str(), 10, 8, CFileBlockCache::CipherNone, 1);
    std::string small = Pixels(100000, 1);
    std::string big = Pixels(1500000, 2);
    ASSERT_TRUE(cache.addImage("S1", small.data(), 100, 1000, 100, 8));
    ASSERT_TRUE(cache.addImage("S2", small.data(), 100, 1000, 100, 8));
    ASSERT_TRUE(cache.addImage("BIG", big.data(), 1500, 1000, 1500, 8));
    EXPECT_EQ(cache.count(), 1);
    EXPECT_TRUE(cache.has("BIG"));
    EXPECT_EQ(ReadBack(cache.find("BIG")), big);
    ASSERT_TRUE(cache.addImage("S3", small.data(), 100, 1000, 100, 8));
    EXPECT_FALSE(cache.has("BIG"));
    EXPECT_TRUE(cache.has("S3"));
    EXPECT_EQ(cache.count(), 1);
}

TEST(ImageFileCache, WithoutByteLimitMakesRoomInMemoryFirst) {
    TempDir dir;
    // Two memory slots: an image of five blocks evicts the older entries,
    // then the store grows to hold it.
    TestCache cache(dir.path().c_str(), 10, 2, CFileBlockCache::CipherNone, 0);
    std::string one = Pixels(CImageFileCache::kBlockSize, 1);
    ASSERT_TRUE(cache.addImage("old1", one.data(), 10, 1, CImageFileCache::kBlockSize, 8));
    ASSERT_TRUE(cache.addImage("old2", one.data(), 10, 1, CImageFileCache::kBlockSize, 8));
    std::string big = Pixels(5 * CImageFileCache::kBlockSize, 4);
    ASSERT_TRUE(cache.addImage("big", big.data(), 10, 5, CImageFileCache::kBlockSize, 8));
    EXPECT_FALSE(cache.has("old1"));
    EXPECT_FALSE(cache.has("old2"));
    cache.getStore()->lock();
    EXPECT_GE(cache.getStore()->getMemoryCapacity(), 5);
    cache.getStore()->unlock();
    EXPECT_EQ(ReadBack(cache.find("big")), big);
}

TEST(ImageFileCache, RemovesByPrefixOrExactKey) {
    TempDir dir;
    TestCache cache(dir.path().c_str(), 0, 4, CFileBlockCache::CipherAES, 0);
    std::string p = Pixels(64, 1);
    for (const char *k : {"P-1-2-3", "P-1-2-4", "P-1-20", "P-1-2", "Q-1-2-3"})
        ASSERT_TRUE(cache.addImage(k, p.data(), 8, 8, 8, 8));
    cache.removeImages("P-1-2-", false);
    EXPECT_FALSE(cache.has("P-1-2-3"));
    EXPECT_FALSE(cache.has("P-1-2-4"));
    for (const char *k : {"P-1-20", "P-1-2", "Q-1-2-3"}) EXPECT_TRUE(cache.has(k)) << k;
    cache.removeImages("P-1-2", true);
    EXPECT_FALSE(cache.has("P-1-2"));
    EXPECT_TRUE(cache.has("P-1-20"));
    EXPECT_EQ(cache.listLength(), 2);
    cache.clear();
    EXPECT_EQ(cache.count(), 0);
    EXPECT_EQ(cache.listLength(), 0);
    EXPECT_TRUE(cache.addImage("P-1-20", p.data(), 8, 8, 8, 8));
}

}  // namespace
