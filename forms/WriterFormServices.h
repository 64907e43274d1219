#pragma once
// The form model's editing services over the incremental writer: the
// document-update editor's AcroForm, font manager and saving, and the annotation service's change
// records, AP writing, flag changes, removal and flattening. The document
// controller binds its own services; tools and tests use these.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "forms/FormServices.h"

class CDocUpdateEditor;
class PageAnnotEditor;
class DocPage;
class EngineDocument;

namespace tavro {

class WriterUpdateEditor : public FormUpdateEditor {
public:
    // writer (not owned) has the document attached; the document-update
    // editor bound to it writes the fonts of appearance text.
    explicit WriterUpdateEditor(XTavroIncrementalWriter *writer);
    ~WriterUpdateEditor() override;
    WriterUpdateEditor(const WriterUpdateEditor &) = delete;
    WriterUpdateEditor &operator=(const WriterUpdateEditor &) = delete;

    XTavroIncrementalWriter *GetWriter() override { return writer; }
    XPDObj *GetAcroFormObject() override;
    CFontManager *GetFontManager() override;
    // Saves the edits as an incremental update into path (1 on success),
    // the fonts of the text written so far completed first; with nothing
    // changed, nothing is written and the result is 1.
    int Save(const char *path);

private:
    XTavroIncrementalWriter *writer;
    std::unique_ptr<CDocUpdateEditor> editor;
};

class WriterAnnotService : public FormAnnotService {
public:
    WriterAnnotService(EngineDocument *doc, XTavroIncrementalWriter *writer);
    ~WriterAnnotService() override;

    int RecordAnnotChange(PageAnnotation *annot, bool forceChanged) override;
    void AddChange(int page, int kind, const double *rect) override;
    void RefreshWidgetAppearance(PageAnnotation *widget, PDFValue *editableDict) override;
    PDFValue *GetEditableDict(PageAnnotation *annot) override;
    int SetFlags(PageAnnotation *annot, uint32_t flags) override;
    int DeleteAnnotObject(PageAnnotation *annot) override;
    bool CanFlattenAnnots(int page, const std::vector<PageAnnotation *> &annots) override;
    int FlattenAnnots(int page, const std::vector<PageAnnotation *> &annots) override;
    void RemoveAnnots(int page, const std::vector<PageAnnotation *> &annots) override;
    // Through the annotation editing service's icon builder.
    int SetButtonImage(PageAnnotation *widget, const PDFValue &image) override;

    std::vector<FormAnnotChange> changes;

private:
    // The writer's copy of page n's dictionary, or null.
    XPDObj *editPage(int page);
    // Removes the annotations from the page's Annots; deletes their objects
    // with delete set.
    bool unlinkFromPage(int page, const std::vector<PageAnnotation *> &annots, bool deleteObjects);
    // A reference value to a writer object holding a copy of the held
    // appearance (a reference is kept as it is).
    PDFValue writeAppearance(const PDFValue &held);

    EngineDocument *doc;
    XTavroIncrementalWriter *writer;
    int nextFlatName = 0;
    // Bound on first use; its change records are not the model's.
    std::unique_ptr<PageAnnotEditor> iconEditor;
};

}  // namespace tavro
