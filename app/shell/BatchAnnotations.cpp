#include "shell/BatchAnnotations.h"

#include <mutex>

#include "core/PDFValue.h"
#include "core/XRefTable.h"
#include "document/DocCatalog.h"
#include "document/DocPage.h"
#include "document/EngineDocument.h"
#include "writer/XTavroIncrementalWriter.h"
#include "writer/update/CDocUpdateEditor.h"

namespace tavro {

namespace {

// Kept: links belong to the link layer, widgets to the form fields.
bool KeptAnnotation(XRefTable *xref, const PDFValue &entry) {
    ScopedValue annot, subtype;
    entry.resolve(xref, &annot);
    if (!annot->isDict()) return true;  // not an annotation: left as it was
    annot->dictGetResolved("Subtype", &subtype);
    return subtype->isName("Link") || subtype->isName("Widget");
}

}  // namespace

int RemoveMarkupAnnotations(CDocUpdateEditor &editor) {
    EngineDocument *document = editor.GetDocument();
    XTavroIncrementalWriter *writer = editor.GetWriter();
    if (!document || !writer) return 0;
    std::unique_lock<std::recursive_mutex> lock;
    if (std::recursive_mutex *m = editor.GetLock()) lock = std::unique_lock<std::recursive_mutex>(*m);
    XRefTable *xref = document->getXRef();
    int removed = 0;
    const int pages = document->getPageCount();
    for (int n = 1; n <= pages; ++n) {
        const ObjRef *ref = document->getCatalog()->getPageRef(n);
        if (!ref) continue;
        ScopedValue page, annots;
        xref->fetch(ref->num, ref->gen, &page);
        if (!page->isDict()) continue;
        page->dictGetResolved("Annots", &annots);
        if (!annots->isArray()) continue;
        PDFValue kept;
        kept.initArray(xref);
        int dropped = 0;
        // Bounded by the array the file gives.
        for (int i = 0; i < annots->arrayGetLength(); ++i) {
            ScopedValue raw;
            annots->arrayGetRaw(i, &raw);
            if (KeptAnnotation(xref, raw.get()))
                kept.arrayAppend(raw.release());
            else
                ++dropped;
        }
        XPDObj *pageObject = dropped ? writer->EditObject(ref->num, ref->gen) : nullptr;
        if (!pageObject || !pageObject->value.isDict()) {
            kept.clear();
            continue;
        }
        if (kept.arrayGetLength() == 0) {
            kept.clear();
            pageObject->value.getDict()->remove("Annots");
        } else {
            pageObject->value.getDict()->set("Annots", kept);
        }
        removed += dropped;
    }
    return removed;
}

}  // namespace tavro
