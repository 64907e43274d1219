#pragma once
// The Type 3 glyph caches that the output devices of one document share:
// the caches of the latest fonts and matrices, most recently used first,
// and the glyph boxes found in the glyph procedures, reference counted
// under their own lock.
#include <cstdint>
#include <mutex>
#include <unordered_map>

#include "raster/T3GlyphCache.h"

class T3CacheList {
public:
    static constexpr int kMaxCaches = 8;

    T3CacheList() = default;
    T3CacheList(const T3CacheList &) = delete;
    T3CacheList &operator=(const T3CacheList &) = delete;

    // Held from the outermost Type 3 glyph that is drawn to its end, so the
    // devices of a document draw Type 3 glyphs one at a time.
    std::recursive_mutex &getLock() { return lock; }

    // The cache of font at the matrix's linear part with one more reference,
    // moved to the front; or null. Under the lock.
    T3GlyphCache *find(ObjRef font, const double *matrix);
    // A new cache at the front with a reference for the list and one for
    // the caller; a full list drops its last. Under the lock.
    T3GlyphCache *insert(ObjRef font, const double *matrix, bool antialias);
    // The box kept for (font object number, code), or null.
    const T3GlyphBox *findBox(int32_t fontNum, int32_t code);
    // Keeps box under the key (a key already present keeps its box).
    const T3GlyphBox *internBox(int32_t fontNum, int32_t code, const T3GlyphBox &box);
    int getCount() const { return count; }

    void addRef();
    // Drops one reference; the last destroys the list and every cache in it.
    void release();

private:
    ~T3CacheList();
    static uint64_t boxKey(int32_t fontNum, int32_t code) { return uint64_t(uint32_t(fontNum)) << 32 | uint32_t(code); }

    std::recursive_mutex lock;
    T3GlyphCache *caches[kMaxCaches] = {};
    int count = 0;
    std::unordered_map<uint64_t, T3GlyphBox> boxes;
    int refCount = 1;
};
