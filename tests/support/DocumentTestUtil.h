#pragma once
// Opening test documents from bytes, for the document model's tests.
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "core/DynString.h"
#include "core/MemStream.h"
#include "core/PDFValue.h"
#include "document/EngineDocument.h"
#include "support/TempDir.h"

namespace tavro::test {

// Writes bytes to name in dir and opens the file.
inline std::unique_ptr<EngineDocument> OpenPdfFile(const TempDir &dir, const std::string &bytes,
                                                   const char *name = "doc.pdf",
                                                   const char *password = nullptr) {
    const std::string path = dir.writeFile(name, bytes);
    DynString *pw = password ? DynString::fromCStr(password) : nullptr;
    auto doc = std::make_unique<EngineDocument>(DynString::fromCStr(path.c_str()), pw, pw, nullptr);
    DeleteDynString(pw);
    return doc;
}

// Opens bytes held in memory (a document without a file).
inline std::unique_ptr<EngineDocument> OpenPdfBytes(const std::string &bytes) {
    char *copy = static_cast<char *>(malloc(bytes.size() + 1));
    memcpy(copy, bytes.data(), bytes.size());
    PDFValue noDict;
    noDict.initNull();
    auto *stream = new MemStream(copy, 0, int(bytes.size()), noDict, true);
    return std::make_unique<EngineDocument>(stream, nullptr);
}

}  // namespace tavro::test
