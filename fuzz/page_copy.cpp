// Arbitrary bytes opened as a document whose pages are all inserted, with
// their annotations and form fields, into a small document, which is then
// written as an incremental update into memory: the copy walks whatever
// graph the file makes (cycles, shared objects, broken page trees).
#include <cstdint>
#include <memory>
#include <string>

#include "DocumentBytes.h"
#include "MemoryOutput.h"
#include "ScratchFolder.h"
#include "document/EngineDocument.h"
#include "writer/XTavroIncrementalWriter.h"
#include "writer/update/CDocUpdateEditor.h"
#include "writer/update/PageInsertion.h"

namespace {

// Pages copied at most: enough to reach every kind of object, few enough
// that an input runs in milliseconds.
constexpr int kMaxCopiedPages = 8;

const char kDestination[] = "%PDF-1.7\n"
                            "1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj\n"
                            "2 0 obj << /Type /Pages /Count 1 /Kids [3 0 R] >> endobj\n"
                            "3 0 obj << /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >> endobj\n"
                            "trailer << /Root 1 0 R /Size 4 >>\n";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static const std::string folder = tavro::fuzz::MakeScratchFolder("fuzz_page_copy");
    if (folder.empty() || size > tavro::fuzz::kMaxDrawnInput) return 0;
    tavro::fuzz::QuietEngineErrors();
    std::unique_ptr<EngineDocument> source(tavro::fuzz::OpenDocumentBytes(data, size));
    if (!source->isOk() || source->getPageCount() < 1) return 0;
    const auto *dest = reinterpret_cast<const uint8_t *>(kDestination);
    XTavroIncrementalWriter writer{int32_t(sizeof kDestination - 1)};
    if (writer.AttachDocument(tavro::fuzz::OpenDocumentBytes(dest, sizeof kDestination - 1)) != xwOk) return 0;
    CDocUpdateEditor editor(folder.c_str());
    editor.AttachWriter(&writer, 0);
    const int last = std::min(source->getPageCount(), kMaxCopiedPages);
    tavro::InsertDocumentPages(&editor, source.get(), 1, last, 1);
    tavro::fuzz::WriteToMemory(writer);
    editor.DetachWriter();
    return 0;
}
