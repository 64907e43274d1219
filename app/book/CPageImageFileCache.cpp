#include "book/CPageImageFileCache.h"

#include <cstring>

#include "core/CachedBlockStream.h"
#include "core/DynString.h"
#include "core/PtrList.h"
#include "core/StrHash.h"
#include "raster/RasterPixmap.h"

namespace {

// Rows of the pixmaps kept here are packed (no padding).
constexpr int kRowAlign = 1;

int BitsPerPixel(int mode) { return mode == tavro::kRasterMono1 ? 1 : mode == tavro::kRasterMono8 ? 8 : 24; }

int ModeOfBits(int bits) {
    return bits == 1 ? tavro::kRasterMono1 : bits == 8 ? tavro::kRasterMono8 : tavro::kRasterRGB8;
}

bool StartsWith(const DynString *key, const std::string &prefix) {
    return size_t(key->getLength()) >= prefix.size() && memcmp(key->getCString(), prefix.data(), prefix.size()) == 0;
}

}  // namespace

bool CPageImageFileCache::StoreBitmap(const std::string &key, const RasterPixmap &pixmap) {
    if (!pixmap.isValid() || pixmap.getRowSize() <= 0) return false;
    return addImage(key.c_str(), pixmap.getData(), pixmap.getWidth(), pixmap.getHeight(), pixmap.getRowSize(),
                    BitsPerPixel(pixmap.getMode())) != nullptr;
}

std::unique_ptr<RasterPixmap> CPageImageFileCache::LookupBitmap(const std::string &key) {
    std::lock_guard<std::recursive_mutex> hold(lock);
    auto *entry = static_cast<CImageFileCacheEntry *>(keyTable->lookupCStr(key.c_str()));
    if (!entry) return nullptr;
    DynString *stored = nullptr;
    for (int i = 0; i < recency->getLength(); ++i) {
        auto *k = static_cast<DynString *>(recency->get(i));
        if (k->compareCStr(key.c_str()) == 0) {
            stored = k;
            recency->remove(i);
            recency->insert(0, k);
            break;
        }
    }
    const int mode = ModeOfBits(entry->bitsPerPixel);
    auto pixmap = std::make_unique<RasterPixmap>(entry->width, entry->height, kRowAlign, mode, false, true);
    // The entry's rows must be what a pixmap of its size holds.
    bool ok = pixmap->isValid() && pixmap->getRowSize() == entry->rowSize;
    if (ok) {
        const int64_t bytes = int64_t(entry->rowSize) * entry->height;
        entry->stream->setPos(0);
        ok = bytes <= INT32_MAX &&
             entry->stream->readBlock(reinterpret_cast<char *>(pixmap->getData()), int(bytes)) == bytes &&
             entry->stream->getErrorCode() == 0 && entry->stream->isCacheHealthy();
    }
    if (ok) return pixmap;
    if (stored) removeKey(stored);
    return nullptr;
}

int CPageImageFileCache::ListByPrefix(const std::string &prefix, std::vector<std::string> *out) {
    std::lock_guard<std::recursive_mutex> hold(lock);
    int count = 0;
    StrHashIter *iter;
    DynString *k;
    void *value;
    keyTable->startIteration(&iter);
    while (keyTable->nextEntry(&iter, &k, &value)) {
        if (!StartsWith(k, prefix)) continue;
        ++count;
        if (out) out->emplace_back(k->getCString(), size_t(k->getLength()));
    }
    return count;
}

int CPageImageFileCache::GetEntryCount() {
    std::lock_guard<std::recursive_mutex> hold(lock);
    return recency->getLength();
}
