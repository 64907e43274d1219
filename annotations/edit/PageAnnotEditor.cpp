#include "annotations/edit/PageAnnotEditor.h"

#include "annotations/edit/EditorLocks.h"

#include <algorithm>
#include <cstring>

#include "core/DynString.h"
#include "core/PDFDate.h"
#include "core/PDFValue.h"
#include "core/PendingEdits.h"
#include "core/TextString.h"
#include "core/XPDObjBase.h"
#include "core/XRefTable.h"
#include "document/DocCatalog.h"
#include "document/DocPage.h"
#include "document/EngineDocument.h"
#include "document/PageAnnotation.h"
#include "writer/update/UpdateAppearanceEditor.h"

using tavro::DocumentLock;
using tavro::FetchDict;

PageAnnotEditor::PageAnnotEditor() = default;

PageAnnotEditor::~PageAnnotEditor() { Detach(); }

int PageAnnotEditor::Attach(EngineDocument *document, CDocUpdateEditor *editor) {
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    m_document = document;
    m_updateEditor = editor;
    m_writer = document && document->getXRef() ? document->getXRef()->getWriter() : nullptr;
    return 1;
}

void PageAnnotEditor::Detach() {
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    m_document = nullptr;
    m_updateEditor = nullptr;
    m_writer = nullptr;
    m_currentList = nullptr;
    m_currentPage = 0;
    m_outer.clear();
    ResetChanges();
}

int PageAnnotEditor::SelectPage(int page, bool *selected) {
    if (selected) *selected = false;
    EngineDocument *doc = m_document;
    if (!doc || !doc->isOk() || !doc->getCatalog() || page <= 0 || page > doc->getCatalog()->getPageCount()) return 0;
    m_lock.lock();
    if (selected) *selected = true;
    if (m_depth > 0) m_outer.push_back({m_currentList, m_currentPage});
    m_owner = std::this_thread::get_id();
    ++m_depth;
    DocCatalog *catalog = doc->getCatalog();
    PageAnnotationList *list = nullptr;
    {
        DocumentLock docLock(*doc);
        if (DocPage *p = catalog->getPage(page)) list = p->getAnnotList(true);
    }
    m_currentList = list;
    m_currentPage = page;
    return list ? list->getCount() : 0;
}

bool PageAnnotEditor::HoldsSelection() const { return m_depth > 0 && m_owner == std::this_thread::get_id(); }

int PageAnnotEditor::ReleasePage() {
    // A release without a selection of this thread (after a failed select)
    // changes nothing.
    if (!HoldsSelection()) return 0;
    const bool bound = m_document != nullptr;
    --m_depth;
    if (m_depth > 0 && !m_outer.empty()) {
        m_currentList = m_outer.back().list;
        m_currentPage = m_outer.back().page;
        m_outer.pop_back();
    } else {
        m_currentList = nullptr;
        m_currentPage = 0;
        m_owner = std::thread::id();
    }
    m_lock.unlock();
    return bound ? 1 : 0;
}

int PageAnnotEditor::GetAnnotCount() const { return m_currentList ? m_currentList->getCount() : 0; }

PageAnnotation *PageAnnotEditor::GetAnnot(int index) const {
    if (!m_currentList || index < 0 || index >= m_currentList->getCount()) return nullptr;
    return m_currentList->getAnnot(index);
}

const DynString *PageAnnotEditor::GetAnnotSubtype(int index) const {
    PageAnnotation *a = GetAnnot(index);
    return a ? a->subtype.get() : nullptr;
}

int PageAnnotEditor::GetAnnotObjNum(int index) const {
    PageAnnotation *a = GetAnnot(index);
    return a ? a->ref.num : 0;
}

int PageAnnotEditor::FindAnnotByObjNum(int objNum) const {
    for (int i = 0; i < GetAnnotCount(); ++i)
        if (GetAnnot(i)->ref.num == objNum) return i;
    return -1;
}

int PageAnnotEditor::FindAnnotByName(const std::string &name, bool takeDocumentLock) const {
    if (name.empty() || !m_currentList || !m_document) return -1;
    std::unique_lock<EngineDocument> docLock(*m_document, std::defer_lock);
    if (takeDocumentLock) docLock.lock();
    for (int i = 0; i < GetAnnotCount(); ++i) {
        tavro::ScopedValue dict, nm;
        if (!FetchDict(m_document, GetAnnot(i), &dict.get())) continue;
        dict.get().dictGetResolved("NM", &nm.get());
        // Equal length and bytes: "A" is not "A-15".
        if (nm.get().isString() && nm.get().getString()->view() == name) return i;
    }
    return -1;
}

