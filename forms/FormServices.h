#pragma once
// What the form model needs of the editing services around it: the
// document-update editor (the incremental writer, AcroForm, the fonts of
// written text, saving) and the annotation editing service (change records,
// widget flags, appearances written into AP, flattening and removal). The
// document controller binds the real services; WriterFormServices.h holds
// the implementation over the incremental writer that tools and tests use.
#include <cstdint>
#include <vector>

class EngineDocument;
class PageAnnotation;
class XPDObj;
class XTavroIncrementalWriter;
class PDFValue;

namespace tavro {

// Fonts that appearances written by the program use.
class FormFonts {
public:
    virtual ~FormFonts() = default;
    // Once per document: the default fonts; gives the font count.
    virtual int AddDefaultFonts() = 0;
    // Writes what the fonts used so far need (widths, subsets).
    virtual void FinishFonts() = 0;
    // 1 normal; 2 all text as Identity-H.
    int encodingMode = 1;
    // While set, fonts used by appearance writing are only marked.
    bool deferFinishing = false;
};

class FormUpdateEditor {
public:
    virtual ~FormUpdateEditor() = default;
    virtual XTavroIncrementalWriter *GetWriter() = 0;
    // The writer object of the catalog's AcroForm, created with an empty
    // Fields array when missing; null without a writer.
    virtual XPDObj *GetAcroFormObject() = 0;
    virtual FormFonts *GetFontManager() = 0;
};

// One change for the controller's repaint: kind 0 created, 1 removed or
// shown or hidden, 2 changed; an empty rectangle means the whole page.
struct AnnotChange {
    int page;
    int kind;
    double rect[4];
};

class FormAnnotService {
public:
    virtual ~FormAnnotService() = default;
    // Adds a change record for the widget unless its internal flags have
    // any of 0x1C000; 1 when one was added.
    virtual int RecordAnnotChange(PageAnnotation *annot, bool forceChanged) = 0;
    virtual void AddChange(int page, int kind, const double *rect) = 0;
    // Writes the widget's held appearances into AP of its editable
    // dictionary (on and Off for check boxes and radios, else N).
    virtual void RefreshWidgetAppearance(PageAnnotation *widget, PDFValue *editableDict) = 0;
    // The writer's editable copy of the annotation dictionary, or null.
    virtual PDFValue *GetEditableDict(PageAnnotation *annot) = 0;
    // Sets the PDF flags F of the annotation (through the writer) and
    // records a change; 1 on success.
    virtual int SetFlags(PageAnnotation *annot, uint32_t flags) = 0;
    // Unlinks the annotation from its page's Annots and records the
    // removal; 1 on success.
    virtual int DeleteAnnotObject(PageAnnotation *annot) = 0;
    // Checks that the page can take the held appearances of the widgets as
    // content (nothing is written); false when it cannot.
    virtual bool CanFlattenAnnots(int page, const std::vector<PageAnnotation *> &annots) = 0;
    // Draws the held appearances into the page content; 1 on success.
    virtual int FlattenAnnots(int page, const std::vector<PageAnnotation *> &annots) = 0;
    // Removes the annotations from the page's Annots (an emptied Annots
    // goes) and from the page's annotation list.
    virtual void RemoveAnnots(int page, const std::vector<PageAnnotation *> &annots) = 0;
};

}  // namespace tavro
