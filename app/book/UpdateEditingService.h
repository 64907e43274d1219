#pragma once
// The document-editing service of a book over the incremental writer and
// the document-update editor: after every open the writer is attached to
// the document (so page bitmaps carry annotations and edits are pending
// writer objects), and the data stored after the PDF data and in the
// catalog's AddData are read through them.
#include <memory>

#include "book/BookServices.h"

class CDocUpdateEditor;
class COutlineEditor;
class XTavroIncrementalWriter;

namespace tavro {

class UpdateEditingService : public DocumentEditingService {
public:
    UpdateEditingService();
    ~UpdateEditingService() override;

    void Attach(EngineDocument *document, const std::string &tempFolder, bool encrypted,
                const std::string &cjkCollection) override;
    std::map<std::string, std::string> LoadCustomData(const std::string &path) override;
    std::string LoadPrivateFormData() override;
    int SavePrivateFormData(const std::string &data) override;
    void Detach() override;
    int SaveUpdate(const std::string &path) override;
    CDocUpdateEditor *UpdateEditor() override { return editor_.get(); }
    COutlineEditor *OutlineEditor() override { return outline_.get(); }

    XTavroIncrementalWriter *writer() const { return writer_.get(); }
    CDocUpdateEditor *editor() const { return editor_.get(); }

private:
    EngineDocument *document_ = nullptr;  // the book's; the writer holds it only while attached
    std::unique_ptr<XTavroIncrementalWriter> writer_;
    std::unique_ptr<CDocUpdateEditor> editor_;
    std::unique_ptr<COutlineEditor> outline_;
};

// For BookServiceFactory::editing.
std::unique_ptr<DocumentEditingService> MakeUpdateEditingService(CPDFBook &book);
// The book's service when it edits through the incremental writer, else
// null.
UpdateEditingService *UpdateEditingOf(CPDFBook &book);

}  // namespace tavro