int PageAnnotEditor::IsVisible(int index) const {
    PageAnnotation *a = GetAnnot(index);
    return a && !(a->flags & (AnnotHidden | AnnotNoView | AnnotSuppressed)) ? 1 : 0;
}

int PageAnnotEditor::KindOf(uint32_t flags, bool forced) {
    if (forced) return 2;
    if (flags & kOverlayKind) return 0;
    return (flags & kLayerDrawn) ? 2 : 1;
}

int PageAnnotEditor::SetHiddenInView(int index, bool hide) {
    PageAnnotation *a = GetAnnot(index);
    if (!a) return 0;
    const uint32_t before = a->flags;
    a->flags = hide ? (before | AnnotHiddenInView) : (before & ~uint32_t(AnnotHiddenInView));
    if (a->flags == before) return 0;
    // Here a model's layer outranks the overlay kind.
    const int kind = (a->flags & kLayerDrawn) ? 2 : (a->flags & kOverlayKind) ? 0 : 1;
    AddChange(a->pageNumber, kind, a->rect[0], a->rect[1], a->rect[2], a->rect[3]);
    return 1;
}

int PageAnnotEditor::MarkLayerDrawn(int index) {
    PageAnnotation *a = GetAnnot(index);
    if (!a) return 0;
    a->flags |= kLayerDrawn;
    return 1;
}

void PageAnnotEditor::RecordUnlessUnrecorded(const PageAnnotation *a) {
    if (a->flags & kUnrecordedMask) return;
    AddChange(a->pageNumber, KindOf(a->flags, false), a->rect[0], a->rect[1], a->rect[2], a->rect[3]);
}

int PageAnnotEditor::MarkToggleLayer(int index) {
    PageAnnotation *a = GetAnnot(index);
    if (!a || (a->flags & AnnotToggleLayer)) return 0;
    // The area before and after the change, for each may differ in kind.
    RecordUnlessUnrecorded(a);
    a->flags |= AnnotToggleLayer;
    RecordUnlessUnrecorded(a);
    if (a->isSubtype("Highlight") && m_document) {
        DocumentLock docLock(*m_document);
        tavro::ScopedValue dict;
        if (FetchDict(m_document, a, &dict.get())) {
            const PDFValue *acroForm = m_document->getCatalog() ? m_document->getCatalog()->getAcroForm() : nullptr;
            UpdateAppearanceEditor appearance(m_updateEditor);
            a->buildAppearance(dict->getDict(), acroForm && acroForm->isDict() ? acroForm->getDict() : nullptr, 0,
                               m_updateEditor ? &appearance : nullptr, nullptr, nullptr);
        }
    }
    return 1;
}

int PageAnnotEditor::FindPageWithSubtypes(int start, const StrHash *subtypes) {
    if (!m_document || !m_document->getCatalog() || !subtypes) return 0;
    DocumentLock docLock(*m_document);
    DocCatalog *catalog = m_document->getCatalog();
    for (int p = std::max(start, 1); p <= catalog->getPageCount(); ++p)
        if (DocPage *page = catalog->getPage(p))
            if (page->findAnnotSubtypeIn(subtypes)) return p;
    return 0;
}

XPDObjBase *PageAnnotEditor::GetPageAnnotsArray(int page) {
    if (!m_document || !m_writer || !m_document->getCatalog()) return nullptr;
    DocCatalog *catalog = m_document->getCatalog();
    const ObjRef *pageRef = catalog->getPageRef(page);
    if (!pageRef || pageRef->num <= 0) return nullptr;
    const ObjRef ref = *pageRef;
    tavro::ScopedValue pageDict, raw;
    m_document->getXRef()->fetch(ref.num, ref.gen, &pageDict);
    if (!pageDict->isDict()) return nullptr;
    pageDict->getDict()->getRaw("Annots", &raw);
    XPDObjBase *array = nullptr;
    if (raw->isXPDObj()) {
        array = raw->getXPDObj();
    } else if (raw->isRef()) {
        array = m_writer->EditObject(raw->getRef().num, raw->getRef().gen);
    } else {
        PDFValue value;
        if (raw->isArray())
            raw->copyTo(&value);
        else
            value.initArray(m_document->getXRef());
        array = m_writer->NewObjectFrom(&value);
        XPDObjBase *pageObj = array ? m_writer->EditObject(ref.num, ref.gen) : nullptr;
        if (!pageObj || !pageObj->value.isDict()) return nullptr;
        PDFValue link;
        pageObj->value.getDict()->set("Annots", *link.initXPDObj(array));
    }
    if (!array) return nullptr;
    // The engine builds the page's list again from the edited array.
    PDFValue held;
    held.initXPDObj(array);
    if (DocPage *p = catalog->getPage(page)) p->setAnnotsValue(&held);
    return array;
}

