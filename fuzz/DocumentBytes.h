#pragma once
// Fuzz input opened as a document from memory, or drawn as the content of
// a fixed page, with the engine's messages silenced and a configuration of
// no file where fonts need one.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "QuietEngine.h"
#include "content/EngineConfig.h"
#include "core/MemStream.h"
#include "core/PDFValue.h"
#include "document/DocPage.h"
#include "document/EngineDocument.h"

namespace tavro::fuzz {

// Publishes, once per process, an engine configuration read from no file.
inline void UseDefaultEngineConfig() {
    static EngineConfig *config = [] {
        auto *c = new EngineConfig(nullptr);
        SetEngineConfig(c);
        return c;
    }();
    (void)config;
}

// A memory stream, without a dictionary, over a copy of the bytes.
inline std::unique_ptr<MemStream> MemStreamOfBytes(const uint8_t *data, size_t size) {
    char *copy = static_cast<char *>(malloc(size + 1));
    if (size) memcpy(copy, data, size);
    PDFValue noDict;
    noDict.initNull();
    return std::make_unique<MemStream>(copy, 0, int(size), noDict, true);
}

// A new document over a copy of the bytes.
inline EngineDocument *OpenDocumentBytes(const uint8_t *data, size_t size) {
    return new EngineDocument(MemStreamOfBytes(data, size).release(), nullptr);
}

// A stream value over a copy of the bytes.
inline PDFValue StreamOfBytes(const uint8_t *data, size_t size) {
    PDFValue v;
    v.initStream(MemStreamOfBytes(data, size).release());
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
