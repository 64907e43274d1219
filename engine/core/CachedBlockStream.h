#pragma once
// A writable, growable base stream whose bytes live in a block store
// (CFileBlockCache): a bounded number of blocks in memory, the rest in a
// temporary file. A stream owns a private store, or shares one with other
// streams through its own block map; sub-streams share their parent's.
#include <cstdint>
#include <memory>
#include <mutex>

#include "core/DynStringPtr.h"
#include "core/RefPtr.h"
#include "core/Stream.h"

class CFileBlockCache;
class CFileBlockMap;
class DynString;

class CachedBlockStream : public BaseStream {
public:
    static constexpr int kDefaultBlockSize = 10240;
    static constexpr int kDefaultMemoryBlocks = 100;

    // A stream with its own store, holding a copy of the initial data (or
    // dataLength bytes that read as the end of the data when data is null).
    // tempPath: where evicted blocks go (null: kept in memory). Takes over
    // dictValue. blockSize and memoryBlocks of 0 or less take the defaults.
    CachedBlockStream(const char *initialData, int dataLength, const char *tempPath, PDFValue dictValue, int cipherMode,
                      int memoryBlocks, int blockSize);
    // An empty stream over a shared store, with a block map of its own.
    static std::unique_ptr<CachedBlockStream> fromSharedCache(CFileBlockCache *store, PDFValue dictValue);
    // A sub-stream of parent: the same store and block map.
    CachedBlockStream(CachedBlockStream *parent, int64_t start, bool limited, int64_t length, PDFValue dictValue);
    // Over a shared store with a new map (what fromSharedCache gives).
    CachedBlockStream(CFileBlockCache *store, PDFValue dictValue);
    ~CachedBlockStream() override;

    std::unique_ptr<Stream> duplicate() override;
    int getKind() override { return StreamKind::CachedBlock; }
    void rewind() override { seekTo(start); }
    void close() override { seekTo(start); }
    int readByte() override;
    int peekByte() override;
    int readBlock(char *buffer, int count) override;
    int64_t getPos() override { return bufPos + (curPtr - readBuf); }
    void setPos(int64_t pos, int direction = 0) override;
    int64_t getLength() override { return windowLength; }
    int getErrorCode() override { return errorCode; }
    const char *getErrorText() override;
    void setError(int code, const char *text) override;

    std::unique_ptr<Stream> makeSubStream(int64_t start, bool limited, int64_t length, PDFValue dictValue) override;
    int64_t getStart() override { return start; }
    void moveStart(int64_t delta) override;
    bool canRewrite() override { return true; }
    bool rewriteFrom(int64_t pos, Stream *source) override;

    // Gives the position reached.
    int64_t seekTo(int64_t pos);
    void loadBlockAt(int64_t pos);
    bool fillBuffer();
    int write(const char *data, int n);
    // Writes at pos (negative: at the end) without moving the position or
    // changing the read buffer; the window is not applied.
    int writeAt(const char *data, int n, int64_t pos);
    int64_t setLength(int64_t n);
    int64_t resizeBlocks(int64_t n);
    bool isCacheHealthy();

    bool hasBlock(int i);
    bool storeBlock(int i, const uint8_t *data, bool markStale);
    bool fetchBlock(int i, uint8_t *out);

    int64_t getTotalLength() const { return totalLength; }
    int getBlockCount() const { return blockCount; }
    CFileBlockCache *getStore() { return store.get(); }

private:
    // Bytes the window and the data allow from pos.
    int64_t readableFrom(int64_t pos) const;
    int writeBlocks(const char *data, int n, int64_t pos, uint8_t *scratch);

    // Declared first: the map gives its blocks back under the store's lock,
    // so it goes before the store.
    tavro::RefPtr<CFileBlockCache> store;
    tavro::RefPtr<CFileBlockMap> blockMap;
    int64_t start = 0;
    bool limited = false;
    int64_t windowLength = 0;
    uint8_t *curPtr = nullptr;
    uint8_t *endPtr = nullptr;
    int64_t bufPos = 0;
    int blockCount = 0;
    uint8_t *readBuf = nullptr;
    uint8_t *writeBuf = nullptr;
    int64_t totalLength = 0;
    int blockSize = kDefaultBlockSize;
    std::recursive_mutex mutex;
    int errorCode = 0;
    tavro::DynStringPtr errorText;
    bool healthy = false;
};
