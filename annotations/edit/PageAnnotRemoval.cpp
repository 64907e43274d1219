// Taking annotations off a page with their pop-ups and replies, putting one
// back, and the questions asked before removing.
#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "annotations/edit/EditorLocks.h"
#include "annotations/edit/PageAnnotEditor.h"
#include "content/EngineConfig.h"
#include "core/DynString.h"
#include "core/PDFValue.h"
#include "core/PendingEdits.h"
#include "core/PtrList.h"
#include "core/StrHash.h"
#include "core/XPDObjBase.h"
#include "core/XRefTable.h"
#include "document/DocCatalog.h"
#include "document/DocPage.h"
#include "document/EngineDocument.h"
#include "document/PageAnnotation.h"

using tavro::DocumentLock;
using tavro::FetchDict;

namespace {

// What one pass over a page's Annots knows: for each object number its
// entries' positions, what belongs to it (its pop-up, its replies other than
// group members) and its AP N stream when that is an object.
struct AnnotsTables {
    std::unordered_map<int32_t, std::vector<int>> positions;
    std::unordered_map<int32_t, std::vector<int32_t>> children;
    std::unordered_map<int32_t, ObjRef> generations;
};

AnnotsTables ReadAnnotsTables(XRefTable *xref, const PDFValue &annots) {
    AnnotsTables t;
    if (!annots.isArray()) return t;
    for (int i = 0; i < annots.arrayGetLength(); ++i) {
        tavro::ScopedValue raw, dict, popup, irt, rt;
        annots.arrayGetRaw(i, &raw);
        if (!raw->isReference()) continue;
        const int32_t num = raw->getRefNum();
        t.positions[num].push_back(i);
        t.generations.emplace(num, raw->getRef());
        raw->resolve(xref, &dict);
        if (!dict->isDict()) continue;
        dict->getDict()->getRaw("Popup", &popup);
        if (popup->isReference()) {
            t.children[num].push_back(popup->getRefNum());
            t.generations.emplace(popup->getRefNum(), popup->getRef());
        }
        dict->getDict()->getRaw("IRT", &irt);
        dict->dictGetResolved("RT", &rt);
        if (irt->isReference() && !rt->isName("Group")) t.children[irt->getRefNum()].push_back(num);
    }
    return t;
}

// The roots and everything that belongs to them, each once, parents before
// their children: a work list, so neither cycles nor long reply chains
// recurse.
std::vector<int32_t> CollectRelatedAnnots(const AnnotsTables &t, const std::vector<int32_t> &roots) {
    std::vector<int32_t> order;
    std::unordered_set<int32_t> seen;
    std::vector<int32_t> work(roots.rbegin(), roots.rend());
    while (!work.empty()) {
        const int32_t num = work.back();
        work.pop_back();
        if (num <= 0 || !seen.insert(num).second) continue;
        order.push_back(num);
        auto it = t.children.find(num);
        if (it == t.children.end()) continue;
        for (auto c = it->second.rbegin(); c != it->second.rend(); ++c) work.push_back(*c);
    }
    return order;
}

bool KeepRemovedObjects() {
    EngineConfig *config = tavro::GetEngineConfig();
    return config && config->getHostFlag();
}

// Deletes the object an entry names when it is a reference; 1 when deleted.
int DeleteIfObject(tavro::PendingEdits *writer, const PDFValue &v) {
    return v.isReference() ? writer->DeleteObject(v) : 0;
}

// The AP N of an annotation dictionary as stored (a copy).
void RawNormalAppearance(const PDFValue &dict, PDFValue *out) {
    tavro::ScopedValue ap;
    if (dict.isDict()) dict.dictGetResolved("AP", &ap);
    if (ap->isDict())
        ap->getDict()->getRaw("N", out);
    else
        out->initNull();
}

// Drops the entries of Annots that name one of nums, keeping the order of
// the others, in one pass; the number dropped.
int DropEntries(PDFArray *array, const std::unordered_set<int32_t> &nums) {
    const int length = array->getLength();
    int kept = 0;
    for (int i = 0; i < length; ++i) {
        const PDFValue &v = array->at(i);
        if (v.isReference() && nums.count(v.getRefNum())) continue;
        if (kept != i) std::swap(array->at(kept), array->at(i));
        ++kept;
    }
    for (int i = length - 1; i >= kept; --i) array->remove(i);
    return length - kept;
}

// Frees the engine annotations of those objects, in one pass.
void DropEngineAnnots(PageAnnotationList *list, const std::unordered_set<int32_t> &nums) { list->deleteAnnotsOf(nums); }

}  // namespace

