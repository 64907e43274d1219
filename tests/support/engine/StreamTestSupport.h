#pragma once
// Helpers for the stream and filter tests and fuzz targets: values and
// dictionaries built in code, memory streams over test bytes, reading a
// whole stream, values and bytes as text.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/DynString.h"
#include "core/EngineError.h"
#include "core/MemStream.h"
#include "core/Memory.h"
#include "core/PDFValue.h"
#include "core/Stream.h"
#include "support/Hex.h"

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
    for (const PDFValue &item : items) v.arrayAppend(item);
    return v;
}

inline PDFValue Dict(std::initializer_list<std::pair<const char *, PDFValue>> entries) {
    PDFValue v;
    v.initDict(nullptr);
    for (const auto &e : entries) v.getDict()->set(e.first, e.second);
    return v;
}

// A memory stream that owns a copy of bytes; takes over dictValue.
inline std::unique_ptr<MemStream> MakeMemStream(const std::string &bytes, PDFValue dictValue = Null()) {
    char *buf = static_cast<char *>(malloc(bytes.size() + 1));
    memcpy(buf, bytes.data(), bytes.size());
    return std::make_unique<MemStream>(buf, 0, static_cast<int>(bytes.size()), dictValue, true);
}

// A memory stream over bytes the caller keeps alive, not copied, so that
// streams parsed out of it still read them after it is gone (a lexer
// deletes its stream at the end); takes over dictValue.
inline std::unique_ptr<MemStream> MemOver(const std::string &bytes, PDFValue dictValue = Null()) {
    return std::make_unique<MemStream>(const_cast<char *>(bytes.data()), 0, static_cast<int>(bytes.size()), dictValue,
                                       false);
}

// The filter chain that dictValue names over bytes; the base stream owns
// the dictionary.
inline std::unique_ptr<Stream> MakeChain(const std::string &bytes, PDFValue dictValue) {
    std::unique_ptr<MemStream> base = MakeMemStream(bytes, dictValue);
    PDFDict *dict = base->getDict();
    return Stream::buildFilterChain(std::move(base), dict);
}

// The JBIG2Decode filter over page, with globals (when not empty) as its
// JBIG2Globals stream.
inline std::unique_ptr<Stream> MakeJBIG2Filter(const std::string &page, const std::string &globals) {
    PDFValue parms = Null();
    if (!globals.empty()) {
        PDFValue g;
        g.initStream(MakeMemStream(globals));
        parms = Dict({{"JBIG2Globals", g}});
    }
    std::unique_ptr<Stream> s(Stream::makeFilter("JBIG2Decode", MakeMemStream(page), &parms));
    parms.clear();
    return s;
}

// Rewinds, reads to the end (by blocks of blockSize, or byte by byte when
// 0) and closes; stops after limit bytes.
inline std::string ReadAll(Stream *s, int blockSize = 4096, size_t limit = size_t(1) << 28) {
    std::string out;
    s->rewind();
    if (blockSize <= 0) {
        for (int c; out.size() < limit && (c = s->readByte()) >= 0;) out.push_back(static_cast<char>(c));
    } else {
        std::vector<char> buf(static_cast<size_t>(blockSize));
        while (out.size() < limit) {
            int n = s->readBlock(buf.data(), blockSize);
            if (n <= 0) break;
            out.append(buf.data(), static_cast<size_t>(n));
        }
    }
    s->close();
    return out;
}

// A value as text for comparisons: PDF syntax for numbers, strings, names,
// arrays, dictionaries and references (reals always with a point or an
// exponent, so 5.0 and 5 differ), "stream{data}" for a stream's decoded
// data, and "cmd:word", "null", "error", "eof" for the other kinds.
inline std::string Describe(const PDFValue &v) {
    char buf[64];
    switch (v.getType()) {
        case pdfBool: return v.getBool() ? "true" : "false";
        case pdfInt: return std::to_string(v.getInt());
        case pdfReal: {
            snprintf(buf, sizeof buf, "%.10g", v.getReal());
            std::string text = buf;
            if (text.find_first_of(".en") == std::string::npos) text += ".0";
            return text;
        }
        case pdfString: return "(" + v.getString()->toStdString() + ")";
        case pdfName: return std::string("/") + v.getName();
        case pdfNull: return "null";
        case pdfArray: {
            std::string s = "[";
            for (int i = 0; i < v.arrayGetLength(); ++i) s += (i ? " " : "") + Describe(v.getArray()->at(i));
            return s + "]";
        }
        case pdfDict: {
            std::string s = "<<";
            PDFDict *d = v.getDict();
            for (int i = 0; i < d->getLength(); ++i)
                s += std::string(" /") + d->getKey(i) + " " + Describe(d->getValueAt(i));
            return s + " >>";
        }
        case pdfStream: return "stream{" + ReadAll(v.getStream(), 0) + "}";
        case pdfRef: return std::to_string(v.getRefNum()) + " " + std::to_string(v.getRefGen()) + " R";
        case pdfCmd: return std::string("cmd:") + v.getCmd();
        case pdfError: return "error";
        case pdfEOF: return "eof";
        default: return std::string("?") + v.getTypeName();
    }
}

}  // namespace tavro::test
