#pragma once
// Character codes (or CIDs) to Unicode text: one value per code in a table,
// plus a short list of codes that stand for several values. Maps are filled
// before they are shared; afterwards only their reference count changes.
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <vector>

#include "content/font/PsTokenReader.h"
#include "core/DynStringPtr.h"

struct CodeToUnicodeMulti {
    uint32_t code;
    uint32_t values[8];
    int count;
};

class CodeToUnicodeMap {
public:
    static constexpr int kMaxValues = 8;

    // Each gives one reference.
    static CodeToUnicodeMap *makeEmpty();                            // 256 unmapped codes
    static CodeToUnicodeMap *makeIdentity();                         // every code maps to itself
    static CodeToUnicodeMap *makeFromArray(const uint32_t *values);  // 256 values, 0 unmapped
    // Copies length values (0: an identity map); takes over the
    // multi-value array (allocated with AllocArray, may be null).
    CodeToUnicodeMap(tavro::DynStringPtr tag, const uint32_t *values, int length, CodeToUnicodeMulti *multi,
                     int multiCount, int multiCapacity);
    CodeToUnicodeMap(const CodeToUnicodeMap &) = delete;
    CodeToUnicodeMap &operator=(const CodeToUnicodeMap &) = delete;

    // One hexadecimal value a line, line n for CID n - 1; null when the
    // file cannot be opened.
    static CodeToUnicodeMap *parseCidToUnicodeFile(const DynString *fileName, const DynString *collection);
    // Lines of an input code and 1 to 8 output values; null when the file
    // cannot be opened.
    static CodeToUnicodeMap *parseUnicodeToUnicodeFile(const DynString *fileName);
    // ToUnicode CMap text with 16-bit codes from an open file (the caller
    // closes it).
    static CodeToUnicodeMap *parseToUnicodeFile(FILE *file);
    // Adds the bfchar and bfrange mappings of ToUnicode CMap text; codeBits
    // 8 or 16 bound the codes (any other value allows every 32-bit code).
    void parseCMapText(PsTokenReader::SourceFn source, void *arg, int codeBits);

    // Number of values written to out (at most capacity).
    int mapCode(uint32_t code, uint32_t *out, int capacity) const;
    // The lowest code whose single value is `value`, or -1.
    int32_t mapFromUnicode(uint32_t value) const;
    // The caller passes a code below the table length.
    void assignMapping(uint32_t code, const uint32_t *values, int count);
    // usecmap: the other's table and multi-value entries over this map's.
    void merge(const CodeToUnicodeMap *other);
    // Copies every non-zero single value of the other map over this one.
    void overlayNonZero(const CodeToUnicodeMap *other);
    // Whether the mapped text looks Korean rather than Japanese or Chinese.
    bool isKoreanCompatible() const;

    bool isIdentity() const { return table.empty(); }
    int getLength() const { return static_cast<int>(table.size()); }
    int getMultiCount() const { return multiCount; }
    const DynString *getTag() const { return tag.get(); }
    bool hasTag(const DynString *key) const;
    // The new tag may be null.
    void setTag(tavro::DynStringPtr newTag);

    void addRef();
    void release();

private:
    CodeToUnicodeMap() = default;
    ~CodeToUnicodeMap();

    void insertMapping(uint64_t code, const char *digits, int digitCount, uint32_t offset);
    bool growTable(uint64_t code);
    CodeToUnicodeMulti *appendMulti(int growBy);

    tavro::DynStringPtr tag;
    std::vector<uint32_t> table;
    CodeToUnicodeMulti *multi = nullptr;
    int multiCount = 0, multiCapacity = 0;
    bool reportedFull = false;
    int refCount = 1;
    std::mutex lock;
    mutable std::atomic<int> koreanCheck{-1};
};

// Four maps, most recently used first, keyed by tag; each entry holds one
// reference. Used under the engine configuration's main lock.
class CodeToUnicodeMapCache {
public:
    CodeToUnicodeMapCache() = default;
    ~CodeToUnicodeMapCache();
    CodeToUnicodeMapCache(const CodeToUnicodeMapCache &) = delete;
    CodeToUnicodeMapCache &operator=(const CodeToUnicodeMapCache &) = delete;

    // One more reference for the caller, or null.
    CodeToUnicodeMap *get(const DynString *tag);
    // The cache adds its own reference.
    void add(CodeToUnicodeMap *map);

    static constexpr int kSize = 4;
    const CodeToUnicodeMap *entry(int i) const { return maps[i]; }

private:
    CodeToUnicodeMap *maps[kSize] = {};
};
