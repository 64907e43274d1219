#include "gdiplus/GdiplsImageCache.h"

plat::Bitmap *GdiplsImageCache::find(const std::string &name) {
    std::lock_guard<std::recursive_mutex> hold(lock);
    auto it = entries.find(name);
    if (it == entries.end()) return nullptr;
    useList.splice(useList.end(), useList, it->second.use);
    return it->second.bitmap.get();
}

std::unique_ptr<plat::Bitmap> GdiplsImageCache::add(const std::string &name, std::unique_ptr<plat::Bitmap> bitmap) {
    if (!bitmap) return nullptr;
    const int64_t bytes = plat::RowStride(bitmap->GetWidth(), bitmap->GetPixelFormat()) * bitmap->GetHeight();
    if (bytes > kMaxEntryBytes) return bitmap;
    std::lock_guard<std::recursive_mutex> hold(lock);
    if (auto it = entries.find(name); it != entries.end()) {
        useList.erase(it->second.use);
        entries.erase(it);
    }
    while (int(entries.size()) >= kCapacity) {
        entries.erase(useList.front());
        useList.pop_front();
    }
    useList.push_back(name);
    entries[name] = Entry{std::move(bitmap), std::prev(useList.end())};
    return nullptr;
}
