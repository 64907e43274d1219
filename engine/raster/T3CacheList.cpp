#include "raster/T3CacheList.h"

T3CacheList::~T3CacheList() {
    for (int i = 0; i < count; ++i) {
        // The list's own reference; stack entries of a device may hold more.
        caches[i]->Delete();
        caches[i] = nullptr;
    }
}

T3GlyphCache *T3CacheList::find(ObjRef font, const double *matrix) {
    for (int i = 0; i < count; ++i) {
        T3GlyphCache *cache = caches[i];
        if (!cache->matches(font, matrix[0], matrix[1], matrix[2], matrix[3])) continue;
        for (int j = i; j > 0; --j) caches[j] = caches[j - 1];
        caches[0] = cache;
        cache->addRef();
        return cache;
    }
    return nullptr;
}

T3GlyphCache *T3CacheList::insert(ObjRef font, const double *matrix, bool antialias) {
    if (count == kMaxCaches) {
        caches[kMaxCaches - 1]->Delete();
        --count;
    }
    for (int j = count; j > 0; --j) caches[j] = caches[j - 1];
    auto *cache = new T3GlyphCache(font, matrix, antialias);
    cache->addRef();
    caches[0] = cache;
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