int PageAnnotEditor::RemoveAnnot(int index) {
    PageAnnotation *a = GetAnnot(index);
    if (!a || !m_document) return 0;
    DocumentLock docLock(*m_document);
    return DeleteAnnotObject(a);
}

int PageAnnotEditor::DeleteAnnotObject(PageAnnotation *annot) {
    if (!annot || !m_document || !m_writer || !m_document->getCatalog()) return 0;
    const int page = annot->pageNumber;
    DocPage *p = m_document->getCatalog()->getPage(page);
    PageAnnotationList *list = p ? p->getAnnotList(true) : nullptr;
    if (!list) return 0;
    const ObjRef ref = annot->ref;
    int count = 0;
    if (!KeepRemovedObjects()) {
        tavro::ScopedValue dict, image;
        m_document->getXRef()->fetch(ref.num, ref.gen, &dict);
        if (dict->isDict()) dict->getDict()->getRaw("TAVRO_IMAGE", &image);
        count += DeleteIfObject(m_writer, image.get());
    }
    RecordUnlessUnrecorded(annot);  // annot is freed below
    XPDObjBase *annots = GetPageAnnotsArray(page);
    if (!annots) return count;
    count += UnlinkAnnotTree(list, annots, ref.num, ref.gen);
    RemoveEmptyAnnots(page, annots);
    return count;
}

int PageAnnotEditor::UnlinkAnnotTree(PageAnnotationList *list, XPDObjBase *annots, int32_t num, int32_t gen) {
    if (!list || !annots || !annots->value.isArray() || !m_writer) return 0;
    const bool keep = KeepRemovedObjects();
    XRefTable *xref = m_document->getXRef();
    const AnnotsTables tables = ReadAnnotsTables(xref, annots->value);
    const std::vector<int32_t> related = CollectRelatedAnnots(tables, {num});
    int count = 0;
    if (!keep) {
        for (const int32_t n : related) {
            auto g = tables.generations.find(n);
            const ObjRef ref = n == num ? ObjRef{num, gen} : (g != tables.generations.end() ? g->second : ObjRef{n, 0});
            tavro::ScopedValue dict, normal, entry;
            xref->fetch(ref.num, ref.gen, &dict);
            RawNormalAppearance(dict.get(), &normal.get());
            count += DeleteIfObject(m_writer, normal.get());
            entry->initRef(ref.num, ref.gen);
            count += m_writer->DeleteObject(entry.get());
        }
    }
    const std::unordered_set<int32_t> gone(related.begin(), related.end());
    count += DropEntries(annots->value.getArray(), gone);
    DropEngineAnnots(list, gone);
    return count;
}

int PageAnnotEditor::RemoveAnnots(int page, const std::vector<PageAnnotation *> &annots) {
    if (!m_document || !m_writer || !m_document->getCatalog()) return 0;
    DocPage *p = m_document->getCatalog()->getPage(page);
    PageAnnotationList *list = p ? p->getAnnotList(true) : nullptr;
    XPDObjBase *array = list ? GetPageAnnotsArray(page) : nullptr;
    if (!array || !array->value.isArray()) return 0;
    const bool keep = KeepRemovedObjects();
    XRefTable *xref = m_document->getXRef();
    const AnnotsTables tables = ReadAnnotsTables(xref, array->value);
    std::vector<int32_t> roots;
    for (const PageAnnotation *a : annots)
        if (a) roots.push_back(a->ref.num);
    std::unordered_set<int32_t> gone;
    for (const int32_t n : CollectRelatedAnnots(tables, roots)) {
        auto it = tables.positions.find(n);
        if (it == tables.positions.end()) continue;  // not on this page's Annots
        gone.insert(n);
        if (keep) continue;
        const PDFValue &entry = array->value.getArray()->at(it->second.front());
        tavro::ScopedValue dict, normal;
        entry.resolve(xref, &dict);
        RawNormalAppearance(dict.get(), &normal.get());
        DeleteIfObject(m_writer, normal.get());
        m_writer->DeleteObject(entry);
    }
    DropEntries(array->value.getArray(), gone);
    DropEngineAnnots(list, gone);
    RemoveEmptyAnnots(page, array);
    return int(annots.size());
}

