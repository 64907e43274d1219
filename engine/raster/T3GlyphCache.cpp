#include "raster/T3GlyphCache.h"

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
