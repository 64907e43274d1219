// Arbitrary bytes opened as a document and written anew into memory by the
// full writer: once keeping numbers with a classic table, once compacted
// into object streams with a cross-reference stream (the reachability walk
// over whatever graph the file makes); then an incremental update.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "DocumentBytes.h"
#include "MemoryOutput.h"
#include "core/PDFValue.h"
#include "core/XRefTable.h"
#include "document/EngineDocument.h"
#include "writer/XTavroIncrementalWriter.h"
#include "writer/XTavroWriter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    tavro::fuzz::QuietEngineErrors();
    for (int compacting = 0; compacting < 2; ++compacting) {
        XTavroWriter writer;
        if (writer.AttachDocument(tavro::fuzz::OpenDocumentBytes(data, size)) != xwOk) return 0;
        writer.compact = writer.useXRefStream = writer.useObjectStreams = writer.renumber = compacting != 0;
        writer.compressPlainStreams = compacting;
        tavro::fuzz::WriteToMemory(writer);
    }
    // An update that changes the catalog and deletes object 2.
    XTavroIncrementalWriter update{int32_t(size)};
    if (update.AttachDocument(tavro::fuzz::OpenDocumentBytes(data, size)) != xwOk) return 0;
    XRefTable *xref = update.getDocument()->getXRef();
    update.EditObject(xref->getRootNum(), xref->getRootGen());
    update.DeleteObjectByNumber(2, 0);
    tavro::fuzz::WriteToMemory(update);
    return 0;
}
