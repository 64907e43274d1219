#include "core/IntHash.h"

#include <cstdlib>

#include "core/Memory.h"

namespace {

constexpr int32_t kInitialBuckets = 7;

// The key's four bytes, least significant first, whatever the byte order.
uint32_t HashKey(int32_t key) {
    uint32_t k = static_cast<uint32_t>(key);
    uint32_t h = 0;
    for (int i = 0; i < 4; ++i) h = h * 17 + ((k >> (8 * i)) & 0xff);
    return h;
}

uint32_t HashNode(const IntHashNode *node) { return HashKey(node->key); }

}  // namespace

IntHash::IntHash() : chains(kInitialBuckets) {}

IntHash::~IntHash() {
    chains.freeNodes([](IntHashNode *node) { free(node); });
}

void IntHash::add(int32_t key, void *value) {
    IntHashNode *node = static_cast<IntHashNode *>(AllocMem(sizeof(IntHashNode)));
    node->key = key;
    node->value = value;
    chains.insert(node, HashNode);
}

void IntHash::expand() { chains.grow(HashNode); }

void *IntHash::lookup(int32_t key) const {
    for (IntHashNode *node = chains.chain(HashKey(key)); node; node = node->next)
        if (node->key == key) return node->value;
    return nullptr;
}

void *IntHash::remove(int32_t key) {
    IntHashNode *node = chains.detach(HashKey(key), [key](const IntHashNode *n) { return n->key == key; });
    if (!node) return nullptr;
    void *value = node->value;
    free(node);
    return value;
}

void IntHash::startIteration(IntHashIter **iter) const { *iter = chains.startWalk(); }

bool IntHash::nextEntry(IntHashIter **iter, int32_t *key, void **value) const {
    const IntHashNode *node = chains.next(iter);
    if (!node) return false;
    if (key) *key = node->key;
    if (value) *value = node->value;
    return true;
}

void IntHash::endIteration(IntHashIter **iter) const { chains.endWalk(iter); }
