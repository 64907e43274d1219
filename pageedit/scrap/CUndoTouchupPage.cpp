#include "pageedit/scrap/CUndoTouchupPage.h"

#include <mutex>

#include "book/BookRenderer.h"
#include "book/CMyPDF.h"
#include "book/CPDFBook.h"
#include "book/CPDFBookView.h"
#include "book/UpdateEditingService.h"
#include "content/GfxOpList.h"
#include "core/RefKeyedCache.h"
#include "core/XRefTable.h"
#include "document/DocCatalog.h"
#include "document/DocPage.h"
#include "document/EngineDocument.h"
#include "writer/XPDObj.h"
#include "writer/XTavroIncrementalWriter.h"
#include "writer/update/CDocUpdateEditor.h"

namespace {

EngineDocument *OpenDocument(CPDFBook *book) {
    if (!book || !book->m_renderer) return nullptr;
    EngineDocument *doc = book->m_renderer->m_doc.get();
    return doc && doc->isOk() ? doc : nullptr;
}

CDocUpdateEditor *EditorOf(CPDFBook *book) {
    tavro::UpdateEditingService *editing = book ? tavro::UpdateEditingOf(*book) : nullptr;
    return editing && editing->writer() ? editing->editor() : nullptr;
}

bool Recording(CPDFBook *book) { return book->m_undoStack && book->m_undoStack->GetState() == CUndoStack::kRecording; }

// The engine's page, loaded when the catalog has not read it yet.
DocPage *LoadedPage(EngineDocument *doc, int page) {
    DocCatalog *catalog = doc->getCatalog();
    if (!catalog || page < 1 || page > catalog->getPageCount()) return nullptr;
    std::lock_guard<std::recursive_mutex> lock(catalog->getLock());
    if (!catalog->getPageRef(page)) catalog->loadPage(page);
    return catalog->getPage(page);
}

PDFDict *PageDict(XPDObj *object) {
    if (!object) return nullptr;
    if (object->value.isStream()) return object->value.getStream()->getDict();
    return object->value.isDict() ? object->value.getDict() : nullptr;
}

}  // namespace

CUndoTouchupPage::CUndoTouchupPage(CPDFBook *book, int page, XPDObj *pageObject)
    : m_page(page), m_pageObject(pageObject) {
    m_book = book;
}

CUndoTouchupPage::~CUndoTouchupPage() {
    m_contentsBefore.clear();
    m_resourcesBefore.clear();
    m_contentsAfter.clear();
    m_resourcesAfter.clear();
}

void CUndoTouchupPage::Read(const char *key, PDFValue *slot) {
    slot->clear();
    EngineDocument *doc = OpenDocument(m_book);
    CDocUpdateEditor *editor = EditorOf(m_book);
    PDFDict *dict = PageDict(m_pageObject);
    if (!doc || !editor || !dict) return;
    XRefTable *xref = doc->getXRef();
    tavro::ScopedValue raw, value;
    dict->getRaw(key, &raw);
    if (raw->isXPDObj()) {
        const PDFValue &current = raw->getXPDObj()->value;
        if (!current.isNone()) current.copyTo(&value);
    } else if (raw->isRef() && dict->getXRef()) {
        xref->fetch(raw->getRefNum(), raw->getRefGen(), &value);
    } else {
        raw->copyTo(&value);
    }
    const bool contents = std::string_view(key) == "Contents";
    // A single content stream is kept as the reference that names it.
    if (contents && value->isStream()) {
        value->clear();
        raw->copyTo(&value);
    }
    // Resources the page inherits: the ones it draws with, so that undo
    // gives the same look even though the rewrite wrote its own.
    if (!contents && !value->isDict()) {
        value->clear();
        if (DocPage *page = LoadedPage(doc, m_page))
            if (const PDFValue *shown = page->getResourceDict()) shown->copyTo(&value);
    }
    if (value->isNone()) return;
    editor->CopyValue(value.get(), slot, nullptr);
}

void CUndoTouchupPage::SaveUndoState() {
    Read("Contents", &m_contentsBefore);
    Read("Resources", &m_resourcesBefore);
}

void CUndoTouchupPage::SaveRedoState() {
    Read("Contents", &m_contentsAfter);
    Read("Resources", &m_resourcesAfter);
}

int CUndoTouchupPage::Restore(const PDFValue &contents, const PDFValue &resources) {
    EngineDocument *doc = OpenDocument(m_book);
    CDocUpdateEditor *editor = EditorOf(m_book);
    PDFDict *dict = PageDict(m_pageObject);
    if (!doc || !editor || !dict) return 0;
    m_book->CancelBackgroundWork();
    {
        std::lock_guard<std::recursive_mutex> render(m_book->m_renderLock);
        std::lock_guard<std::recursive_mutex> docLock(m_book->m_renderer->m_docLock);
        // Fresh copies: the record's own values are never handed out.
        PDFValue c, r, shownContents, shownResources;
        if (contents.isNone())
            dict->remove("Contents");
        else
            dict->set("Contents", *editor->CopyValue(contents, &c, nullptr));
        if (resources.isNone())
            dict->remove("Resources");
        else
            dict->set("Resources", *editor->CopyValue(resources, &r, nullptr));
        m_pageObject->MarkChanged();
        if (DocPage *page = LoadedPage(doc, m_page)) {
            editor->CopyValue(resources, &shownResources, nullptr);
            page->setResources(&shownResources);
            shownResources.clear();
            editor->CopyValue(contents, &shownContents, nullptr);
            page->setContents(&shownContents);
            shownContents.clear();
        }
        if (RefKeyedCache<GfxOpList> *ops = GfxOpList::cacheOf(doc->getXRef()))
            ops->remove(ObjRef{m_pageObject->srcNum, m_pageObject->srcGen});
    }
    // Out of the document's lock, as when the edit was applied.
    m_book->DropContentCaches();
    if (m_book->m_bitmaps) m_book->m_bitmaps->InvalidatePageArea(m_page, false, 0, 0, 0, 0);
    if (m_book->m_bookView && m_book->m_bookView->IsBound()) m_book->m_bookView->Invalidate();
    return 1;
}

std::unique_ptr<CUndoTouchupPage> MakeUndoTouchupPage(CPDFBook *book, int page) {
    EngineDocument *doc = OpenDocument(book);
    tavro::UpdateEditingService *editing = doc ? tavro::UpdateEditingOf(*book) : nullptr;
    if (!editing || !editing->writer() || !Recording(book)) return nullptr;
    std::lock_guard<std::recursive_mutex> docLock(book->m_renderer->m_docLock);
    if (!LoadedPage(doc, page)) return nullptr;
    const ObjRef *ref = doc->getCatalog()->getPageRef(page);
    XPDObj *object = ref ? editing->writer()->EditObject(ref->num, ref->gen) : nullptr;
    if (!PageDict(object)) return nullptr;
    auto record = std::make_unique<CUndoTouchupPage>(book, page, object);
    record->SaveUndoState();
    return record;
}

void PushUndoTouchupPage(std::unique_ptr<CUndoTouchupPage> record, CPDFBook *book, bool failed) {
    if (!OpenDocument(book) || failed || !record || !Recording(book)) return;
    {
        std::lock_guard<std::recursive_mutex> docLock(book->m_renderer->m_docLock);
        record->SaveRedoState();
    }
    book->m_undoStack->Push(std::move(record));
}

int RevertTouchupPage(CUndoTouchupPage *record) { return record ? record->Undo() : 0; }
