#include "raster/T3CacheList.h"

void T3CacheList::addRef() {
    std::lock_guard<std::recursive_mutex> hold(lock);
    ++referenceCount;
}

void T3CacheList::release() {
    bool last;
    {
        std::lock_guard<std::recursive_mutex> hold(lock);
        last = --referenceCount == 0;
    }
    if (last) delete this;
}
