#pragma once
// Fuzz input opened as a document from memory, or drawn as the content of
// a fixed page, with the engine's messages silenced.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "QuietEngine.h"
#include "core/MemStream.h"
#include "core/PDFValue.h"
#include "document/DocPage.h"
#include "document/EngineDocument.h"

namespace tavro::fuzz {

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

// A resolution that keeps the page's bitmap within maxSide pixels, and at
// most dpi: small enough that a fuzz input runs in milliseconds.
inline double SmallPageDpi(DocPage *page, double dpi, double maxSide) {
    constexpr double kPointsPerInch = 72;
    const double *box = page->getCropBox();
    const double side = std::max(std::fabs(box[2] - box[0]), std::fabs(box[3] - box[1]));
    if (!(side > 0)) return dpi;
    return std::min(dpi, maxSide * kPointsPerInch / side);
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