void PageAnnotEditor::SetDefaultAuthor(DynString *author) { m_defaultAuthor.reset(author); }

void PageAnnotEditor::SetDefaultAuthorName(const std::u16string &name) {
    SetDefaultAuthor(name.empty() ? nullptr : MakePDFTextString(name.c_str(), nullptr));
}

int PageAnnotEditor::CountAllAnnots() {
    if (!m_document || !m_document->getCatalog()) return 0;
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    DocumentLock docLock(*m_document);
    DocCatalog *catalog = m_document->getCatalog();
    int total = 0;
    for (int p = 1; p <= catalog->getPageCount(); ++p)
        if (DocPage *page = catalog->getPage(p))
            if (PageAnnotationList *list = page->getAnnotList(true)) total += list->getCount();
    return total;
}

XPDObjBase *PageAnnotEditor::GetEditableDict(PageAnnotation *annot, bool stampModified) {
    if (!annot || !m_writer || annot->ref.num <= 0) return nullptr;
    XPDObjBase *obj = m_writer->EditObject(annot->ref.num, annot->ref.gen);
    if (obj && stampModified && !annot->isSubtype("Widget") && obj->value.isDict()) {
        PDFValue date;
        date.initString(CurrentPDFDateString());
        obj->value.getDict()->set("M", date);
    }
    return obj;
}

uint32_t PageAnnotEditor::GetFlags(int index) const {
    PageAnnotation *a = GetAnnot(index);
    return a ? a->flags & kPdfFlagBits : 0;
}

int PageAnnotEditor::SetFlags(int index, uint32_t flags) {
    PageAnnotation *a = GetAnnot(index);
    if (!a || !m_document) return 0;
    flags &= kPdfFlagBits;
    const uint32_t before = a->flags;
    if ((before & kPdfFlagBits) == flags) return 0;
    DocumentLock docLock(*m_document);
    XPDObjBase *obj = GetEditableDict(a, true);
    if (!obj || !obj->value.isDict()) return 0;
    PDFValue f;
    obj->value.getDict()->set("F", *f.initInt(int32_t(flags)));
    a->flags = (before & ~kPdfFlagBits) | flags;
    // Showing or hiding changes the page image; other flags only the view.
    constexpr uint32_t kShown = AnnotHidden | AnnotNoView;
    if ((before ^ a->flags) & kShown)
        RecordAnnotChange(a, false);
    else if (!(a->flags & kUnrecordedMask))
        AddChange(a->pageNumber, 2, a->rect[0], a->rect[1], a->rect[2], a->rect[3]);
    return 1;
}

int PageAnnotEditor::RecordAnnotChange(PageAnnotation *annot, bool forceChanged) {
    if (!annot || (annot->flags & kUnrecordedMask)) return 0;
    AddChange(annot->pageNumber, KindOf(annot->flags, forceChanged), annot->rect[0], annot->rect[1], annot->rect[2],
              annot->rect[3]);
    return 1;
}

int PageAnnotEditor::AddChange(int page, int kind, double x0, double y0, double x1, double y1) {
    std::lock_guard<std::mutex> hold(m_changeLock);
    m_changes.push_back({page, {x0, y0, x1, y1}, kind});
    return int(m_changes.size()) - 1;
}

void PageAnnotEditor::ResetChanges() {
    std::lock_guard<std::mutex> hold(m_changeLock);
    m_changes.clear();
}

std::vector<AnnotChangeRecord> PageAnnotEditor::Changes() const {
    std::lock_guard<std::mutex> hold(m_changeLock);
    return m_changes;
}

namespace tavro {

AnnotPageSelection::AnnotPageSelection(PageAnnotEditor &editor, int page) : m_editor(editor) {
    m_count = editor.SelectPage(page, &m_locked);
}

AnnotPageSelection::~AnnotPageSelection() {
    if (m_locked) m_editor.ReleasePage();
}

int EditorPageLookup::SelectPage(int page) {
    bool selected = false;
    const int count = m_editor.SelectPage(page, &selected);
    return selected ? count : -1;
}

}  // namespace tavro
