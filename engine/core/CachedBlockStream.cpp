#include "core/CachedBlockStream.h"

#include <climits>
#include <cstdlib>
#include <cstring>

#include "core/DynString.h"
#include "core/FileBlockCache.h"
#include "core/Memory.h"

namespace {

constexpr int kRewriteChunk = 40960;

// Locks a block store for one scope.
class StoreLock {
public:
    explicit StoreLock(CFileBlockCache *s) : store(s) { store->lock(); }
    ~StoreLock() { store->unlock(); }
    StoreLock(const StoreLock &) = delete;
    StoreLock &operator=(const StoreLock &) = delete;

private:
    CFileBlockCache *store;
};

int BlocksFor(int64_t bytes, int blockSize) { return static_cast<int>((bytes + blockSize - 1) / blockSize); }

}  // namespace

CachedBlockStream::CachedBlockStream(const char *initialData, int dataLength, const char *tempPath, PDFValue dictValue,
                                     int cipherMode, int memoryBlocks, int blockSizeA)
    : BaseStream(dictValue), blockSize(blockSizeA > 0 ? blockSizeA : kDefaultBlockSize) {
    if (memoryBlocks <= 0) memoryBlocks = kDefaultMemoryBlocks;
    if (dataLength < 0) dataLength = 0;
    store = tavro::MakeRef<CFileBlockCache>(tempPath, dataLength, memoryBlocks, cipherMode, blockSize);
    totalLength = windowLength = dataLength;
    blockCount = BlocksFor(totalLength, blockSize);
    readBuf = static_cast<uint8_t *>(AllocMem(blockSize));
    memset(readBuf, 0, size_t(blockSize));
    curPtr = endPtr = readBuf;
    if (initialData && dataLength > 0) writeAt(initialData, dataLength, 0);
    healthy = store->getErrorCode() == 0;
    seekTo(start);
    if (store->getErrorCode()) errorCode = store->getErrorCode();
}

CachedBlockStream::CachedBlockStream(CFileBlockCache *storeA, PDFValue dictValue)
    : BaseStream(dictValue), store(tavro::RefPtr<CFileBlockCache>::share(storeA)), blockSize(storeA->getBlockSize()) {
    blockMap = tavro::MakeRef<CFileBlockMap>(store.get());
    readBuf = static_cast<uint8_t *>(AllocMem(blockSize));
    memset(readBuf, 0, size_t(blockSize));
    curPtr = endPtr = readBuf;
    healthy = store->getErrorCode() == 0;
}

std::unique_ptr<CachedBlockStream> CachedBlockStream::fromSharedCache(CFileBlockCache *store, PDFValue dictValue) {
    return std::make_unique<CachedBlockStream>(store, dictValue);
}

CachedBlockStream::CachedBlockStream(CachedBlockStream *parent, int startA, bool limitedA, int lengthA,
                                     PDFValue dictValue)
    : BaseStream(dictValue), store(parent->store), blockMap(parent->blockMap), start(startA > 0 ? startA : 0),
      limited(limitedA), windowLength(lengthA > 0 ? lengthA : 0), blockSize(parent->blockSize) {
    {
        std::lock_guard<std::recursive_mutex> g(parent->mutex);
        totalLength = parent->totalLength;
        blockCount = parent->blockCount;
    }
    readBuf = static_cast<uint8_t *>(AllocMem(blockSize));
    memset(readBuf, 0, size_t(blockSize));
    curPtr = endPtr = readBuf;
    healthy = store->getErrorCode() == 0;
    seekTo(start);
}

CachedBlockStream::~CachedBlockStream() {
    free(readBuf);
    free(writeBuf);
    DeleteDynString(errorText);
}

std::unique_ptr<Stream> CachedBlockStream::duplicate() {
    PDFValue d;
    dict.copyTo(&d);
    return std::make_unique<CachedBlockStream>(this, start, limited, windowLength, d);
}

std::unique_ptr<Stream> CachedBlockStream::makeSubStream(int startA, bool limitedA, int lengthA, PDFValue dictValue) {
    return std::make_unique<CachedBlockStream>(this, startA, limitedA, lengthA, dictValue);
}

const char *CachedBlockStream::getErrorText() { return errorText ? errorText->getCString() : ""; }

