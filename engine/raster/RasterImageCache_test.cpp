#include "raster/RasterImageCache.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

using tavro::ImageCacheStore;
using tavro::ImageCacheStream;

namespace {

// A store over the memory store whose used blocks can be inflated and which
// can be made to fail, as a temporary-file store does when its disk fails.
class TestStore : public ImageCacheStore {
public:
    std::shared_ptr<ImageCacheStore> inner = tavro::MakeMemoryImageCacheStore(4, 100);
    std::atomic<int64_t> extraUsed{0};
    std::atomic<int64_t> freeBlocks{1 << 20};
    std::atomic<int> error{0};
    std::atomic<int> grownTo{0};

    class Stream : public ImageCacheStream {
    public:
        Stream(std::unique_ptr<ImageCacheStream> s, TestStore *o) : in(std::move(s)), owner(o) {}
        void seekTo(int64_t p) override { in->seekTo(p); }
        int64_t write(const void *b, int64_t n) override { return owner->error ? 0 : in->write(b, n); }
        int64_t readBlock(void *b, int64_t n) override { return in->readBlock(b, n); }
        void setLength(int64_t l) override { in->setLength(l); }
        int64_t getLength() const override { return in->getLength(); }
        bool isCacheHealthy() const override { return owner->error == 0; }
        int getErrorCode() const override { return owner->error; }

    private:
        std::unique_ptr<ImageCacheStream> in;
        TestStore *owner;
    };

    std::unique_ptr<ImageCacheStream> makeStream() override { return std::make_unique<Stream>(inner->makeStream(), this); }
    int getErrorCode() const override { return error; }
    int64_t getBlockSize() const override { return 100; }
    int64_t getUsedBlocks() const override { return inner->getUsedBlocks() + extraUsed; }
    int64_t getFreeBlocks() const override { return freeBlocks; }
    bool growBlockTable(int64_t n) override {
        grownTo = static_cast<int>(n);
        return true;
    }
};

struct Fixture {
    std::shared_ptr<TestStore> store = std::make_shared<TestStore>();
    RasterImageCache *cache;
    explicit Fixture(int64_t byteLimit = RasterImageCache::kByteLimit)
        : cache(new RasterImageCache("doc.pdf", 0, store, RasterImageCache::kCapacity, byteLimit)) {}
    ~Fixture() { cache->release(); }
    // Looks a key up and drops the caller's reference at once.
    void touch(int key) { cache->lookup(key, 4, 4, 8)->release(); }
    std::vector<int> keys() const {
        std::vector<int> k;
        for (int i = 0; i < cache->getEntryCount(); ++i) k.push_back(cache->getRecentKey(i));
        return k;
    }
};

}  // namespace

TEST(RasterImageCache, StoresAndReadsBackRows) {
    Fixture f;
    RasterImageCacheEntry *e = f.cache->lookup(0x100, 3, 2, 24);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->rowBytes, 9);
    EXPECT_FALSE(e->filled);
    EXPECT_EQ(e->getReferenceCount(), 2);
    std::vector<uint8_t> rows(18);
    for (int i = 0; i < 18; ++i) rows[i] = static_cast<uint8_t>(i * 7);
    EXPECT_TRUE(e->store(rows.data(), 0, 0, 0));
    EXPECT_TRUE(e->filled);
    // New dimensions replace the entry's and recompute the row bytes.
    EXPECT_TRUE(e->store(rows.data(), 9, 2, 8));
    EXPECT_EQ(e->width, 9);
    EXPECT_EQ(e->rowBytes, 9);
    ImageCacheStream *s = e->lockStream();
    s->seekTo(5);
    std::vector<uint8_t> back(18);
    s = e->lockStream();  // the lock is re-entrant and rewinds
    EXPECT_EQ(s->readBlock(back.data(), 100), 18);
    e->unlockStream();
    e->unlockStream();
    EXPECT_EQ(back, rows);
    e->release();

    RasterImageCacheEntry *again = f.cache->lookup(0x100, 1, 1, 1);
    EXPECT_EQ(again, e);
    EXPECT_TRUE(again->filled);
    again->release();
}

TEST(RasterImageCache, CountLimitEvictsTheLeastRecentlyUsed) {
    Fixture f;
    for (int k = 1; k <= 50; ++k) f.touch(k);
    EXPECT_EQ(f.cache->getEntryCount(), 50);
    f.touch(1);  // a hit moves its key to the front
    EXPECT_EQ(f.keys().front(), 1);
    EXPECT_EQ(f.keys().back(), 2);
    f.touch(51);
    EXPECT_EQ(f.cache->getEntryCount(), 50);
    std::vector<int> k = f.keys();
    EXPECT_EQ(k[0], 51);
    EXPECT_EQ(k[1], 1);
    EXPECT_EQ(k.back(), 3);  // 2 was evicted
    RasterImageCacheEntry *back = f.cache->lookup(2, 4, 4, 8);
    EXPECT_FALSE(back->filled);  // comes back empty
    back->release();
}

TEST(RasterImageCache, ByteLimitEvictsBelowTheCountButNeverTheLastEntry) {
    Fixture f;
    for (int k = 1; k <= 5; ++k) f.touch(k);
    f.store->extraUsed = RasterImageCache::kByteLimit / 100 + 1;  // just over 104,857,600 bytes
    f.touch(6);
    EXPECT_EQ(f.keys(), std::vector<int>({6}));
    f.touch(7);
    EXPECT_EQ(f.keys(), std::vector<int>({7}));
    f.store->extraUsed = RasterImageCache::kByteLimit / 100;  // exactly at the limit
    f.touch(8);
    EXPECT_EQ(f.keys(), std::vector<int>({8, 7}));
}

