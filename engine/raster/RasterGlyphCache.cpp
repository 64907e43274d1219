#include "raster/RasterGlyphCache.h"

#include <cstdlib>
#include <cstring>

#include "core/DynString.h"
#include "core/StrHash.h"

namespace {
// Bookkeeping charged per entry on top of its data.
constexpr int64_t kEntryOverheadBytes = 28;
// Buckets of the hash that clear starts again with.
constexpr int kClearedBucketCount = 7;

uint8_t *CopyGlyphData(const GlyphBitmap &g) {
    const int64_t n = GlyphBitmapDataSize(g);
    if (n <= 0 || !g.data) return nullptr;
    auto *p = static_cast<uint8_t *>(malloc(static_cast<size_t>(n)));
    if (p) memcpy(p, g.data, static_cast<size_t>(n));
    return p;
}
}  // namespace

struct RasterGlyphCacheEntry {
    GlyphBitmap bitmap;                     // freeData false: the entry owns data
    RasterGlyphCacheEntry *prev = nullptr;  // toward the most recent
    RasterGlyphCacheEntry *next = nullptr;  // toward the least recent
    GlyphKey key;
};

struct RasterGlyphCacheLinks {
    static RasterGlyphCacheEntry *&newer(RasterGlyphCacheEntry *e) { return e->prev; }
    static RasterGlyphCacheEntry *&older(RasterGlyphCacheEntry *e) { return e->next; }
};

void GlyphKeyWriter::put32(int32_t v) {
    const auto u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i) out[pos++] = static_cast<uint8_t>(u >> (8 * i));
}

void GlyphKeyWriter::put16(int v) {
    const auto u = static_cast<uint16_t>(v);
    out[pos++] = static_cast<uint8_t>(u);
    out[pos++] = static_cast<uint8_t>(u >> 8);
}

int64_t GlyphBitmapDataSize(const GlyphBitmap &g) {
    if (g.w <= 0 || g.h <= 0) return 0;
    return int64_t(g.h) * (g.aa ? g.w : (g.w + 7) >> 3);
}

RasterGlyphCache::RasterGlyphCache(int64_t byteLimit, int bucketCount)
    : hash(new StrHash(true, bucketCount)), byteLimit(byteLimit) {}

RasterGlyphCache::~RasterGlyphCache() {
    freeAll();
    delete hash;
}

void RasterGlyphCache::freeAll() {
    for (RasterGlyphCacheEntry *e = lru.newest(); e;) {
        RasterGlyphCacheEntry *next = e->next;
        free(e->bitmap.data);
        delete e;
        e = next;
    }
    lru.reset();
    bytesInUse = 0;
}

bool RasterGlyphCache::lookup(const GlyphKey &key, GlyphBitmap *out) {
    std::lock_guard<std::mutex> guard(lock);
    auto *e = static_cast<RasterGlyphCacheEntry *>(hash->lookupBytes(key.bytes, kGlyphKeyBytes));
    if (!e) return false;
    lru.touch(e);
    *out = e->bitmap;
    out->data = CopyGlyphData(e->bitmap);
    out->freeData = true;
    return true;
}

void RasterGlyphCache::store(const GlyphKey &key, const GlyphBitmap &bitmap) {
    std::lock_guard<std::mutex> guard(lock);
    if (hash->lookupBytes(key.bytes, kGlyphKeyBytes)) return;
    auto *e = new RasterGlyphCacheEntry;
    e->bitmap = bitmap;
    e->bitmap.data = CopyGlyphData(bitmap);
    e->bitmap.freeData = false;
    e->key = key;
    hash->add(DynString::fromBytes(key.bytes, kGlyphKeyBytes), e);
    lru.pushNewest(e);
    bytesInUse += GlyphBitmapDataSize(bitmap) + kEntryOverheadBytes;
    while (hash->getLength() > 1 && byteLimit > 0 && byteLimit < bytesInUse) {
        RasterGlyphCacheEntry *old = lru.oldest();
        lru.unlink(old);
        hash->removeBytes(old->key.bytes, kGlyphKeyBytes);
        bytesInUse -= GlyphBitmapDataSize(old->bitmap) + kEntryOverheadBytes;
        free(old->bitmap.data);
        delete old;
    }
}

void RasterGlyphCache::clear() {
    std::lock_guard<std::mutex> guard(lock);
    freeAll();
    delete hash;
    hash = new StrHash(true, kClearedBucketCount);
}

int64_t RasterGlyphCache::getBytesInUse() {
    std::lock_guard<std::mutex> guard(lock);
    return bytesInUse;
}

int RasterGlyphCache::getEntryCount() {
    std::lock_guard<std::mutex> guard(lock);
    return hash->getLength();
}
