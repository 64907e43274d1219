#include "core/FileBlockCache.h"

#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include <cryptopp/aes.h>
#include <cryptopp/modes.h>

#include "base/PrivateTempFolder.h"
#include "core/DynStringPtr.h"
#include "core/EngineError.h"
#include "core/EngineFiles.h"
#include "core/LockedRefCount.h"
#include "crypto/CryptoUtil.h"

namespace {

constexpr int kMapStep = 100;  // block-map table growth

// Non-fatal array allocation: the sizes here follow stream positions.
template <class T>
T *TryAllocN(int64_t n) {
    if (n <= 0) n = 1;
    if (n > INT_MAX) return nullptr;
    return static_cast<T *>(malloc(static_cast<size_t>(n) * sizeof(T)));
}

int64_t RoundUp(int64_t n, int64_t step) { return (n + step - 1) / step * step; }

}  // namespace

// AES-128 in counter mode under the store's random key. The counter block
// is the block's nonce followed by the 16-byte block number inside it.
struct CFileBlockCache::Cipher {
    CryptoPP::CTR_Mode<CryptoPP::AES>::Encryption ctr;
};

CFileBlockCache::CFileBlockCache(const char *path, int64_t expectedBytes, int memoryBlocks, int cipherMode,
                                 int blockSizeA)
    : blockSize(blockSizeA > 0 ? blockSizeA : kDefaultBlockSize) {
    int g = kChunkBytes / blockSize;
    if (g < 1) g = 1;
    if (memoryBlocks > 0 && memoryBlocks < g) g = memoryBlocks;
    blocksPerChunk = g;
    memCapacity = memoryBlocks > 0 ? memoryBlocks : g;
    if (path && *path) tempPath = tavro::MakeDynString(path);

    int64_t blocks = expectedBytes > 0 ? (expectedBytes + blockSize - 1) / blockSize : 0;
    int64_t cap = RoundUp(blocks, g);
    if (cap < g) cap = g;
    chunkCount = static_cast<int>((int64_t(memCapacity) + g - 1) / g);

    if (cap <= INT_MAX) {
        tableCapacity = static_cast<int>(cap);
        memTable = TryAllocN<int32_t>(cap);
        fileTable = TryAllocN<int32_t>(cap);
        nonceTable = TryAllocN<uint64_t>(cap);
    }
    recency = TryAllocN<int32_t>(memCapacity);
    chunks = static_cast<uint8_t **>(calloc(static_cast<size_t>(chunkCount), sizeof(uint8_t *)));
    blockZero = static_cast<uint8_t *>(calloc(static_cast<size_t>(blockSize), 1));
    if (cipherMode != CipherNone) {
        cipherFlag = 1;
        cipherBuf = static_cast<uint8_t *>(malloc(static_cast<size_t>(blockSize)));
        EncRandomId(diskKey);
        cipher = std::make_unique<Cipher>();
        uint8_t iv[16] = {};
        cipher->ctr.SetKeyWithIV(diskKey, sizeof diskKey, iv, sizeof iv);
    }
    if (!memTable || !fileTable || !nonceTable || !recency || !chunks || !blockZero || (cipherFlag && !cipherBuf)) {
        free(memTable);
        free(fileTable);
        free(nonceTable);
        free(recency);
        memTable = fileTable = recency = nullptr;
        nonceTable = nullptr;
        tableCapacity = 0;
        memCapacity = 0;
        setError(ErrTableMemory);
        return;
    }
    for (int i = 0; i < tableCapacity; ++i) {
        memTable[i] = -1;
        fileTable[i] = 0;
        nonceTable[i] = 0;
    }
    for (int i = 0; i < memCapacity; ++i) recency[i] = ~i;
    blockCount = static_cast<int>(blocks);
}

CFileBlockCache::~CFileBlockCache() {
    if (chunks) {
        for (int i = 0; i < chunkCount; ++i) free(chunks[i]);
        free(chunks);
    }
    free(memTable);
    free(fileTable);
    free(nonceTable);
    free(recency);
    free(blockZero);
    free(cipherBuf);
    if (tempFile) fclose(tempFile);
    if (fileCreated) unlink(tempPath->getCString());
    memset(diskKey, 0, sizeof diskKey);
}