TEST(RasterImageCache, EntryEvictedWhileInUseStaysValid) {
    Fixture f;
    RasterImageCacheEntry *held = f.cache->lookup(1000, 2, 2, 8);
    const uint8_t rows[4] = {1, 2, 3, 4};
    ASSERT_TRUE(held->store(rows, 0, 0, 0));
    for (int k = 0; k < 60; ++k) f.touch(k);
    EXPECT_EQ(held->getReferenceCount(), 1);  // only the caller's is left
    uint8_t back[4] = {};
    held->lockStream()->readBlock(back, 4);
    held->unlockStream();
    EXPECT_EQ(memcmp(back, rows, 4), 0);
    RasterImageCacheEntry *fresh = f.cache->lookup(1000, 2, 2, 8);
    EXPECT_NE(fresh, held);
    fresh->release();
    held->release();

    // Also across clear and the end of the cache itself.
    RasterImageCacheEntry *last = f.cache->lookup(5000, 2, 2, 8);
    ASSERT_TRUE(last->store(rows, 0, 0, 0));
    f.cache->clear();
    EXPECT_EQ(f.cache->getEntryCount(), 0);
    EXPECT_EQ(last->getReferenceCount(), 1);
    delete f.cache;  // what the last release does
    f.cache = new RasterImageCache("x", 0, f.store);
    last->lockStream()->readBlock(back, 4);
    last->unlockStream();
    EXPECT_EQ(back[3], 4);
    last->release();
}

TEST(RasterImageCache, StoreFailuresAndHostileSizesGiveNull) {
    Fixture f;
    RasterImageCacheEntry *e = f.cache->lookup(1, 10, 10, 8);
    ASSERT_NE(e, nullptr);
    f.store->error = -6;
    std::vector<uint8_t> rows(100, 1);
    EXPECT_FALSE(e->store(rows.data(), 0, 0, 0));
    e->release();
    EXPECT_EQ(f.cache->lookup(2, 10, 10, 8), nullptr);
    f.store->error = 0;

    const int sizes[][3] = {{0, 5, 8}, {5, 0, 8}, {5, 5, 0}, {-1, 5, 8}, {1 << 30, 1 << 30, 32}, {0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF}};
    for (auto &s : sizes) EXPECT_EQ(f.cache->lookup(3, s[0], s[1], s[2]), nullptr) << s[0];
    EXPECT_EQ(f.cache->getEntryCount(), 1);
    EXPECT_EQ(f.store->grownTo, 0);
}

TEST(RasterImageCache, WithoutAByteLimitRoomIsMadeBeforeInserting) {
    Fixture f(0);
    for (int k = 1; k <= 3; ++k) f.touch(k);
    f.store->freeBlocks = 2;  // 200 bytes free
    f.cache->lookup(4, 10, 30, 8)->release();  // 300 bytes needed: everything older goes
    EXPECT_EQ(f.keys(), std::vector<int>({4}));
    EXPECT_EQ(f.store->grownTo, 3);
    f.store->freeBlocks = 1 << 20;
    f.touch(5);
    EXPECT_EQ(f.keys(), std::vector<int>({5, 4}));
}

TEST(RasterImageCache, ReferenceCountOfTheCache) {
    auto store = std::make_shared<TestStore>();
    auto *cache = new RasterImageCache("doc", 0, store);
    cache->addRef();  // a second holder, such as a device
    cache->release();
    RasterImageCacheEntry *e = cache->lookup(1, 1, 1, 8);
    e->release();
    cache->release();  // deletes the cache and its entries (ASan checks)
    // The default store works on its own.
    RasterImageCache plain("doc", 0);
    RasterImageCacheEntry *p = plain.lookup(9, 100, 100, 24);
    ASSERT_NE(p, nullptr);
    std::vector<uint8_t> rows(30000, 5);
    EXPECT_TRUE(p->store(rows.data(), 0, 0, 0));
    EXPECT_EQ(plain.getStore()->getUsedBlocks(), 3);  // 30000 bytes in blocks of 10240
    p->release();
}

TEST(RasterImageCache, RenderJobsShareTheCacheAcrossThreads) {
    Fixture f;
    std::vector<std::thread> jobs;
    for (int t = 0; t < 4; ++t) {
        jobs.emplace_back([&f, t] {
            uint8_t rows[16], back[16];
            for (int i = 0; i < 300; ++i) {
                const int key = (i * 7 + t) % 80;
                RasterImageCacheEntry *e = f.cache->lookup(key, 4, 4, 8);
                ASSERT_NE(e, nullptr);
                memset(rows, key, sizeof(rows));
                ImageCacheStream *s = e->lockStream();
                if (!e->filled) {
                    s->write(rows, 16);
                    e->store(nullptr, 0, 0, 0);
                } else {
                    ASSERT_EQ(s->readBlock(back, 16), 16);
                    ASSERT_EQ(back[15], key);
                }
                e->unlockStream();
                e->release();
            }
        });
    }
    for (auto &j : jobs) j.join();
    EXPECT_LE(f.cache->getEntryCount(), 50);
}
