#include "core/RefKeyedCache.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "core/CachedBlockStream.h"
#include "core/DynString.h"
#include "core/FileBlockCache.h"
#include "support/TempDir.h"

namespace {

// A counted value that records its own deletion and refuses use after it.
struct Item {
    ObjRef key;
    int64_t size;
    std::atomic<int> refs{1};
    int *deleted;
    bool alive = true;

    Item(int num, int64_t sizeA, int *deletedCount) : key{num, 0}, size(sizeA), deleted(deletedCount) {}
    ObjRef getCacheKey() const { return key; }
    int64_t getCacheSize() const { return size; }
    void addRef() { ++refs; }
    void release() {
        if (--refs == 0) {
            alive = false;
            ++*deleted;
            delete this;
        }
    }
};

TEST(RefKeyedCache, CountLimitEvictsLeastRecentlyUsed) {
    int deleted = 0;
    RefKeyedCache<Item> cache;
    cache.setCountLimit(2);
    Item *a = new Item(1, 10, &deleted);
    Item *b = new Item(2, 10, &deleted);
    Item *c = new Item(3, 10, &deleted);
    cache.insert(a);
    cache.insert(b);
    a->release();
    b->release();
    // Finding a makes b the least recently used.
    Item *hit = cache.find({1, 0});
    ASSERT_EQ(hit, a);
    EXPECT_EQ(a->refs, 2);
    hit->release();
    cache.insert(c);
    c->release();
    EXPECT_EQ(cache.getCount(), 2);
    EXPECT_EQ(deleted, 1);  // b, which only the cache held
    EXPECT_EQ(cache.find({2, 0}), nullptr);
    Item *again = cache.find({1, 0});
    EXPECT_EQ(again, a);
    again->release();
    EXPECT_EQ(cache.getByteTotal(), 2 * (10 + 12));
}

TEST(RefKeyedCache, ByteLimitKeepsAtLeastOneEntry) {
    int deleted = 0;
    RefKeyedCache<Item> cache;
    cache.setByteLimit(50);
    Item *big = new Item(1, 100, &deleted);
    cache.insert(big);
    big->release();
    EXPECT_EQ(cache.getCount(), 1);
    EXPECT_EQ(cache.getByteTotal(), 112);
    Item *next = new Item(2, 100, &deleted);
    cache.insert(next);
    next->release();
    EXPECT_EQ(cache.getCount(), 1);
    EXPECT_EQ(deleted, 1);
    EXPECT_EQ(cache.find({1, 0}), nullptr);

    // Small values fill up to the limit, oldest out first.
    cache.setByteLimit(3 * 22);
    for (int i = 10; i < 16; ++i) {
        Item *v = new Item(i, 10, &deleted);
        cache.insert(v);
        v->release();
    }
    EXPECT_EQ(cache.getCount(), 3);
    EXPECT_EQ(cache.getByteTotal(), 66);
    for (int i = 13; i < 16; ++i) {
        Item *v = cache.find({i, 0});
        EXPECT_NE(v, nullptr) << i;
        if (v) v->release();
    }
}

TEST(RefKeyedCache, PresentKeyLeavesCacheUnchanged) {
    int deleted = 0;
    RefKeyedCache<Item> cache;
    Item *first = new Item(4, 10, &deleted);
    Item *twin = new Item(4, 99, &deleted);
    cache.insert(first);
    EXPECT_EQ(cache.insert(twin), twin);
    EXPECT_EQ(twin->refs, 1);  // no reference taken
    EXPECT_EQ(first->refs, 2);
    EXPECT_EQ(cache.getByteTotal(), 22);
    Item *hit = cache.find({4, 0});
    EXPECT_EQ(hit, first);
    hit->release();
    twin->release();
    first->release();
    EXPECT_EQ(deleted, 1);
    // Keys differ by generation too.
    Item *gen1 = new Item(4, 1, &deleted);
    gen1->key.gen = 1;
    cache.insert(gen1);
    gen1->release();
    EXPECT_EQ(cache.getCount(), 2);
}

TEST(RefKeyedCache, HeldValuesOutliveRemovalAndClear) {
    int deleted = 0;
    RefKeyedCache<Item> cache;
    cache.setCountLimit(1);
    Item *a = new Item(1, 10, &deleted);
    Item *b = new Item(2, 10, &deleted);
    Item *c = new Item(3, 10, &deleted);
    cache.insert(a);
    cache.insert(b);  // evicts a, which its creator still holds
    EXPECT_EQ(deleted, 0);
    EXPECT_TRUE(a->alive);
    EXPECT_EQ(a->refs, 1);
    a->release();
    EXPECT_EQ(deleted, 1);

    cache.setCountLimit(0);
    cache.insert(c);
    cache.remove({3, 0});
    EXPECT_EQ(cache.getCount(), 1);
    EXPECT_EQ(cache.getByteTotal(), 22);
    EXPECT_TRUE(c->alive);
    c->release();
    EXPECT_EQ(deleted, 2);

    Item *held = cache.find({2, 0});
    cache.clear();
    EXPECT_EQ(cache.getCount(), 0);
    EXPECT_EQ(cache.getByteTotal(), 0);
    EXPECT_EQ(deleted, 2);
    EXPECT_EQ(held->getCacheKey().num, 2);
    held->release();
    b->release();
    EXPECT_EQ(deleted, 3);
    // The cache works on after clear.
    Item *d = new Item(2, 5, &deleted);
    cache.insert(d);
    d->release();
    EXPECT_EQ(cache.getCount(), 1);
}

// A value whose last release uses the cache: releases happen after the
// cache's lock is left, and other threads keep going meanwhile.
struct Reentrant {
    ObjRef key;
    std::atomic<int> refs{1};
    RefKeyedCache<Reentrant> *cache;
    ObjRef getCacheKey() const { return key; }
    int64_t getCacheSize() const { return 1; }
    void addRef() { ++refs; }
    void release() {
        if (--refs == 0) {
            if (Reentrant *other = cache->find({key.num + 1, 0})) other->release();
            delete this;
        }
    }
};

TEST(RefKeyedCache, ThreadsShareOneCache) {
    RefKeyedCache<Reentrant> cache;
    cache.setCountLimit(8);
    std::vector<std::thread> threads;
    std::atomic<int> hits{0};
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 2000; ++i) {
                int num = (i * 7 + t) % 20;
                if (Reentrant *v = cache.find({num, 0})) {
                    ++hits;
                    v->release();
                    continue;
                }
                Reentrant *v = new Reentrant{{num, 0}, {1}, &cache};
                cache.insert(v);
                v->release();
                // Looked up again at once, so hits do not hang on how the
                // threads happen to be scheduled.
                if (Reentrant *again = cache.find({num, 0})) {
                    ++hits;
                    again->release();
                }
            }
        });
    }
    for (auto &th : threads) th.join();
    EXPECT_LE(cache.getCount(), 8);
    EXPECT_GT(hits.load(), 0);
    cache.clear();
}

