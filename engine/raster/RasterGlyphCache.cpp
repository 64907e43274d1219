#include "raster/RasterGlyphCache.h"

#include <cstdlib>
#include <cstring>
#include <mutex>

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

SharedGlyph::SharedGlyph(const GlyphKey &keyA, const GlyphBitmap &bitmapA) : key(keyA), bitmap(bitmapA) {
    bitmap.freeData = false;
}

SharedGlyph::~SharedGlyph() { free(bitmap.data); }

tavro::RefPtr<SharedGlyph> SharedGlyph::copyOf(const GlyphKey &key, const GlyphBitmap &bitmap) {
    GlyphBitmap copy = bitmap;
    copy.data = CopyGlyphData(bitmap);
    if (!copy.data && GlyphBitmapDataSize(bitmap) > 0) return nullptr;
    return tavro::RefPtr<SharedGlyph>(new SharedGlyph(key, copy));
}

tavro::RefPtr<SharedGlyph> SharedGlyph::adopt(const GlyphKey &key, GlyphBitmap *bitmap) {
    bitmap->freeData = false;
    return tavro::RefPtr<SharedGlyph>(new SharedGlyph(key, *bitmap));
}

struct RasterGlyphCacheEntry {
    tavro::RefPtr<SharedGlyph> glyph;
    RasterGlyphCacheEntry *prev = nullptr;  // toward the most recent
    RasterGlyphCacheEntry *next = nullptr;  // toward the least recent
    // The use the entry's place in the list stands for, and its last use
    // (set by lookups under the shared lock). The list is ordered by listed.
    uint64_t listed = 0;
    std::atomic<uint64_t> lastUse{0};
};

struct RasterGlyphCacheLinks {
    static RasterGlyphCacheEntry *&newer(RasterGlyphCacheEntry *e) { return e->prev; }
    static RasterGlyphCacheEntry *&older(RasterGlyphCacheEntry *e) { return e->next; }
};

int64_t GlyphBitmapDataSize(const GlyphBitmap &g) {
    if (g.w <= 0 || g.h <= 0) return 0;
    return int64_t(g.h) * (g.aa ? g.w : (g.w + 7) >> 3);
}

RasterGlyphCache::RasterGlyphCache(int64_t byteLimitA, int bucketCount)
    : hash(std::make_unique<StrHash>(true, bucketCount)), byteLimit(byteLimitA) {}

RasterGlyphCache::~RasterGlyphCache() { freeAll(); }

void RasterGlyphCache::freeAll() {
    for (RasterGlyphCacheEntry *e = lru.newest(); e;) {
        RasterGlyphCacheEntry *next = e->next;
        delete e;
        e = next;
    }
    lru.reset();
    bytesInUse = 0;
}

RasterGlyphCacheEntry *RasterGlyphCache::touch(const GlyphKey &key) {
    auto *e = static_cast<RasterGlyphCacheEntry *>(hash->lookupBytes(key.bytes, kGlyphKeyBytes));
    if (e) e->lastUse.store(useClock.fetch_add(1, std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    return e;
}

bool RasterGlyphCache::lookup(const GlyphKey &key, GlyphBitmap *out) {
    std::shared_lock<std::shared_mutex> guard(lock);
    RasterGlyphCacheEntry *e = touch(key);
    if (!e) return false;
    *out = e->glyph->view();
    out->data = CopyGlyphData(e->glyph->view());
    out->freeData = true;
    return true;
}

tavro::RefPtr<SharedGlyph> RasterGlyphCache::find(const GlyphKey &key) {
    std::shared_lock<std::shared_mutex> guard(lock);
    RasterGlyphCacheEntry *e = touch(key);
    return e ? e->glyph : nullptr;
}

RasterGlyphCacheEntry *RasterGlyphCache::leastRecentlyUsed() {
    // The list is sorted by listed and no entry's last use is below its
    // listed: an oldest entry unused since it was listed is the least
    // recently used. A used one moves up to the place of its last use.
    for (;;) {
        RasterGlyphCacheEntry *old = lru.oldest();
        const uint64_t used = old->lastUse.load(std::memory_order_relaxed);
        if (used == old->listed) return old;
        lru.unlink(old);
        old->listed = used;
        RasterGlyphCacheEntry *above = nullptr;  // the oldest entry listed after used
        for (RasterGlyphCacheEntry *e = lru.newest(); e && e->listed > used; e = e->next) above = e;
        if (above)
            lru.insertOlder(above, old);
        else
            lru.pushNewest(old);
    }
}

bool RasterGlyphCache::contains(const GlyphKey &key) {
    std::shared_lock<std::shared_mutex> reading(lock);
    return hash->lookupBytes(key.bytes, kGlyphKeyBytes) != nullptr;
}

void RasterGlyphCache::store(const GlyphKey &key, const GlyphBitmap &bitmap) {
    // Most stores race other threads for the same glyph: the common answer
    // needs no writer and no copy.
    if (contains(key)) return;
    // Without memory for the copy the glyph is simply not kept.
    if (tavro::RefPtr<SharedGlyph> glyph = SharedGlyph::copyOf(key, bitmap)) store(std::move(glyph));
}

void RasterGlyphCache::store(tavro::RefPtr<SharedGlyph> glyph) {
    const GlyphKey &key = glyph->key;
    if (contains(key)) return;
    // Evicted entries are freed outside the writers' lock. Entries are
    // owned by the intrusive usage list they are linked into (freeAll and
    // the eviction below delete them), so one starts as a plain pointer.
    auto *e = new RasterGlyphCacheEntry;
    e->glyph = std::move(glyph);
    // The hash's copy of the key is made before the lock too: readers wait
    // while a writer holds it.
    std::unique_ptr<DynString> hashKey(DynString::fromBytes(key.bytes, kGlyphKeyBytes));
    RasterGlyphCacheEntry *evicted = nullptr;  // chained through next
    {
        std::unique_lock<std::shared_mutex> guard(lock);
        if (hash->lookupBytes(key.bytes, kGlyphKeyBytes)) {
            e->next = nullptr;
            evicted = e;
        } else {
            e->listed = useClock.fetch_add(1, std::memory_order_relaxed) + 1;
            e->lastUse.store(e->listed, std::memory_order_relaxed);
            hash->add(hashKey.release(), e);
            lru.pushNewest(e);
            bytesInUse += GlyphBitmapDataSize(e->glyph->view()) + kEntryOverheadBytes;
            while (hash->getLength() > 1 && byteLimit > 0 && byteLimit < bytesInUse) {
                RasterGlyphCacheEntry *old = leastRecentlyUsed();
                lru.unlink(old);
                hash->removeBytes(old->glyph->key.bytes, kGlyphKeyBytes);
                bytesInUse -= GlyphBitmapDataSize(old->glyph->view()) + kEntryOverheadBytes;
                old->next = evicted;
                evicted = old;
            }
        }
    }
    while (evicted) {
        RasterGlyphCacheEntry *next = evicted->next;
        delete evicted;
        evicted = next;
    }
}

void RasterGlyphCache::clear() {
    std::unique_lock<std::shared_mutex> guard(lock);
    freeAll();
    hash = std::make_unique<StrHash>(true, kClearedBucketCount);
}

int64_t RasterGlyphCache::getBytesInUse() {
    std::shared_lock<std::shared_mutex> guard(lock);
    return bytesInUse;
}

int RasterGlyphCache::getEntryCount() {
    std::shared_lock<std::shared_mutex> guard(lock);
    return hash->getLength();
}
