#include "core/RefKeyedCache.h"

#include <cstring>

#include "core/DynString.h"
#include "core/DynStringPtr.h"
#include "core/EngineFiles.h"
#include "core/FileBlockCache.h"
#include "core/StrHash.h"
#include "core/XRefTable.h"

namespace tavro {

namespace {

constexpr int kKeyBuckets = 509;

// The 8 key bytes: number, then generation, in memory order.
struct KeyBytes {
    unsigned char b[8];
    explicit KeyBytes(ObjRef r) {
        static_assert(sizeof(ObjRef) == 8, "ObjRef is two 32-bit words");
        memcpy(b, &r, 8);
    }
};

}  // namespace

RefKeyedCacheCore::RefKeyedCacheCore(const CacheValueOps *opsA)
    : ops(opsA), keys(std::make_unique<StrHash>(true, kKeyBuckets)) {}

RefKeyedCacheCore::~RefKeyedCacheCore() { clear(); }

RefKeyedCacheCore::Node *RefKeyedCacheCore::evictOldest() {
    Node *n = lru.oldest();
    KeyBytes k(ops->getKey(n->value));
    keys->removeBytes(k.b, 8);
    byteTotal -= n->size + kEntryOverhead;
    --count;
    lru.unlink(n);
    return n;
}

void RefKeyedCacheCore::releaseChain(const CacheValueOps *ops, Node *chain) {
    while (chain) {
        Node *next = chain->older;
        ops->release(chain->value);
        delete chain;
        chain = next;
    }
}

void *RefKeyedCacheCore::find(ObjRef key) {
    KeyBytes k(key);
    std::lock_guard<std::recursive_mutex> g(lock);
    Node *n = static_cast<Node *>(keys->lookupBytes(k.b, 8));
    if (!n) return nullptr;
    lru.touch(n);
    ops->addRef(n->value);
    return n->value;
}

void *RefKeyedCacheCore::insert(void *value) {
    if (!value) return nullptr;
    KeyBytes k(ops->getKey(value));
    Node *evicted = nullptr;
    {
        std::lock_guard<std::recursive_mutex> g(lock);
        if (keys->lookupBytes(k.b, 8)) return value;
        int64_t size = ops->getSize(value);
        // Nodes live in the intrusive recency list and the key table, not
        // in a holder: releaseChain deletes each one it is given.
        Node *n = new Node{value, size < 0 ? 0 : size, nullptr, nullptr};
        lru.pushNewest(n);
        keys->add(DynString::fromBytes(k.b, 8), n);
        ++count;
        byteTotal += n->size + kEntryOverhead;
        ops->addRef(value);

        // Evicted nodes are chained through their older links.
        Node *last = nullptr;
        auto take = [&]() {
            Node *e = evictOldest();
            if (last)
                last->older = e;
            else
                evicted = e;
            last = e;
        };
        if (count > 1) {
            if (countLimit > 0)
                while (count > countLimit) take();
            if (byteLimit > 0)
                while (count > 1 && byteTotal > byteLimit) take();
        }
    }
    // Released outside the lock: a value's destructor may use caches.
    releaseChain(ops, evicted);
    return value;
}

void RefKeyedCacheCore::remove(ObjRef key) {
    KeyBytes k(key);
    Node *n;
    {
        std::lock_guard<std::recursive_mutex> g(lock);
        n = static_cast<Node *>(keys->removeBytes(k.b, 8));
        if (!n) return;
        byteTotal -= n->size + kEntryOverhead;
        --count;
        lru.unlink(n);
    }
    releaseChain(ops, n);
}

void RefKeyedCacheCore::clear() {
    Node *chain;
    // Goes after the values are released.
    std::unique_ptr<StrHash> oldKeys;
    {
        std::lock_guard<std::recursive_mutex> g(lock);
        chain = lru.newest();
        lru.reset();
        oldKeys = std::move(keys);
        keys = std::make_unique<StrHash>(true, kKeyBuckets);
        byteTotal = 0;
        count = 0;
    }
    releaseChain(ops, chain);
}

void RefKeyedCacheCore::setByteLimit(int32_t limit) {
    std::lock_guard<std::recursive_mutex> g(lock);
    byteLimit = limit;
}

void RefKeyedCacheCore::setCountLimit(int32_t limit) {
    std::lock_guard<std::recursive_mutex> g(lock);
    countLimit = limit;
}

int32_t RefKeyedCacheCore::getByteLimit() {
    std::lock_guard<std::recursive_mutex> g(lock);
    return byteLimit;
}

int32_t RefKeyedCacheCore::getCountLimit() {
    std::lock_guard<std::recursive_mutex> g(lock);
    return countLimit;
}

int RefKeyedCacheCore::getCount() {
    std::lock_guard<std::recursive_mutex> g(lock);
    return count;
}

int64_t RefKeyedCacheCore::getByteTotal() {
    std::lock_guard<std::recursive_mutex> g(lock);
    return byteTotal;
}

}  // namespace tavro

// ------------------------------------------------------------ CStreamCache

std::unique_ptr<CStreamCache> CStreamCache::create(XRefTable *xref) {
    if (!xref) return std::make_unique<CStreamCache>();
    return createInFolder(xref->getTempFolder());
}

std::unique_ptr<CStreamCache> CStreamCache::createInFolder(const char *folder) {
    auto c = std::make_unique<CStreamCache>();
    const tavro::DynStringPtr path(MakeTempFileName(folder, "_objstm_", c.get()));
    // Always enciphered on disk: whether the document is encrypted is known
    // only after the store is made, and its decoded objects are plaintext.
    c->blockStore =
        tavro::MakeRef<CFileBlockCache>(path->getCString(), 0, kMemoryBlocks, CFileBlockCache::CipherAES, kBlockSize);
    return c;
}

// Streams still reading the store hold references of their own.
CStreamCache::~CStreamCache() = default;
