#pragma once
// What the form model needs of the editing services around it: the
// document-update editor (the incremental writer, AcroForm, the font
// manager of written text, saving) and the annotation editing service (change records,
// widget flags, appearances written into AP, flattening and removal). The
// document controller binds the real services; WriterFormServices.h holds
// the implementation over the incremental writer that tools and tests use.
#include <cstdint>
#include <vector>

class CFontManager;
class EngineDocument;
class PageAnnotation;
class XPDObj;
class XTavroIncrementalWriter;
class PDFValue;

namespace tavro {

// The font mode that writes all text as Identity-H.
constexpr int kIdentityFontMode = 2;

// Fonts held back while a batch of appearances is written: the manager only
// marks the fonts used, and completes them (widths, subsets) once when the
// batch ends. mode, when not negative, is the font mode for the batch.
// A null manager makes it do nothing.
class DeferredFonts {
public:
    explicit DeferredFonts(CFontManager *fonts, int mode = -1);
    ~DeferredFonts();
    DeferredFonts(const DeferredFonts &) = delete;
    DeferredFonts &operator=(const DeferredFonts &) = delete;

private:
    CFontManager *fonts;
    int savedMode = 0;
    bool setMode = false;
};

class FormUpdateEditor {
public:
    virtual ~FormUpdateEditor() = default;
    virtual XTavroIncrementalWriter *GetWriter() = 0;
    // The writer object of the catalog's AcroForm, created with an empty
    // Fields array when missing; null without a writer.
    virtual XPDObj *GetAcroFormObject() = 0;
    // The font manager that writes the text of appearances, or null.
    virtual CFontManager *GetFontManager() = 0;
};

// One change for the controller's repaint: kind 0 created, 1 removed or
// shown or hidden, 2 changed; an empty rectangle means the whole page.
// Named apart from the book's change record (book/BookServices.h): two
// types of one name in one program corrupt each other's vectors.
struct FormAnnotChange {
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
    // Gives a push button's widget the image (a reference to an image or
    // form XObject; null removes it) as its icon MK I, recorded under
    // TAVRO_IMAGE; 1 on success, 0 when the service cannot.
    virtual int SetButtonImage(PageAnnotation *widget, const PDFValue &image) {
        (void)widget;
        (void)image;
        return 0;
    }
};

}  // namespace tavro
