#pragma once
// A form model loaded over a document edited through an incremental
// writer, with the writer's update editor and annotation service, kept
// apart from the book's service interfaces.
#include <memory>
#include <vector>

#include "forms/FormServices.h"

class CFormModel;
class EngineDocument;
class XTavroIncrementalWriter;

namespace tavro {

class WriterFormModel {
public:
    // Neither is owned; both outlive the model.
    WriterFormModel(EngineDocument *document, XTavroIncrementalWriter *writer);
    ~WriterFormModel();
    WriterFormModel(const WriterFormModel &) = delete;
    WriterFormModel &operator=(const WriterFormModel &) = delete;

    // Null when the document's form did not load.
    CFormModel *model() const;
    // The widget changes recorded since the last call, cleared.
    std::vector<FormAnnotChange> TakeChanges();

private:
    struct Parts;
    std::unique_ptr<Parts> parts_;
};

}  // namespace tavro
