#include "core/ImageFileCache.h"

#include <cstring>
#include <vector>

#include "core/CachedBlockStream.h"
#include "core/DynString.h"
#include "core/DynStringPtr.h"
#include "core/EngineFiles.h"
#include "core/FileBlockCache.h"
#include "core/PtrList.h"
#include "core/StrHash.h"

namespace {

constexpr int kKeyBuckets = 7;

PDFValue NullDict() {
    PDFValue v;
    v.initNull();
    return v;
}

}  // namespace

CImageFileCacheEntry::CImageFileCacheEntry(CFileBlockCache *store, int w, int h, int row, int bpp)
    : width(w), height(h), bitsPerPixel(bpp), rowSize(row),
      stream(CachedBlockStream::fromSharedCache(store, NullDict())) {}

CImageFileCacheEntry::~CImageFileCacheEntry() = default;

CImageFileCache::CImageFileCache(const char *folderPath, int maxEntries, int memBlocks, int cipher, int byteLimitMB)
    : maximumEntries(maxEntries), recency(std::make_unique<PtrList>()),
      keyTable(std::make_unique<StrHash>(true, kKeyBuckets)),
      folder(tavro::MakeDynString(folderPath ? folderPath : "")),
      byteLimit(byteLimitMB > 0 ? int64_t(byteLimitMB) * 1048576 : 0), memoryBlocks(memBlocks), cipherMode(cipher) {
    const tavro::DynStringPtr path(MakeTempFileName(folder->getCString(), "_pg_", this));
    store = tavro::MakeRef<CFileBlockCache>(path->getCString(), 0, memoryBlocks, cipherMode, kBlockSize);
}

CImageFileCache::~CImageFileCache() { clear(); }

CImageFileCacheEntry *CImageFileCache::addImage(const char *key, const void *pixels, int width, int height, int rowSize,
                                                int bitsPerPixel) {
    std::lock_guard<std::recursive_mutex> g(lock);
    if (!key || keyTable->lookupCStr(key)) return nullptr;
    const int64_t bytes = height > 0 && rowSize > 0 ? int64_t(height) * rowSize : 0;
    if (byteLimit <= 0) makeRoom(bytes);
    auto entry = std::make_unique<CImageFileCacheEntry>(store.get(), width, height, rowSize, bitsPerPixel);
    // The stream holds at most 2^31 - 1 bytes: a larger image cannot be kept.
    bool ok = bytes <= INT32_MAX;
    if (ok && pixels && entry->stream->isCacheHealthy()) {
        entry->stream->seekTo(0);
        ok = entry->stream->write(static_cast<const char *>(pixels), static_cast<int>(bytes)) == bytes;
    }
    if (!ok || !entry->stream->isCacheHealthy()) return nullptr;
    DynString *copy = DynString::fromCStr(key);
    // The table owns its entries (they are deleted where they leave it).
    CImageFileCacheEntry *kept = entry.release();
    keyTable->add(copy, kept);
    recency->insert(0, copy);
    trim();
    return kept;
}

void CImageFileCache::makeRoom(int64_t bytes) {
    if (maximumEntries <= 0) return;
    auto freeRoom = [this] {
        store->lock();
        int64_t room = int64_t(store->getMemoryCapacity() - store->getMemoryInUse()) * kBlockSize;
        store->unlock();
        return room;
    };
    while (recency->getLength() > 0 && freeRoom() < bytes) evictLast();
    if (freeRoom() < bytes) {
        int64_t slots = (bytes + kBlockSize - 1) / kBlockSize;
        store->lock();
        store->growBlockTable(slots > INT32_MAX ? INT32_MAX : static_cast<int>(slots));
        store->unlock();
    }
}

void CImageFileCache::trim() {
    if (maximumEntries <= 0) return;
    auto overBytes = [this] {
        if (byteLimit <= 0 || recency->getLength() < 2) return false;
        store->lock();
        int64_t used = int64_t(store->getBlockCount() - store->getFreeCount()) * kBlockSize;
        store->unlock();
        return used > byteLimit;
    };
    while (recency->getLength() > maximumEntries || overBytes()) evictLast();
}

void CImageFileCache::evictLast() {
    int n = recency->getLength();
    if (n > 0) removeKey(static_cast<DynString *>(recency->get(n - 1)));
}

// Drops the key from the list and the table (which frees it) and deletes
// its entry.
void CImageFileCache::removeKey(DynString *key) {
    for (int i = 0; i < recency->getLength(); ++i) {
        if (recency->get(i) == key) {
            recency->remove(i);
            break;
        }
    }
    CImageFileCacheEntry *entry = static_cast<CImageFileCacheEntry *>(keyTable->remove(key));
    delete entry;
}

void CImageFileCache::removeImages(const char *key, bool exact) {
    if (!key) return;
    std::lock_guard<std::recursive_mutex> g(lock);
    std::vector<DynString *> matches;
    const size_t prefixLength = strlen(key);
    StrHashIter *iter;
    DynString *k;
    void *value;
    keyTable->startIteration(&iter);
    while (keyTable->nextEntry(&iter, &k, &value)) {
        bool match = exact ? k->compareCStr(key) == 0
                           : size_t(k->getLength()) >= prefixLength && memcmp(k->getCString(), key, prefixLength) == 0;
        if (match) matches.push_back(k);
    }
    for (DynString *m : matches) removeKey(m);
}

void CImageFileCache::clear() {
    std::lock_guard<std::recursive_mutex> g(lock);
    StrHashIter *iter;
    DynString *k;
    void *value;
    keyTable->startIteration(&iter);
    while (keyTable->nextEntry(&iter, &k, &value)) delete static_cast<CImageFileCacheEntry *>(value);
    keyTable = std::make_unique<StrHash>(true, kKeyBuckets);
    while (recency->getLength() > 0) recency->remove(recency->getLength() - 1);
}
