#pragma once
// The renderer's file cache of page contents: the RGB rows of rendered
// page bitmaps (without annotations) kept in the document's block file, so
// a page that left the memory caches is read back instead of interpreted
// again.
#include <memory>
#include <string>
#include <vector>

#include "core/ImageFileCache.h"

class RasterPixmap;

class CPageImageFileCache : public CImageFileCache {
public:
    using CImageFileCache::CImageFileCache;

    // Stores the pixmap's rows under the key unless the key is present;
    // false when nothing was stored.
    bool StoreBitmap(const std::string &key, const RasterPixmap &pixmap);
    // A new pixmap of the entry's pixels, the key moved to the front; null
    // when absent, and an entry that cannot be read back is removed.
    std::unique_ptr<RasterPixmap> LookupBitmap(const std::string &key);
    // Number of keys that start with the prefix; appended to out when given.
    int ListByPrefix(const std::string &prefix, std::vector<std::string> *out);
    int GetEntryCount();
};
