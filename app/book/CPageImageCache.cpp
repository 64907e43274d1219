#include "book/CPageImageCache.h"

#include <algorithm>
#include <cstdlib>

#include "gdiplus/GpBitmap.h"

namespace tavro {

CachedImage::CachedImage(CachedImage &&other) noexcept : cache(other.cache), image(other.image) {
    other.cache = nullptr;
    other.image = nullptr;
}

CachedImage &CachedImage::operator=(CachedImage &&other) noexcept {
    if (this != &other) {
        release();
        cache = other.cache;
        image = other.image;
        other.cache = nullptr;
        other.image = nullptr;
    }
    return *this;
}

void CachedImage::release() {
    if (!cache) return;
    CPageImageCache *c = cache;
    cache = nullptr;
    c->Unlease(image);
    image = nullptr;
}

}  // namespace tavro

namespace {

bool StartsWith(const std::string &key, const std::string &prefix) {
    return key.size() >= prefix.size() && key.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

CPageImageCache::CPageImageCache() = default;

CPageImageCache::~CPageImageCache() { Clear(); }

void CPageImageCache::SetLimits(int newCapacity, int64_t newByteLimit) {
    std::lock_guard<std::recursive_mutex> hold(lock);
    capacity = newCapacity;
    byteLimit = newByteLimit;
    Evict(nullptr);
}

void CPageImageCache::SetCapacity(int newCapacity) {
    std::lock_guard<std::recursive_mutex> hold(lock);
    capacity = newCapacity;
    Evict(nullptr);
}

// Tiles and pages are held at four bytes a pixel: counting the three of a
// 24-bit bitmap let a byte limit hold a third more than it said.
int64_t CPageImageCache::ImageBytes(const plat::Bitmap &image) { return image.HeldBytes(); }

// The lock is already held once for the lease; the hold moves to it.
tavro::CachedImage CPageImageCache::Lease(plat::Bitmap *image) {
    ++leases[image];
    return tavro::CachedImage(this, image);
}

void CPageImageCache::Unlease(plat::Bitmap *image) {
    auto it = leases.find(image);
    if (it != leases.end() && --it->second == 0) {
        leases.erase(it);
        auto r = std::find_if(retired.begin(), retired.end(), [&](const auto &p) { return p.get() == image; });
        if (r != retired.end()) retired.erase(r);
    }
    lock.unlock();
}

bool CPageImageCache::IsLeased(const plat::Bitmap *image) const { return leases.count(image) != 0; }

void CPageImageCache::RemoveEntry(std::unordered_map<std::string, Entry>::iterator it) {
    byteTotal -= it->second.bytes;
    order.erase(it->second.order);
    if (IsLeased(it->second.image.get())) retired.push_back(std::move(it->second.image));
    entries.erase(it);
}

tavro::CachedImage CPageImageCache::Lookup(const std::string &key) {
    lock.lock();
    auto it = entries.find(key);
    if (it == entries.end()) {
        lock.unlock();
        return {};
    }
    order.splice(order.begin(), order, it->second.order);
    return Lease(it->second.image.get());
}

tavro::CachedImage CPageImageCache::FindNearest(const std::string &prefix, int64_t wanted) {
    lock.lock();
    const std::string *best = nullptr;
    int64_t bestDiff = 0;
    for (const std::string &key : order) {
        if (!StartsWith(key, prefix)) continue;
        // The digits after the prefix, up to the first other character;
        // more than 18 would overflow and are read as far as they fit.
        int64_t n = 0;
        for (size_t i = prefix.size(); i < key.size() && i < prefix.size() + 18 && key[i] >= '0' && key[i] <= '9'; ++i)
            n = n * 10 + (key[i] - '0');
        const int64_t diff = n > wanted ? n - wanted : wanted - n;
        if (!best || diff < bestDiff) {
            best = &key;
            bestDiff = diff;
        }
    }
    if (best) {
        return Lease(entries.find(*best)->second.image.get());
    }
    lock.unlock();
    return {};
}

tavro::CachedImage CPageImageCache::Insert(const std::string &key, std::unique_ptr<plat::Bitmap> image,
                                           bool keepLocked) {
    if (!image) return {};
    lock.lock();
    plat::Bitmap *stored;
    auto it = entries.find(key);
    if (it != entries.end()) {
        // Another thread rendered the same key first: the cached image may
        // be in use, so it stays and the newcomer goes.
        order.splice(order.begin(), order, it->second.order);
        stored = it->second.image.get();
    } else {
        order.push_front(key);
        Entry &e = entries[key];
        e.bytes = ImageBytes(*image);
        e.order = order.begin();
        e.image = std::move(image);
        byteTotal += e.bytes;
        stored = e.image.get();
        Evict(keepLocked ? stored : nullptr);
    }
    if (keepLocked) return Lease(stored);
    lock.unlock();
    return {};
}

int CPageImageCache::Evict(const plat::Bitmap *keep) {
    if (capacity < 1 && byteLimit <= 0) return 0;
    auto over = [&] {
        return (capacity >= 1 && int64_t(entries.size()) > capacity) || (byteLimit > 0 && byteTotal > byteLimit);
    };
    int count = 0;
    // From the least recently used end, sparing what is in use.
    auto it = order.end();
    while (over() && it != order.begin()) {
        --it;
        auto e = entries.find(*it);
        if (e->second.image.get() == keep || IsLeased(e->second.image.get())) continue;
        auto next = std::next(it);
        RemoveEntry(e);
        it = next;
        ++count;
    }
    return count;
}

int CPageImageCache::RemoveByPrefix(const std::string &prefix) {
    std::lock_guard<std::recursive_mutex> hold(lock);
    std::vector<std::string> keys;
    for (const std::string &key : order)
        if (StartsWith(key, prefix)) keys.push_back(key);
    for (const std::string &key : keys) RemoveEntry(entries.find(key));
    return int(keys.size());
}

int CPageImageCache::ListKeys(const std::string &prefix, std::vector<std::string> *out) {
    std::lock_guard<std::recursive_mutex> hold(lock);
    if (out)
        for (const std::string &key : order)
            if (StartsWith(key, prefix)) out->push_back(key);
    return int(entries.size());
}

void CPageImageCache::Clear() {
    std::lock_guard<std::recursive_mutex> hold(lock);
    while (!entries.empty()) RemoveEntry(entries.begin());
    byteTotal = 0;
}

int CPageImageCache::GetCount() {
    std::lock_guard<std::recursive_mutex> hold(lock);
    return int(entries.size());
}

int64_t CPageImageCache::GetByteTotal() {
    std::lock_guard<std::recursive_mutex> hold(lock);
    return byteTotal;
}
