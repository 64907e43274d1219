#pragma once
// What the decoded-image cache needs of a block store: streams that share one
// store and report its errors, counts of used and free blocks, and a way to
// make room. The temporary-file block store of the object core plugs in
// here (CreateImageCacheStore); until then the cache keeps its blocks in
// memory with the same accounting.
#include <cstdint>
#include <memory>

class DynString;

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

// The store of one document's image cache (temporary file named from the
// document, blocks of blockSize bytes, initialBlocks held at first).
std::shared_ptr<ImageCacheStore> CreateImageCacheStore(const DynString *docName, int cipherMode, int64_t initialBlocks,
                                                       int64_t blockSize);

// A store that keeps its blocks in memory; used until the file store is in.
std::shared_ptr<ImageCacheStore> MakeMemoryImageCacheStore(int64_t initialBlocks, int64_t blockSize);

}  // namespace tavro
