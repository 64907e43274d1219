#include "writer/update/PageInsertion.h"

#include <vector>

#include "core/XRefTable.h"
#include "document/DocCatalog.h"
#include "document/EngineDocument.h"
#include "writer/XTavroIncrementalWriter.h"
#include "writer/update/CDocUpdateEditor.h"

namespace {

// Pages inserted into one page-tree node before the tree is balanced again.
constexpr int kPagesBetweenRebuilds = 200;

}  // namespace

bool tavro::InsertDocumentPages(CDocUpdateEditor *editor, EngineDocument *source, int first, int last, int after) {
    EngineDocument *doc = editor->GetDocument();
    XTavroIncrementalWriter *writer = editor->GetWriter();
    if (!doc || !writer || !source || !source->isOk() || first < 1 || last < first || last > source->getPageCount() ||
        after < 0 || after > doc->getPageCount())
        return false;
    int sinceRebuild = 0;
    for (int s = first; s <= last; ++s) {
        // The node that receives the pages grows with each one, and the
        // page table walks it on every insertion: a balanced tree now and
        // then keeps a long insertion linear.
        if (++sinceRebuild > kPagesBetweenRebuilds) {
            if (!editor->RebuildPageTree(nullptr, 0, 0)) return false;
            sinceRebuild = 1;
        }
        XPDObj *page = writer->NewObject();
        PDFValue d;
        d.initDict(doc->getXRef());
        d.getDict()->set("Type", NameValue("Page"));
        page->SetValue(d);
        const int at = after + (s - first);
        if (!editor->InsertPageAt(at, page->srcNum, page->srcGen) || !editor->ReplacePageContent(at + 1, source, s))
            return false;
    }
    for (int s = first; s <= last; ++s) {
        std::vector<ObjRef> annots;
        ScopedValue page, list;
        const ObjRef *ref = source->getCatalog()->getPageRef(s);
        source->getXRef()->fetch(ref->num, ref->gen, &page);
        if (page->isDict()) page->dictGetResolved("Annots", &list);
        for (int i = 0; list->isArray() && i < list->arrayGetLength(); ++i) {
            const PDFValue &a = list->getArray()->at(i);
            annots.push_back(a.isRef() ? a.getRef() : ObjRef{-(i + 1), 0});
        }
        if (!editor->CopyPageAnnots(after + (s - first) + 1, source, s, &annots, false)) return false;
    }
    return editor->MergeFormFields(source) && editor->RebuildPageTree(nullptr, 0, 0);
}