TEST(CStreamCache, StoreIsEncipheredInTheFolderAndRemoved) {
    tavro::test::TempDir dir;
    ASSERT_TRUE(dir.valid());
    std::unique_ptr<CStreamCache> c = CStreamCache::createInFolder(dir.path().c_str());
    EXPECT_EQ(c->getCountLimit(), 40);
    EXPECT_EQ(c->getByteLimit(), -1);
    CFileBlockCache *store = c->getBlockStore();
    ASSERT_NE(store, nullptr);
    EXPECT_TRUE(store->isEnciphered());
    EXPECT_EQ(store->getBlockSize(), 10240);
    EXPECT_EQ(store->getMemoryCapacity(), 204);
    const std::string path = store->getTempPath()->toStdString();
    EXPECT_EQ(path.rfind(dir.path() + "/_objstm_", 0), 0u) << path;

    // Decoded object-stream text spills to the file, never as plaintext.
    PDFValue none;
    none.initNull();
    std::unique_ptr<CachedBlockStream> s = CachedBlockStream::fromSharedCache(store, none);
    const std::string text = "<< /Type /Secret /Owner (Jane Roe) >> ";
    std::string all;
    while (all.size() < 300 * 10240) all += text;
    EXPECT_EQ(s->write(all.data(), static_cast<int>(all.size())), static_cast<int>(all.size()));
    std::string disk;
    ASSERT_TRUE(tavro::test::ReadFileBytes(path, &disk));
    EXPECT_GT(disk.size(), 0u);
    EXPECT_EQ(disk.find("Jane Roe"), std::string::npos);
    s->rewind();
    std::string back(all.size(), '\0');
    EXPECT_EQ(s->readBlock(back.data(), static_cast<int>(back.size())), static_cast<int>(all.size()));
    EXPECT_EQ(back, all);
    s.reset();
    c.reset();
    EXPECT_FALSE(tavro::test::ReadFileBytes(path, &disk));

    EXPECT_EQ(CStreamCache::create(nullptr)->getBlockStore(), nullptr);
}

}  // namespace
