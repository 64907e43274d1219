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

bool sameBytes(const DynString *key, const void *bytes, int n) {
    return key->getLength() == n && (n == 0 || memcmp(key->getCString(), bytes, static_cast<size_t>(n)) == 0);
}

}  // namespace

StrHash::StrHash(bool deleteKeysA, int bucketCountA)
    : deleteKeys(deleteKeysA), bucketCount(bucketCountA > 0 ? bucketCountA : 1), entryCount(0) {
    buckets = static_cast<StrHashNode **>(AllocArray(bucketCount, sizeof(StrHashNode *)));
    for (int i = 0; i < bucketCount; ++i) buckets[i] = nullptr;
}

StrHash::~StrHash() {
    for (int i = 0; i < bucketCount; ++i) {
        StrHashNode *node = buckets[i];
        while (node) {
            StrHashNode *next = node->next;
            if (deleteKeys) DeleteDynString(node->key);
            free(node);
            node = next;
        }
    }
    free(buckets);
}

void StrHash::add(DynString *key, void *value) {
    if (entryCount >= bucketCount) expand();
    StrHashNode *node = static_cast<StrHashNode *>(AllocMem(sizeof(StrHashNode)));
    uint32_t b = hashBytes(key->getCString(), key->getLength()) % static_cast<uint32_t>(bucketCount);
    node->key = key;
    node->value = value;
    node->next = buckets[b];
    buckets[b] = node;
    ++entryCount;
}

void StrHash::expand() {
    int64_t newCount = 2 * static_cast<int64_t>(bucketCount) + 1;
    StrHashNode **old = buckets;
    int oldCount = bucketCount;
    // AllocArray ends the process for a count it cannot allocate.
    buckets = static_cast<StrHashNode **>(AllocArray(newCount, sizeof(StrHashNode *)));
    bucketCount = static_cast<int32_t>(newCount);
    for (int i = 0; i < bucketCount; ++i) buckets[i] = nullptr;
    for (int i = 0; i < oldCount; ++i) {
        StrHashNode *node = old[i];
        while (node) {
            StrHashNode *next = node->next;
            uint32_t b =
                hashBytes(node->key->getCString(), node->key->getLength()) % static_cast<uint32_t>(bucketCount);
            node->next = buckets[b];
            buckets[b] = node;
            node = next;
        }
    }
    free(old);
}

void *StrHash::lookup(const DynString *key) const {
    uint32_t b = hashBytes(key->getCString(), key->getLength()) % static_cast<uint32_t>(bucketCount);
    for (StrHashNode *node = buckets[b]; node; node = node->next)
        if (node->key->compare(key) == 0) return node->value;
    return nullptr;
}

StrHashNode *StrHash::findNodeCStr(const char *key, int *bucketIndex) const {
    uint32_t b = hashCStr(key) % static_cast<uint32_t>(bucketCount);
    if (bucketIndex) *bucketIndex = static_cast<int>(b);
    for (StrHashNode *node = buckets[b]; node; node = node->next)
        if (node->key->compareCStr(key) == 0) return node;
    return nullptr;
}

void *StrHash::lookupCStr(const char *key) const {
    StrHashNode *node = findNodeCStr(key, nullptr);
    return node ? node->value : nullptr;
}

void *StrHash::lookupBytes(const void *bytes, int length) const {
    uint32_t b = hashBytes(static_cast<const char *>(bytes), length) % static_cast<uint32_t>(bucketCount);
    for (StrHashNode *node = buckets[b]; node; node = node->next)
        if (sameBytes(node->key, bytes, length)) return node->value;
    return nullptr;
}

template <class Match>
void *StrHash::removeMatching(uint32_t h, Match match) {
    StrHashNode **link = &buckets[h % static_cast<uint32_t>(bucketCount)];
    for (; *link; link = &(*link)->next) {
        StrHashNode *node = *link;
        if (!match(node->key)) continue;
        *link = node->next;
        void *value = node->value;
        if (deleteKeys) DeleteDynString(node->key);
        free(node);
        --entryCount;
        return value;
    }
    return nullptr;
}

void *StrHash::remove(const DynString *key) {
    return removeMatching(hashBytes(key->getCString(), key->getLength()),
                          [key](const DynString *k) { return k->compare(key) == 0; });
}

void *StrHash::removeCStr(const char *key) {
    return removeMatching(hashCStr(key), [key](const DynString *k) { return k->compareCStr(key) == 0; });
}

void *StrHash::removeBytes(const void *bytes, int length) {
    return removeMatching(hashBytes(static_cast<const char *>(bytes), length),
                          [bytes, length](const DynString *k) { return sameBytes(k, bytes, length); });
}

void StrHash::startIteration(StrHashIter **iter) const {
    StrHashIter *it = static_cast<StrHashIter *>(AllocMem(sizeof(StrHashIter)));
    it->bucket = -1;
    it->node = nullptr;
    it->next = nullptr;
    *iter = it;
}

bool StrHash::nextEntry(StrHashIter **iter, DynString **key, void **value) const {
    StrHashIter *it = *iter;
    if (!it) return false;
    it->node = it->next;
    while (!it->node) {
        if (++it->bucket >= bucketCount) {
            free(it);
            *iter = nullptr;
            return false;
        }
        it->node = buckets[it->bucket];
    }
    it->next = it->node->next;
    if (key) *key = it->node->key;
    if (value) *value = it->node->value;
    return true;
}

void StrHash::endIteration(StrHashIter **iter) const {
    free(*iter);
    *iter = nullptr;
}
