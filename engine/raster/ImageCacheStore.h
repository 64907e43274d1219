#pragma once
// What the decoded-image cache needs of a block store: streams that share one
// store and report its errors, counts of used and free blocks, and a way to
// make room. CreateImageCacheStore gives the object core's temporary-file
// block store behind it; tests put a double in front of that to inject
// failures.
#include <cstdint>
#include <memory>

namespace tavro {

class ImageCacheStream {
public:
    virtual ~ImageCacheStream() = default;
    virtual void seekTo(int64_t position) = 0;
    // Bytes written at the current position (the stream grows); short when
    // the store fails, which isCacheHealthy() then reports.
    virtual int64_t write(const void *bytes, int64_t count) = 0;
    // Bytes read from the current position, 0 at the end.
    virtual int64_t readBlock(void *buffer, int64_t count) = 0;
    virtual void setLength(int64_t length) = 0;
    virtual int64_t getLength() const = 0;
    virtual bool isCacheHealthy() const = 0;
    // 0, or the store's error once one happened.
    virtual int getErrorCode() const = 0;
};

class ImageCacheStore {
public:
    virtual ~ImageCacheStore() = default;
    // A new empty stream over this store (which it keeps alive); null when
    // none can be made.
    virtual std::unique_ptr<ImageCacheStream> makeStream() = 0;
    virtual int getErrorCode() const = 0;
    virtual int64_t getBlockSize() const = 0;
    virtual int64_t getUsedBlocks() const = 0;
    virtual int64_t getFreeBlocks() const = 0;
    // Makes room for at least `blocks` blocks; false on failure.
    virtual bool growBlockTable(int64_t blocks) = 0;
};

// The most bytes one stream of the store holds.
constexpr int64_t kImageCacheStreamMax = INT32_MAX;

// The store of one document's image cache: blocks of blockSize bytes,
// memoryBlocks of them held in memory, the rest in a temporary file ("_im_"
// prefix) in the engine's private temporary folder, created exclusively on
// the first spill and deleted with the store; cipherMode goes to the block
// store unchanged (non-zero enciphers the file).
std::shared_ptr<ImageCacheStore> CreateImageCacheStore(int cipherMode, int64_t memoryBlocks, int64_t blockSize);

}  // namespace tavro
