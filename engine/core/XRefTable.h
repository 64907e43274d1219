#pragma once
// The cross-reference table of one open document: the way to every
// indirect object, read from the file's cross-reference sections (or
// rebuilt by scanning a damaged file), with the writer's pending edits laid
// over it and the slots of the document's caches (core/DocumentCaches.h).
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "core/DynStringPtr.h"
#include "core/PDFValue.h"
#include "core/RefPtr.h"

class BaseStream;
class CStreamCache;
class DynString;
class ObjStmReader;
class OptContentConfig;
class Stream;
template <class T>
class RefKeyedCache;

namespace tavro {
class DocumentCacheSlots;
class PendingEdits;
}  // namespace tavro

// Entry flags: the writer's marks, then those set when the table is read.
enum XRefEntryFlags : int32_t {
    xrefDeleted = 0x2,     // deleted by the writer: reads as null
    xrefChanged = 0x4,     // changed: the writer holds the current value
    xrefRedirected = 0x8,  // renumbered: writerNum/writerGen hold the target
    xrefHoldsObjStm = 0x80,
    xrefIsXRefStream = 0x100,
    xrefRepaired = 0x200,  // made by repair: the table holds its value, the file has no bytes of it
};

// Kinds of enciphered data, each with the cipher of its own crypt filter.
enum XRefCryptKind { cryptStrings, cryptStreams, cryptEmbeddedFiles, cryptMetadata, cryptKinds };
// The cipher of a kind whose crypt filter is Identity: the data is plain.
constexpr int32_t kCryptIdentity = -1;

enum XRefEntryType : int32_t {
    xrefFree = 0,
    xrefUncompressed = 1,
    xrefCompressed = 2,
};

struct XRefEntry {
    // Type 1: offset from the start of the PDF data; type 2: the object
    // number of the containing object stream; -1 while unset.
    int64_t offset;
    // Type 0 and 1: generation; type 2: index inside the object stream.
    int32_t gen;
    int32_t type;
    int32_t flags;
    // Owned by the writer (output number and generation, or the target of
    // a redirect).
    int32_t writerNum;
    int32_t writerGen;

    bool isUnset() const { return offset == -1 && type == xrefFree && gen == 0 && flags == 0; }
};

// Sorted set of section offsets already read, to stop loops in the Prev
// chain.
class XRefPosSet {
public:
    XRefPosSet();
    ~XRefPosSet();
    XRefPosSet(const XRefPosSet &) = delete;
    XRefPosSet &operator=(const XRefPosSet &) = delete;

    void add(int64_t pos);
    bool check(int64_t pos) const;
    int getLength() const { return count; }

private:
    int find(int64_t pos) const;  // index of the first element >= pos

    int64_t *buf;
    int32_t capacity;
    int32_t count;
};

class XRefTable {
public:
    // Reads the table of the PDF data in str (not owned), which starts at
    // str->getStart(). With rebuildAtOnce the file is scanned instead of
    // read through its sections. tempFolder may be null. Check isOk().
    XRefTable(BaseStream *str, bool rebuildAtOnce, const char *tempFolder);
    virtual ~XRefTable();
    XRefTable(const XRefTable &) = delete;
    XRefTable &operator=(const XRefTable &) = delete;

    // The object (num, gen) of the document as edited, or null.
    virtual PDFValue *fetch(int32_t num, int32_t gen, PDFValue *out, int recursion = 0);
    // A reference value for the object; a negative generation is taken
    // from the table. With a writer, its new and changed objects come back
    // as xpdobj values (null when the writer holds none).
    PDFValue *makeRef(int32_t num, int32_t gen, PDFValue *out);
    // The object whose header ("num gen obj") stands at offset, without the
    // table; null when there is none.
    PDFValue *fetchAtOffset(int64_t offset, PDFValue *out);
    // The first recorded "endstream" at or after streamStart (absolute
    // stream positions; recorded only by reconstruction).
    bool findStreamEnd(int64_t streamStart, int64_t *end) const;

    void setEncryption(int32_t permFlags, int32_t ownerPasswordOk, const uint8_t *key, int32_t keyLength,
                       int32_t encVersion, int32_t encAlgorithm);
    // Ciphers per kind of data when the crypt filters differ; setEncryption
    // gives every kind its algorithm.
    // Metadata streams follow the streams unless the handler says metadata
    // is left unencrypted.
    void setCryptAlgorithms(int32_t strings, int32_t streams, int32_t embeddedFiles, bool metadataEncrypted = true) {
        cryptAlgorithms[cryptStrings] = strings;
        cryptAlgorithms[cryptStreams] = streams;
        cryptAlgorithms[cryptEmbeddedFiles] = embeddedFiles;
        cryptAlgorithms[cryptMetadata] = metadataEncrypted ? streams : kCryptIdentity;
    }
    int32_t getCryptAlgorithm(XRefCryptKind kind) const { return cryptAlgorithms[kind]; }
    // Copies the file key (up to 32 bytes) and gives its length.
    int32_t getFileKey(uint8_t *buffer, int32_t *algorithm) const;
    // The folder for this document's temporary files ("" when none is set).
    const char *getTempFolder() const;

