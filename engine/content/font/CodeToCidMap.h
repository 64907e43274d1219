#pragma once
// CMaps: character codes of a composite font's strings to CIDs, as a tree of
// 256-entry vectors indexed by successive code bytes. Maps are complete
// before they are shared; afterwards only their reference count changes.
#include <cstdint>
#include <mutex>
#include <vector>

#include "core/DynStringPtr.h"
#include "core/RefPtr.h"

#include "content/font/PsTokenReader.h"

class CodeToCidMapCache;
class EngineConfig;
class PDFValue;
class Stream;

class CodeToCidMap {
public:
    // An empty map (all-zero root vector); name may be null.
    CodeToCidMap(tavro::DynStringPtr collection, tavro::DynStringPtr name);
    // An identity map: unmapped codes decode as two-byte CIDs.
    CodeToCidMap(tavro::DynStringPtr collection, tavro::DynStringPtr name, int writingMode);
    CodeToCidMap(const CodeToCidMap &) = delete;
    CodeToCidMap &operator=(const CodeToCidMap &) = delete;

    // The map of a Type 0 font's Encoding value (a name or an embedded
    // stream) with one reference for the caller, or null after a message.
    static tavro::RefPtr<CodeToCidMap> fromEncoding(const DynString *collection, const PDFValue *encoding);
    // A predefined CMap from the configured CMap folders.
    static tavro::RefPtr<CodeToCidMap> parseFile(CodeToCidMapCache *cache, const DynString *collection,
                                                 const DynString *name);
    // An embedded CMap stream (its dictionary's CMapName and UseCMap).
    static tavro::RefPtr<CodeToCidMap> parseEmbedded(const DynString *collection, Stream *stream);

    // Decodes one character code from bytes[0, length) (length >= 1):
    // gives the CID, the code and the number of bytes used (at least 1).
    uint32_t decode(const char *bytes, int length, uint32_t *code, int *used) const;
    // The CID of a code already decoded from byteCount bytes (1 to 4).
    uint32_t lookup(uint32_t code, int byteCount) const;

    bool matches(const DynString *collection, const DynString *name) const;

    const DynString *getCollection() const { return collection.get(); }
    const DynString *getName() const { return name.get(); }
    int getWritingMode() const { return writingMode; }
    bool isIdentityMap() const { return isIdentity; }
    int getSupplement() const { return supplement; }

    void addRef();
    void release();

    // Adds the codes start..end (only the last byte varies) of byteCount
    // bytes with CIDs from firstCid on.
    void addCidRange(uint32_t start, uint32_t end, int byteCount, uint32_t firstCid);

private:
    ~CodeToCidMap();

    // An entry: bit 31 set means a child vector (its index in `vectors`),
    // otherwise the CID (0 unmapped).
    static constexpr uint32_t kVectorFlag = 0x80000000u;

    void parseCMapText(CodeToCidMapCache *cache, PsTokenReader::SourceFn source, void *arg);
    void mergeBaseMap(CodeToCidMapCache *cache, const char *baseName);
    void mergeFrom(const CodeToCidMap *base);
    void cloneVector(uint32_t destination, const CodeToCidMap *base, uint32_t source);
    // Index of a new all-zero vector, or -1 when the map is at its size limit.
    int64_t newVector();
    uint32_t *vec(uint32_t index) { return &vectors[static_cast<size_t>(index) * 256]; }
    const uint32_t *vec(uint32_t index) const { return &vectors[static_cast<size_t>(index) * 256]; }

    int supplement = 0;
    tavro::DynStringPtr collection;
    tavro::DynStringPtr name;
    bool isIdentity;
    int writingMode;
    // Vector 0 is the root; empty for identity maps.
    std::vector<uint32_t> vectors;
    bool reportedFull = false;
    int refCount = 1;
    std::mutex lock;
};

// Four predefined CMaps, most recently used first; each entry holds one
// reference. Used under the engine configuration's CMap lock.
class CodeToCidMapCache {
public:
    // The configuration whose CMap folders misses are loaded from (null:
    // the published configuration).
    explicit CodeToCidMapCache(EngineConfig *config = nullptr);
    ~CodeToCidMapCache();
    CodeToCidMapCache(const CodeToCidMapCache &) = delete;
    CodeToCidMapCache &operator=(const CodeToCidMapCache &) = delete;

    // The map, or null.
    tavro::RefPtr<CodeToCidMap> get(const DynString *collection, const DynString *name);

    EngineConfig *getConfig() const;
    const CodeToCidMap *entry(int i) const { return maps[i].get(); }

    static constexpr int kSize = 4;

private:
    EngineConfig *config;
    tavro::RefPtr<CodeToCidMap> maps[kSize];
};
