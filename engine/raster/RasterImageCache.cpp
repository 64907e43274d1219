#include "raster/RasterImageCache.h"

#include <algorithm>
#include <cstdint>

#include "core/Memory.h"

namespace {

// Row bytes for a size from the image; -1 when it cannot be held.
int64_t RowBytesFor(int width, int height, int bitsPerPixel) {
    if (width <= 0 || height <= 0 || bitsPerPixel <= 0) return -1;
    const int64_t rowBytes = (static_cast<int64_t>(width) * bitsPerPixel + 7) / 8;
    // One stream holds the whole image.
    if (!tavro::SizeFits(height, rowBytes) || height * rowBytes > tavro::kImageCacheStreamMax) return -1;
    return rowBytes;
}

}  // namespace

RasterImageCacheEntry::RasterImageCacheEntry(int w, int h, int rb, int bpp, std::unique_ptr<tavro::ImageCacheStream> s)
    : width(w), height(h), bitsPerPixel(bpp), rowBytes(rb), filled(false), stream(std::move(s)), referenceCount(1) {}

RasterImageCacheEntry::~RasterImageCacheEntry() {}

bool RasterImageCacheEntry::store(const uint8_t *rows, int w, int h, int bpp) {
    keptBand = RasterKeptBand();
    if (!stream || !stream->isCacheHealthy()) return false;
    if (w != 0 && h != 0 && bpp != 0) {
        const int64_t rb = RowBytesFor(w, h, bpp);
        if (rb < 0) return false;
        width = w;
        height = h;
        bitsPerPixel = bpp;
        rowBytes = static_cast<int>(rb);
    }
    const int64_t size = static_cast<int64_t>(rowBytes) * height;
    if (rows) {
        stream->seekTo(0);
        if (stream->write(rows, size) != size) return false;
    }
    filled = true;
    stream->setLength(size);
    return stream->isCacheHealthy();
}

tavro::ImageCacheStream *RasterImageCacheEntry::lockStream() {
    streamLock.lock();
    if (stream) stream->seekTo(0);
    return stream.get();
}

void RasterImageCacheEntry::unlockStream() { streamLock.unlock(); }

void RasterImageCacheEntry::addRef() {
    std::lock_guard<std::mutex> g(countLock);
    ++referenceCount;
}

void RasterImageCacheEntry::release() {
    int left;
    {
        std::lock_guard<std::mutex> g(countLock);
        left = --referenceCount;
    }
    if (left == 0) delete this;
}

int RasterImageCacheEntry::getReferenceCount() const {
    std::lock_guard<std::mutex> g(countLock);
    return referenceCount;
}

RasterImageCache::RasterImageCache(const char *docName, int cipherModeA)
    : RasterImageCache(docName, cipherModeA, nullptr) {}

RasterImageCache::RasterImageCache(const char *docName, int cipherModeA, std::shared_ptr<tavro::ImageCacheStore> storeA,
                                   int capacityA, int64_t byteLimitA)
    : capacity(capacityA), name(docName ? docName : ""), byteLimit(byteLimitA), cipherMode(cipherModeA),
      store(std::move(storeA)), referenceCount(1) {
    if (!store) store = tavro::CreateImageCacheStore(cipherMode, kInitialBlocks, kBlockSize);
}

RasterImageCache::~RasterImageCache() { clear(); }

void RasterImageCache::addRef() {
    std::lock_guard<std::recursive_mutex> g(lock);
    ++referenceCount;
}

void RasterImageCache::release() {
    int left;
    {
        std::lock_guard<std::recursive_mutex> g(lock);
        left = --referenceCount;
    }
    if (left == 0) delete this;
}

int RasterImageCache::getEntryCount() const {
    std::lock_guard<std::recursive_mutex> g(lock);
    return static_cast<int>(recent.size());
}

int RasterImageCache::getRecentKey(int i) const {
    std::lock_guard<std::recursive_mutex> g(lock);
    return i >= 0 && i < static_cast<int>(recent.size()) ? recent[static_cast<size_t>(i)] : -1;
}

RasterImageCacheEntry *RasterImageCache::lookup(int32_t key, int width, int height, int bitsPerPixel) {
    std::lock_guard<std::recursive_mutex> g(lock);
    if (auto found = entries.find(key); found != entries.end()) {
        RasterImageCacheEntry *hit = found->second.get();
        hit->addRef();
        if (recent.empty() || recent.front() != key) {
            auto at = std::find(recent.begin(), recent.end(), key);
            if (at != recent.end()) recent.erase(at);
            recent.insert(recent.begin(), key);
        }
        return hit;
    }
    // A size the image gives is checked before it sizes anything.
    const int64_t rowBytes = RowBytesFor(width, height, bitsPerPixel);
    if (rowBytes < 0) return nullptr;
    if (byteLimit == 0) makeRoom(rowBytes * height);
    std::unique_ptr<tavro::ImageCacheStream> stream = store->makeStream();
    if (!stream || store->getErrorCode() != 0 || !stream->isCacheHealthy()) return nullptr;
    auto entry = tavro::MakeRef<RasterImageCacheEntry>(width, height, static_cast<int>(rowBytes), bitsPerPixel,
                                                       std::move(stream));
    RasterImageCacheEntry *made = entry.get();
    made->addRef();  // the caller's; the first is the cache's
    entries[key] = std::move(entry);
    recent.insert(recent.begin(), key);
    evict();
    return made;
}

void RasterImageCache::dropLeastRecent() {
    const int32_t key = recent.back();
    recent.pop_back();
    entries.erase(key);
}

void RasterImageCache::evict() {
    if (capacity <= 0) return;
    for (;;) {
        const int n = static_cast<int>(recent.size());
        if (n <= capacity) {
            const bool overBytes = byteLimit > 0 && store->getUsedBlocks() * store->getBlockSize() > byteLimit;
            if (n < 2 || !overBytes) return;
        }
        dropLeastRecent();
    }
}

void RasterImageCache::makeRoom(int64_t bytes) {
    if (capacity <= 0) return;
    const int64_t blockSize = store->getBlockSize();
    while (!recent.empty() && store->getFreeBlocks() * blockSize < bytes) dropLeastRecent();
    if (store->getFreeBlocks() * blockSize < bytes) store->growBlockTable((bytes + blockSize - 1) / blockSize);
}

void RasterImageCache::clear() {
    std::lock_guard<std::recursive_mutex> g(lock);
    entries.clear();
    recent.clear();
}
