#include "raster/RasterImageCache.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "base/PrivateTempFolder.h"
#include "core/EngineFiles.h"
#include "support/TempDir.h"

using tavro::ImageCacheStore;
using tavro::ImageCacheStream;

namespace {

// A store over the file block store (4 blocks of 100 bytes in memory, so
// entries spill to the temporary file early) whose used blocks can be
// inflated and which can be made to fail, as it does when its disk fails.
class TestStore : public ImageCacheStore {
public:
    std::shared_ptr<ImageCacheStore> inner = tavro::CreateImageCacheStore(0, 4, 100);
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

    std::unique_ptr<ImageCacheStream> makeStream() override {
        return std::make_unique<Stream>(inner->makeStream(), this);
    }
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
    // 1000 bytes, most of them in the temporary file once the others churn.
    RasterImageCacheEntry *held = f.cache->lookup(1000, 100, 10, 8);
    std::vector<uint8_t> rows(1000), other(300, 0xEE);
    for (size_t i = 0; i < rows.size(); ++i) rows[i] = static_cast<uint8_t>(i * 13 + 1);
    ASSERT_TRUE(held->store(rows.data(), 0, 0, 0));
    for (int k = 0; k < 60; ++k) {
        RasterImageCacheEntry *e = f.cache->lookup(k, 30, 10, 8);
        ASSERT_TRUE(e->store(other.data(), 0, 0, 0));
        e->release();
    }
    EXPECT_EQ(held->getReferenceCount(), 1);  // only the caller's is left
    std::vector<uint8_t> back(1000);
    EXPECT_EQ(held->lockStream()->readBlock(back.data(), 1000), 1000);
    held->unlockStream();
    EXPECT_EQ(back, rows);
    RasterImageCacheEntry *fresh = f.cache->lookup(1000, 100, 10, 8);
    EXPECT_NE(fresh, held);
    EXPECT_FALSE(fresh->filled);
    fresh->release();
    held->release();

    // Also across clear and the end of the cache itself.
    RasterImageCacheEntry *last = f.cache->lookup(5000, 100, 10, 8);
    ASSERT_TRUE(last->store(rows.data(), 0, 0, 0));
    f.cache->clear();
    EXPECT_EQ(f.cache->getEntryCount(), 0);
    EXPECT_EQ(last->getReferenceCount(), 1);
    delete f.cache;  // what the last release does
    f.cache = new RasterImageCache("x", 0, f.store);
    std::fill(back.begin(), back.end(), 0);
    EXPECT_EQ(last->lockStream()->readBlock(back.data(), 1000), 1000);
    last->unlockStream();
    EXPECT_EQ(back, rows);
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