void CFileBlockCache::addRef() { tavro::LockedAddRef(mutex, refCount); }

void CFileBlockCache::release() {
    if (tavro::LockedRelease(mutex, refCount)) delete this;
}

void CFileBlockCache::setError(int code) {
    errorCode = code;
    EmitEngineError(errIO, -1, "File Block Cache Error({0:d})", code);
}

uint8_t *CFileBlockCache::slotData(int slot) {
    return chunks[slot / blocksPerChunk] + size_t(slot % blocksPerChunk) * size_t(blockSize);
}

bool CFileBlockCache::ensureChunk(int slot) {
    uint8_t *&c = chunks[slot / blocksPerChunk];
    if (!c) {
        c = static_cast<uint8_t *>(malloc(size_t(blocksPerChunk) * size_t(blockSize)));
        if (!c) {
            setError(ErrChunkMemory);
            return false;
        }
    }
    return true;
}

void CFileBlockCache::moveToFront(int index) {
    for (int p = 0; p < memInUse; ++p) {
        if (recency[p] == index + 1) {
            memmove(recency + 1, recency, size_t(p) * sizeof(int32_t));
            recency[0] = index + 1;
            return;
        }
    }
}

bool CFileBlockCache::hasBlock(int index) const { return index >= 0 && index < blockCount && memTable[index] >= 0; }

int CFileBlockCache::ensureBlockCount(int n) {
    if (n < 0) return -1;
    if (n > tableCapacity) {
        int64_t cap = RoundUp(n, blocksPerChunk);
        int32_t *m = cap <= INT_MAX ? TryAllocN<int32_t>(cap) : nullptr;
        int32_t *f = cap <= INT_MAX ? TryAllocN<int32_t>(cap) : nullptr;
        uint64_t *nt = cap <= INT_MAX ? TryAllocN<uint64_t>(cap) : nullptr;
        if (!m || !f || !nt) {
            free(m);
            free(f);
            free(nt);
            setError(ErrTableMemory);
            return -1;
        }
        if (tableCapacity > 0) {
            memcpy(m, memTable, size_t(tableCapacity) * sizeof(int32_t));
            memcpy(f, fileTable, size_t(tableCapacity) * sizeof(int32_t));
            memcpy(nt, nonceTable, size_t(tableCapacity) * sizeof(uint64_t));
        }
        for (int64_t i = tableCapacity; i < cap; ++i) {
            m[i] = -1;
            f[i] = 0;
            nt[i] = 0;
        }
        free(memTable);
        free(fileTable);
        free(nonceTable);
        memTable = m;
        fileTable = f;
        nonceTable = nt;
        tableCapacity = static_cast<int>(cap);
    }
    if (blockCount < n) blockCount = n;
    return blockCount;
}

int CFileBlockCache::growBlockTable(int n) {
    if (memCapacity >= n) return memCapacity;
    int64_t cap = memCapacity + RoundUp(int64_t(n) - memCapacity, blocksPerChunk);
    int64_t newChunks = (cap + blocksPerChunk - 1) / blocksPerChunk;
    int32_t *r = cap <= INT_MAX ? TryAllocN<int32_t>(cap) : nullptr;
    uint8_t **c = r ? static_cast<uint8_t **>(calloc(static_cast<size_t>(newChunks), sizeof(uint8_t *))) : nullptr;
    if (!r || !c) {
        free(r);
        free(c);
        setError(ErrTableMemory);
        return -1;
    }
    for (int64_t i = 0; i < cap; ++i) r[i] = ~static_cast<int32_t>(i);
    if (memCapacity > 0) memcpy(r, recency, size_t(memCapacity) * sizeof(int32_t));
    if (chunkCount > 0) memcpy(c, chunks, size_t(chunkCount) * sizeof(uint8_t *));
    free(recency);
    free(chunks);
    recency = r;
    chunks = c;
    chunkCount = static_cast<int>(newChunks);
    memCapacity = static_cast<int>(cap);
    return memCapacity;
}

