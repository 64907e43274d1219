#pragma once
// A writer of whole documents that the document-update editor can hold:
// the editor works on an incremental writer, but a compacted save writes
// every reachable object anew. Every operation that the incremental writer
// changes falls back to the full writer's.
#include "writer/XTavroIncrementalWriter.h"

namespace tavro {

class CompactingWriter : public XTavroIncrementalWriter {
public:
    CompactingWriter() : XTavroIncrementalWriter(0) {}

    int Write() override { return XTavroWriter::Write(); }
    int AttachDocument(EngineDocument *doc) override { return XTavroWriter::AttachDocument(doc); }
    int CollectObjects() override { return XTavroWriter::CollectObjects(); }
    int WriteObjects(int64_t *xrefStart) override { return XTavroWriter::WriteObjects(xrefStart); }
    int WriteXRefTable() override { return XTavroWriter::WriteXRefTable(); }
    int WriteTrailer(int64_t xrefStart) override { return XTavroWriter::WriteTrailer(xrefStart); }
    XPDObj *EditObject(int32_t num, int32_t gen) override { return XTavroWriter::EditObject(num, gen); }
    int DeleteObjectByNumber(int32_t num, int32_t gen) override { return XTavroWriter::DeleteObjectByNumber(num, gen); }
    int RedirectObject(int32_t num, int32_t gen, int32_t targetNum, int32_t targetGen) override {
        return XTavroWriter::RedirectObject(num, gen, targetNum, targetGen);
    }
    int CopyBaseFile() override { return 0; }
};

}  // namespace tavro
