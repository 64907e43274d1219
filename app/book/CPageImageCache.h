#pragma once
// Rendered page bitmaps, tiles, annotation appearances or thumbnails in
// memory under text keys, least recently used first out: past an entry
// capacity or past a byte limit, whichever is set and reached first. An
// image counts the bytes its bitmap really holds.
//
// Workers insert while the user-interface thread draws, so a lookup that
// finds an image returns it with the cache's lock held, as a lease: the
// image cannot be evicted or deleted until the lease is released (exactly
// once, by release() or the lease's end). The lock is re-entrant; an image
// leased on this thread also survives this thread's own evictions and
// removals, which only retire it until its last lease ends.
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace plat {
class Bitmap;
}

class CPageImageCache;

namespace tavro {

// An image held with its cache's lock; empty when nothing was found.
class CachedImage {
public:
    CachedImage() = default;
    CachedImage(CachedImage &&other) noexcept;
    CachedImage &operator=(CachedImage &&other) noexcept;
    ~CachedImage() { release(); }
    CachedImage(const CachedImage &) = delete;
    CachedImage &operator=(const CachedImage &) = delete;

    plat::Bitmap *get() const { return image; }
    plat::Bitmap *operator->() const { return image; }
    explicit operator bool() const { return image != nullptr; }
    // Leaves the cache's lock (once; later calls do nothing).
    void release();

private:
    friend class ::CPageImageCache;
    CachedImage(CPageImageCache *cacheA, plat::Bitmap *imageA) : cache(cacheA), image(imageA) {}

    CPageImageCache *cache = nullptr;
    plat::Bitmap *image = nullptr;
};

}  // namespace tavro

class CPageImageCache {
public:
    static constexpr int kDefaultCapacity = 20;

    CPageImageCache();
    virtual ~CPageImageCache();
    CPageImageCache(const CPageImageCache &) = delete;
    CPageImageCache &operator=(const CPageImageCache &) = delete;

    // capacity >= 1 limits the entries and byteLimit > 0 the bytes; either
    // limit below that is none.
    void SetLimits(int capacity, int64_t byteLimit);
    // A new entry capacity; the byte limit stays.
    void SetCapacity(int capacity);

    // The image with the lock held, or empty (lock free).
    tavro::CachedImage Lookup(const std::string &key);
    // The entry whose number after the prefix is nearest to wanted (the
    // more recently used on a tie); the order of use is not changed.
    tavro::CachedImage FindNearest(const std::string &prefix, int64_t wanted);
    // Stores the image under the key, or, when the key is present, keeps
    // the cached image and deletes the newcomer. The stored image is leased
    // with keepLocked, else the lease is empty. Null inserts nothing.
    tavro::CachedImage Insert(const std::string &key, std::unique_ptr<plat::Bitmap> image, bool keepLocked);
    int RemoveByPrefix(const std::string &prefix);
    // Appends the keys that start with the prefix in order of use; returns
    // the number of entries.
    int ListKeys(const std::string &prefix, std::vector<std::string> *out);
    void Clear();

    int GetCount();
    int64_t GetByteTotal();
    // Bytes an image counts: the pixels its bitmap holds.
    static int64_t ImageBytes(const plat::Bitmap &image);

private:
    friend class tavro::CachedImage;
    struct Entry {
        std::unique_ptr<plat::Bitmap> image;
        std::list<std::string>::iterator order;
        int64_t bytes = 0;
    };
    // Called with the lock held.
    tavro::CachedImage Lease(plat::Bitmap *image);
    void Unlease(plat::Bitmap *image);
    void RemoveEntry(std::unordered_map<std::string, Entry>::iterator it);
    // Evicts past the limits, sparing leased images and `keep`.
    int Evict(const plat::Bitmap *keep);
    bool IsLeased(const plat::Bitmap *image) const;

    std::recursive_mutex lock;
    std::list<std::string> order;  // most recently used first
    std::unordered_map<std::string, Entry> entries;
    int capacity = kDefaultCapacity;
    int64_t byteLimit = 0;
    int64_t byteTotal = 0;
    // Leases of this thread's re-entrant holds, per image.
    std::unordered_map<const plat::Bitmap *, int> leases;
    // Removed images that were leased; deleted with their last lease.
    std::vector<std::unique_ptr<plat::Bitmap>> retired;
};
