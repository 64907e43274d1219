#include "annotations/layer/CUndoPageContent.h"

#include "annotations/edit/EditorLocks.h"
#include "annotations/edit/PageAnnotEditor.h"
#include "book/CPDFBook.h"
#include "core/XRefTable.h"
#include "document/DocCatalog.h"
#include "document/DocPage.h"
#include "view/creators/CreatorServices.h"
#include "writer/XTavroIncrementalWriter.h"
#include "writer/update/CDocUpdateEditor.h"

namespace {

EngineDocument *DocumentOf(CPDFBook *book) {
    PageAnnotEditor *editor = tavro::BookAnnotEditor(book);
    return editor && editor->document() && editor->document()->getCatalog() ? editor->document() : nullptr;
}

}  // namespace

CUndoPageContent::CUndoPageContent(CPDFBook *book, int page) : m_page(page) {
    m_book = book;
    Take(m_before);
}

CUndoPageContent::~CUndoPageContent() {
    for (State *s : {&m_before, &m_after}) {
        s->contents.clear();
        s->resources.clear();
    }
}

void CUndoPageContent::TakeNewContent() { Take(m_after); }

bool CUndoPageContent::Take(State &state) {
    EngineDocument *doc = DocumentOf(m_book);
    if (!doc) return false;
    tavro::DocumentLock lock(*doc);
    const ObjRef *ref = doc->getCatalog()->getPageRef(m_page);
    if (!ref) return false;
    tavro::ScopedValue page;
    doc->getXRef()->fetch(ref->num, ref->gen, &page);
    if (!page->isDict()) return false;
    state.contents.clear();
    state.resources.clear();
    // Raw: a content array or stream reference stays the object it names.
    page->dictGetRaw("Contents", &state.contents);
    page->dictGetRaw("Resources", &state.resources);
    state.taken = true;
    return true;
}

int CUndoPageContent::Apply(const State &state) {
    EngineDocument *doc = DocumentOf(m_book);
    PageAnnotEditor *editor = tavro::BookAnnotEditor(m_book);
    CDocUpdateEditor *update = editor ? editor->updateEditor() : nullptr;
    if (!doc || !update || !update->GetWriter() || !state.taken) return 0;
    {
        tavro::DocumentLock lock(*doc);
        const ObjRef *ref = doc->getCatalog()->getPageRef(m_page);
        XPDObj *obj = ref ? update->GetWriter()->EditObject(ref->num, ref->gen) : nullptr;
        if (!obj || !obj->value.isDict()) return 0;
        PDFValue contents, resources;
        state.contents.copyTo(&contents);
        state.resources.copyTo(&resources);
        if (contents.isNone() || contents.isNull())
            obj->value.getDict()->remove("Contents");
        else
            obj->value.getDict()->set("Contents", contents);
        if (resources.isNone() || resources.isNull())
            obj->value.getDict()->remove("Resources");
        else
            obj->value.getDict()->set("Resources", resources);
        if (DocPage *p = doc->getCatalog()->getPage(m_page)) {
            tavro::ScopedValue resolved;
            state.resources.resolve(doc->getXRef(), &resolved.get());
            p->setContents(&state.contents);
            if (resolved->isDict()) p->setResources(&resolved.get());
        }
    }
    m_book->DropContentCaches();
    return 1;
}
