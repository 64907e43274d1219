#pragma once
// Fuzz input opened as a document from memory, with the engine's messages
// silenced.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "core/EngineError.h"
#include "core/MemStream.h"
#include "core/PDFValue.h"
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

}  // namespace tavro::fuzz
