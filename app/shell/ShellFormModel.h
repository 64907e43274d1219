#pragma once
// The book's form-model service until the forms' own lands: the document's
// field tree read through the form model, enough to tell a form and a
// signed signature (the book's lock); filling fields from form data is
// left to the forms service.
#include <memory>

#include "book/BookServices.h"

class CFormModel;

namespace tavro {

class ShellFormModel : public FormModelService {
public:
    ShellFormModel();
    ~ShellFormModel() override;
    void Attach(EngineDocument *document) override;
    void ApplyFormXml(const std::string &) override {}
    bool HasFieldTree() override;
    bool HasSignedSignature() override;
    void Clear() override;

private:
    std::unique_ptr<CFormModel> model_;
};

// For BookServiceFactory::formModel.
std::unique_ptr<FormModelService> MakeShellFormModel(CPDFBook &book);

}  // namespace tavro
