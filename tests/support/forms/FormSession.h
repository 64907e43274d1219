#pragma once
// A document opened for form edits as the tools open it: the incremental
// writer, the editing services over it and a loaded form model. Header
// only: the tests that include it link the form library.
#include <sys/stat.h>

#include <memory>
#include <string>

#include "core/DynString.h"
#include "document/EngineDocument.h"
#include "forms/CFormModel.h"
#include "forms/FormText.h"
#include "forms/WriterFormServices.h"
#include "writer/XTavroIncrementalWriter.h"

namespace tavro::test {

class FormSession {
public:
    explicit FormSession(const std::string &path) : writer(int32_t(FileSize(path))) {
        ok = writer.AttachDocument(new EngineDocument(DynString::fromCStr(path.c_str()), nullptr, nullptr, nullptr)) ==
             xwOk;
        editor = std::make_unique<tavro::WriterUpdateEditor>(&writer);
        annots = std::make_unique<tavro::WriterAnnotService>(writer.getDocument(), &writer);
        model = std::make_unique<CFormModel>(annots.get());
        if (ok) loaded = model->Load(writer.getDocument(), editor.get());
    }

    static long FileSize(const std::string &path) {
        struct stat st;
        return stat(path.c_str(), &st) == 0 ? long(st.st_size) : 0;
    }

    int find(const char16_t *name) const { return model->FindFieldByName(name); }
    // The field's value as UTF-8 ("" without one).
    std::string value(int n) const { return tavro::TextStringToUtf8String(model->GetFieldValue(n).get()); }
    int pending() const { return writer.CountChangedObjects(); }

    bool ok = false;
    int loaded = 0;
    XTavroIncrementalWriter writer;
    std::unique_ptr<tavro::WriterUpdateEditor> editor;
    std::unique_ptr<tavro::WriterAnnotService> annots;
    std::unique_ptr<CFormModel> model;
};

}  // namespace tavro::test
