#pragma once
// A document opened by tavro-form for an incremental update, with the
// annotation editor, the update editor and the form model over it.
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <memory>

#include "annotations/edit/PageAnnotEditor.h"
#include "core/DynString.h"
#include "document/EngineDocument.h"
#include "forms/CFormModel.h"
#include "forms/WriterFormServices.h"
#include "writer/XTavroIncrementalWriter.h"
#include "writer/update/CDocUpdateEditor.h"

namespace tavro {

// The document opened for an incremental update with the editors over it.
struct FormToolSession {
    explicit FormToolSession(const char *path) {
        struct stat st;
        if (stat(path, &st) != 0) return;
        writer = std::make_unique<XTavroIncrementalWriter>(int32_t(std::min<off_t>(st.st_size, INT32_MAX)));
        if (writer->AttachDocument(new EngineDocument(DynString::fromCStr(path), nullptr, nullptr, nullptr)) != xwOk)
            return;
        doc = writer->getDocument();
        if (!doc || !doc->isOk()) return;
        update = std::make_unique<CDocUpdateEditor>(nullptr);
        update->AttachWriter(writer.get(), 0);
        editor.Attach(doc, update.get());
        formEditor = std::make_unique<WriterUpdateEditor>(writer.get());
        annots = std::make_unique<WriterAnnotService>(doc, writer.get());
        form = std::make_unique<CFormModel>(annots.get());
        hasForm = form->Load(doc, formEditor.get()) > 0;
        ok = true;
    }
    ~FormToolSession() {
        editor.Detach();
        form.reset();
        if (update) update->DetachWriter();
    }

    bool ok = false;
    bool hasForm = false;
    EngineDocument *doc = nullptr;
    std::unique_ptr<XTavroIncrementalWriter> writer;
    std::unique_ptr<CDocUpdateEditor> update;
    PageAnnotEditor editor;
    std::unique_ptr<WriterUpdateEditor> formEditor;
    std::unique_ptr<WriterAnnotService> annots;
    std::unique_ptr<CFormModel> form;
};

}  // namespace tavro
