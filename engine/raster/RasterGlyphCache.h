#pragma once
// Rendered glyph bitmaps shared by all fonts of one font engine, keyed by a
// fixed-size byte description of font, matrix, glyph and sub-pixel offset,
// and evicted least recently used first once a byte limit is passed.
// Lookups hand out copies, so that no render thread points into the cache.
// Lookups share the lock with each other (render threads read the same
// glyphs at once) and stamp their entry's last use; the usage list is put
// in that order when a store has to evict.
#include <atomic>
#include <cstdint>
#include <memory>
#include <shared_mutex>

#include "core/LruList.h"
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
    // Copies bitmap and its data; a key already present is left alone.
    void store(const GlyphKey &key, const GlyphBitmap &bitmap);
    void clear();

    int64_t getBytesInUse();
    int getEntryCount();

private:
    void freeAll();
    // Moves entries used since they were listed to their place by last use
    // until the oldest is the least recently used; under the writers' lock.
    RasterGlyphCacheEntry *leastRecentlyUsed();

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
