#pragma once
// Fuzz input opened as a document from memory, or drawn as the content of
// a fixed page, with the engine's messages silenced.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "core/EngineError.h"
#include "core/MemStream.h"
#include "core/PDFValue.h"
#include "document/DocPage.h"
#include "document/EngineDocument.h"

namespace tavro::fuzz {

inline void QuietEngineErrors() {
    SetEngineErrorCallback([](void *, int, int64_t, const char *) {}, nullptr);
}

// A new document over a copy of the bytes.
inline EngineDocument *OpenDocumentBytes(const uint8_t *data, size_t size) {
    char *copy = static_cast<char *>(malloc(size + 1));
    if (size) memcpy(copy, data, size);
    PDFValue noDict;
    noDict.initNull();
    return new EngineDocument(new MemStream(copy, 0, int(size), noDict, true), nullptr);
}

// A stream value over a copy of the bytes.
inline PDFValue StreamOfBytes(const uint8_t *data, size_t size) {
    char *copy = static_cast<char *>(malloc(size + 1));
    if (size) memcpy(copy, data, size);
    PDFValue noDict;
    noDict.initNull();
    PDFValue v;
    v.initStream(new MemStream(copy, 0, int(size), noDict, true));
    return v;
}

// The document of pageFile (source text whose object table the reader
// rebuilds) with the bytes as the content of its first page; null when it
// has no first page.
template <size_t N>
std::unique_ptr<EngineDocument> OpenPageWithContent(const char (&pageFile)[N], const uint8_t *data, size_t size) {
    std::unique_ptr<EngineDocument> doc(OpenDocumentBytes(reinterpret_cast<const uint8_t *>(pageFile), N - 1));
    if (!doc->isOk() || !doc->getPage(1)) return nullptr;
    PDFValue content = StreamOfBytes(data, size);
    doc->getPage(1)->setContents(&content);
    content.clear();
    return doc;
}

}  // namespace tavro::fuzz
