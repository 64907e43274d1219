#include "raster/T3GlyphCache.h"

#include <algorithm>

T3GlyphCache::T3GlyphCache(ObjRef fontRef, const double *matrix, bool antialiasA)
    : font(fontRef), m{matrix[0], matrix[1], matrix[2], matrix[3]}, antialias(antialiasA) {
    // Way i of every set starts with age i, so the ways are replaced in turn.
    for (auto &set : entries)
        for (int i = 0; i < kWays; ++i) set[i].state = static_cast<uint16_t>(i);
}

bool T3GlyphCache::matches(ObjRef ref, double a, double b, double c, double d) const {
    return font == ref && m[0] == a && m[1] == b && m[2] == c && m[3] == d;
}

T3CacheEntry *T3GlyphCache::lookup(int code) {
    for (T3CacheEntry &e : entries[code & (kSets - 1)])
        if (e.isValid() && e.code == static_cast<uint16_t>(code)) return &e;
    return nullptr;
}

T3CacheEntry *T3GlyphCache::claim(int code, int x, int y, int width, int height, int size) {
    T3CacheEntry *taken = nullptr;
    for (T3CacheEntry &e : entries[code & (kSets - 1)]) {
        if (!taken && e.age() == kWays - 1) {
            taken = &e;
        } else if (e.age() < kWays - 1) {
            e.state = static_cast<uint16_t>((e.state & T3CacheEntry::kValid) | (e.age() + 1));
        }
    }
    if (!taken) return nullptr;
    taken->state = T3CacheEntry::kValid;
    taken->code = static_cast<uint16_t>(code);
    taken->x = x;
    taken->y = y;
    taken->width = width;
    taken->height = height;
    taken->size = size;
    taken->data = std::make_unique<uint8_t[]>(static_cast<size_t>(size));
    return taken;
}

void T3GlyphCache::Delete() {
    if (--refCount == 0) delete this;
}

T3CacheList::~T3CacheList() {
    // The list's own references; stack entries of a device may hold more.
    for (int i = 0; i < count; ++i) caches[i].reset();
}

T3GlyphCache *T3CacheList::find(ObjRef font, const double *matrix) {
    for (int i = 0; i < count; ++i) {
        T3GlyphCache *cache = caches[i].get();
        if (!cache->matches(font, matrix[0], matrix[1], matrix[2], matrix[3])) continue;
        std::rotate(&caches[0], &caches[i], &caches[i + 1]);
        cache->addRef();
        return cache;
    }
    return nullptr;
}

T3GlyphCache *T3CacheList::insert(ObjRef font, const double *matrix, bool antialias) {
    if (count == kMaxCaches) {
        caches[kMaxCaches - 1].reset();
        --count;
    }
    std::move_backward(&caches[0], &caches[count], &caches[count + 1]);
    caches[0] = tavro::MakeRef<T3GlyphCache>(font, matrix, antialias);  // the list's reference
    T3GlyphCache *cache = caches[0].get();
    cache->addRef();  // the caller's
    ++count;
    return cache;
}

const T3GlyphBox *T3CacheList::findBox(int32_t fontNum, int32_t code) {
    std::lock_guard<std::recursive_mutex> hold(lock);
    auto it = boxes.find(boxKey(fontNum, code));
    return it == boxes.end() ? nullptr : &it->second;
}

const T3GlyphBox *T3CacheList::internBox(int32_t fontNum, int32_t code, const T3GlyphBox &box) {
    std::lock_guard<std::recursive_mutex> hold(lock);
    return &boxes.emplace(boxKey(fontNum, code), box).first->second;
}

void T3CacheList::addRef() {
    std::lock_guard<std::recursive_mutex> hold(lock);
    ++refCount;
}

void T3CacheList::release() {
    bool last;
    {
        std::lock_guard<std::recursive_mutex> hold(lock);
        last = --refCount == 0;
    }
    if (last) delete this;
}
