#pragma once
// Rendered glyph bitmaps shared by all fonts of one font engine, keyed by a
// fixed-size byte description of font, matrix, glyph and sub-pixel offset,
// and evicted least recently used first once a byte limit is passed.
// Each glyph is a counted record that never changes once made: lookup hands
// out a copy of its data; find hands out a reference, which the render
// threads' fronts (GlyphFront) keep, so a thread's repeated glyphs need
// neither the cache's lock nor a copy, and an evicted glyph lives on while
// a front holds it. Lookups share the lock with each other and stamp their
// entry's last use; the usage list is put in that order when a store has
// to evict.
#include <atomic>
#include <cstdint>
#include <memory>
#include <shared_mutex>

#include "core/LruList.h"
#include "core/RefPtr.h"
#include "raster/GlyphBitmap.h"

class StrHash;

// The byte key of one glyph: 14 32-bit and two 16-bit fields, little-endian,
// written one by one so that no padding or pointer byte is hashed.
constexpr int kGlyphKeyBytes = 60;
struct GlyphKey {
    uint8_t bytes[kGlyphKeyBytes];
};

// Writes the fields in order; put32 fills 4 bytes, put16 2.
class GlyphKeyWriter {
public:
    explicit GlyphKeyWriter(GlyphKey *key) : out(key->bytes) {}
    void put32(int32_t v) {
        const auto u = static_cast<uint32_t>(v);
        for (int i = 0; i < 4; ++i) out[pos++] = static_cast<uint8_t>(u >> (8 * i));
    }
    void put16(int v) {
        const auto u = static_cast<uint16_t>(v);
        out[pos++] = static_cast<uint8_t>(u);
        out[pos++] = static_cast<uint8_t>(u >> 8);
    }
    int written() const { return pos; }

private:
    uint8_t *out;
    int pos = 0;
};

// One rendered glyph under its key, shared read-only between the cache and
// the fronts of render threads; its data is freed with the last reference.
class SharedGlyph {
public:
    // A glyph of a copy of bitmap's data, or null without memory.
    static tavro::RefPtr<SharedGlyph> copyOf(const GlyphKey &key, const GlyphBitmap &bitmap);
    // A glyph taking bitmap's data over (bitmap keeps a view of it).
    static tavro::RefPtr<SharedGlyph> adopt(const GlyphKey &key, GlyphBitmap *bitmap);
    SharedGlyph(const SharedGlyph &) = delete;
    SharedGlyph &operator=(const SharedGlyph &) = delete;

    void addRef() { references.fetch_add(1, std::memory_order_relaxed); }
    void release() {
        if (references.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
    }

    // The glyph with freeData false: its data stays the record's.
    const GlyphBitmap &view() const { return bitmap; }
    bool blank() const { return bitmap.w <= 0 || bitmap.h <= 0; }

    const GlyphKey key;

private:
    SharedGlyph(const GlyphKey &key, const GlyphBitmap &bitmap);
    ~SharedGlyph();

    GlyphBitmap bitmap;
    std::atomic<int> references{1};
};

struct RasterGlyphCacheEntry;
struct RasterGlyphCacheLinks;

class RasterGlyphCache {
public:
    RasterGlyphCache(int64_t byteLimit, int bucketCount);
    virtual ~RasterGlyphCache();
    RasterGlyphCache(const RasterGlyphCache &) = delete;
    RasterGlyphCache &operator=(const RasterGlyphCache &) = delete;

    // A hit fills out with a new copy of the data (freeData set).
    bool lookup(const GlyphKey &key, GlyphBitmap *out);
    // The glyph under key with a reference for the caller, or null.
    tavro::RefPtr<SharedGlyph> find(const GlyphKey &key);
    // Copies bitmap and its data; a key already present is left alone.
    void store(const GlyphKey &key, const GlyphBitmap &bitmap);
    // Keeps glyph under its key, unless the key is already present.
    void store(tavro::RefPtr<SharedGlyph> glyph);
    void clear();

    int64_t getBytesInUse();
    int getEntryCount();

private:
    void freeAll();
    bool contains(const GlyphKey &key);
    // Moves entries used since they were listed to their place by last use
    // until the oldest is the least recently used; under the writers' lock.
    RasterGlyphCacheEntry *leastRecentlyUsed();
    // The entry of key stamped with a new use, or null; under either lock.
    RasterGlyphCacheEntry *touch(const GlyphKey &key);

    tavro::LruList<RasterGlyphCacheEntry, RasterGlyphCacheLinks> lru;
    std::unique_ptr<StrHash> hash;
    int64_t byteLimit;
    int64_t bytesInUse = 0;
    // Counts uses; an entry's stamps are values of it.
    std::atomic<uint64_t> useClock{0};
    std::shared_mutex lock;
};

// Bytes of a glyph's data: rows of w coverage bytes, or of (w + 7) / 8
// bytes for 1-bit glyphs.
int64_t GlyphBitmapDataSize(const GlyphBitmap &g);