int CFileBlockCache::putBlock(int index, const uint8_t *data, bool markStale) {
    if (!recency || !chunks || !blockZero) return 0;  // the store could not be set up (error -9 reported)
    if (index < 0 || index == INT_MAX) {
        setError(ErrIndex);
        return 0;
    }
    if (ensureBlockCount(index + 1) < 0) return 0;
    if (memTable[index] > 0) {
        memcpy(slotData(memTable[index] - 1), data, size_t(blockSize));
        if (markStale && fileTable[index] > 0) fileTable[index] = -fileTable[index];
        moveToFront(index);
        return 1;
    }

    int slot;
    bool evicted = false;
    if (memInUse < memCapacity) {
        slot = ~recency[memInUse];
    } else if (!tempPath) {
        // Without a file an evicted block would be lost: keep it, in more
        // memory.
        if (growBlockTable(memCapacity + blocksPerChunk) < 0) return 0;
        slot = ~recency[memInUse];
    } else {
        int victim = recency[memCapacity - 1] - 1;
        int victimSlot = memTable[victim] - 1;
        if (fileTable[victim] <= 0 && !writeToFile(victim, slotData(victimSlot))) return 0;
        memTable[victim] = 0;
        slot = victimSlot;
        evicted = true;
    }
    if (!ensureChunk(slot)) return 0;

    memTable[index] = slot + 1;
    memcpy(slotData(slot), data, size_t(blockSize));
    if (markStale && fileTable[index] > 0) fileTable[index] = -fileTable[index];
    if (evicted) {
        memmove(recency + 1, recency, size_t(memCapacity - 1) * sizeof(int32_t));
    } else {
        memmove(recency + 1, recency, size_t(memInUse) * sizeof(int32_t));
        ++memInUse;
    }
    recency[0] = index + 1;
    return 1;
}

int CFileBlockCache::getBlock(int index, uint8_t *out) {
    if (!hasBlock(index)) return 0;
    if (memTable[index] > 0) {
        memcpy(out, slotData(memTable[index] - 1), size_t(blockSize));
        moveToFront(index);
        return 1;
    }
    if (!readFromFile(index, out)) return 0;
    return putBlock(index, out, false);
}

int CFileBlockCache::freeBlock(int index) {
    if (!hasBlock(index)) return -1;
    if (memTable[index] > 0) {
        int slot = memTable[index] - 1;
        for (int p = 0; p < memInUse; ++p) {
            if (recency[p] == index + 1) {
                memmove(recency + p, recency + p + 1, size_t(memInUse - p - 1) * sizeof(int32_t));
                break;
            }
        }
        --memInUse;
        recency[memInUse] = ~slot;
    }
    if (fileTable[index] > 0) fileTable[index] = -fileTable[index];
    memTable[index] = ~freeHead;
    freeHead = index + 1;
    ++freeCount;
    return index;
}

int CFileBlockCache::takeFreeBlock() {
    if (freeHead > 0) {
        int idx = freeHead - 1;
        // A list member holds no data; anything else means the list is
        // broken, and it is dropped rather than followed.
        if (idx < blockCount && memTable[idx] < 0) {
            int next = ~memTable[idx];
            if (next >= 0 && next <= blockCount) {
                freeHead = next;
                memTable[idx] = -1;
                --freeCount;
                return idx;
            }
        }
        freeHead = 0;
        freeCount = 0;
    }
    int idx = blockCount < 1 ? 1 : blockCount;
    // Reserved at once, so that a failed write cannot hand it out twice.
    if (ensureBlockCount(idx + 1) < 0) return -1;
    return idx;
}

