#pragma once
// Fuzz input opened for an incremental edit: the document in an incremental
// writer with an update editor attached, detached again at the end.
#include <cstddef>
#include <cstdint>

#include "DocumentBytes.h"
#include "writer/XTavroIncrementalWriter.h"
#include "writer/update/CDocUpdateEditor.h"

namespace tavro::fuzz {

class EditedDocument {
public:
    EditedDocument(const uint8_t *data, size_t size) : writer(int32_t(size)), update(nullptr) {
        if (writer.AttachDocument(OpenDocumentBytes(data, size)) != xwOk || !writer.getDocument()->isOk()) return;
        doc = writer.getDocument();
        update.AttachWriter(&writer, 0);
    }
    ~EditedDocument() {
        if (doc) update.DetachWriter();
    }
    EditedDocument(const EditedDocument &) = delete;
    EditedDocument &operator=(const EditedDocument &) = delete;

    // The document being edited; null when the bytes did not open.
    EngineDocument *document() const { return doc; }

    XTavroIncrementalWriter writer;
    CDocUpdateEditor update;

private:
    EngineDocument *doc = nullptr;
};

}  // namespace tavro::fuzz
