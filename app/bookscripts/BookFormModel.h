#pragma once
// The form model of a book over the engine's form model, edited through
// the book's incremental writer. A value written through it is shown
// through the field's format and runs the form's calculation order in the
// book's script document, as a change made in a field does.
#include <cstdint>
#include <memory>

#include "book/BookServices.h"

class CFormModel;

namespace tavro {

class WriterFormModel;

class BookFormModel : public FormModelService {
public:
    explicit BookFormModel(CPDFBook &book);
    ~BookFormModel() override;

    // Loads the fields when the book edits through the incremental writer;
    // without it the book has no fields.
    void Attach(EngineDocument *document) override;
    void ApplyFormXml(const std::string &xml) override;
    bool HasFieldTree() override;
    bool HasSignedSignature() override;
    void Clear() override;
    int FieldCount() override;
    std::u16string GetFieldName(int field) override;
    int FindFieldByObjNum(int objNum) override;
    int FindFieldByWidget(int objNum) override;
    int FindFieldByName(const std::u16string &name) override;
    std::vector<std::pair<int, int>> GetWidgets(int field) override;
    int SetFieldValue(int field, const std::u16string &value) override;
    // Selects the options of a choice field by index (none for count 0),
    // with its top index (-1 keeps none), shown through the field's format
    // and followed by the calculation order; 1 when written.
    int SetFieldChoice(int field, const int32_t *indices, int count, int topIndex);

    // Null until loaded.
    CFormModel *model() const;
    // Drops the cached pictures of the widgets changed since the last call
    // and repaints them; the number of widget changes.
    int FlushChanges();

private:
    CPDFBook &book_;
    std::unique_ptr<WriterFormModel> form_;
};

// For BookServiceFactory::formModel.
std::unique_ptr<FormModelService> MakeBookFormModel(CPDFBook &book);

// The loaded form model of a book whose service is a BookFormModel, else
// null.
CFormModel *FormModelOf(CPDFBook &book);
// FlushChanges of the book's BookFormModel; 0 without one.
int FlushFormChanges(CPDFBook &book);
// SetFieldChoice of the book's BookFormModel; 0 without one.
int SetFormFieldChoice(CPDFBook &book, int field, const int32_t *indices, int count, int topIndex);

}  // namespace tavro
