#pragma once
// Chained hash table keyed by byte strings: a DynString, a C string or a run
// of bytes (the 8-byte object-reference keys of the caches). Values are not
// owned; keys are owned when the table was made with deleteKeys.
#include <cstdint>

#include "core/HashChains.h"

class DynString;

struct StrHashNode {
    DynString *key;
    void *value;
    StrHashNode *next;
};

using StrHashIter = HashWalk<StrHashNode>;

class StrHash {
public:
    StrHash(bool deleteKeys, int bucketCount);
    ~StrHash();
    StrHash(const StrHash &) = delete;
    StrHash &operator=(const StrHash &) = delete;

    // Takes the key; a key added twice gives two entries, the newer found first.
    void add(DynString *key, void *value);
    void *lookup(const DynString *key) const;
    void *lookupCStr(const char *key) const;
    void *lookupBytes(const void *bytes, int length) const;
    // The node of the key (its value may be read or replaced), or null;
    // bucketIndex, when given, receives the key's bucket.
    StrHashNode *findNodeCStr(const char *key, int *bucketIndex) const;
    void *remove(const DynString *key);
    void *removeCStr(const char *key);
    void *removeBytes(const void *bytes, int length = 8);
    void expand();

    void startIteration(StrHashIter **iter) const;
    // False at the end, where the iterator is freed and set to null.
    bool nextEntry(StrHashIter **iter, DynString **key, void **value) const;
    void endIteration(StrHashIter **iter) const;

    int getLength() const { return chains.getEntryCount(); }
    int getBucketCount() const { return chains.getBucketCount(); }

private:
    template <class Match>
    void *removeMatching(uint32_t h, Match match);
    void freeNode(StrHashNode *node) const;

    bool deleteKeys;
    HashChains<StrHashNode> chains;
};

// Frees the DynString values of a table that owns them (the table frees
// its own keys).
void DeleteDynStringValues(StrHash *table);
