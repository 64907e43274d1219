#include "base/LargeBuffer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

namespace {

constexpr size_t kLargePage = size_t(2) << 20;

// Small buffers come from malloc; from a large page up the buffer is mapped
// on its own, starts on a large page and reads as zeros; a move hands the
// memory over and the moved-from holder owns nothing.
TEST(LargeBuffer, SmallFromMallocLargeMappedAlignedAndZeroed) {
    const struct {
        size_t bytes;
        bool mapped;
    } cases[] = {{0, false},
                 {1, false},
                 {kLargePage / 4 - 1, false},
                 {kLargePage / 4, true},
                 {kLargePage, true},
                 {3 * kLargePage + 17, true}};
    for (const auto &c : cases) {
        plat::LargeBuffer b(c.bytes, true);
        ASSERT_NE(b.get(), nullptr) << c.bytes;
        EXPECT_EQ(b.size(), c.bytes ? c.bytes : 1);
        EXPECT_EQ(b.isMapped(), c.mapped) << c.bytes;
        if (c.mapped) {
            EXPECT_EQ(reinterpret_cast<uintptr_t>(b.get()) % kLargePage, 0u);
        }
        for (size_t at : {size_t(0), b.size() / 2, b.size() - 1}) EXPECT_EQ(b.get()[at], 0) << c.bytes << " @" << at;
        b.get()[b.size() - 1] = 7;
        plat::LargeBuffer moved(std::move(b));
        EXPECT_EQ(b.get(), nullptr);
        EXPECT_EQ(moved.get()[moved.size() - 1], 7);
        plat::LargeBuffer assigned;
        assigned = std::move(moved);
        EXPECT_EQ(moved.get(), nullptr);
        EXPECT_EQ(assigned.get()[assigned.size() - 1], 7);
    }
}

// A mapping given back serves the next buffer of its length, with what it
// held unless that buffer must read as zeros; one of another length gets a
// mapping of its own.
TEST(LargeBuffer, MappingsGivenBackServeTheNextBufferOfTheirLength) {
    unsigned char *first = nullptr;
    {
        plat::LargeBuffer a(kLargePage, false);
        ASSERT_TRUE(a.isMapped());
        first = a.get();
        a.get()[0] = 9;
        a.get()[kLargePage - 1] = 9;
    }
    {
        plat::LargeBuffer reused(kLargePage - 5, false);
        EXPECT_EQ(reused.get(), first);
        EXPECT_EQ(reused.get()[0], 9);
        plat::LargeBuffer longer(2 * kLargePage, false);
        EXPECT_NE(longer.get(), first);
    }
    plat::LargeBuffer zeroed(kLargePage, true);
    EXPECT_EQ(zeroed.get(), first);
    EXPECT_EQ(zeroed.get()[0], 0);
    EXPECT_EQ(zeroed.get()[kLargePage - 1], 0);
}

// Buffers dropped by the dozen (a scroll's tiles, a burst of pages) leave
// no more than the pool's bound mapped, and the newest stay for reuse.
TEST(LargeBuffer, ThePoolKeepsNoMoreThanItsBound) {
    const size_t lengths[] = {3 * kLargePage, kLargePage, 5 * kLargePage};
    std::vector<plat::LargeBuffer> held;
    for (int i = 0; i < 30; ++i) {
        held.emplace_back(lengths[i % 3], false);
        ASSERT_TRUE(held.back().isMapped());
        held.back().get()[0] = 1;  // resident
    }
    unsigned char *last = held.back().get();
    const size_t lastLength = held.back().size();
    held.clear();
    EXPECT_LE(plat::LargeBuffer::PooledBytes(), plat::LargeBuffer::PoolLimit());
    EXPECT_GE(plat::LargeBuffer::PooledBytes(), lastLength);
    plat::LargeBuffer again(lastLength, false);
    EXPECT_EQ(again.get(), last);
    // One larger than the whole pool is not kept.
    const size_t before = plat::LargeBuffer::PooledBytes();
    { plat::LargeBuffer huge(plat::LargeBuffer::PoolLimit() + kLargePage, false); }
    EXPECT_LE(plat::LargeBuffer::PooledBytes(), before);
}

}  // namespace
