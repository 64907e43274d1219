#pragma once
// The book's annotation editing service over the page annotation editor:
// the book selects pages and edits annotations by object number, and the
// annotation manager reads the same selection through the page lookup.
#include <memory>
#include <utility>
#include <vector>

#include "annotations/edit/PageAnnotEditor.h"
#include "book/BookServices.h"

class PDFValue;

namespace tavro {

class EditorAnnotService : public AnnotEditingService {
public:
    EditorAnnotService() : m_lookup(m_editor) {}
    ~EditorAnnotService() override;

    void Attach(EngineDocument *document, CDocUpdateEditor *editor) override;
    void Detach() override;
    // A failed selection is remembered, so its release leaves an outer
    // selection of the same thread in place.
    void SelectPage(int page) override;
    void ReleasePage() override;
    int GetFlags(int objNum) override;
    bool SetFlags(int objNum, int flags) override;
    int GetIntValue(int objNum, const char *key, int defaultValue) override;
    int GetBoolValue(int objNum, const char *key) override;
    int RemoveAnnot(int objNum) override;
    bool ReinsertAnnot(int position, int objNum) override;
    std::vector<AnnotChange> GetChanges() override;
    void ResetChanges() override;

    PageAnnotLookup *PageLookup() override { return &m_lookup; }
    PageAnnotEditor &editor() { return m_editor; }

private:
    // The selected page's annotation dictionary entry under key, resolved;
    // false when the annotation or the entry is absent.
    bool LookupEntry(int objNum, const char *key, PDFValue *out);

    PageAnnotEditor m_editor;
    EditorPageLookup m_lookup;
};

// For BookServiceFactory::annotEditing.
std::unique_ptr<AnnotEditingService> MakeAnnotEditingService(CPDFBook &book);
// The page annotation editor of a book whose service is this one, else
// null.
PageAnnotEditor *AnnotEditorOf(CPDFBook &book);

// What every host of books installs so that its books edit: the
// incremental writer attached after each open and this annotation service.
// The program and the editor module (with copies of their own) both call it.
void AddEditingServices(BookServiceFactory &services);

}  // namespace tavro
