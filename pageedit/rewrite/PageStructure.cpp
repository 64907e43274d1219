// Pages taken out of the open document and pages duplicated in it.
#include <mutex>

#include "core/XRefTable.h"
#include "document/DocCatalog.h"
#include "document/EngineDocument.h"
#include "pageedit/rewrite/PageEditSession.h"
#include "writer/XPDObj.h"
#include "writer/XTavroIncrementalWriter.h"
#include "writer/update/CDocUpdateEditor.h"
#include "writer/update/EditorPages.h"

using tavro::ScopedValue;

int CPageEditSession::DeletePage(int page) {
    if (!document || !document->isOk() || !writer || !editor) return 0;
    std::lock_guard<EngineDocument> hold(*document);
    const int n = document->getPageCount();
    // A page outside the document is refused, not taken for the nearest.
    if (n <= 1 || page < 1 || page > n) return 0;
    const ObjRef ref = *document->getCatalog()->getPageRef(page);
    const int r = editor->RemovePageAt(page);
    if (r) writer->DeleteObjectByNumber(ref.num, ref.gen);
    return r;
}

int CPageEditSession::DuplicatePage(int page, int position) {
    if (!document || !document->isOk() || !writer || !editor) return 0;
    std::lock_guard<EngineDocument> hold(*document);
    const int n = document->getPageCount();
    if (page < 1 || page > n || position < 0 || position > n) return 0;
    DocCatalog *catalog = document->getCatalog();
    const ObjRef source = *catalog->getPageRef(page);
    const ObjRef neighbour = *catalog->getPageRef(position < 1 ? 1 : position);
    DocPage *model = tavro::LoadedPage(document, page);
    XRefTable *xref = document->getXRef();
    ScopedValue dict;
    xref->fetch(source.num, source.gen, &dict);
    if (!model || !dict->isDict()) return 0;
    // Nested arrays and dictionaries copied, references shared until the
    // steps below give the copy its own content and annotations.
    PDFValue copy;
    editor->CopyValue(dict.get(), &copy, nullptr);
    XPDObj *obj = writer->NewObject();
    obj->SetValue(copy);
    auto fail = [&] {
        writer->DeleteObjectByNumber(obj->srcNum, obj->srcGen);
        return 0;
    };
    editor->FixInheritedPageAttributes(model, obj, neighbour);
    if (editor->CopyPageContents(dict.get(), obj) <= 0 || !editor->CopyOwnPageAnnots(dict.get(), obj)) return fail();
    const int r = editor->InsertPageAt(position, obj->srcNum, obj->srcGen);
    return r ? r : fail();
}
