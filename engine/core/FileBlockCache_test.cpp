#include "core/FileBlockCache.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/DynString.h"
#include "support/TempDir.h"
#include "support/engine/EngineMessages.h"

namespace {

using tavro::test::EngineMessages;
using tavro::test::TempDir;

// Block content that names its block and version.
std::vector<uint8_t> Pattern(int size, int block, int version = 0) {
    std::vector<uint8_t> b(static_cast<size_t>(size));
    for (int i = 0; i < size; ++i) b[size_t(i)] = static_cast<uint8_t>(block * 31 + version * 7 + i);
    return b;
}

bool Holds(CFileBlockCache &store, int index, const std::vector<uint8_t> &want) {
    std::vector<uint8_t> got(want.size());
    return store.getBlock(index, got.data()) == 1 && got == want;
}

long FileSize(const std::string &path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? long(st.st_size) : -1;
}

TEST(CFileBlockCache, DefaultSizingEvictsThe103rdBlockToTheFile) {
    TempDir dir;
    const std::string path = dir.file("blocks");
    CFileBlockCache store(path.c_str(), 0, 0, CFileBlockCache::CipherNone, 10240);
    EXPECT_EQ(store.getMemoryCapacity(), 102);
    EXPECT_EQ(store.getBlocksPerChunk(), 102);
    store.lock();
    for (int i = 1; i <= 102; ++i) ASSERT_EQ(store.putBlock(i, Pattern(10240, i).data(), false), 1);
    EXPECT_FALSE(store.hasTempFile());
    ASSERT_EQ(store.putBlock(103, Pattern(10240, 103).data(), false), 1);
    EXPECT_TRUE(store.hasTempFile());
    EXPECT_EQ(FileSize(path), 10240);  // block 1, the least recently used
    for (int i = 1; i <= 103; ++i) EXPECT_TRUE(Holds(store, i, Pattern(10240, i))) << i;
    store.unlock();
    EXPECT_EQ(store.getErrorCode(), 0);
}

TEST(CFileBlockCache, RequestedMemoryBlocksSizeTheChunks) {
    CFileBlockCache store(nullptr, 0, 100, 0, 10240);
    EXPECT_EQ(store.getMemoryCapacity(), 100);
    EXPECT_EQ(store.getBlocksPerChunk(), 100);
    CFileBlockCache sized(nullptr, 25000, 0, 0, 10240);
    EXPECT_EQ(sized.getBlockCount(), 3);
    CFileBlockCache small(nullptr, 0, 0, 0, 4 << 20);  // blocks larger than a chunk
    EXPECT_EQ(small.getBlocksPerChunk(), 1);
}

// A store without a file keeps every block rather than dropping evicted
// ones.
TEST(CFileBlockCache, StoreWithoutFileKeepsEveryBlock) {
    EngineMessages msgs;
    CFileBlockCache store(nullptr, 0, 4, 0, 64);
    store.lock();
    for (int i = 0; i < 300; ++i) ASSERT_EQ(store.putBlock(i, Pattern(64, i).data(), false), 1);
    for (int i = 0; i < 300; ++i) EXPECT_TRUE(Holds(store, i, Pattern(64, i))) << i;
    store.unlock();
    EXPECT_GE(store.getMemoryCapacity(), 300);
    EXPECT_EQ(store.getErrorCode(), 0);
    EXPECT_TRUE(msgs.all().empty()) << msgs.joined();
}

TEST(CFileBlockCache, BlockZeroNeverGoesToTheFile) {
    TempDir dir;
    const std::string path = dir.file("zero");
    CFileBlockCache store(path.c_str(), 0, 1, 0, 64);
    store.lock();
    ASSERT_EQ(store.putBlock(0, Pattern(64, 0).data(), false), 1);
    ASSERT_EQ(store.putBlock(0, Pattern(64, 0, 1).data(), true), 1);
    EXPECT_FALSE(store.hasTempFile());
    // Block 1 pushes block 0 out of the only memory slot: into the
    // block-zero buffer, still no file.
    ASSERT_EQ(store.putBlock(1, Pattern(64, 1).data(), false), 1);
    EXPECT_FALSE(store.hasTempFile());
    EXPECT_EQ(FileSize(path), -1);
    EXPECT_TRUE(Holds(store, 0, Pattern(64, 0, 1)));  // block 1 goes to the file now
    EXPECT_TRUE(store.hasTempFile());
    EXPECT_TRUE(Holds(store, 1, Pattern(64, 1)));
    store.unlock();
}

TEST(CFileBlockCache, FreedBlocksReadAsMissingAndReuseTheirSlot) {
    TempDir dir;
    const std::string path = dir.file("free");
    CFileBlockCache store(path.c_str(), 0, 2, 0, 64);
    store.lock();
    for (int i = 1; i <= 4; ++i) ASSERT_EQ(store.putBlock(i, Pattern(64, i).data(), false), 1);
    const long size = FileSize(path);
    EXPECT_EQ(size, 2 * 64);  // blocks 1 and 2 went out
    EXPECT_EQ(store.freeBlock(1), 1);
    EXPECT_EQ(store.freeBlock(1), -1);  // holds no data any more
    EXPECT_FALSE(store.hasBlock(1));
    std::vector<uint8_t> out(64);
    EXPECT_EQ(store.getBlock(1, out.data()), 0);
    EXPECT_EQ(store.getFreeCount(), 1);
    EXPECT_EQ(store.takeFreeBlock(), 1);
    // Written again and pushed out again: its old slot, no growth.
    ASSERT_EQ(store.putBlock(1, Pattern(64, 1, 2).data(), false), 1);
    ASSERT_EQ(store.putBlock(3, Pattern(64, 3, 2).data(), true), 1);
    ASSERT_EQ(store.putBlock(4, Pattern(64, 4, 2).data(), true), 1);
    // Four blocks have been out, in four slots: block 1 went back to its own.
    EXPECT_EQ(FileSize(path), 2 * size);
    EXPECT_TRUE(Holds(store, 1, Pattern(64, 1, 2)));
    EXPECT_TRUE(Holds(store, 2, Pattern(64, 2)));
    EXPECT_TRUE(Holds(store, 3, Pattern(64, 3, 2)));
    EXPECT_TRUE(Holds(store, 4, Pattern(64, 4, 2)));
    EXPECT_EQ(store.getBlock(-1, out.data()), 0);
    EXPECT_EQ(store.getBlock(99, out.data()), 0);
    store.unlock();
}

TEST(CFileBlockCache, EncipheredBlocksAreNotPlaintextOnDisk) {
    TempDir dir;
    const std::string path = dir.file("secret");
    std::vector<uint8_t> text(1024);
    const std::string phrase = "confidential contract text ";
    for (size_t i = 0; i < text.size(); ++i) text[i] = static_cast<uint8_t>(phrase[i % phrase.size()]);
    {
        CFileBlockCache store(path.c_str(), 0, 1, CFileBlockCache::CipherAES, 1024);
        EXPECT_TRUE(store.isEnciphered());
        store.lock();
        // Equal content in several blocks, and one block written twice.
        for (int i = 1; i <= 4; ++i) ASSERT_EQ(store.putBlock(i, text.data(), false), 1);
        ASSERT_EQ(store.putBlock(1, text.data(), true), 1);
        ASSERT_EQ(store.putBlock(5, text.data(), false), 1);
        std::string disk;
        ASSERT_TRUE(tavro::test::ReadFileBytes(path, &disk));
        ASSERT_EQ(disk.size(), 4u * 1024);
        EXPECT_EQ(disk.find("confidential"), std::string::npos);
        // No two enciphered copies alike: no keystream is used twice.
        for (int a = 0; a < 4; ++a)
            for (int b = a + 1; b < 4; ++b)
                EXPECT_NE(disk.substr(size_t(a) * 1024, 1024), disk.substr(size_t(b) * 1024, 1024)) << a << b;
        for (int i = 1; i <= 5; ++i) EXPECT_TRUE(Holds(store, i, text)) << i;
        store.unlock();
    }
    EXPECT_EQ(FileSize(path), -1);  // deleted with the store
}

TEST(CFileBlockCache, ExistingFileIsNeitherUsedNorRemoved) {
    TempDir dir;
    const std::string path = dir.writeFile("taken", "someone else's");
    EngineMessages msgs;
    {
        CFileBlockCache store(path.c_str(), 0, 1, 0, 64);
        store.lock();
        ASSERT_EQ(store.putBlock(1, Pattern(64, 1).data(), false), 1);
        EXPECT_EQ(store.putBlock(2, Pattern(64, 2).data(), false), 0);
        store.unlock();
        EXPECT_EQ(store.getErrorCode(), CFileBlockCache::ErrCreate);
    }
    EXPECT_TRUE(msgs.has("File Block Cache Error(-3)"));
    EXPECT_EQ(msgs.all().at(0).category, errIO);
    std::string still;
    ASSERT_TRUE(tavro::test::ReadFileBytes(path, &still));
    EXPECT_EQ(still, "someone else's");
}

TEST(CFileBlockMap, MapsShareOneStore) {
    TempDir dir;
    const std::string path = dir.file("shared");
    CFileBlockCache *store = new CFileBlockCache(path.c_str(), 0, 3, 0, 64);
    CFileBlockMap *a = new CFileBlockMap(store);
    CFileBlockMap *b = new CFileBlockMap(store);
    store->lock();
    for (int i = 0; i < 5; ++i) {
        ASSERT_EQ(a->writeBlock(i, Pattern(64, i, 1).data(), false), 1);
        ASSERT_EQ(b->writeBlock(i, Pattern(64, i, 2).data(), false), 1);
    }
    EXPECT_TRUE(a->isMapped(4));
    EXPECT_FALSE(a->isMapped(5));
    EXPECT_FALSE(a->isMapped(-1));
    std::vector<int> logicalA;
    for (int i = 0; i < 5; ++i) {
        EXPECT_GE(a->logicalBlock(i), 1);  // block 0 is left to stores without maps
        EXPECT_NE(a->logicalBlock(i), b->logicalBlock(i));
        logicalA.push_back(a->logicalBlock(i));
        EXPECT_TRUE(Holds(*store, a->logicalBlock(i), Pattern(64, i, 1)));
        EXPECT_TRUE(Holds(*store, b->logicalBlock(i), Pattern(64, i, 2)));
    }
    ASSERT_TRUE(a->resize(2));
    EXPECT_EQ(store->getFreeCount(), 3);
    store->unlock();

    a->release();  // gives the rest back
    store->lock();
    EXPECT_EQ(store->getFreeCount(), 5);
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(Holds(*store, b->logicalBlock(i), Pattern(64, i, 2)));
    // A new map takes the freed blocks first.
    CFileBlockMap *c = new CFileBlockMap(store);
    ASSERT_EQ(c->writeBlock(0, Pattern(64, 9).data(), false), 1);
    EXPECT_NE(std::find(logicalA.begin(), logicalA.end(), c->logicalBlock(0)), logicalA.end());
    EXPECT_EQ(store->getFreeCount(), 4);
    store->unlock();
    c->release();
    b->release();
    store->release();
}

}  // namespace