    const int sizes[][3] = {
        {0, 5, 8}, {5, 0, 8}, {5, 5, 0}, {-1, 5, 8}, {1 << 30, 1 << 30, 32}, {0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF}};
    for (auto &s : sizes) EXPECT_EQ(f.cache->lookup(3, s[0], s[1], s[2]), nullptr) << s[0];
    EXPECT_EQ(f.cache->getEntryCount(), 1);
    EXPECT_EQ(f.store->grownTo, 0);
}

TEST(RasterImageCache, WithoutAByteLimitRoomIsMadeBeforeInserting) {
    Fixture f(0);
    for (int k = 1; k <= 3; ++k) f.touch(k);
    f.store->freeBlocks = 2;                   // 200 bytes free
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
    EXPECT_EQ(plain.getStore()->getUsedBlocks(), 3);  // still the cache's
    plain.clear();
    EXPECT_EQ(plain.getStore()->getUsedBlocks(), 0);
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

namespace {

// Where the image cache's temporary files go in this process.
std::string CacheFolder() {
    const char *engine = tavro::GetEngineTempDir();
    return engine && *engine ? engine : plat::ProcessTempFolder().instanceFolder();
}

std::vector<std::string> CacheFiles() {
    std::vector<std::string> found;
    std::error_code ec;
    for (const auto &e : std::filesystem::directory_iterator(CacheFolder(), ec))
        if (e.path().filename().string().rfind("_im_", 0) == 0) found.push_back(e.path().string());
    return found;
}

}  // namespace

// Rows larger than the memory slots go to an exclusive temporary file (plain
// or enciphered as the cipher mode says), read back whole, and the file goes
// with the last user of the store.
TEST(RasterImageCache, RowsSpillToATemporaryFileThatGoesWithTheCache) {
    ASSERT_FALSE(CacheFolder().empty());
    const std::string marker = "decoded-image-rows|";
    std::vector<uint8_t> a(2000), b(2000);
    for (size_t i = 0; i < a.size(); ++i) {
        a[i] = static_cast<uint8_t>(marker[i % marker.size()]);
        b[i] = static_cast<uint8_t>(i * 31 + 7);
    }
    for (int cipherMode : {0, 1}) {
        SCOPED_TRACE(cipherMode);
        ASSERT_TRUE(CacheFiles().empty());
        auto *cache = new RasterImageCache("doc.pdf", cipherMode, tavro::CreateImageCacheStore(cipherMode, 4, 100));
        RasterImageCacheEntry *ea = cache->lookup(1, 100, 20, 8);
        RasterImageCacheEntry *eb = cache->lookup(2, 100, 20, 8);
        ASSERT_TRUE(ea && eb);
        EXPECT_TRUE(CacheFiles().empty());  // nothing has spilled yet
        ASSERT_TRUE(ea->store(a.data(), 0, 0, 0));
        ASSERT_TRUE(eb->store(b.data(), 0, 0, 0));

        const std::vector<std::string> files = CacheFiles();
        ASSERT_EQ(files.size(), 1u);
        struct stat st;
        ASSERT_EQ(lstat(files[0].c_str(), &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode));
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        std::string disk;
        ASSERT_TRUE(tavro::test::ReadFileBytes(files[0], &disk));
        EXPECT_GE(disk.size(), 3600u);  // 40 blocks, 4 of them in memory
        EXPECT_EQ(disk.find(marker + marker) != std::string::npos, cipherMode == 0);

        std::vector<uint8_t> back(2000);
        for (auto [entry, want] : {std::pair{ea, &a}, std::pair{eb, &b}, std::pair{ea, &a}}) {
            std::fill(back.begin(), back.end(), 0);
            EXPECT_EQ(entry->lockStream()->readBlock(back.data(), 4000), 2000);
            entry->unlockStream();
            EXPECT_EQ(back, *want);
        }
        ea->release();
        cache->release();
        // The entry still held keeps the store, and its file, alive.
        EXPECT_EQ(CacheFiles().size(), 1u);
        std::fill(back.begin(), back.end(), 0);
        EXPECT_EQ(eb->lockStream()->readBlock(back.data(), 2000), 2000);
        eb->unlockStream();
        EXPECT_EQ(back, b);
        eb->release();
        EXPECT_TRUE(CacheFiles().empty());
    }
}

// The byte limit counts the blocks the entries really hold in the store, and
// evicting an entry gives its blocks back.
TEST(RasterImageCache, ByteLimitFollowsTheStoresBlocks) {
    auto *cache =
        new RasterImageCache("doc.pdf", 0, tavro::CreateImageCacheStore(0, 4, 100), RasterImageCache::kCapacity, 1000);
    std::vector<uint8_t> rows(600, 9);
    for (int k = 1; k <= 3; ++k) {
        RasterImageCacheEntry *e = cache->lookup(k, 60, 10, 8);
        ASSERT_NE(e, nullptr);
        ASSERT_TRUE(e->store(rows.data(), 0, 0, 0));
        e->release();
    }
    // The third insertion found 1200 bytes held and dropped the first entry.
    std::vector<int> keys;
    for (int i = 0; i < cache->getEntryCount(); ++i) keys.push_back(cache->getRecentKey(i));
    EXPECT_EQ(keys, std::vector<int>({3, 2}));
    EXPECT_EQ(cache->getStore()->getUsedBlocks(), 12);
    RasterImageCacheEntry *e = cache->lookup(4, 1, 1, 8);  // over the limit again: 2 goes
    e->release();
    EXPECT_EQ(cache->getEntryCount(), 2);
    EXPECT_EQ(cache->getStore()->getUsedBlocks(), 6);
    cache->release();
    EXPECT_TRUE(CacheFiles().empty());
}
