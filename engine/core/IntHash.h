#pragma once
// Chained hash table keyed by a 32-bit integer. Values are not owned.
#include <cstdint>

#include "core/HashChains.h"

struct IntHashNode {
    int32_t key;
    void *value;
    IntHashNode *next;
};

using IntHashIter = HashWalk<IntHashNode>;

class IntHash {
public:
    IntHash();
    ~IntHash();
    IntHash(const IntHash &) = delete;
    IntHash &operator=(const IntHash &) = delete;

    // No duplicate check: the newest entry of a key is found first.
    void add(int32_t key, void *value);
    void *lookup(int32_t key) const;
    void *remove(int32_t key);
    void expand();

    void startIteration(IntHashIter **iter) const;
    // False at the end, where the iterator is freed and set to null.
    bool nextEntry(IntHashIter **iter, int32_t *key, void **value) const;
    void endIteration(IntHashIter **iter) const;

    int getLength() const { return chains.getEntryCount(); }
    int getBucketCount() const { return chains.getBucketCount(); }

private:
    HashChains<IntHashNode> chains;
};