bool CFileBlockCache::openFile() {
    plat::MakeProcessTempFolderFor(tempPath->getCString());
    int fd = open(tempPath->getCString(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        SetLastSystemErrorCode(errno);
        setError(ErrCreate);
        return false;
    }
    fileCreated = true;
    tempFile = fdopen(fd, "r+b");
    if (!tempFile) {
        SetLastSystemErrorCode(errno);
        close(fd);
        setError(ErrReopen);
        return false;
    }
    // Whole blocks go in and out: stdio's buffer would only add a copy.
    setvbuf(tempFile, nullptr, _IONBF, 0);
    return true;
}

void CFileBlockCache::cipherBlock(uint64_t nonce, const uint8_t *in, uint8_t *out) {
    uint8_t iv[16] = {};
    for (int i = 0; i < 8; ++i) iv[i] = static_cast<uint8_t>(nonce >> (56 - 8 * i));
    cipher->ctr.Resynchronize(iv, sizeof iv);
    cipher->ctr.ProcessData(out, in, size_t(blockSize));
}

bool CFileBlockCache::writeToFile(int index, const uint8_t *data) {
    if (index == 0) {
        memcpy(blockZero, data, size_t(blockSize));
        return true;
    }
    if (!tempPath) return true;
    if (!tempFile && !openFile()) return false;
    int f = fileTable[index];
    int slot = f > 0 ? f - 1 : f < 0 ? ~f : nextFileSlot++;
    const uint8_t *out = data;
    if (cipherFlag) {
        nonceTable[index] = nextNonce++;
        cipherBlock(nonceTable[index], data, cipherBuf);
        out = cipherBuf;
    }
    if (fseeko(tempFile, off_t(slot) * blockSize, SEEK_SET) != 0 ||
        fwrite(out, 1, size_t(blockSize), tempFile) != size_t(blockSize)) {
        SetLastSystemErrorCode(errno);
        // Keeps the slot: the entry says stale, so it is never read back.
        fileTable[index] = ~slot;
        setError(ErrShortWrite);
        return false;
    }
    fileTable[index] = slot + 1;
    return true;
}

bool CFileBlockCache::readFromFile(int index, uint8_t *out) {
    if (index < 0 || index >= blockCount) {
        setError(ErrIndex);
        return false;
    }
    if (index == 0) {
        memcpy(out, blockZero, size_t(blockSize));
        return true;
    }
    if (!tempFile) {
        setError(ErrNoFile);
        return false;
    }
    int f = fileTable[index];
    if (f <= 0) {
        setError(ErrNoFileCopy);
        return false;
    }
    if (fseeko(tempFile, off_t(f - 1) * blockSize, SEEK_SET) != 0 ||
        fread(out, 1, size_t(blockSize), tempFile) != size_t(blockSize)) {
        SetLastSystemErrorCode(errno);
        setError(ErrShortRead);
        return false;
    }
    if (cipherFlag) cipherBlock(nonceTable[index], out, out);
    return true;
}

// ------------------------------------------------------------ CFileBlockMap

CFileBlockMap::CFileBlockMap(CFileBlockCache *storeA) : blockSize(storeA->getBlockSize()), store(storeA) {}

CFileBlockMap::~CFileBlockMap() {
    store->lock();
    for (int i = 0; i < count; ++i)
        if (table[i] > 0) store->freeBlock(table[i]);
    store->unlock();
    free(table);
}

void CFileBlockMap::addRef() { tavro::LockedAddRef(*store, refCount); }

void CFileBlockMap::release() {
    if (tavro::LockedRelease(*store, refCount)) delete this;
}

bool CFileBlockMap::resize(int n) {
    if (n < 0) n = 0;
    if (n > count) {
        if (n > capacity) {
            int64_t cap = RoundUp(n, kMapStep);
            int32_t *t = cap <= INT_MAX ? TryAllocN<int32_t>(cap) : nullptr;
            if (!t) {
                store->setError(CFileBlockCache::ErrTableMemory);
                return false;
            }
            if (capacity > 0) memcpy(t, table, size_t(capacity) * sizeof(int32_t));
            for (int64_t i = capacity; i < cap; ++i) t[i] = 0;
            free(table);
            table = t;
            capacity = static_cast<int>(cap);
        }
    } else {
        for (int i = n; i < count; ++i) {
            if (table[i] > 0) store->freeBlock(table[i]);
            table[i] = 0;
        }
    }
    count = n;
    return true;
}

int CFileBlockMap::writeBlock(int i, const uint8_t *data, bool markStale) {
    if (i < 0 || i == INT_MAX) return 0;
    if (i >= count && !resize(i + 1)) return 0;
    if (table[i] <= 0) {
        int lb = store->takeFreeBlock();
        if (lb < 0) return 0;
        table[i] = lb;
        if (!markStale && store->hasBlock(lb)) markStale = true;
    }
    return store->putBlock(table[i], data, markStale);
}
