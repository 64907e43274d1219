#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/DynStringPtr.h"
#include "core/IntHash.h"
#include "core/PtrList.h"
#include "core/StrHash.h"

namespace {

void *P(intptr_t i) { return reinterpret_cast<void *>(i); }
intptr_t I(void *p) { return reinterpret_cast<intptr_t>(p); }

std::vector<intptr_t> items(const PtrList &l) {
    std::vector<intptr_t> v;
    for (int i = 0; i < l.getLength(); ++i) v.push_back(I(l.get(i)));
    return v;
}

TEST(PtrList, GrowsByDoublingAndShrinksByHalves) {
    PtrList *l = new PtrList();
    for (int i = 0; i < 8; ++i) l->append(P(i));
    EXPECT_EQ(l->getCapacity(), 8);
    l->append(P(8));
    EXPECT_EQ(l->getCapacity(), 16);
    // Free slots at least half the capacity: shrink by half.
    const std::pair<int, int> afterRemove[] = {{8, 8}, {7, 8}, {4, 4}, {3, 4}, {2, 2}, {1, 1}, {0, 1}};
    int length = 9;
    for (auto [len, cap] : afterRemove) {
        while (length > len) EXPECT_EQ(I(l->remove(--length)), length);
        EXPECT_EQ(l->getCapacity(), cap) << "length " << len;
    }
    l->append(P(1));
    l->append(P(2));
    EXPECT_EQ(items(*l), (std::vector<intptr_t>{1, 2}));
    EXPECT_EQ(l->remove(2), nullptr);
    EXPECT_EQ(l->remove(-1), nullptr);
    DeletePtrList(l);
}

TEST(PtrList, FixedGrowthIncrement) {
    PtrList l(8, 5);
    for (int i = 0; i < 9; ++i) l.append(P(i));
    EXPECT_EQ(l.getCapacity(), 13);
    for (int i = 0; i < 4; ++i) l.remove(0);  // 5 left, 8 free: shrink by 5
    EXPECT_EQ(l.getCapacity(), 8);
    for (int i = 0; i < 5; ++i) l.remove(0);  // empty: down to 3, then never 0 with items to hold
    EXPECT_EQ(l.getLength(), 0);
    l.append(P(7));
    EXPECT_EQ(items(l), std::vector<intptr_t>{7});
}

TEST(PtrList, InsertRemoveAppendListSort) {
    PtrList l;
    for (int i = 1; i <= 3; ++i) l.append(P(i * 10));
    l.insert(-5, P(1));
    l.insert(2, P(2));
    l.insert(l.getLength(), P(3));
    EXPECT_EQ(items(l), (std::vector<intptr_t>{1, 10, 2, 20, 30, 3}));
    EXPECT_EQ(I(l.remove(2)), 2);
    EXPECT_EQ(items(l), (std::vector<intptr_t>{1, 10, 20, 30, 3}));

    PtrList other;
    for (int i = 0; i < 20; ++i) other.append(P(100 + i));
    l.appendList(&other);
    EXPECT_EQ(l.getLength(), 25);
    EXPECT_EQ(l.getCapacity(), 32);
    EXPECT_EQ(I(l.get(5)), 100);
    EXPECT_EQ(I(l.get(24)), 119);
    l.appendList(&l);
    EXPECT_EQ(l.getLength(), 50);
    EXPECT_EQ(I(l.get(49)), 119);

    l.sort([](const void *a, const void *b) {
        intptr_t x = I(*static_cast<void *const *>(a)), y = I(*static_cast<void *const *>(b));
        return x < y ? -1 : x > y;
    });
    EXPECT_EQ(I(l.get(0)), 1);
    EXPECT_EQ(I(l.get(1)), 1);
    EXPECT_EQ(I(l.get(49)), 119);
}

// Keys as (key, value) pairs in iteration order.
std::vector<std::pair<std::string, intptr_t>> entries(const StrHash &h) {
    std::vector<std::pair<std::string, intptr_t>> v;
    StrHashIter *it;
    h.startIteration(&it);
    DynString *key;
    void *value;
    while (h.nextEntry(&it, &key, &value)) v.push_back({key->toStdString(), I(value)});
    EXPECT_EQ(it, nullptr);
    return v;
}

TEST(StrHash, GrowsWhenFull) {
    StrHash h(true, 7);
    for (int i = 1; i <= 40; ++i) {
        h.add(DynString::format("key{0:d}", i), P(i));
        int expected = i <= 7 ? 7 : i <= 15 ? 15 : i <= 31 ? 31 : 63;
        EXPECT_EQ(h.getBucketCount(), expected) << "after entry " << i;
    }
    EXPECT_EQ(h.getLength(), 40);
    for (int i = 1; i <= 40; ++i) {
        const tavro::DynStringPtr k(DynString::format("key{0:d}", i));
        EXPECT_EQ(I(h.lookup(k.get())), i);
    }
}

TEST(StrHash, KeyFormsFindTheSameEntries) {
    StrHash h(true, 7);
    h.add(DynString::fromCStr("Type"), P(1));
    const unsigned char ref[8] = {0x0c, 0, 0, 0, 0, 0, 0, 0};
    h.add(DynString::fromBytes(ref, 8), P(2));
    EXPECT_EQ(I(h.lookupCStr("Type")), 1);
    EXPECT_EQ(I(h.lookupBytes("Type", 4)), 1);
    EXPECT_EQ(h.lookupCStr("Typ"), nullptr);
    EXPECT_EQ(h.lookupCStr("Types"), nullptr);
    EXPECT_EQ(I(h.lookupBytes(ref, 8)), 2);
    EXPECT_EQ(h.lookupBytes(ref, 7), nullptr);

    int bucket = -1;
    StrHashNode *node = h.findNodeCStr("Type", &bucket);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(static_cast<uint32_t>(bucket), ((('T' * 17u + 'y') * 17 + 'p') * 17 + 'e') % 7);
    node->value = P(3);
    EXPECT_EQ(I(h.lookupCStr("Type")), 3);
    EXPECT_EQ(h.findNodeCStr("Nope", nullptr), nullptr);

    EXPECT_EQ(I(h.removeBytes(ref)), 2);
    EXPECT_EQ(h.removeBytes(ref), nullptr);
    EXPECT_EQ(I(h.removeCStr("Type")), 3);
    EXPECT_EQ(h.getLength(), 0);
}

TEST(StrHash, DuplicatesShadowAndUnshadow) {
    StrHash h(true, 7);
    h.add(DynString::fromCStr("k"), P(1));
    h.add(DynString::fromCStr("k"), P(2));
    const tavro::DynStringPtr k(DynString::fromCStr("k"));
    EXPECT_EQ(I(h.lookup(k.get())), 2);
    EXPECT_EQ(I(h.remove(k.get())), 2);
    EXPECT_EQ(I(h.lookup(k.get())), 1);
    EXPECT_EQ(I(h.remove(k.get())), 1);
    EXPECT_EQ(h.remove(k.get()), nullptr);
}

TEST(StrHash, IterationOrderAndExpand) {
    // One-byte keys hash to their byte: 'b'->0, 'c'->1, 'a','h','o'->6 of 7.
    StrHash h(true, 7);
    for (char c : std::string("ahobc")) h.add(DynString::fromBytes(&c, 1), P(c));
    std::vector<std::pair<std::string, intptr_t>> expected = {
        {"b", 'b'}, {"c", 'c'}, {"o", 'o'}, {"h", 'h'}, {"a", 'a'}};
    EXPECT_EQ(entries(h), expected);

    // 'a' (97) and 0xca (202) share a bucket of 7 and of 15: expanding
    // reverses their order.
    StrHash two(true, 7);
    const char a = 'a', ca = static_cast<char>(0xca);
    two.add(DynString::fromBytes(&a, 1), P(1));
    two.add(DynString::fromBytes(&ca, 1), P(2));
    EXPECT_EQ(entries(two), (std::vector<std::pair<std::string, intptr_t>>{{"\xca", 2}, {"a", 1}}));
    two.expand();
    EXPECT_EQ(two.getBucketCount(), 15);
    EXPECT_EQ(entries(two), (std::vector<std::pair<std::string, intptr_t>>{{"a", 1}, {"\xca", 2}}));
}

TEST(StrHash, IterationEdgeCases) {
    StrHash h(false, 7);
    StrHashIter *it;
    DynString *key;
    void *value;
    h.startIteration(&it);
    EXPECT_FALSE(h.nextEntry(&it, &key, &value));
    EXPECT_EQ(it, nullptr);
    EXPECT_FALSE(h.nextEntry(&it, &key, &value));  // null iterator

    tavro::DynStringList keys;  // not owned by the table
    for (int i = 0; i < 10; ++i) {
        keys.push_back(tavro::FormatDynString("{0:d}", i));
        h.add(keys.back().get(), P(i + 1));
    }
    h.startIteration(&it);
    ASSERT_TRUE(h.nextEntry(&it, &key, &value));
    h.endIteration(&it);
    EXPECT_EQ(it, nullptr);

    // Removing the entry just returned is allowed.
    int seen = 0;
    h.startIteration(&it);
    while (h.nextEntry(&it, &key, nullptr)) {
        EXPECT_NE(h.remove(key), nullptr);
        ++seen;
    }
    EXPECT_EQ(seen, 10);
    EXPECT_EQ(h.getLength(), 0);
}

std::vector<int32_t> keysOf(const IntHash &h) {
    std::vector<int32_t> v;
    IntHashIter *it;
    h.startIteration(&it);
    int32_t key;
    while (h.nextEntry(&it, &key, nullptr)) v.push_back(key);
    EXPECT_EQ(it, nullptr);
    return v;
}

TEST(IntHash, AddLookupRemoveGrow) {
    IntHash h;
    for (int i = 1; i <= 20; ++i) {
        h.add(i * 1000 - 10000, P(i));
        EXPECT_EQ(h.getBucketCount(), i <= 7 ? 7 : i <= 15 ? 15 : 31) << i;
    }
    for (int i = 1; i <= 20; ++i) EXPECT_EQ(I(h.lookup(i * 1000 - 10000)), i);
    EXPECT_EQ(h.lookup(12345), nullptr);
    h.add(-9000, P(99));
    EXPECT_EQ(I(h.lookup(-9000)), 99);
    EXPECT_EQ(I(h.remove(-9000)), 99);
    EXPECT_EQ(I(h.lookup(-9000)), 1);
    EXPECT_EQ(I(h.remove(-9000)), 1);
    EXPECT_EQ(h.remove(-9000), nullptr);
    EXPECT_EQ(h.getLength(), 19);
}

TEST(IntHash, HashesKeyBytesLowestFirst) {
    // 1 -> 17^3 % 7 = 6; 0x100 -> 17^2 % 7 = 2; 0x1000000 -> 1; 0 and 7 -> 0.
    IntHash h;
    for (int32_t k : {0, 1, 0x100, 0x1000000, 7}) h.add(k, P(k + 1));
    EXPECT_EQ(keysOf(h), (std::vector<int32_t>{7, 0, 0x1000000, 0x100, 1}));
    IntHash empty;
    EXPECT_TRUE(keysOf(empty).empty());
}

}  // namespace
