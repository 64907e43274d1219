#pragma once
// Decoded images kept between renderings of one document, so that zooming or
// repainting does not decode them again. The rows live in a block store,
// not in the cache's own memory.
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/RefPtr.h"
#include "raster/ImageCacheStore.h"

// The last band read from an entry's copy, resampled to one target size,
// kept so that an image drawn again at that size (a logo on every page) is
// not read and resampled again. Guarded by the entry's stream lock.
struct RasterKeptBand {
    // Largest band (bytes of samples) kept.
    static constexpr int64_t kByteLimit = 0x100000;
    std::vector<int> key;  // what the band was read for; empty: none kept
    std::vector<uint8_t> samples;
    int components = 0;
    bool hasAlpha = false;
    int rx0 = 0, ry0 = 0, rx1 = 0, ry1 = 0;
};

class RasterImageCacheEntry {
public:
    RasterImageCacheEntry(int width, int height, int rowBytes, int bitsPerPixel,
                          std::unique_ptr<tavro::ImageCacheStream> stream);
    virtual ~RasterImageCacheEntry();
    RasterImageCacheEntry(const RasterImageCacheEntry &) = delete;
    RasterImageCacheEntry &operator=(const RasterImageCacheEntry &) = delete;

    // Rows may be null when they were written through lockStream. Zero
    // dimensions keep the entry's own.
    bool store(const uint8_t *rows, int width, int height, int bitsPerPixel);
    // The stream at position 0 with the stream lock held; unlockStream leaves it.
    tavro::ImageCacheStream *lockStream();
    void unlockStream();
    void addRef();
    // Drops one reference; the last one deletes the entry.
    void release();

    int getReferenceCount() const;

    int width;
    int height;
    int bitsPerPixel;
    int rowBytes;
    bool filled;
    std::unique_ptr<tavro::ImageCacheStream> stream;
    // Forgotten whenever the copy is stored again.
    RasterKeptBand keptBand;

private:
    int referenceCount;
    mutable std::mutex countLock;
    std::recursive_mutex streamLock;
};

class RasterImageCache {
public:
    static constexpr int kCapacity = 50;
    static constexpr int64_t kByteLimit = 0x6400000;
    static constexpr int64_t kInitialBlocks = 2048;
    static constexpr int64_t kBlockSize = 10240;

    RasterImageCache(const char *docName, int cipherMode);
    // With a given store (and limits), for callers that bring their own.
    RasterImageCache(const char *docName, int cipherMode, std::shared_ptr<tavro::ImageCacheStore> store,
                     int capacity = kCapacity, int64_t byteLimit = kByteLimit);
    virtual ~RasterImageCache();
    RasterImageCache(const RasterImageCache &) = delete;
    RasterImageCache &operator=(const RasterImageCache &) = delete;

    // The entry of key with one reference for the caller, made empty when
    // the key is new; null when the store cannot serve it.
    RasterImageCacheEntry *lookup(int32_t key, int width, int height, int bitsPerPixel);
    void clear();
    void addRef();
    // Drops one reference under the cache lock; the last one deletes it.
    void release();

    int getEntryCount() const;
    // Keys from most to least recently used.
    int getRecentKey(int i) const;
    const tavro::ImageCacheStore *getStore() const { return store.get(); }

private:
    void evict();
    void makeRoom(int64_t bytes);
    void dropLeastRecent();

    int capacity;
    std::vector<int32_t> recent;  // keys, most recently used first
    std::unordered_map<int32_t, tavro::RefPtr<RasterImageCacheEntry>> entries;
    std::string name;
    int64_t byteLimit;
    int cipherMode;
    std::shared_ptr<tavro::ImageCacheStore> store;
    mutable std::recursive_mutex lock;
    int referenceCount;
};
