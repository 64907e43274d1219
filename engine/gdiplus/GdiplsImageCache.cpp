#include "gdiplus/GdiplsImageCache.h"

#include <cstring>

GdiplsImageCacheEntry::~GdiplsImageCacheEntry() {
    // The palette leaves the bitmap before either goes.
    if (bitmap && palette) bitmap->SetPalette(plat::ColorPalette());
    palette.reset();
    bitmap.reset();
    tiles.clear();
}

void GdiplsImageCacheEntry::setName(const std::string &key) {
    const size_t n = std::min(key.size(), size_t(kNameSize - 1));
    memcpy(name, key.data(), n);
    name[n] = 0;
}

GdiplsImageCache::GdiplsImageCache() = default;

GdiplsImageCache::~GdiplsImageCache() { clear(); }

std::string GdiplsImageCache::imageKey(intptr_t n) { return kImagePrefix + std::to_string(n); }
std::string GdiplsImageCache::maskKey(intptr_t n) { return kMaskPrefix + std::to_string(n); }
std::string GdiplsImageCache::composedKey(intptr_t n) { return maskKey(n) + kComposedSuffix; }

GdiplsImageCacheEntry *GdiplsImageCache::lookup(const std::string &name) {
    std::lock_guard<std::recursive_mutex> hold(lock);
    auto it = entries.find(name);
    if (it == entries.end()) return nullptr;
    if (it->second->bitmap) {
        for (auto use = useList.begin(); use != useList.end(); ++use) {
            if (*use != name) continue;
            useList.splice(useList.end(), useList, use);
            break;
        }
    }
    return it->second.get();
}

void GdiplsImageCache::unlist(const std::string &name) {
    for (auto use = useList.begin(); use != useList.end(); ++use) {
        if (*use != name) continue;
        useList.erase(use);
        return;
    }
}

GdiplsImageCacheEntry *GdiplsImageCache::store(const std::string &name, std::unique_ptr<GdiplsImageCacheEntry> entry,
                                               bool listed) {
    std::lock_guard<std::recursive_mutex> hold(lock);
    entry->setName(name);
    // A second conversion of the same image replaces the first; nobody can
    // be drawing the old one, as drawing holds the lock.
    if (entries.count(name)) unlist(name);
    GdiplsImageCacheEntry *stored = entry.get();
    entries[name] = std::move(entry);
    if (listed) useList.push_back(name);
    // The new entry is the newest listed (or not listed): eviction keeps it.
    evict();
    return stored;
}

GdiplsImageCacheEntry *GdiplsImageCache::addImage(const std::string &name, std::unique_ptr<plat::Bitmap> bitmap,
                                                  std::unique_ptr<plat::ColorPalette> palette) {
    if (!bitmap) return nullptr;
    auto entry = std::make_unique<GdiplsImageCacheEntry>();
    entry->width = bitmap->GetWidth();
    entry->height = bitmap->GetHeight();
    entry->bitsPerPixel = plat::GetPixelFormatSize(bitmap->GetPixelFormat());
    entry->bitmap = std::move(bitmap);
    entry->palette = std::move(palette);
    return store(name, std::move(entry), true);
}

GdiplsImageCacheEntry *GdiplsImageCache::addEntry(const std::string &name,
                                                  std::unique_ptr<GdiplsImageCacheEntry> entry) {
    if (!entry) return nullptr;
    const bool listed = entry->bitmap || !entry->tiles.empty();
    return store(name, std::move(entry), listed);
}

std::string GdiplsImageCache::storeConversion(const std::string &name, std::unique_ptr<GdiplsImageCacheEntry> entry) {
    std::lock_guard<std::recursive_mutex> hold(lock);
    if (!addEntry(name, std::move(entry))) return std::string();
    ++conversions;
    return name;
}

std::string GdiplsImageCache::storeConversion(const std::string &name, std::unique_ptr<plat::Bitmap> bitmap,
                                              std::unique_ptr<plat::ColorPalette> palette) {
    std::lock_guard<std::recursive_mutex> hold(lock);
    if (!addImage(name, std::move(bitmap), std::move(palette))) return std::string();
    ++conversions;
    return name;
}

int GdiplsImageCache::evict() {
    std::lock_guard<std::recursive_mutex> hold(lock);
    int removed = 0;
    while (int(useList.size()) > kCapacity) {
        entries.erase(useList.front());
        useList.pop_front();
        ++removed;
    }
    return removed;
}

std::string GdiplsImageCache::findImage(intptr_t n) {
    std::string name = imageKey(n);
    std::lock_guard<std::recursive_mutex> hold(lock);
    return entries.count(name) ? name : std::string();
}

void GdiplsImageCache::clear() {
    std::lock_guard<std::recursive_mutex> hold(lock);
    entries.clear();
    useList.clear();
}

int GdiplsImageCache::getCount() {
    std::lock_guard<std::recursive_mutex> hold(lock);
    return int(entries.size());
}

plat::Bitmap *GdiplsImageCache::find(const std::string &name) {
    GdiplsImageCacheEntry *entry = lookup(name);
    return entry ? entry->bitmap.get() : nullptr;
}

std::unique_ptr<plat::Bitmap> GdiplsImageCache::add(const std::string &name, std::unique_ptr<plat::Bitmap> bitmap) {
    if (!bitmap) return nullptr;
    const int64_t bytes = plat::RowStride(bitmap->GetWidth(), bitmap->GetPixelFormat()) * bitmap->GetHeight();
    if (bytes > kMaxBitmapBytes) return bitmap;
    addImage(name, std::move(bitmap), nullptr);
    return nullptr;
}
