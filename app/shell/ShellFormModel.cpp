#include "shell/ShellFormModel.h"

#include "forms/CFormModel.h"

namespace tavro {

ShellFormModel::ShellFormModel() : model_(std::make_unique<CFormModel>(nullptr)) {}
ShellFormModel::~ShellFormModel() = default;

void ShellFormModel::Attach(EngineDocument *document) { model_->Load(document, nullptr); }

bool ShellFormModel::HasFieldTree() { return model_->GetFieldCount() > 0; }

bool ShellFormModel::HasSignedSignature() {
    for (int i = 0; i < model_->GetFieldCount(); ++i)
        if (model_->IsSignatureSigned(i)) return true;
    return false;
}

void ShellFormModel::Clear() { model_->Release(); }

std::unique_ptr<FormModelService> MakeShellFormModel(CPDFBook &) { return std::make_unique<ShellFormModel>(); }

}  // namespace tavro
