// Arbitrary bytes opened as a document, rewritten by the full writer (plain,
// compacted, and decrypted when encrypted) and as an incremental update with
// an edited catalog (after the source or with its bytes copied first), and
// every output read back by our own reader: an output of a document that
// opened must open again with the same page count and every object must
// read. A difference stops the run.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "DocumentBytes.h"
#include "core/PDFValue.h"
#include "core/XRefTable.h"
#include "document/EngineDocument.h"
#include "writer/XBuffer.h"
#include "writer/XPDObj.h"
#include "writer/XTavroIncrementalWriter.h"
#include "writer/XTavroWriter.h"

namespace {

// Inputs larger than this are not rewritten (each one is written three times).
constexpr size_t kMaxInput = size_t(1) << 20;

// The output of a writer whose output was a memory buffer, or empty.
std::string Output(XTavroWriter &w) {
    auto outOwner = std::make_unique<XBuffer>();
    XBuffer *out = outOwner.get();
    out->InitMemory(0, 0);
    w.SetOutput(std::move(outOwner));
    if (w.Write() != xwOk) return "";
    return std::string(reinterpret_cast<const char *>(out->getData()), size_t(out->getLength()));
}

// Reads the output back: every object it lists must be fetched without a
// crash, and unless pages is -1 it must open with that page count.
void ReadBack(const std::string &bytes, int pages) {
    if (bytes.empty()) return;
    std::unique_ptr<EngineDocument> doc(
        tavro::fuzz::OpenDocumentBytes(reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size()));
    if (pages >= 0 && (!doc->isOk() || doc->getPageCount() != pages)) abort();
    if (!doc->isOk()) return;
    XRefTable *x = doc->getXRef();
    for (int32_t num : x->entryNumbers()) {
        tavro::ScopedValue v;
        const XRefEntry *e = x->getEntry(num);
        x->fetch(num, e && e->type == xrefUncompressed ? e->gen : 0, &v);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size > kMaxInput) return 0;
    tavro::fuzz::QuietEngineErrors();
    int pages = -1;
    bool rebuilt = false;
    {
        std::unique_ptr<EngineDocument> source(tavro::fuzz::OpenDocumentBytes(data, size));
        if (!source->isOk()) return 0;
        pages = source->getPageCount();
        rebuilt = source->getXRef()->isRebuilt();
    }
    // Plain, compacted, and (for an encrypted source) decrypted.
    for (int kind = 0; kind < 3; ++kind) {
        XTavroWriter writer;
        if (writer.AttachDocument(tavro::fuzz::OpenDocumentBytes(data, size)) != xwOk) return 0;
        if (kind == 2) {
            if (!writer.getSecurity()) break;
            writer.RemoveSecurity();
        }
        writer.compact = writer.useXRefStream = writer.useObjectStreams = writer.renumber = kind == 1;
        writer.compressPlainStreams = kind == 1 ? 1 : 0;
        ReadBack(Output(writer), pages);
    }
    // An update that edits the catalog, after the source's bytes or with
    // them copied in front (from the very start, as a save does).
    for (const int64_t base : {int64_t(size), int64_t(0)}) {
        XTavroIncrementalWriter update{base};
        if (update.AttachDocument(tavro::fuzz::OpenDocumentBytes(data, size)) != xwOk) return 0;
        XRefTable *xref = update.getDocument()->getXRef();
        XPDObj *catalog = update.EditObject(xref->getRootNum(), xref->getRootGen());
        if (catalog && catalog->value.isDict()) catalog->value.getDict()->set("Edited", tavro::IntValue(1));
        // An update of a file that opened only by reconstruction is read
        // again through its new section, which the file's damaged bytes
        // around it may contradict: only read for safety.
        const std::string tail = Output(update);
        if (tail.empty()) continue;
        if (base == 0 && tail.compare(0, size, reinterpret_cast<const char *>(data), size) != 0) abort();
        ReadBack(base == 0 ? tail : std::string(reinterpret_cast<const char *>(data), size) + tail,
                 rebuilt ? -1 : pages);
    }
    return 0;
}
