#include "raster/ImageCacheStore.h"

#include <algorithm>
#include <climits>

#include "core/CachedBlockStream.h"
#include "core/DynString.h"
#include "core/DynStringPtr.h"
#include "core/EngineFiles.h"
#include "core/FileBlockCache.h"
#include "core/RefPtr.h"

namespace tavro {
namespace {

int ClampInt(int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, 0, INT_MAX)); }

// Reads the store's error under its lock: render threads write it.
int StoreError(CFileBlockCache *store) {
    store->lock();
    const int e = store->getErrorCode();
    store->unlock();
    return e;
}

class FileStream : public ImageCacheStream {
public:
    explicit FileStream(CachedBlockStream *s) : stream(s) {}

    void seekTo(int64_t position) override { stream->seekTo(ClampInt(position)); }
    int64_t write(const void *bytes, int64_t count) override {
        return stream->write(static_cast<const char *>(bytes), ClampInt(count));
    }
    int64_t readBlock(void *buffer, int64_t count) override {
        return stream->readBlock(static_cast<char *>(buffer), ClampInt(count));
    }
    void setLength(int64_t length) override { stream->setLength(ClampInt(length)); }
    int64_t getLength() const override { return stream->getLength(); }
    // The stream was made over a healthy store, and store errors stay set.
    bool isCacheHealthy() const override { return StoreError(stream->getStore()) == 0; }
    int getErrorCode() const override {
        const int own = stream->getErrorCode();
        return own ? own : StoreError(stream->getStore());
    }

private:
    // Holds its own reference to the store, so the file lives while any
    // entry still reads from it.
    std::unique_ptr<CachedBlockStream> stream;
};

class FileStore : public ImageCacheStore {
public:
    explicit FileStore(tavro::RefPtr<CFileBlockCache> s) : store(std::move(s)) {}
    FileStore(const FileStore &) = delete;
    FileStore &operator=(const FileStore &) = delete;

    std::unique_ptr<ImageCacheStream> makeStream() override {
        PDFValue noDict;
        noDict.initNull();
        auto s = std::unique_ptr<CachedBlockStream>(CachedBlockStream::fromSharedCache(store.get(), noDict));
        return std::make_unique<FileStream>(s.release());
    }
    int getErrorCode() const override { return StoreError(store.get()); }
    int64_t getBlockSize() const override { return store->getBlockSize(); }
    int64_t getUsedBlocks() const override {
        store->lock();
        // Logical block 0 is never handed to a stream of a shared store.
        const int count = store->getBlockCount();
        const int64_t used = int64_t(count) - store->getFreeCount() - (count > 0 ? 1 : 0);
        store->unlock();
        return std::max<int64_t>(used, 0);
    }
    int64_t getFreeBlocks() const override {
        store->lock();
        const int64_t room = int64_t(store->getMemoryCapacity()) - store->getMemoryInUse();
        store->unlock();
        return std::max<int64_t>(room, 0);
    }
    bool growBlockTable(int64_t blocks) override {
        store->lock();
        const int capacity = store->growBlockTable(ClampInt(blocks));
        store->unlock();
        return capacity >= 0;
    }

private:
    tavro::RefPtr<CFileBlockCache> store;
};

}  // namespace

std::shared_ptr<ImageCacheStore> CreateImageCacheStore(int cipherMode, int64_t memoryBlocks, int64_t blockSize) {
    const int blocks = static_cast<int>(std::clamp<int64_t>(memoryBlocks, 0, INT_MAX));
    const int size = blockSize > 0 && blockSize <= CFileBlockCache::kChunkBytes ? static_cast<int>(blockSize)
                                                                                : CFileBlockCache::kDefaultBlockSize;
    // The file is named here and created by the store itself, exclusively
    // and readable by the user only, when the first block spills. Without a
    // private folder the blocks stay in memory (the byte limit still bounds
    // them) rather than go to a shared place.
    const std::string folder = GetEngineTempDir();
    const tavro::DynStringPtr path(folder.empty() ? nullptr : MakeTempFileName(folder.c_str(), "_im_", nullptr));
    auto store = tavro::MakeRef<CFileBlockCache>(path ? path->getCString() : nullptr, 0, blocks, cipherMode, size);
    return std::make_shared<FileStore>(std::move(store));
}

}  // namespace tavro