void CachedBlockStream::setError(int code, const char *text) {
    std::lock_guard<std::recursive_mutex> g(mutex);
    errorCode = code;
    DeleteDynString(errorText);
    errorText = text ? DynString::fromCStr(text) : nullptr;
}

int64_t CachedBlockStream::readableFrom(int64_t pos) const {
    int64_t end = totalLength;
    if (limited && int64_t(start) + windowLength < end) end = int64_t(start) + windowLength;
    return end - pos;
}

// ------------------------------------------------------------ block access

bool CachedBlockStream::hasBlock(int i) {
    StoreLock g(store.get());
    return blockMap ? blockMap->isMapped(i) : store->hasBlock(i);
}

bool CachedBlockStream::storeBlock(int i, const uint8_t *data, bool markStale) {
    StoreLock g(store.get());
    int ok = blockMap ? blockMap->writeBlock(i, data, markStale) : store->putBlock(i, data, markStale);
    if (!ok) errorCode = store->getErrorCode();
    return ok != 0;
}

bool CachedBlockStream::fetchBlock(int i, uint8_t *out) {
    StoreLock g(store.get());
    int logical = blockMap ? blockMap->logicalBlock(i) : i;
    int ok = store->getBlock(logical, out);
    if (!ok) errorCode = store->getErrorCode();
    return ok != 0;
}

// ---------------------------------------------------------------- reading

int CachedBlockStream::seekTo(int pos) {
    std::lock_guard<std::recursive_mutex> g(mutex);
    int64_t p = pos < start ? start : pos;
    if (errorCode)
        p = start;
    else if (limited && int64_t(start) + windowLength < p)
        p = int64_t(start) + windowLength;
    else if (p > totalLength)
        resizeBlocks(static_cast<int>(p));
    loadBlockAt(static_cast<int>(p));
    return static_cast<int>(p);
}

void CachedBlockStream::loadBlockAt(int pos) {
    std::lock_guard<std::recursive_mutex> g(mutex);
    int b = pos / blockSize;
    bool loaded = !errorCode && hasBlock(b) && fetchBlock(b, readBuf);
    bufPos = b * blockSize;
    int offset = pos - bufPos;
    curPtr = readBuf + offset;
    int64_t usable = readableFrom(bufPos);
    if (usable > blockSize) usable = blockSize;
    endPtr = loaded && usable > offset ? readBuf + usable : curPtr;
}

bool CachedBlockStream::fillBuffer() {
    if (errorCode) return false;
    std::lock_guard<std::recursive_mutex> g(mutex);
    int pos = getPos();
    if (readableFrom(pos) <= 0) return false;
    loadBlockAt(pos);
    return curPtr < endPtr;
}

int CachedBlockStream::readByte() {
    if (curPtr < endPtr || fillBuffer()) return *curPtr++;
    return -1;
}

int CachedBlockStream::peekByte() {
    if (curPtr < endPtr || fillBuffer()) return *curPtr;
    return -1;
}

int CachedBlockStream::readBlock(char *buffer, int n) {
    std::lock_guard<std::recursive_mutex> g(mutex);
    if (errorCode || n <= 0) return 0;
    const int64_t pos = getPos();
    int64_t avail = readableFrom(pos);
    if (avail <= 0) return 0;
    if (n > avail) n = static_cast<int>(avail);
    const int first = static_cast<int>(pos / blockSize);
    const int last = static_cast<int>((pos + n - 1) / blockSize);
    int copied = 0;
    for (int b = first; b <= last && b < blockCount; ++b) {
        if (!hasBlock(b) || !fetchBlock(b, readBuf)) break;
        int off = b == first ? static_cast<int>(pos % blockSize) : 0;
        int take = blockSize - off < n - copied ? blockSize - off : n - copied;
        memcpy(buffer + copied, readBuf + off, size_t(take));
        copied += take;
    }
    loadBlockAt(static_cast<int>(pos + copied));
    return copied;
}

void CachedBlockStream::setPos(int pos, int direction) {
    if (direction < 0) {
        std::lock_guard<std::recursive_mutex> g(mutex);
        int back = pos < 0 ? 0 : pos;
        pos = totalLength - (back < totalLength ? back : totalLength);
    }
    seekTo(pos);
}

