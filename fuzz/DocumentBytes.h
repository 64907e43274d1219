#pragma once
// Fuzz input opened as a document from memory, with the engine's messages
// silenced.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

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

// A resolution that keeps the page's bitmap within maxSide pixels, and at
// most dpi: small enough that a fuzz input runs in milliseconds.
inline double SmallPageDpi(DocPage *page, double dpi, double maxSide) {
    constexpr double kPointsPerInch = 72;
    const double *box = page->getCropBox();
    const double side = std::max(std::fabs(box[2] - box[0]), std::fabs(box[3] - box[1]));
    if (!(side > 0)) return dpi;
    return std::min(dpi, maxSide * kPointsPerInch / side);
}

}  // namespace tavro::fuzz
