#include "core/OutputEncodingMap.h"

#include <atomic>
#include <cstring>

#include "core/DynString.h"
#include "core/LockedRefCount.h"
#include "core/PDFDocEncoding.h"

namespace {
constexpr int kMapBufferSize = 5;
}

OutputEncodingMap::OutputEncodingMap(DynString *nameA, const OutputEncodingRange *rangesA, int rangeCountA)
    : name(nameA), kind(1), unicodeOutput(false), ranges(rangesA), rangeCount(rangeCountA > 0 ? rangeCountA : 0) {}

OutputEncodingMap::OutputEncodingMap(DynString *nameA, bool unicodeOutputA, OutputEncodingFn fnA)
    : name(nameA), kind(2), unicodeOutput(unicodeOutputA), fn(fnA) {}

OutputEncodingMap *OutputEncodingMap::fromFunction(DynString *name, bool unicodeOutput, OutputEncodingFn fn) {
    return new OutputEncodingMap(name, unicodeOutput, fn);
}

OutputEncodingMap::~OutputEncodingMap() = default;

void OutputEncodingMap::addRef() { tavro::LockedAddRef(refLock, refCount); }

void OutputEncodingMap::release() {
    if (tavro::LockedRelease(refLock, refCount)) delete this;
}

void OutputEncodingMap::setExtraEntries(const OutputEncodingExtra *entries, int count) {
    extras = entries;
    extraCount = entries && count > 0 ? count : 0;
}

int OutputEncodingMap::mapUnicode(uint32_t u, char *buf) const {
    if (kind == 2) return fn ? fn(u, buf, kMapBufferSize) : 0;

    if (rangeCount > 0 && u >= ranges[0].first) {
        // Last range whose start is <= u.
        int lo = 0, hi = rangeCount - 1;
        while (lo < hi) {
            int mid = lo + (hi - lo + 1) / 2;
            if (ranges[mid].first <= u)
                lo = mid;
            else
                hi = mid - 1;
        }
        const OutputEncodingRange &r = ranges[lo];
        if (u <= r.last) {
            if (r.nBytes > kMapBufferSize || r.nBytes <= 0) return 0;
            uint64_t code = uint64_t(u - r.first) + r.code;
            for (int i = r.nBytes - 1; i >= 0; --i) {
                buf[i] = static_cast<char>(code & 0xFF);
                code >>= 8;
            }
            return r.nBytes;
        }
    }

    for (int i = 0; i < extraCount; ++i) {
        if (extras[i].u == u) {
            int n = extras[i].nBytes;
            if (n <= 0 || n > kMapBufferSize) return 0;
            std::memcpy(buf, extras[i].bytes, static_cast<size_t>(n));
            return n;
        }
    }
    return 0;
}

namespace tavro {

int Ucs2MapUnicode(uint32_t u, char *buf, int size) {
    if (u > 0xFFFF || size < 2) return 0;
    buf[0] = static_cast<char>(u >> 8);
    buf[1] = static_cast<char>(u & 0xFF);
    return 2;
}

OutputEncodingMap *FindBuiltinOutputEncodingMap(const char *name) {
    if (!name) return nullptr;
    // Made once and kept for the life of the process (the registry holds
    // one reference of each).
    static OutputEncodingMap *pdfDoc =
        OutputEncodingMap::fromFunction(DynString::fromCStr("PDFDOC"), false, PDFDocMapUnicode);
    static OutputEncodingMap *ucs2 =
        OutputEncodingMap::fromFunction(DynString::fromCStr("UCS-2"), true, Ucs2MapUnicode);
    OutputEncodingMap *map = nullptr;
    if (std::strcmp(name, "PDFDOC") == 0)
        map = pdfDoc;
    else if (std::strcmp(name, "UCS-2") == 0)
        map = ucs2;
    if (map) map->addRef();
    return map;
}

namespace {

std::atomic<OutputEncodingLookup> gLookup{nullptr};

}  // namespace

void SetOutputEncodingLookup(OutputEncodingLookup lookup) { gLookup.store(lookup); }

OutputEncodingMap *FindOutputEncodingMap(const char *name) {
    const OutputEncodingLookup lookup = gLookup.load();
    return lookup ? lookup(name) : FindBuiltinOutputEncodingMap(name);
}

}  // namespace tavro