    void lock();
    void unlock();
    void setFetchLock(std::recursive_mutex *m) { fetchLock = m; }

    // Forgets what the caches keep for an edited object (its parsed
    // XObject and operator list).
    void dropCachedObject(ObjRef ref);
    // Counts dropCachedObject calls: answers worked out from the objects
    // (a page's backdrop scan) hold while it stays the same.
    uint32_t getEditCount() const { return editCount.load(std::memory_order_acquire); }

    // Puts value (taken over) in the place of object (num, gen), which the
    // damaged file lacks or holds unusable (a page-tree node rebuilt from
    // the pages naming it as their parent): it is fetched, and a rewrite
    // writes it, as any other object. Made while the document opens, before
    // any other thread reads the table. False when the table can hold no
    // further entry.
    bool addRepairedObject(int32_t num, int32_t gen, PDFValue value);

    // --- reading state
    bool isOk() const { return ok; }
    int32_t getErrorCode() const { return errorCode; }
    bool isRebuilt() const { return rebuilt; }
    PDFValue *getTrailerDict() { return &trailer; }
    bool isTrailerStream() const { return trailerIsStream; }
    ObjRef getRoot() const { return root; }
    int32_t getRootNum() const { return root.num; }
    int32_t getRootGen() const { return root.gen; }
    int32_t getLastObjNum() const { return lastObjNum; }
    // Entries the table holds: object numbers can be far apart, so this
    // (not the last number) is what the file really lists.
    int64_t getEntryCount() const { return storedEntries; }
    int64_t getLastSectionOffset() const { return lastSectionOffset; }
    // The entry of an object number, null beyond the table. The writer
    // sets its flags and words here.
    // The entry of an object number, or null when the table has none: a
    // look-up never creates an entry.
    XRefEntry *getEntry(int32_t num) {
        return num >= 0 && num <= lastObjNum ? const_cast<XRefEntry *>(findEntry(num)) : nullptr;
    }
    // Every entry the sections or the reconstruction gave, by number (low
    // numbers in order; the work follows the entries, not the highest
    // number).
    template <class F>
    void forEachEntry(F &&f) {
        for (int32_t i = 0; i < capacity && i <= lastObjNum; ++i)
            if (!entries[i].isUnset()) f(i, entries[i]);
        for (auto &[num, e] : sparseEntries)
            if (!e.isUnset()) f(num, e);
    }
    // The numbers of every entry, in ascending order.
    std::vector<int32_t> entryNumbers() const;
    int64_t getStart() const { return start; }
    BaseStream *getBaseStream() const { return str; }
    // Moves the table to another base stream over the same bytes.
    void setBaseStream(BaseStream *s, int64_t newStart) {
        str = s;
        start = newStart;
    }

    // --- security
    bool isEncrypted() const { return encrypted; }
    int32_t getPermissionFlags() const { return permFlags; }
    int32_t getOwnerPasswordOk() const { return ownerPasswordOk; }
    int32_t getEncVersion() const { return encVersion; }
    int32_t getEncAlgorithm() const { return encAlgorithm; }

    // --- edits and configuration
    tavro::PendingEdits *getWriter() const { return writer; }
    void setWriter(tavro::PendingEdits *w) { writer = w; }
    OptContentConfig *getOptContentConfig() const { return optContent; }
    void setOptContentConfig(OptContentConfig *config) { optContent = config; }

    // --- caches
    RefKeyedCache<ObjStmReader> *getObjStmCache() const { return objStmCache.get(); }
    CStreamCache *getObjStmStore() const { return objStmStore.get(); }
    // The slots of the caches of parsed resources, reached through each
    // type's cacheOf (GfxFont::cacheOf ...); null for a stand-in table.
    tavro::DocumentCacheSlots *getDocumentCaches() const { return documentCaches.get(); }
    // Fonts entered in the font cache under synthetic keys.
    void noteSyntheticFont() { syntheticFontCount.fetch_add(1, std::memory_order_relaxed); }
    int32_t getSyntheticFontCount() const { return syntheticFontCount.load(std::memory_order_relaxed); }

    // Longest chain of nested fetches (indirect lengths, object streams).
    static constexpr int kMaxFetchDepth = 500;

protected:
    // An empty table over no data, for stand-ins in tests.
    XRefTable();

private:
    friend class ObjStmReader;

