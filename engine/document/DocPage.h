#pragma once
// One page of an open document: its attributes (the page boxes, Rotate,
// Resources and the other page-level entries, inherited down the page
// tree) and its Annots, B and Contents entries as stored.
#include <atomic>
#include <cstdint>
#include <memory>

#include "core/PDFValue.h"
#include "core/RefPtr.h"

class ContentInterpreter;
class EngineDocument;
class GfxResourceScope;
class OutputDev;
class PageAnnotation;
class PageAnnotationList;
class PageLinkList;
class StrHash;
class XRefTable;

// Reads a box entry: an array of exactly four numbers, stored with x1 <= x2
// and y1 <= y2. Anything else leaves box unchanged and gives false.
bool ReadPageBox(const PDFValue *dict, const char *key, double *box);

class PageProperties {
public:
    // Attributes of dict over the inherited ones (none at the top of the tree).
    PageProperties(const PageProperties *inherited, const PDFValue *dict);
    // The attributes of a placeholder page: every box [0 0 50 50].
    PageProperties();
    static std::unique_ptr<PageProperties> makeDefault();
    ~PageProperties();
    PageProperties(const PageProperties &) = delete;
    PageProperties &operator=(const PageProperties &) = delete;

    // Clamps the other four boxes into the MediaBox.
    void clipTo();

    double mediaBox[4];
    double cropBox[4];
    int haveCropBox;
    double bleedBox[4];
    double trimBox[4];
    double artBox[4];
    int rotate;
    // UserUnit: the size of a user-space unit in points (1 unless set).
    double userUnit = 1;
    // The page's own entries only (null when absent).
    PDFValue lastModified;
    PDFValue boxColorInfo;
    PDFValue group;
    PDFValue metadata;
    PDFValue pieceInfo;
    PDFValue separationInfo;
    // A dictionary or null; inherited.
    PDFValue resources;
    // The resource scope made from Resources, with a reference for the
    // caller, who holds the document lock. A page object's scope is kept in
    // the document's page-scope cache (so only the pages drawn last keep
    // theirs), any other here; DocPage::setResources drops it.
    tavro::RefPtr<GfxResourceScope> getResourceScope(XRefTable *xref);
    void dropResourceScope(XRefTable *xref);
    // What the backdrop scan (content/PageBackdrop) found in Resources, per
    // paper (white, tinted); 0 until it has looked, DocPage::setResources
    // clears them.
    std::atomic<uint64_t> backdropScan[2] = {};
    int32_t pageNum = 0;
    int32_t pageGen = 0;
    PDFValue vp;
    PDFValue firstViewport;
    PDFValue measure;

private:
    // The scope of a page without an object of its own.
    tavro::RefPtr<GfxResourceScope> resourceScope;
};

class DocPage {
public:
    // dict is the page dictionary (not kept).
    DocPage(EngineDocument *document, int pageNumber, const PDFValue *dict, std::unique_ptr<PageProperties> props,
            int32_t num, int32_t gen);
    // An empty placeholder page for a broken page-tree entry.
    static std::unique_ptr<DocPage> makeEmpty(EngineDocument *document, int pageNumber);
    ~DocPage();
    DocPage(const DocPage &) = delete;
    DocPage &operator=(const DocPage &) = delete;

    bool isOk() const { return ok; }
    int getNumber() const { return number; }
    // Renumbers the page (and, once it exists, its annotation list).
    void setNumber(int n);
    PageProperties *getProperties() const { return props.get(); }
    const double *getMediaBox() const { return props->mediaBox; }
    const double *getCropBox() const { return props->cropBox; }
    bool hasCropBox() const { return props->haveCropBox != 0; }
    const double *getBleedBox() const { return props->bleedBox; }
    const double *getTrimBox() const { return props->trimBox; }
    const double *getArtBox() const { return props->artBox; }
    int getRotate() const { return props->rotate; }
    // Points per user-space unit: the page is drawn this much larger.
    double getUserUnit() const { return props->userUnit; }

    // Resources when it is a dictionary, else null (not a copy).
    const PDFValue *getResourceDict() const;
    void setResources(const PDFValue *value);
    void setMetadata(const PDFValue *value);

    // The raw entries as stored (not copies).
    const PDFValue *getAnnots() const { return &annots; }
    const PDFValue *getBeads() const { return &beads; }
    const PDFValue *getContents() const { return &contents; }
    void setAnnotsValue(const PDFValue *value);
    void setContents(const PDFValue *value);

