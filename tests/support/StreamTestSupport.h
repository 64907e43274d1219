#pragma once
// Helpers for the stream and filter tests and fuzz targets: values and
// dictionaries built in code, memory streams over test bytes, reading a
// whole stream.
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "core/EngineError.h"
#include "core/MemStream.h"
#include "core/Memory.h"
#include "core/PDFValue.h"
#include "core/Stream.h"

namespace tavro::test {

inline PDFValue Null() {
    PDFValue v;
    v.initNull();
    return v;
}

inline PDFValue Name(const char *n) {
    PDFValue v;
    v.initName(n);
    return v;
}

inline PDFValue Int(int32_t i) {
    PDFValue v;
    v.initInt(i);
    return v;
}

inline PDFValue Real(double d) {
    PDFValue v;
    v.initReal(d);
    return v;
}

inline PDFValue Arr(std::initializer_list<PDFValue> items) {
    PDFValue v;
    v.initArray(nullptr);
    for (const PDFValue &item : items)
        v.arrayAppend(item);
    return v;
}

inline PDFValue Dict(std::initializer_list<std::pair<const char *, PDFValue>> entries) {
    PDFValue v;
    v.initDict(nullptr);
    for (const auto &e : entries)
        v.getDict()->set(e.first, e.second);
    return v;
}

// A memory stream that owns a copy of bytes; takes over dictValue.
inline MemStream *MakeMemStream(const std::string &bytes, PDFValue dictValue = Null()) {
    char *buf = static_cast<char *>(malloc(bytes.size() + 1));
    memcpy(buf, bytes.data(), bytes.size());
    return new MemStream(buf, 0, static_cast<int>(bytes.size()), dictValue, true);
}

// The filter chain that dictValue names over bytes; the base stream owns
// the dictionary.
inline Stream *MakeChain(const std::string &bytes, PDFValue dictValue) {
    MemStream *base = MakeMemStream(bytes, dictValue);
    return Stream::buildFilterChain(base, base->getDict());
}

// Rewinds, reads to the end (by blocks of blockSize, or byte by byte when
// 0) and closes; stops after limit bytes.
inline std::string ReadAll(Stream *s, int blockSize = 4096, size_t limit = size_t(1) << 28) {
    std::string out;
    s->rewind();
    if (blockSize <= 0) {
        for (int c; out.size() < limit && (c = s->readByte()) >= 0;)
            out.push_back(static_cast<char>(c));
    } else {
        std::vector<char> buf(static_cast<size_t>(blockSize));
        while (out.size() < limit) {
            int n = s->readBlock(buf.data(), blockSize);
            if (n <= 0)
                break;
            out.append(buf.data(), static_cast<size_t>(n));
        }
    }
    s->close();
    return out;
}

}  // namespace tavro::test
