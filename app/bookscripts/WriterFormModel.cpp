#include "bookscripts/WriterFormModel.h"

#include "forms/CFormModel.h"
#include "forms/WriterFormServices.h"

namespace tavro {

struct WriterFormModel::Parts {
    Parts(EngineDocument *document, XTavroIncrementalWriter *writer)
        : editor(writer), annots(document, writer), model(&annots) {
        loaded = model.Load(document, &editor) != 0;
    }
    ~Parts() { model.Release(); }
    WriterUpdateEditor editor;
    WriterAnnotService annots;
    CFormModel model;
    bool loaded = false;
};

WriterFormModel::WriterFormModel(EngineDocument *document, XTavroIncrementalWriter *writer)
    : parts_(std::make_unique<Parts>(document, writer)) {}

WriterFormModel::~WriterFormModel() = default;

CFormModel *WriterFormModel::model() const { return parts_->loaded ? &parts_->model : nullptr; }

std::vector<FormAnnotChange> WriterFormModel::TakeChanges() {
    std::vector<FormAnnotChange> taken;
    taken.swap(parts_->annots.changes);
    return taken;
}

}  // namespace tavro
