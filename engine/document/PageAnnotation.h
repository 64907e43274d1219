#pragma once
// The engine's object for one annotation dictionary of a page, and the
// per-page list of them. This holds the parsed summary that the form tree
// and the page need (reference, subtype, rectangle, flags, appearance
// state); drawing, borders, appearances and the accessors join it with the
// annotation model.
#include <cstdint>
#include <memory>
#include <vector>

#include "core/PDFValue.h"

class DynString;
class EngineDocument;
class XRefTable;

// Program bits of PageAnnotation::flags above the PDF annotation flags.
enum PageAnnotationFlags : uint32_t {
    AnnotModified = 0x1000,
    AnnotLinkOrMedia = 0x2000,
    AnnotSuppressed = 0x4000,
    AnnotPlainReply = 0x8000,
    AnnotHiddenInView = 0x10000,
    AnnotToggleLayer = 0x20000,
};

// The value of key in dict, else along its Parent chain, else in fallback
// (may be null); null when none has it. Parent chains that loop end.
PDFValue *LookupInheritedEntry(const PDFValue *dict, const PDFValue *fallback, const char *key, PDFValue *out);

class PageAnnotation {
public:
    PageAnnotation(EngineDocument *doc, const PDFValue *dict, ObjRef ref, int pageNumber, bool viewOnly);
    ~PageAnnotation();
    PageAnnotation(const PageAnnotation &) = delete;
    PageAnnotation &operator=(const PageAnnotation &) = delete;

    bool isValid() const { return valid != 0; }
    ObjRef getRef() const { return ref; }
    // The Subtype name, or null.
    const DynString *getSubtype() const { return subtype; }
    bool isSubtype(const char *name) const;
    const DynString *getAppearanceState() const { return appearanceState; }
    int getPageNumber() const { return pageNumber; }
    void setPageNumber(int n) { pageNumber = n; }

    // Widgets only, from the annotation's own object: with onState the
    // current state (AS), else the on-state name (the first key of AP/N
    // other than "Off"). A new string, or null.
    DynString *getWidgetState(bool onState) const;

    EngineDocument *doc;
    XRefTable *xref;
    ObjRef ref;
    DynString *subtype = nullptr;
    DynString *appearanceState = nullptr;
    double rect[4] = {0, 0, 0, 0};
    uint32_t flags = 0;
    int valid = 1;
    int pageNumber;
};

class PageAnnotationList {
public:
    // annots: the page's Annots (resolved); pageNumber is 1-based.
    PageAnnotationList(EngineDocument *doc, const PDFValue *annots, int pageNumber, bool viewOnly);
    PageAnnotationList(const PageAnnotationList &) = delete;
    PageAnnotationList &operator=(const PageAnnotationList &) = delete;

    int getCount() const { return int(annots.size()); }
    // Null for a negative index or one past the end.
    PageAnnotation *getAnnot(int i) const { return i >= 0 && i < getCount() ? annots[size_t(i)].get() : nullptr; }
    // Takes over annot; a negative position counts as 0, one at or beyond
    // the end appends.
    PageAnnotation *addAnnot(int position, PageAnnotation *annot);
    void deleteAnnot(int i);
    void removeAnnot(PageAnnotation *annot);
    // The first annotation whose reference matches (any generation when
    // ref's is negative), or null.
    PageAnnotation *findAnnot(ObjRef ref) const;
    bool hasWidgets() const { return widgets != 0; }
    void setPageNumber(int n);

private:
    EngineDocument *doc;
    std::vector<std::unique_ptr<PageAnnotation>> annots;
    int widgets = 0;
};