    // A copy of the raw Annots element that refers to object num, or null.
    PDFValue *findAnnotEntry(int32_t num, PDFValue *out);
    // The value the table maps to the Subtype of the first annotation whose
    // Subtype is a key of it; 0 when none.
    intptr_t findAnnotSubtypeIn(const StrHash *names);
    // True when some annotation's Subtype is not a key of the table.
    bool hasAnnotNotIn(const StrHash *names);

    EngineDocument *getDocument() const { return document; }
    // A new list of the page's links.
    std::unique_ptr<PageLinkList> getLinks();
    // The page's annotation list, built on first use when build is set;
    // null without one (or when the file's data failed while building).
    PageAnnotationList *getAnnotList(bool build);

    // --- drawing on a device (abortCheck is an AbortCheckFn, may be null).
    // rotate is added to the page's Rotate; unused is kept for callers.
    void display(OutputDev *out, int rotate, int unused, bool printing, int drawContents, int annotMode, int opListMode,
                 int (*abortCheck)(void *), void *abortData, double hDPI, double vDPI);
    // A slice in device pixels; a negative width or height is the whole page.
    void displaySlice(OutputDev *out, int rotate, int unused, int sliceX, int sliceY, int sliceW, int sliceH,
                      bool printing, int drawContents, int annotMode, int opListMode, int (*abortCheck)(void *),
                      void *abortData, double hDPI, double vDPI);
    // One annotation (by object number, any generation) alone on its
    // rectangle; keepZoom 0 draws NoZoom annotations at 72 dpi.
    void displayAnnot(OutputDev *out, int annotNum, int keepZoom, int (*abortCheck)(void *), void *abortData,
                      double hDPI, double vDPI);
    // A slice (device pixels) of displayAnnot's drawing.
    void displayAnnotSlice(OutputDev *out, int annotNum, int sliceX, int sliceY, int sliceW, int sliceH, int keepZoom,
                           int (*abortCheck)(void *), void *abortData, double hDPI, double vDPI);
    // One annotation where it sits on the page, without the page's content.
    void displayAnnotOnPage(OutputDev *out, int annotNum, int sliceX, int sliceY, int sliceW, int sliceH, int unused,
                            int (*abortCheck)(void *), void *abortData, double hDPI, double vDPI);
    // The page and its other annotations inside one annotation's rectangle.
    void displayUnderAnnot(OutputDev *out, int annotNum, int keepZoom, int (*abortCheck)(void *), void *abortData,
                           double hDPI, double vDPI);
    // The default-user-space box of a slice of area (x1, y1, x2, y2) at a
    // rotation; *crop tells whether the area must be clipped (a slice).
    static void makeBox(const double *area, int rotation, bool topDown, double hDPI, double vDPI, int sliceX,
                        int sliceY, int sliceW, int sliceH, double *box, bool *crop);

private:
    // Only makeEmpty names the tag of the constructor it uses.
    struct EmptyTag {};

public:
    DocPage(EngineDocument *document, int pageNumber, EmptyTag);

private:
    // The page's content on the interpreter, through the recorded list when
    // the mode asks for one.
    void drawContentsOn(ContentInterpreter *interp, OutputDev *out, int opListMode);
    // The page's annotations after its content: links when the content is
    // drawn, the others when annotMode is above 0.
    void drawAnnotsOn(ContentInterpreter *interp, OutputDev *out, bool printing, bool drawContents, int annotMode);
    // The interpreter of an annotation's own drawing: its rectangle (or a
    // slice of it) at the annotation's resolution and rotation, or null
    // when the page has no such annotation.
    std::unique_ptr<ContentInterpreter> annotInterpreter(OutputDev *out, int annotNum, int keepZoom, int sliceX,
                                                         int sliceY, int sliceW, int sliceH, int (*abortCheck)(void *),
                                                         void *abortData, double hDPI, double vDPI,
                                                         PageAnnotation **found);
    // The annotation of that object number (any generation), or null.
    PageAnnotation *findAnnot(int annotNum);
    // Calls fn(Subtype name) for each annotation dictionary with a Subtype
    // name until fn returns true; gives whether it did.
    template <class Fn>
    bool forEachAnnotSubtype(Fn fn);

    EngineDocument *document;
    XRefTable *xref;
    int number;
    std::unique_ptr<PageProperties> props;
    PDFValue annots;
    PDFValue beads;
    PDFValue contents;
    bool ok = true;
    // Built lazily; the display operations join it with the content
    // interpreter.
    std::unique_ptr<PageAnnotationList> annotList;
};
