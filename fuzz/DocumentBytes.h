#pragma once
// Fuzz input opened as a document from memory, or drawn as the content of
// a fixed page, with the engine's messages silenced and a configuration of
// no file where fonts need one.
#include <algorithm>
#include <cmath>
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

// Page-drawing targets draw this many pages of an input at most, at a
// resolution that keeps a page's bitmap within kMaxDrawnSide pixels and
// kMaxDrawnDpi: small enough that an input runs in milliseconds.
constexpr int kMaxDrawnPages = 3;
constexpr double kMaxDrawnSide = 160;
constexpr double kMaxDrawnDpi = 24;
// Inputs larger than this are not opened as documents to draw.
constexpr size_t kMaxDrawnInput = size_t(1) << 20;

inline double SmallPageDpi(DocPage *page) {
    constexpr double kPointsPerInch = 72;
    const double *box = page->getCropBox();
    const double side = std::max(std::fabs(box[2] - box[0]), std::fabs(box[3] - box[1]));
    if (!(side > 0)) return kMaxDrawnDpi;
    return std::min(kMaxDrawnDpi, kMaxDrawnSide * kPointsPerInch / side);
}

// The input as a document to draw, with the engine's messages silenced;
// null when it is too large or does not open.
inline std::unique_ptr<EngineDocument> OpenDrawnDocument(const uint8_t *data, size_t size) {
    if (size > kMaxDrawnInput) return nullptr;
    QuietEngineErrors();
    std::unique_ptr<EngineDocument> doc(OpenDocumentBytes(data, size));
    if (!doc->isOk()) return nullptr;
    return doc;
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
