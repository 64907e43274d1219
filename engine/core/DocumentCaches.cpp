#include "core/DocumentCaches.h"

namespace tavro {

DocumentCache *DocumentCacheSlots::get(DocCacheSlot slot, Factory make) {
    const int i = int(slot);
    if (DocumentCache *made = ready[i].load(std::memory_order_acquire)) return made;
    std::lock_guard<std::mutex> hold(lock);
    if (closing) return nullptr;
    if (!owned[i]) {
        owned[i] = make();
        ready[i].store(owned[i].get(), std::memory_order_release);
    }
    return owned[i].get();
}

void DocumentCacheSlots::forgetEdited(ObjRef ref) {
    for (auto &slot : ready)
        if (DocumentCache *cache = slot.load(std::memory_order_acquire)) cache->forgetEdited(ref);
}

void DocumentCacheSlots::releaseBefore(DocCacheSlot end) {
    {
        std::lock_guard<std::mutex> hold(lock);
        closing = true;
    }
    for (int i = 0; i < int(end); ++i) {
        ready[i].store(nullptr, std::memory_order_release);
        std::unique_ptr<DocumentCache> cache;
        {
            std::lock_guard<std::mutex> hold(lock);
            cache = std::move(owned[i]);
        }
        // Destroyed outside the lock: the values it releases may look up
        // the other slots.
        cache.reset();
    }
}

}  // namespace tavro
