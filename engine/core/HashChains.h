#pragma once
// The buckets of a chained hash table, shared by the integer- and
// string-keyed tables: a node joins the front of its chain, and the array
// grows to 2n + 1 buckets once the entries reach the bucket count. Nodes
// are malloc'ed structs with a `next` link; the tables own them.
#include <cstdint>
#include <cstdlib>

#include "core/Memory.h"

// A walk over every node; `next` is read ahead, so that the node just
// returned may be removed.
template <class Node>
struct HashWalk {
    int bucket;  // -1 before the first entry
    Node *node;
    Node *next;
};

template <class Node>
class HashChains {
public:
    explicit HashChains(int32_t count) : bucketCount(count), buckets(emptyBuckets(count)) {}
    ~HashChains() { free(buckets); }
    HashChains(const HashChains &) = delete;
    HashChains &operator=(const HashChains &) = delete;

    int32_t getBucketCount() const { return bucketCount; }
    int32_t getEntryCount() const { return entryCount; }

    // The first node of the chain of a key whose hash is h.
    Node *chain(uint32_t h) const { return buckets[h % static_cast<uint32_t>(bucketCount)]; }

    // hashOf(node) gives the hash of a node's key.
    template <class HashOf>
    void insert(Node *node, HashOf hashOf) {
        if (entryCount >= bucketCount) grow(hashOf);
        Node *&head = buckets[hashOf(node) % static_cast<uint32_t>(bucketCount)];
        node->next = head;
        head = node;
        ++entryCount;
    }

    template <class HashOf>
    void grow(HashOf hashOf) {
        const int64_t newCount = 2 * static_cast<int64_t>(bucketCount) + 1;
        Node **old = buckets;
        const int32_t oldCount = bucketCount;
        buckets = emptyBuckets(newCount);
        bucketCount = static_cast<int32_t>(newCount);
        for (int32_t i = 0; i < oldCount; ++i) {
            Node *node = old[i];
            while (node) {
                Node *next = node->next;
                Node *&head = buckets[hashOf(node) % static_cast<uint32_t>(bucketCount)];
                node->next = head;
                head = node;
                node = next;
            }
        }
        free(old);
    }

    // Takes out of the chain of hash h the first node for which match(node)
    // holds, and returns it (the caller frees it), or null.
    template <class Match>
    Node *detach(uint32_t h, Match match) {
        for (Node **link = &buckets[h % static_cast<uint32_t>(bucketCount)]; *link; link = &(*link)->next) {
            Node *node = *link;
            if (!match(node)) continue;
            *link = node->next;
            --entryCount;
            return node;
        }
        return nullptr;
    }

    // Calls freeNode on every node, which may free it.
    template <class FreeNode>
    void freeNodes(FreeNode freeNode) {
        for (int32_t i = 0; i < bucketCount; ++i) {
            Node *node = buckets[i];
            while (node) {
                Node *next = node->next;
                freeNode(node);
                node = next;
            }
        }
    }

    static HashWalk<Node> *startWalk() {
        auto *walk = static_cast<HashWalk<Node> *>(AllocMem(sizeof(HashWalk<Node>)));
        walk->bucket = -1;
        walk->node = nullptr;
        walk->next = nullptr;
        return walk;
    }
    // The next node of *walk, or null past the last one, where the walk
    // is freed and set to null (as by endWalk).
    Node *next(HashWalk<Node> **walk) const {
        HashWalk<Node> *w = *walk;
        if (!w) return nullptr;
        w->node = w->next;
        while (!w->node) {
            if (++w->bucket >= bucketCount) {
                endWalk(walk);
                return nullptr;
            }
            w->node = buckets[w->bucket];
        }
        w->next = w->node->next;
        return w->node;
    }
    static void endWalk(HashWalk<Node> **walk) {
        free(*walk);
        *walk = nullptr;
    }

private:
    // AllocArray ends the process for a count it cannot allocate.
    static Node **emptyBuckets(int64_t count) {
        Node **b = static_cast<Node **>(AllocArray(count, sizeof(Node *)));
        for (int64_t i = 0; i < count; ++i) b[i] = nullptr;
        return b;
    }

    int32_t bucketCount;
    int32_t entryCount = 0;
    Node **buckets;
};
