#pragma once
// Rendered images kept under text keys in one block store, so that many
// page bitmaps stay available without all of them in memory. Limits the
// entry count and optionally the bytes in use, evicting the least recently
// used. The renderer's page-image cache derives from it and does the
// lookups.
#include <cstdint>
#include <memory>
#include <mutex>

#include "core/DynStringPtr.h"
#include "core/RefPtr.h"

class CachedBlockStream;
class CFileBlockCache;
class DynString;
class PtrList;
class StrHash;

class CImageFileCacheEntry {
public:
    CImageFileCacheEntry(CFileBlockCache *store, int width, int height, int rowSize, int bitsPerPixel);
    // Deletes the stream, which gives its blocks back to the store.
    virtual ~CImageFileCacheEntry();
    CImageFileCacheEntry(const CImageFileCacheEntry &) = delete;
    CImageFileCacheEntry &operator=(const CImageFileCacheEntry &) = delete;

    int width;
    int height;
    int bitsPerPixel;  // 1, 8 or 24
    int rowSize;
    // rowSize x height bytes of pixels from offset 0.
    std::unique_ptr<CachedBlockStream> stream;
};

class CImageFileCache {
public:
    static constexpr int kBlockSize = 10240;

    // maximumEntries of 0 or less switches all limits and eviction off;
    // byteLimitMB of 0 or less sets no byte limit.
    CImageFileCache(const char *folder, int maximumEntries, int memoryBlocks, int cipherMode, int byteLimitMB);
    virtual ~CImageFileCache();
    CImageFileCache(const CImageFileCache &) = delete;
    CImageFileCache &operator=(const CImageFileCache &) = delete;

    // A new entry holding the pixels (or rowSize x height bytes left to
    // the caller when pixels is null); null when the key is present or the
    // store failed.
    CImageFileCacheEntry *addImage(const char *key, const void *pixels, int width, int height, int rowSize,
                                   int bitsPerPixel);
    // exact: the entry of that key; otherwise every entry whose key begins
    // with the text.
    void removeImages(const char *key, bool exact);
    void clear();

protected:
    // Called with the lock held.
    void makeRoom(int64_t bytes);
    void trim();
    void evictLast();
    void removeKey(DynString *key);

    int32_t maximumEntries;
    std::unique_ptr<PtrList> recency;   // keys, most recently used first
    std::unique_ptr<StrHash> keyTable;  // key -> entry; owns the keys the list shares
    tavro::DynStringPtr folder;
    int64_t byteLimit;
    int memoryBlocks;
    int cipherMode;
    tavro::RefPtr<CFileBlockCache> store;
    std::recursive_mutex lock;
};
