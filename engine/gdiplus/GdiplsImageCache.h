#pragma once
// Converted image bitmaps of one GDI+ device, kept by name ("img-%d" for an
// image alone, "imgm-%dX" for an image composed with its mask) so that an
// image drawn on many pages or repaints is decoded once. The most recently
// used 20 stay; users hold the lock while they draw an entry.
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "gdiplus/GpBitmap.h"

class GdiplsImageCache {
public:
    static constexpr int kCapacity = 20;
    // Bitmaps above this many bytes of pixels are drawn without keeping.
    static constexpr int64_t kMaxEntryBytes = int64_t(8) << 20;

    std::recursive_mutex &getLock() { return lock; }
    // The bitmap of name, made the most recent; null when absent.
    plat::Bitmap *find(const std::string &name);
    // Keeps bitmap under name (replacing an entry of that name), dropping
    // the least recently used beyond the capacity; a bitmap too large to
    // keep is handed back.
    std::unique_ptr<plat::Bitmap> add(const std::string &name, std::unique_ptr<plat::Bitmap> bitmap);
    int getCount() const { return int(entries.size()); }

private:
    struct Entry {
        std::unique_ptr<plat::Bitmap> bitmap;
        std::list<std::string>::iterator use;
    };
    std::recursive_mutex lock;
    std::unordered_map<std::string, Entry> entries;
    std::list<std::string> useList;  // oldest first
};
