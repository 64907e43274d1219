#pragma once
// The block store behind cached block streams: fixed-size blocks, a bounded
// number in memory with least-recently-used eviction to a temporary file,
// optionally enciphered on disk. CFileBlockMap gives each of several streams
// sharing one store its own sequence of blocks.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>

#include "core/DynStringPtr.h"

class DynString;

class CFileBlockCache {
public:
    enum { CipherNone = 0, CipherAES = 1 };
    enum {
        ErrIndex = -1,       // block index outside the block count
        ErrNoFileCopy = -2,  // the block has no current copy in the file
        ErrCreate = -3,      // the temporary file could not be created
        ErrReopen = -4,      // ... could not be opened for update
        ErrNoFile = -5,      // a block was to be read but no file is open
        ErrShortWrite = -6,
        ErrShortRead = -7,
        ErrChunkMemory = -8,  // no memory for a chunk of memory slots
        ErrTableMemory = -9,  // no memory for the tables
    };
    static constexpr int kDefaultBlockSize = 10240;
    static constexpr int kChunkBytes = 1048576;

    // tempPath: the file that evicted blocks go to (created exclusively on
    // the first eviction, deleted with the store), or null for a store that
    // keeps every block in memory. cipherMode other than CipherNone
    // enciphers blocks on disk under a random key of this store.
    CFileBlockCache(const char *tempPath, int64_t expectedBytes, int memoryBlocks, int cipherMode, int blockSize);
    virtual ~CFileBlockCache();
    CFileBlockCache(const CFileBlockCache &) = delete;
    CFileBlockCache &operator=(const CFileBlockCache &) = delete;

    void addRef();
    // Deletes the store at the last reference.
    void release();
    void lock() { mutex.lock(); }
    void unlock() { mutex.unlock(); }

    // The calls below are made with the lock held.
    // Stores a block's content; markStale says the disk copy is outdated.
    // Gives 1, or 0 on failure.
    int putBlock(int index, const uint8_t *data, bool markStale);
    // Copies a block out; 1, or 0 when it is not available.
    int getBlock(int index, uint8_t *out);
    bool hasBlock(int index) const;
    // Gives a logical block back; the index, or -1 when it held no data.
    int freeBlock(int index);
    // Makes index n - 1 exist; the block count, -1 on failure.
    int ensureBlockCount(int n);
    // Raises the memory capacity to at least n slots; the capacity, -1 on
    // failure.
    int growBlockTable(int n);
    void setError(int code);

    // A logical block for a block map: the head of the free list, else a
    // new index (never 0). Gives the index.
    int takeFreeBlock();

    int getBlockSize() const { return blockSize; }
    int getBlockCount() const { return blockCount; }
    int getErrorCode() const { return errorCode; }
    int getMemoryCapacity() const { return memCapacity; }
    int getMemoryInUse() const { return memInUse; }
    int getBlocksPerChunk() const { return blocksPerChunk; }
    int getFreeCount() const { return freeCount; }
    bool isEnciphered() const { return cipherFlag != 0; }
    // The temporary file's path (null for a store without one) and whether
    // the file exists now.
    const DynString *getTempPath() const { return tempPath.get(); }
    bool hasTempFile() const { return tempFile != nullptr; }

private:
    uint8_t *slotData(int slot);
    bool ensureChunk(int slot);
    bool writeToFile(int index, const uint8_t *data);
    bool readFromFile(int index, uint8_t *out);
    bool openFile();
    void moveToFront(int index);
    void cipherBlock(uint64_t nonce, const uint8_t *in, uint8_t *out);

    int blockSize;
    FILE *tempFile = nullptr;
    uint8_t *blockZero = nullptr;
    int blockCount = 0;
    int freeCount = 0;
    int freeHead = 0;  // index + 1, 0 = empty
    int nextFileSlot = 0;
    int memInUse = 0;
    int32_t *fileTable = nullptr;
    int32_t *memTable = nullptr;
    int32_t *recency = nullptr;
    int memCapacity = 0;
    int chunkCount = 0;
    int blocksPerChunk = 0;
    uint8_t **chunks = nullptr;
    int cipherFlag = 0;
    uint8_t *cipherBuf = nullptr;
    uint8_t diskKey[16] = {};
    // The nonce each block's file copy was enciphered with: every write
    // takes a new one, so no keystream is used twice.
    uint64_t *nonceTable = nullptr;
    uint64_t nextNonce = 1;
    struct Cipher;
    std::unique_ptr<Cipher> cipher;
    int tableCapacity = 0;
    tavro::DynStringPtr tempPath;
    bool fileCreated = false;  // the file is ours to delete
    int errorCode = 0;
    int refCount = 1;
    std::recursive_mutex mutex;
};

class CFileBlockMap {
public:
    explicit CFileBlockMap(CFileBlockCache *store);
    virtual ~CFileBlockMap();
    CFileBlockMap(const CFileBlockMap &) = delete;
    CFileBlockMap &operator=(const CFileBlockMap &) = delete;

    // Counts change under the store's lock; the last release deletes the
    // map, giving its blocks back.
    void addRef();
    void release();

    // The calls below are made with the store's lock held.
    // Grows (new entries unmapped) or shrinks (blocks from n on given back).
    // False when the table cannot grow.
    bool resize(int n);
    bool isMapped(int i) const { return i >= 0 && i < count && table[i] > 0; }
    // The logical block of stream block i, -1 when unmapped.
    int logicalBlock(int i) const { return isMapped(i) ? table[i] : -1; }
    int writeBlock(int i, const uint8_t *data, bool markStale);
    int getCount() const { return count; }

private:
    int32_t *table = nullptr;
    int capacity = 0;
    int blockSize;
    int count = 0;
    CFileBlockCache *store;
    int refCount = 1;
};
