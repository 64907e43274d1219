#include "core/IntHash.h"

#include <cstdlib>

#include "core/Memory.h"

IntHash::IntHash() : bucketCount(7), entryCount(0) {
    buckets = static_cast<IntHashNode **>(AllocArray(bucketCount, sizeof(IntHashNode *)));
    for (int i = 0; i < bucketCount; ++i) buckets[i] = nullptr;
}

IntHash::~IntHash() {
    for (int i = 0; i < bucketCount; ++i) {
        IntHashNode *node = buckets[i];
        while (node) {
            IntHashNode *next = node->next;
            free(node);
            node = next;
        }
    }
    free(buckets);
}

// The key's four bytes, least significant first, whatever the byte order.
uint32_t IntHash::bucketOf(int32_t key) const {
    uint32_t k = static_cast<uint32_t>(key);
    uint32_t h = 0;
    for (int i = 0; i < 4; ++i) h = h * 17 + ((k >> (8 * i)) & 0xff);
    return h % static_cast<uint32_t>(bucketCount);
}

void IntHash::add(int32_t key, void *value) {
    if (entryCount >= bucketCount) expand();
    IntHashNode *node = static_cast<IntHashNode *>(AllocMem(sizeof(IntHashNode)));
    uint32_t b = bucketOf(key);
    node->key = key;
    node->value = value;
    node->next = buckets[b];
    buckets[b] = node;
    ++entryCount;
}

void IntHash::expand() {
    int64_t newCount = 2 * static_cast<int64_t>(bucketCount) + 1;
    IntHashNode **old = buckets;
    int oldCount = bucketCount;
    buckets = static_cast<IntHashNode **>(AllocArray(newCount, sizeof(IntHashNode *)));
    bucketCount = static_cast<int32_t>(newCount);
    for (int i = 0; i < bucketCount; ++i) buckets[i] = nullptr;
    for (int i = 0; i < oldCount; ++i) {
        IntHashNode *node = old[i];
        while (node) {
            IntHashNode *next = node->next;
            uint32_t b = bucketOf(node->key);
            node->next = buckets[b];
            buckets[b] = node;
            node = next;
        }
    }
    free(old);
}

void *IntHash::lookup(int32_t key) const {
    for (IntHashNode *node = buckets[bucketOf(key)]; node; node = node->next)
        if (node->key == key) return node->value;
    return nullptr;
}

void *IntHash::remove(int32_t key) {
    for (IntHashNode **link = &buckets[bucketOf(key)]; *link; link = &(*link)->next) {
        IntHashNode *node = *link;
        if (node->key != key) continue;
        *link = node->next;
        void *value = node->value;
        free(node);
        --entryCount;
        return value;
    }
    return nullptr;
}

void IntHash::startIteration(IntHashIter **iter) const {
    IntHashIter *it = static_cast<IntHashIter *>(AllocMem(sizeof(IntHashIter)));
    it->bucket = -1;
    it->node = nullptr;
    it->next = nullptr;
    *iter = it;
}

bool IntHash::nextEntry(IntHashIter **iter, int32_t *key, void **value) const {
    IntHashIter *it = *iter;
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

void IntHash::endIteration(IntHashIter **iter) const {
    free(*iter);
    *iter = nullptr;
}