void CachedBlockStream::moveStart(int delta) {
    std::lock_guard<std::recursive_mutex> g(mutex);
    int64_t s = int64_t(start) + delta;
    start = s < 0 ? 0 : s > INT_MAX ? INT_MAX : static_cast<int>(s);
    seekTo(start);
}

// ---------------------------------------------------------------- writing

int CachedBlockStream::writeBlocks(const char *data, int n, int64_t pos, uint8_t *scratch) {
    const int first = static_cast<int>(pos / blockSize);
    int written = 0;
    for (int b = first; written < n && b < blockCount; ++b) {
        bool had = hasBlock(b);
        if (had) {
            if (!fetchBlock(b, scratch)) break;
        } else {
            memset(scratch, 0, size_t(blockSize));
        }
        int off = b == first ? static_cast<int>(pos % blockSize) : 0;
        int take = blockSize - off < n - written ? blockSize - off : n - written;
        memcpy(scratch + off, data + written, size_t(take));
        if (!storeBlock(b, scratch, had)) break;
        written += take;
    }
    return written;
}

int CachedBlockStream::write(const char *data, int n) {
    std::lock_guard<std::recursive_mutex> g(mutex);
    if (errorCode || n <= 0) return 0;
    const int64_t pos = getPos();
    if (limited && int64_t(start) + windowLength < pos + n)
        n = static_cast<int>(int64_t(start) + windowLength - pos > 0 ? int64_t(start) + windowLength - pos : 0);
    if (pos + n > INT_MAX) n = static_cast<int>(INT_MAX - pos);
    if (pos + n > totalLength) resizeBlocks(static_cast<int>(pos + n));
    int written = writeBlocks(data, n, pos, readBuf);
    loadBlockAt(static_cast<int>(pos + written));
    return written;
}

int CachedBlockStream::writeAt(const char *data, int n, int pos) {
    std::lock_guard<std::recursive_mutex> g(mutex);
    if (errorCode || n <= 0) return 0;
    if (!writeBuf) {
        writeBuf = static_cast<uint8_t *>(AllocMem(blockSize));
        memset(writeBuf, 0, size_t(blockSize));
    }
    int64_t p = pos < 0 ? totalLength : pos;
    if (p + n > INT_MAX) n = static_cast<int>(INT_MAX - p);
    if (p + n > totalLength) resizeBlocks(static_cast<int>(p + n));
    return writeBlocks(data, n, p, writeBuf);
}

int CachedBlockStream::setLength(int n) {
    std::lock_guard<std::recursive_mutex> g(mutex);
    if (n != totalLength) resizeBlocks(n);
    return n;
}

int CachedBlockStream::resizeBlocks(int n) {
    std::lock_guard<std::recursive_mutex> g(mutex);
    StoreLock s(store.get());
    if (n < 0) n = 0;
    const bool growing = n >= totalLength;
    totalLength = windowLength = n;
    blockCount = BlocksFor(n, blockSize);
    if (blockMap) {
        // Growing this stream's view never shrinks a shared map: another
        // stream over it may have written further since this one was made.
        if (!growing || blockCount > blockMap->getCount()) blockMap->resize(blockCount);
    }
    return n;
}

bool CachedBlockStream::rewriteFrom(int pos, Stream *source) {
    std::lock_guard<std::recursive_mutex> g(mutex);
    if (!source) {
        setLength(pos);
        seekTo(pos);
        return true;
    }
    setPos(pos);
    source->rewind();
    char *buf = static_cast<char *>(AllocMem(kRewriteChunk));
    int64_t total = 0;
    bool ok = true;
    for (;;) {
        int got = source->readBlock(buf, kRewriteChunk);
        if (got <= 0) break;
        int put = write(buf, got);
        total += put;
        if (put < got) {
            ok = false;
            break;
        }
    }
    source->close();
    free(buf);
    int64_t end = int64_t(pos) + total;
    if (end > INT_MAX) end = INT_MAX;
    setLength(static_cast<int>(end));
    seekTo(static_cast<int>(end));
    return ok;
}

bool CachedBlockStream::isCacheHealthy() { return healthy && store && store->getErrorCode() == 0; }
