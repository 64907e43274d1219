#pragma once
// Output encodings: turn Unicode values into the bytes of a named
// encoding, either through a sorted range table or a mapping function.
// Maps are shared by all threads and never change after construction;
// only the reference count moves, under the map's own lock.
#include <cstdint>
#include <mutex>

#include "core/DynStringPtr.h"

// Unicode values first..last map to consecutive codes from `code`,
// written in nBytes bytes, most significant first.
struct OutputEncodingRange {
    uint32_t first;
    uint32_t last;
    uint32_t code;
    int nBytes;
};

// A single value with its own byte sequence, searched when no range matches.
struct OutputEncodingExtra {
    uint32_t u;
    char bytes[16];
    int nBytes;
};

// (Unicode value, output buffer, buffer size) -> number of bytes written.
typedef int (*OutputEncodingFn)(uint32_t u, char *buf, int size);

class OutputEncodingMap {
public:
    // Range-table map; the table is not copied and must outlive the map.
    // Takes over `name`.
    OutputEncodingMap(DynString *name, const OutputEncodingRange *ranges, int rangeCount);
    static OutputEncodingMap *fromFunction(DynString *name, bool unicodeOutput, OutputEncodingFn fn);

    OutputEncodingMap(const OutputEncodingMap &) = delete;
    OutputEncodingMap &operator=(const OutputEncodingMap &) = delete;

    void addRef();
    void release();

    // Writes the bytes for u into buf (at least 5 bytes); 0 when u has none.
    int mapUnicode(uint32_t u, char *buf) const;

    const DynString *getName() const { return name.get(); }
    bool isUnicodeOutput() const { return unicodeOutput; }

    // The extra entries (not copied; they must outlive the map).
    void setExtraEntries(const OutputEncodingExtra *entries, int count);

private:
    OutputEncodingMap(DynString *name, bool unicodeOutput, OutputEncodingFn fn);
    ~OutputEncodingMap();

    tavro::DynStringPtr name;
    int kind;  // 1 range table, 2 mapping function
    bool unicodeOutput;
    const OutputEncodingRange *ranges = nullptr;
    OutputEncodingFn fn = nullptr;
    int rangeCount = 0;
    const OutputEncodingExtra *extras = nullptr;
    int extraCount = 0;
    int refCount = 1;
    std::mutex refLock;
};

namespace tavro {

// The built-in "PDFDOC" and "UCS-2" maps with one more reference for the
// caller, or null for any other name. The engine configuration will serve
// the named maps; until then the text-string functions look them up here.
OutputEncodingMap *FindBuiltinOutputEncodingMap(const char *name);

// The engine configuration (above the core) serves the named maps while it
// is published: it installs its lookup, and null goes back to the built-in
// pair.
using OutputEncodingLookup = OutputEncodingMap *(*)(const char *name);
void SetOutputEncodingLookup(OutputEncodingLookup lookup);
// The named map with one more reference for the caller, through the
// installed lookup or else the built-in pair; null when none has it.
OutputEncodingMap *FindOutputEncodingMap(const char *name);

// Mapping function of "UCS-2": two bytes, most significant first.
int Ucs2MapUnicode(uint32_t u, char *buf, int size);

}  // namespace tavro
