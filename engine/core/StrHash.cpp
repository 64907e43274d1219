#include "core/StrHash.h"

#include <cstdlib>
#include <cstring>

#include "core/DynString.h"
#include "core/Memory.h"

namespace {

uint32_t hashBytes(const char *p, int n) {
    uint32_t h = 0;
    for (int i = 0; i < n; ++i) h = h * 17 + static_cast<unsigned char>(p[i]);
    return h;
}

uint32_t hashCStr(const char *p) {
    uint32_t h = 0;
    for (; *p; ++p) h = h * 17 + static_cast<unsigned char>(*p);
    return h;
}

uint32_t hashKey(const DynString *key) { return hashBytes(key->getCString(), key->getLength()); }

uint32_t hashNode(const StrHashNode *node) { return hashKey(node->key); }

bool sameBytes(const DynString *key, const void *bytes, int n) {
    return key->getLength() == n && (n == 0 || memcmp(key->getCString(), bytes, static_cast<size_t>(n)) == 0);
}

}  // namespace

StrHash::StrHash(bool deleteKeysA, int bucketCountA)
    : deleteKeys(deleteKeysA), chains(bucketCountA > 0 ? bucketCountA : 1) {}

StrHash::~StrHash() {
    chains.freeNodes([this](StrHashNode *node) { freeNode(node); });
}

void StrHash::freeNode(StrHashNode *node) const {
    if (deleteKeys) DeleteDynString(node->key);
    free(node);
}

void StrHash::add(DynString *key, void *value) {
    StrHashNode *node = static_cast<StrHashNode *>(AllocMem(sizeof(StrHashNode)));
    node->key = key;
    node->value = value;
    chains.insert(node, hashNode);
}

void StrHash::expand() { chains.grow(hashNode); }

void *StrHash::lookup(const DynString *key) const {
    for (StrHashNode *node = chains.chain(hashKey(key)); node; node = node->next)
        if (node->key->compare(key) == 0) return node->value;
    return nullptr;
}

StrHashNode *StrHash::findNodeCStr(const char *key, int *bucketIndex) const {
    const uint32_t h = hashCStr(key);
    if (bucketIndex) *bucketIndex = static_cast<int>(h % static_cast<uint32_t>(chains.getBucketCount()));
    for (StrHashNode *node = chains.chain(h); node; node = node->next)
        if (node->key->compareCStr(key) == 0) return node;
    return nullptr;
}

void *StrHash::lookupCStr(const char *key) const {
    StrHashNode *node = findNodeCStr(key, nullptr);
    return node ? node->value : nullptr;
}

void *StrHash::lookupBytes(const void *bytes, int length) const {
    for (StrHashNode *node = chains.chain(hashBytes(static_cast<const char *>(bytes), length)); node; node = node->next)
        if (sameBytes(node->key, bytes, length)) return node->value;
    return nullptr;
}

template <class Match>
void *StrHash::removeMatching(uint32_t h, Match match) {
    StrHashNode *node = chains.detach(h, [&match](const StrHashNode *n) { return match(n->key); });
    if (!node) return nullptr;
    void *value = node->value;
    freeNode(node);
    return value;
}

void *StrHash::remove(const DynString *key) {
    return removeMatching(hashKey(key), [key](const DynString *k) { return k->compare(key) == 0; });
}

void *StrHash::removeCStr(const char *key) {
    return removeMatching(hashCStr(key), [key](const DynString *k) { return k->compareCStr(key) == 0; });
}

void *StrHash::removeBytes(const void *bytes, int length) {
    return removeMatching(hashBytes(static_cast<const char *>(bytes), length),
                          [bytes, length](const DynString *k) { return sameBytes(k, bytes, length); });
}

void StrHash::startIteration(StrHashIter **iter) const { *iter = chains.startWalk(); }

bool StrHash::nextEntry(StrHashIter **iter, DynString **key, void **value) const {
    const StrHashNode *node = chains.next(iter);
    if (!node) return false;
    if (key) *key = node->key;
    if (value) *value = node->value;
    return true;
}

void StrHash::endIteration(StrHashIter **iter) const { chains.endWalk(iter); }

void DeleteDynStringValues(StrHash *table) {
    StrHashIter *iter = nullptr;
    DynString *key = nullptr;
    void *value = nullptr;
    table->startIteration(&iter);
    while (table->nextEntry(&iter, &key, &value)) DeleteDynString(static_cast<DynString *>(value));
}
