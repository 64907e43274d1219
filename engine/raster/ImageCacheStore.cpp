#include "raster/ImageCacheStore.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include "core/EngineError.h"
#include "core/Memory.h"

namespace tavro {
namespace {

class MemoryStore : public ImageCacheStore, public std::enable_shared_from_this<MemoryStore> {
public:
    MemoryStore(int64_t initialBlocks, int64_t blockSizeA)
        : blockSize(blockSizeA > 0 ? blockSizeA : 10240), capacity(std::max<int64_t>(initialBlocks, 0)) {}

    std::unique_ptr<ImageCacheStream> makeStream() override;
    int getErrorCode() const override {
        std::lock_guard<std::mutex> g(lock);
        return error;
    }
    int64_t getBlockSize() const override { return blockSize; }
    int64_t getUsedBlocks() const override {
        std::lock_guard<std::mutex> g(lock);
        return used;
    }
    int64_t getFreeBlocks() const override {
        std::lock_guard<std::mutex> g(lock);
        return capacity > used ? capacity - used : 0;
    }
    bool growBlockTable(int64_t blocks) override {
        std::lock_guard<std::mutex> g(lock);
        if (blocks > capacity) capacity = blocks;
        return true;
    }

    // Null (and the store's error set) when no block can be had.
    uint8_t *takeBlock() {
        std::lock_guard<std::mutex> g(lock);
        if (error) return nullptr;
        uint8_t *b = static_cast<uint8_t *>(TryAllocArray(1, blockSize, blockSize));
        if (!b) {
            error = -8;
            EmitEngineError(errIO, -1, "File Block Cache Error({0:d})", error);
            return nullptr;
        }
        ++used;
        return b;
    }
    void giveBlock(uint8_t *b) {
        if (!b) return;
        free(b);
        std::lock_guard<std::mutex> g(lock);
        --used;
    }
    bool healthy() const {
        std::lock_guard<std::mutex> g(lock);
        return error == 0;
    }

    const int64_t blockSize;

private:
    mutable std::mutex lock;
    int64_t capacity;
    int64_t used = 0;
    int error = 0;
};

class MemoryStream : public ImageCacheStream {
public:
    explicit MemoryStream(std::shared_ptr<MemoryStore> s) : store(std::move(s)) {}
    ~MemoryStream() override { setLength(0); }

    void seekTo(int64_t position) override { pos = std::clamp<int64_t>(position, 0, length); }

    int64_t write(const void *bytes, int64_t count) override {
        const uint8_t *p = static_cast<const uint8_t *>(bytes);
        const int64_t bs = store->blockSize;
        int64_t done = 0;
        while (done < count) {
            const size_t index = static_cast<size_t>(pos / bs);
            if (index >= blocks.size()) blocks.resize(index + 1, nullptr);
            if (!blocks[index] && !(blocks[index] = store->takeBlock())) break;
            const int64_t at = pos % bs;
            const int64_t n = std::min(count - done, bs - at);
            memcpy(blocks[index] + at, p + done, static_cast<size_t>(n));
            done += n;
            pos += n;
        }
        length = std::max(length, pos);
        return done;
    }

    int64_t readBlock(void *buffer, int64_t count) override {
        uint8_t *out = static_cast<uint8_t *>(buffer);
        const int64_t bs = store->blockSize;
        int64_t done = 0;
        while (done < count && pos < length) {
            const size_t index = static_cast<size_t>(pos / bs);
            const int64_t at = pos % bs;
            const int64_t n = std::min({count - done, bs - at, length - pos});
            if (index < blocks.size() && blocks[index]) memcpy(out + done, blocks[index] + at, static_cast<size_t>(n));
            else memset(out + done, 0, static_cast<size_t>(n));
            done += n;
            pos += n;
        }
        return done;
    }

    void setLength(int64_t newLength) override {
        newLength = std::max<int64_t>(newLength, 0);
        const int64_t bs = store->blockSize;
        const size_t keep = static_cast<size_t>((newLength + bs - 1) / bs);
        for (size_t i = keep; i < blocks.size(); ++i) store->giveBlock(blocks[i]);
        if (blocks.size() > keep) blocks.resize(keep);
        length = newLength;
        pos = std::min(pos, length);
    }

    int64_t getLength() const override { return length; }
    bool isCacheHealthy() const override { return store->healthy(); }
    int getErrorCode() const override { return store->getErrorCode(); }

private:
    std::shared_ptr<MemoryStore> store;
    std::vector<uint8_t *> blocks;
    int64_t pos = 0;
    int64_t length = 0;
};

std::unique_ptr<ImageCacheStream> MemoryStore::makeStream() {
    return std::make_unique<MemoryStream>(shared_from_this());
}

}  // namespace

std::shared_ptr<ImageCacheStore> MakeMemoryImageCacheStore(int64_t initialBlocks, int64_t blockSize) {
    return std::make_shared<MemoryStore>(initialBlocks, blockSize);
}

std::shared_ptr<ImageCacheStore> CreateImageCacheStore(const DynString *docName, int cipherMode, int64_t initialBlocks,
                                                       int64_t blockSize) {
    // The temporary-file block store takes the document name (prefix "_im_")
    // and the cipher mode once it exists.
    (void)docName;
    (void)cipherMode;
    return MakeMemoryImageCacheStore(initialBlocks, blockSize);
}

}  // namespace tavro