int PageAnnotEditor::ReinsertAnnot(int position, int32_t objNum) {
    if (!m_currentList || !m_document || !m_writer || objNum <= 0) return 0;
    DocumentLock docLock(*m_document);
    XRefTable *xref = m_document->getXRef();
    DocCatalog *catalog = m_document->getCatalog();
    const ObjRef *pageRef = catalog ? catalog->getPageRef(m_currentPage) : nullptr;
    if (!pageRef) return 0;
    tavro::ScopedValue ref;
    xref->makeRef(objNum, -1, &ref);
    XPDObjBase *obj = ref->isXPDObj() ? ref->getXPDObj()
                      : ref->isRef()  ? m_writer->EditObject(objNum, ref->getRefGen())
                                      : nullptr;
    if (!obj || !obj->value.isDict()) return 0;
    PDFValue pageLink;
    obj->value.getDict()->set("P", *pageLink.initRef(pageRef->num, pageRef->gen));
    XPDObjBase *annots = GetPageAnnotsArray(m_currentPage);
    if (!annots || !annots->value.isArray()) return 0;
    PDFArray *array = annots->value.getArray();
    PDFValue link;
    array->insert(std::clamp(position, 0, array->getLength()), *link.initXPDObj(obj));
    auto made =
        std::make_unique<PageAnnotation>(m_document, &obj->value, ObjRef{objNum, obj->srcGen}, m_currentPage, false);
    if (!made->isValid()) return 0;
    // Drawn again as the page's list drew it when the file gave no appearance.
    made->buildMissingAppearance(obj->value.getDict());
    const int count = m_currentList->getCount();
    PageAnnotation *annot = m_currentList->addAnnot(position < 0 ? 0 : std::min(position, count), std::move(made));
    if (annot->isSubtype("Widget")) m_currentList->hasWidgets = 1;
    RecordUnlessUnrecorded(annot);
    return objNum;
}

std::vector<int32_t> PageAnnotEditor::CollectRemovedWith(int index) {
    PageAnnotation *target = GetAnnot(index);
    if (!target || !m_document || !m_document->getCatalog()) return {};
    DocumentLock docLock(*m_document);
    const ObjRef *pageRef = m_document->getCatalog()->getPageRef(m_currentPage);
    if (!pageRef) return {};
    XRefTable *xref = m_document->getXRef();
    tavro::ScopedValue pageDict, annots;
    xref->fetch(pageRef->num, pageRef->gen, &pageDict);
    if (!pageDict->isDict()) return {};
    pageDict->dictGetResolved("Annots", &annots);
    std::vector<int32_t> related = CollectRelatedAnnots(ReadAnnotsTables(xref, annots.get()), {target->ref.num});
    if (!related.empty()) related.erase(related.begin());
    return related;
}

int PageAnnotEditor::GetReplies(int index, int32_t *out, int capacity) {
    PageAnnotation *target = GetAnnot(index);
    if (!target || !m_document) return 0;
    DocumentLock docLock(*m_document);
    int count = 0;
    for (int i = 0; i < GetAnnotCount(); ++i) {
        PageAnnotation *a = GetAnnot(i);
        if (!(a->flags & AnnotPlainReply)) continue;
        tavro::ScopedValue dict, irt;
        if (!FetchDict(m_document, a, &dict.get())) continue;
        dict->getDict()->getRaw("IRT", &irt);
        if (!irt->isReference() || irt->getRefNum() != target->ref.num) continue;
        if (out && count < capacity) out[count] = a->ref.num;
        ++count;
    }
    return count;
}

std::vector<PageAnnotation *> PageAnnotEditor::CollectAnnotsOfSubtypes(EngineDocument *doc, int page,
                                                                       const StrHash *subtypes, bool inSet) {
    std::vector<PageAnnotation *> found;
    DocPage *p = doc && doc->getCatalog() && subtypes ? doc->getCatalog()->getPage(page) : nullptr;
    if (!p) return found;
    if (inSet ? !p->findAnnotSubtypeIn(subtypes) : !p->hasAnnotNotIn(subtypes)) return found;
    PageAnnotationList *list = p->getAnnotList(true);
    for (int i = 0; list && i < list->getCount(); ++i) {
        PageAnnotation *a = list->getAnnot(i);
        if (!a->subtype) continue;  // in neither list
        const bool member = subtypes->lookup(a->subtype.get()) != nullptr;
        if (member == inSet) found.push_back(a);
    }
    return found;
}

void PageAnnotEditor::RemoveEmptyAnnots(int page, XPDObjBase *annots) {
    if (!annots->value.isArray() || annots->value.arrayGetLength() > 0) return;
    const ObjRef *pageRef = m_document->getCatalog()->getPageRef(page);
    if (!pageRef) return;
    PDFValue self;
    m_writer->DeleteObject(*self.initXPDObj(annots));
    XPDObjBase *pageObj = m_writer->EditObject(pageRef->num, pageRef->gen);
    if (pageObj && pageObj->value.isDict()) pageObj->value.getDict()->remove("Annots");
    if (DocPage *p = m_document->getCatalog()->getPage(page)) p->setAnnotsValue(nullptr);
}
