#pragma once
// A document opened for editing through the document-update editor, as the
// document controller opens one: the incremental writer attached with the
// file's length as base, the editor attached to it. Header only: its users
// link the writer.
#include <sys/stat.h>

#include <memory>
#include <string>

#include "core/DynString.h"
#include "core/DynStringPtr.h"
#include "core/XRefTable.h"
#include "document/EngineDocument.h"
#include "writer/XTavroIncrementalWriter.h"
#include "writer/update/CDocUpdateEditor.h"

namespace tavro::test {

struct EditSession {
    EngineDocument *doc = nullptr;  // owned by the writer
    std::unique_ptr<XTavroIncrementalWriter> writer;
    std::unique_ptr<CDocUpdateEditor> editor;

    ~EditSession() {
        if (editor) editor->DetachWriter();
        editor.reset();
        writer.reset();
    }
    XRefTable *xref() const { return doc->getXRef(); }
};

// Null when the document does not open.
inline std::unique_ptr<EditSession> OpenForEdit(const std::string &path, const char *password = nullptr,
                                                const char *tempFolder = nullptr) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return nullptr;
    const tavro::DynStringPtr pw = password ? tavro::MakeDynString(password) : nullptr;
    auto s = std::make_unique<EditSession>();
    s->doc = new EngineDocument(DynString::fromCStr(path.c_str()), pw.get(), pw.get(), nullptr);
    s->writer = std::make_unique<XTavroIncrementalWriter>(int32_t(st.st_size));
    if (s->writer->AttachDocument(s->doc) != xwOk || !s->doc->isOk()) return nullptr;
    s->editor = std::make_unique<CDocUpdateEditor>(tempFolder);
    s->editor->AttachWriter(s->writer.get(), s->xref()->isEncrypted() ? 1 : 0);
    return s;
}

}  // namespace tavro::test