    int64_t findStartXref();
    bool readXRefAt(int64_t *offset, XRefPosSet *visited);
    bool readXRefTable(int64_t offset, int64_t pos, XRefPosSet *visited, int64_t *prevOffset);
    bool readXRefStream(Stream *xrefStream, int64_t *prevOffset);
    bool readXRefStreamRows(Stream *xrefStream, const int32_t *w, int32_t first, int32_t count);
    bool rebuild();
    // The stored entry of num, or null when it is unset.
    const XRefEntry *findEntry(int32_t num) const {
        if (num >= 0 && num < capacity) return &entries[num];
        if (sparseEntries.empty()) return nullptr;
        auto it = sparseEntries.find(num);
        return it == sparseEntries.end() ? nullptr : &it->second;
    }
    // The entry of num, made unset when absent; null when the table may not
    // hold another entry.
    XRefEntry *entrySlot(int32_t num);
    // Counts an entry that was unset and is now set.
    bool claimEntry(bool backedByData);
    bool growDense(int64_t needed);
    // Calls f(num, entry) for every entry that is set, the array's first.
    template <class F>
    void forEachEntry(F &&f) const {
        for (int32_t i = 0; i < capacity && i <= lastObjNum; ++i)
            if (!entries[i].isUnset()) f(i, entries[i]);
        for (const auto &[num, e] : sparseEntries)
            if (!e.isUnset()) f(num, e);
    }
    void markObjectStreams();
    // Recovery steps of reconstruction.
    void parseTrailerAt(int64_t pos, PDFValue *out);
    int64_t filePosition(int32_t num) const;
    void indexObjectStreams(const std::vector<int32_t> &objStreams);
    bool recoverTrailer(const std::vector<int32_t> &xrefStreams, const std::vector<int32_t> &catalogs,
                        const std::vector<int32_t> &objStreams);
    PDFValue *fetchCompressed(int32_t streamNum, int32_t index, int32_t num, PDFValue *out, int recursion);
    PDFValue *parseIndirect(int32_t num, int32_t gen, int64_t offset, bool checkHeader, PDFValue *out, int recursion);
    void recordStreamEnd(int64_t pos);

    BaseStream *str;
    int64_t start;
    // Low object numbers in one array; numbers far beyond what the file
    // lists in a map, so that a few huge numbers cost a few entries.
    XRefEntry *entries = nullptr;
    int32_t capacity = 0;
    std::unordered_map<int32_t, XRefEntry> sparseEntries;
    int64_t storedEntries = 0;
    int64_t unbackedEntries = 0;
    int32_t lastObjNum = -1;
    ObjRef root = {0, 0};
    bool ok = true;
    int32_t errorCode = 0;
    bool rebuilt = false;
    PDFValue trailer;
    int64_t lastSectionOffset = 0;
    std::vector<int64_t> streamEnds;
    std::unordered_map<int32_t, PDFValue> repairedObjects;
    std::recursive_mutex objStmLock;
    bool encrypted = false;
    int32_t permFlags = 0xfffc;
    int32_t ownerPasswordOk = 0;
    uint8_t fileKey[32] = {};
    int32_t keyLength = 0;
    int32_t encVersion = 0;
    int32_t encAlgorithm = 0;
    int32_t cryptAlgorithms[cryptKinds] = {};
    tavro::DynStringPtr tempFolder;
    bool trailerIsStream = false;
    std::unique_ptr<CStreamCache> objStmStore;
    std::unique_ptr<RefKeyedCache<ObjStmReader>> objStmCache;
    std::unique_ptr<tavro::DocumentCacheSlots> documentCaches;
    std::atomic<int32_t> syntheticFontCount{0};
    std::atomic<uint32_t> editCount{0};
    OptContentConfig *optContent = nullptr;
    tavro::PendingEdits *writer = nullptr;
    std::recursive_mutex *fetchLock = nullptr;
    // Entries not backed by bytes of their own (rows of zero width,
    // headers found by the scan) are bounded by the length of the data;
    // all entries together by memory.
    int64_t maxUnbackedEntries = 0;
};

// One parsed object stream, shared between the document's object-stream
// cache and the fetches that use it.
class ObjStmReader {
public:
    ObjStmReader(XRefTable *xref, int32_t streamNum, int recursion);
    ObjStmReader(const ObjStmReader &) = delete;
    ObjStmReader &operator=(const ObjStmReader &) = delete;

    bool isOk() const { return ok; }
    ObjRef getCacheKey() const { return key; }
    int64_t getCacheSize() const { return dataSize; }
    int32_t getCount() const { return n; }
    int32_t getMemberNum(int32_t index) const { return memberNums[size_t(index)]; }
    void addRef();
    void release();

    // The member at index when its number is num, else null.
    PDFValue *getObject(int32_t index, int32_t num, PDFValue *out);

private:
    ~ObjStmReader();

    int32_t streamNum;
    int32_t n = 0;
    std::vector<PDFValue> members;  // parsed members, or empty in block mode
    std::vector<int32_t> memberNums;
    std::vector<int32_t> memberOffsets;  // empty after a failed header
    std::unique_ptr<BaseStream> data;    // the decoded data kept in the store
    int64_t dataSize = 0;
    XRefTable *xref;
    ObjRef key;
    bool ok = false;
    int32_t refCount = 1;
    std::mutex lock;
};

namespace tavro {

// Holds a document's fetch lock for one scope.
class XRefLockHolder {
public:
    explicit XRefLockHolder(XRefTable *table) : xref(table) { xref->lock(); }
    ~XRefLockHolder() { xref->unlock(); }
    XRefLockHolder(const XRefLockHolder &) = delete;
    XRefLockHolder &operator=(const XRefLockHolder &) = delete;

private:
    XRefTable *xref;
};

}  // namespace tavro
