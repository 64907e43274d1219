#pragma once
// The Type 3 glyph caches that the output devices of one document share,
// reference counted under their own lock. The caches themselves and their
// lookups belong to the text drawing of the raster device.
#include <mutex>

class T3CacheList {
public:
    T3CacheList() = default;
    T3CacheList(const T3CacheList &) = delete;
    T3CacheList &operator=(const T3CacheList &) = delete;

    void addRef();
    // Drops one reference; the last destroys the list.
    void release();

    std::recursive_mutex &getLock() { return lock; }

private:
    ~T3CacheList() = default;

    int referenceCount = 1;
    std::recursive_mutex lock;
};
