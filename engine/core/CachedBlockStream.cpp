#include "core/CachedBlockStream.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "core/DynStringPtr.h"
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

// Block numbers are ints: the data stops where they would overflow.
int BlocksFor(int64_t bytes, int blockSize) {
    const int64_t n = (bytes + blockSize - 1) / blockSize;
    return n > INT_MAX ? INT_MAX : static_cast<int>(n);
}

// The most bytes a stream of blocks holds.
int64_t MaxBytes(int blockSize) { return std::min<int64_t>(int64_t(INT_MAX) * blockSize, tavro::kMaxFileOffset); }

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

CachedBlockStream::CachedBlockStream(CachedBlockStream *parent, int64_t startA, bool limitedA, int64_t lengthA,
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
}

std::unique_ptr<Stream> CachedBlockStream::duplicate() {
    PDFValue d;
    dict.copyTo(&d);
    return std::make_unique<CachedBlockStream>(this, start, limited, windowLength, d);
}

std::unique_ptr<Stream> CachedBlockStream::makeSubStream(int64_t startA, bool limitedA, int64_t lengthA,
                                                         PDFValue dictValue) {
    return std::make_unique<CachedBlockStream>(this, startA, limitedA, lengthA, dictValue);
}

const char *CachedBlockStream::getErrorText() { return errorText ? errorText->getCString() : ""; }

void CachedBlockStream::setError(int code, const char *text) {
    std::lock_guard<std::recursive_mutex> g(mutex);
    errorCode = code;
    errorText = text ? tavro::MakeDynString(text) : nullptr;
}

int64_t CachedBlockStream::readableFrom(int64_t pos) const {
    int64_t end = totalLength;
    if (limited && start + windowLength < end) end = start + windowLength;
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

int64_t CachedBlockStream::seekTo(int64_t pos) {
    std::lock_guard<std::recursive_mutex> g(mutex);
    int64_t p = pos < start ? start : std::min(pos, MaxBytes(blockSize));
    if (errorCode)
        p = start;
    else if (limited && start + windowLength < p)
        p = start + windowLength;
    else if (p > totalLength)
        resizeBlocks(p);
    loadBlockAt(p);
    return p;
}

void CachedBlockStream::loadBlockAt(int64_t pos) {
    std::lock_guard<std::recursive_mutex> g(mutex);
    const int b = static_cast<int>(std::min<int64_t>(pos / blockSize, INT_MAX - 1));
    bool loaded = !errorCode && hasBlock(b) && fetchBlock(b, readBuf);
    bufPos = int64_t(b) * blockSize;
    const int offset = static_cast<int>(std::min<int64_t>(pos - bufPos, blockSize));
    curPtr = readBuf + offset;
    int64_t usable = readableFrom(bufPos);
    if (usable > blockSize) usable = blockSize;
    endPtr = loaded && usable > offset ? readBuf + usable : curPtr;
}

bool CachedBlockStream::fillBuffer() {
    if (errorCode) return false;
    std::lock_guard<std::recursive_mutex> g(mutex);
    const int64_t pos = getPos();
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
    loadBlockAt(pos + copied);
    return copied;
}

void CachedBlockStream::setPos(int64_t pos, int direction) {
    if (direction < 0) {
        std::lock_guard<std::recursive_mutex> g(mutex);
        const int64_t back = pos < 0 ? 0 : pos;
        pos = totalLength - (back < totalLength ? back : totalLength);
    }
    seekTo(pos);
}

void CachedBlockStream::moveStart(int64_t delta) {
    std::lock_guard<std::recursive_mutex> g(mutex);
    const int64_t s = start + delta;
    start = s < 0 ? 0 : std::min(s, MaxBytes(blockSize));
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
    if (limited && start + windowLength < pos + n)
        n = static_cast<int>(start + windowLength - pos > 0 ? start + windowLength - pos : 0);
    if (pos + n > MaxBytes(blockSize)) n = static_cast<int>(std::max<int64_t>(0, MaxBytes(blockSize) - pos));
    if (pos + n > totalLength) resizeBlocks(pos + n);
    int written = writeBlocks(data, n, pos, readBuf);
    loadBlockAt(pos + written);
    return written;
}

int CachedBlockStream::writeAt(const char *data, int n, int64_t pos) {
    std::lock_guard<std::recursive_mutex> g(mutex);
    if (errorCode || n <= 0) return 0;
    if (!writeBuf) {
        writeBuf = static_cast<uint8_t *>(AllocMem(blockSize));
        memset(writeBuf, 0, size_t(blockSize));
    }
    int64_t p = pos < 0 ? totalLength : pos;
    if (p + n > MaxBytes(blockSize)) n = static_cast<int>(std::max<int64_t>(0, MaxBytes(blockSize) - p));
    if (p + n > totalLength) resizeBlocks(p + n);
    return writeBlocks(data, n, p, writeBuf);
}

int64_t CachedBlockStream::setLength(int64_t n) {
    std::lock_guard<std::recursive_mutex> g(mutex);
    if (n != totalLength) resizeBlocks(n);
    return n;
}

int64_t CachedBlockStream::resizeBlocks(int64_t n) {
    std::lock_guard<std::recursive_mutex> g(mutex);
    StoreLock s(store.get());
    n = std::clamp<int64_t>(n, 0, MaxBytes(blockSize));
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

bool CachedBlockStream::rewriteFrom(int64_t pos, Stream *source) {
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
    const int64_t end = std::min(pos + total, MaxBytes(blockSize));
    setLength(end);
    seekTo(end);
    return ok;
}

bool CachedBlockStream::isCacheHealthy() { return healthy && store && store->getErrorCode() == 0; }
