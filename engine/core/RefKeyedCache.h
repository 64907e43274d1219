#pragma once
// The per-document caches: RefKeyedCache, a thread-safe least-recently-used
// cache of reference-counted engine objects keyed by their ObjRef, with
// optional limits on the entry count and the byte total; and CStreamCache,
// the document's store for the decoded data of object streams.
#include <cstdint>
#include <memory>
#include <mutex>

#include "core/LruList.h"
#include "core/PDFValue.h"
#include "core/RefPtr.h"

class CFileBlockCache;
class StrHash;
class XRefTable;

namespace tavro {

// What a cache needs of its values. The cache holds one reference to every
// value it contains.
struct CacheValueOps {
    ObjRef (*getKey)(const void *value);
    int64_t (*getSize)(const void *value);  // bytes, for the byte limit
    void (*addRef)(void *value);
    void (*release)(void *value);  // may delete the value
};

// The cache over untyped values; RefKeyedCache<T> below is the typed face.
class RefKeyedCacheCore {
public:
    explicit RefKeyedCacheCore(const CacheValueOps *ops);
    ~RefKeyedCacheCore();
    RefKeyedCacheCore(const RefKeyedCacheCore &) = delete;
    RefKeyedCacheCore &operator=(const RefKeyedCacheCore &) = delete;

    // Bytes each entry costs beyond the value's own size.
    static constexpr int64_t kEntryOverhead = 12;

    void *find(ObjRef key);
    void *insert(void *value);
    void remove(ObjRef key);
    void clear();

    // 0 or less means no limit.
    void setByteLimit(int32_t limit);
    void setCountLimit(int32_t limit);
    int32_t getByteLimit();
    int32_t getCountLimit();
    int getCount();
    int64_t getByteTotal();

private:
    struct Node {
        void *value;
        int64_t size;  // as accounted at insertion
        Node *older;   // toward the least-recent end
        Node *newer;   // toward the most-recent end
    };

    struct NodeLinks {
        static Node *&newer(Node *n) { return n->newer; }
        static Node *&older(Node *n) { return n->older; }
    };

    // Takes the least recent entry out; the caller releases it later.
    Node *evictOldest();
    static void releaseChain(const CacheValueOps *ops, Node *chain);

    const CacheValueOps *ops;
    LruList<Node, NodeLinks> lru;
    std::unique_ptr<StrHash> keys;
    int32_t byteLimit = 0;
    int32_t countLimit = 0;
    int64_t byteTotal = 0;
    int count = 0;
    std::recursive_mutex lock;
};

}  // namespace tavro

// How a cache reaches a value type's key and size (its count goes through
// RefCountTraits). The default calls the members below; a type with other
// names specialises it.
template <class T>
struct RefKeyedCacheTraits {
    static ObjRef getKey(const T *v) { return v->getCacheKey(); }
    static int64_t getSize(const T *v) { return v->getCacheSize(); }
};

template <class T>
class RefKeyedCache {
public:
    RefKeyedCache() : core(&kOps) {}

    // The value cached under key with one more reference for the caller,
    // who releases it; null on a miss. A hit becomes the most recent entry.
    T *find(ObjRef key) { return static_cast<T *>(core.find(key)); }
    // Adds value (the cache takes a reference of its own) unless its key is
    // present already, in which case nothing changes; may evict the least
    // recently used entries past the limits. Gives value.
    T *insert(T *value) { return static_cast<T *>(core.insert(value)); }
    // The colour-space cache's name for insert.
    T *addColorSpace(T *space) { return insert(space); }
    void remove(ObjRef key) { core.remove(key); }
    void clear() { core.clear(); }

    void setByteLimit(int32_t limit) { core.setByteLimit(limit); }
    void setCountLimit(int32_t limit) { core.setCountLimit(limit); }
    int32_t getByteLimit() { return core.getByteLimit(); }
    int32_t getCountLimit() { return core.getCountLimit(); }
    int getCount() { return core.getCount(); }
    int64_t getByteTotal() { return core.getByteTotal(); }

private:
    using Traits = RefKeyedCacheTraits<T>;
    static ObjRef keyOf(const void *v) { return Traits::getKey(static_cast<const T *>(v)); }
    static int64_t sizeOf(const void *v) { return Traits::getSize(static_cast<const T *>(v)); }
    static void addRefOf(void *v) { RefCountTraits<T>::addRef(static_cast<T *>(v)); }
    static void releaseOf(void *v) { RefCountTraits<T>::release(static_cast<T *>(v)); }
    static constexpr tavro::CacheValueOps kOps = {keyOf, sizeOf, addRefOf, releaseOf};
    tavro::RefKeyedCacheCore core;
};

// The store of one document's decoded object streams: a block file in the
// document's temporary folder, shared by the cached readers' streams.
class CStreamCache {
public:
    static constexpr int kCountLimit = 40;
    static constexpr int kMemoryBlocks = 204;
    static constexpr int kBlockSize = 10240;

    // With a table, the store's file is named after the table's temporary
    // folder; without one there is no store.
    static std::unique_ptr<CStreamCache> create(XRefTable *xref);
    // The store for a temporary folder (null or empty: the engine's).
    static std::unique_ptr<CStreamCache> createInFolder(const char *folder);
    // A store without a block file (what create gives without a table).
    CStreamCache() = default;
    virtual ~CStreamCache();
    CStreamCache(const CStreamCache &) = delete;
    CStreamCache &operator=(const CStreamCache &) = delete;

    CFileBlockCache *getBlockStore() { return blockStore.get(); }
    int getCountLimit() const { return countLimit; }
    int getByteLimit() const { return byteLimit; }
    void lock() { mutex.lock(); }
    void unlock() { mutex.unlock(); }

private:
    int countLimit = kCountLimit;
    int byteLimit = -1;
    tavro::RefPtr<CFileBlockCache> blockStore;
    std::recursive_mutex mutex;
};
