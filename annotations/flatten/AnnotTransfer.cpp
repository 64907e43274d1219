// FDF export and import of annotations.
#include "annotations/flatten/AnnotTransfer.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <mutex>
#include <string>
#include <unordered_set>

#include "annotations/edit/EditorLocks.h"
#include "annotations/edit/PageAnnotEditor.h"
#include "annotations/flatten/AnnotFlatten.h"
#include "core/DynStringPtr.h"
#include "core/PDFValue.h"
#include "core/XPDObjBase.h"
#include "core/XRefTable.h"
#include "document/DocCatalog.h"
#include "document/DocPage.h"
#include "document/EngineDocument.h"
#include "document/FdfFile.h"
#include "document/PageAnnotation.h"
#include "forms/XKvFDFWriter.h"
#include "writer/XPDObj.h"
#include "writer/XTavroIncrementalWriter.h"
#include "writer/update/CDocUpdateEditor.h"

using tavro::ScopedValue;

namespace {

// Values nest this deep at most in a sound annotation; deeper is damage or
// a loop (through references a copy follows), and the rest is left out.
constexpr int kMaxCopyDepth = 32;
// Markup kinds that travel as FDF.
const char *const kExportedKinds[] = {"Highlight", "Underline", "Squiggly", "StrikeOut", "Ink",   "Circle",   "Square",
                                      "Polygon",   "PolyLine",  "Line",     "Text",      "Caret", "FreeText", "Redact"};
// Keys an import never takes from the FDF record: the links are rebuilt.
const char *const kImportDropped[] = {"Page", "IRT", "Popup", "Parent"};

// The object number a link names, whether the file's reference or a
// writer object of an edit; 0 for anything else.
int32_t LinkNumber(const PDFValue &link) {
    if (link.isRef()) return link.getRefNum();
    if (link.isXPDObj()) return link.getXPDObj()->srcNum;
    return 0;
}

std::string NameOf(const PDFValue &dict) {
    ScopedValue nm;
    if (dict.isDict()) dict.dictGetResolved("NM", &nm);
    return nm->isString() ? std::string(nm->getString()->view()) : std::string();
}

// The FDF form of an annotation: its entries with AP, P, IRT and Popup
// left out and Page counted from 0.
PDFValue FdfCopy(EngineDocument *doc, const PDFValue &dict, XKvFDFWriter *writer, int page) {
    XRefTable *fdf = writer->getParsedTemplate()->getXRef();
    PDFValue copy;
    // References inside an annotation (a border style, rich contents held
    // as an object) are taken in as direct values where they are not
    // streams.
    PDFValue resolved;
    resolved.initDict(doc->getXRef());
    for (int i = 0; i < dict.getDict()->getLength(); ++i) {
        const char *key = dict.getDict()->getKey(i);
        if (!strcmp(key, "IRT") || !strcmp(key, "AP") || !strcmp(key, "P") || !strcmp(key, "Popup") ||
            !strcmp(key, "Parent"))
            continue;
        PDFValue v;
        dict.getDict()->getValueAt(i).resolve(doc->getXRef(), &v);
        resolved.getDict()->set(key, v);
    }
    CopyObjectDeep(resolved, fdf, &copy);
    resolved.clear();
    PDFValue pageNumber;
    copy.getDict()->set("Page", *pageNumber.initInt(page - 1));
    return copy;
}

struct ExportState {
    PageAnnotEditor &editor;
    XKvFDFWriter *writer;
    std::unordered_set<int32_t> done;
    int count = 0;
};

XPDObj *AddToFdf(ExportState &s, PDFValue &copy) {
    XPDObj *obj = s.writer->AddAnnotation(&copy);
    copy.clear();
    if (obj) ++s.count;
    return obj;
}

void SetEntry(XPDObj *obj, const char *key, PDFValue value) {
    if (obj && obj->value.isDict())
        obj->value.getDict()->set(key, value);
    else
        value.clear();
}

void ExportOne(ExportState &s, std::vector<PageAnnotation *> &list, PageAnnotation *a) {
    EngineDocument *doc = s.editor.document();
    ScopedValue dict;
    if (!tavro::FetchDict(doc, a, &dict.get())) return;
    const int page = a->getPageNumber();
    const std::string name = NameOf(dict.get());
    if (!(a->flags & AnnotPlainReply) && s.done.insert(a->ref.num).second) {
        PDFValue copy = FdfCopy(doc, dict.get(), s.writer, page);
        // A review-state reply keeps its link, as the parent's NM.
        ScopedValue parent;
        dict->dictGetResolved("IRT", &parent);
        const std::string parentName = NameOf(parent.get());
        if (!parentName.empty())
            copy.getDict()->set("IRT", tavro::StringValue(parentName.data(), int(parentName.size())));
        XPDObj *exported = AddToFdf(s, copy);
        ScopedValue popupRef, popup, back;
        dict->getDict()->getRaw("Popup", &popupRef);
        if (exported && LinkNumber(popupRef.get()) && s.done.insert(LinkNumber(popupRef.get())).second) {
            popupRef->resolve(doc->getXRef(), &popup);
            ScopedValue subtype;
            if (popup->isDict()) {
                popup->dictGetResolved("Subtype", &subtype);
                popup->getDict()->getRaw("Parent", &back);
            }
            if (subtype->isName("Popup") && LinkNumber(back.get()) == a->ref.num) {
                PDFValue popupCopy = FdfCopy(doc, popup.get(), s.writer, page);
                PDFValue link;
                popupCopy.getDict()->set("Parent", *link.initXPDObj(exported));
                if (XPDObj *p = AddToFdf(s, popupCopy)) SetEntry(exported, "Popup", *link.initXPDObj(p));
            }
        }
    }
    if (name.empty()) return;
    for (PageAnnotation *r : tavro::PageAnnotsOf(doc, page)) {
        if (!(r->flags & AnnotPlainReply) || s.done.count(r->ref.num)) continue;
        ScopedValue rd, irt;
        if (!tavro::FetchDict(doc, r, &rd.get())) continue;
        rd->getDict()->getRaw("IRT", &irt);
        if (LinkNumber(irt.get()) != a->ref.num) continue;
        s.done.insert(r->ref.num);
        PDFValue copy = FdfCopy(doc, rd.get(), s.writer, page);
        copy.getDict()->set("IRT", tavro::StringValue(name.data(), int(name.size())));
        AddToFdf(s, copy);
        // Its own replies follow.
        list.push_back(r);
    }
}

}  // namespace

PDFValue *CopyObjectDeep(const PDFValue &value, XRefTable *target, PDFValue *out, const CopyRefPolicy &ref, int depth) {
    if (depth > kMaxCopyDepth) return out->initNull();
    if (value.isArray()) {
        out->initArray(target);
        for (int i = 0; i < value.arrayGetLength(); ++i) {
            PDFValue e;
            CopyObjectDeep(value.getArray()->at(i), target, &e, ref, depth + 1);
            out->arrayAppend(e);
        }
        return out;
    }
    if (value.isDict()) {
        out->initDict(target);
        PDFDict *from = value.getDict();
        for (int i = 0; i < from->getLength(); ++i) {
            PDFValue e;
            CopyObjectDeep(from->getValueAt(i), target, &e, ref, depth + 1);
            if (e.isNull()) continue;
            out->getDict()->set(from->getKey(i), e);
        }
        return out;
    }
    if (value.isRef()) {
        if (!ref || !ref(value, out, depth)) out->initNull();
        return out;
    }
    if (value.isStream() || value.isXPDObj() || value.isNone()) return out->initNull();
    return value.copyTo(out);
}

int ExportAnnots(PageAnnotEditor &editor, const std::vector<PageAnnotation *> &annots, XKvFDFWriter *writer, int lock) {
    EngineDocument *doc = editor.document();
    if (!doc || !doc->getCatalog() || !writer || !writer->isOk()) return 0;
    std::unique_ptr<tavro::DocumentLock> hold(lock ? new tavro::DocumentLock(*doc) : nullptr);
    ExportState s{editor, writer, {}, 0};
    // The list grows while it is walked; each annotation is taken once.
    std::vector<PageAnnotation *> list = annots;
    for (size_t i = 0; i < list.size(); ++i) ExportOne(s, list, list[i]);
    return s.count;
}

int ExportAnnotsOfTypes(PageAnnotEditor &editor, XKvFDFWriter *writer) {
    EngineDocument *doc = editor.document();
    if (!doc || !doc->getCatalog()) return 0;
    tavro::DocumentLock hold(*doc);
    std::vector<PageAnnotation *> list;
    for (int p = 1; p <= doc->getPageCount(); ++p)
        for (PageAnnotation *a : tavro::PageAnnotsOf(doc, p)) {
            if (a->flags & AnnotPlainReply) continue;
            const char *kind = a->getSubtypeName();
            if (kind && std::any_of(std::begin(kExportedKinds), std::end(kExportedKinds),
                                    [&](const char *k) { return !strcmp(k, kind); }))
                list.push_back(a);
        }
    return ExportAnnots(editor, list, writer, 0);
}

int ExportAllAnnots(PageAnnotEditor &editor, XKvFDFWriter *writer) { return ExportAnnotsOfTypes(editor, writer); }

namespace {

PageAnnotation *FindByName(EngineDocument *doc, int page, const std::string &name, int *index) {
    if (name.empty()) return nullptr;
    const std::vector<PageAnnotation *> list = tavro::PageAnnotsOf(doc, page);
    for (size_t i = 0; i < list.size(); ++i) {
        ScopedValue dict;
        if (tavro::FetchDict(doc, list[i], &dict.get()) && NameOf(dict.get()) == name) {
            if (index) *index = int(i);
            return list[i];
        }
    }
    return nullptr;
}

std::string Text(const DynString *s) { return s ? std::string(s->view()) : std::string(); }
std::string Text(const tavro::DynStringPtr &s) { return Text(s.get()); }

// The record's entries copied into this document: objects the FDF file
// refers to (rich contents, border styles, sounds) become objects here,
// each once.
PDFValue ImportedCopy(CDocUpdateEditor *update, const FdfFile &fdf, const PDFValue &record) {
    CDocUpdateEditor::SkipKeys skip(std::begin(kImportDropped), std::end(kImportDropped));
    PDFValue copy;
    update->CopyObjectDeep(fdf.getXRef(), record, &copy, &skip);
    if (copy.isDict())
        for (const char *key : kImportDropped) copy.getDict()->remove(key);
    return copy;
}

}  // namespace

int ImportAnnot(PageAnnotEditor &editor, const FdfFile &fdf, const FdfAnnot &record, int insertPosition) {
    EngineDocument *doc = editor.document();
    CDocUpdateEditor *update = editor.updateEditor();
    if (!doc || !doc->getCatalog() || !update || !update->GetWriter()) return 0;
    const int page = record.page;
    if (page < 1 || page > doc->getPageCount() || record.num < 0) return 0;
    std::unique_lock<std::recursive_mutex> editing = editor.HoldEditor();
    tavro::DocumentLock hold(*doc);
    ScopedValue dict;
    fdf.getXRef()->fetch(record.num, record.gen, &dict);
    if (!dict->isDict()) return 0;
    XRefTable *xref = doc->getXRef();
    const std::string name = Text(record.name);
    const bool popup = Text(record.subtype) == "Popup";
    std::string parentName;
    if (popup) {
        ScopedValue parent;
        dict->dictGetResolved("Parent", &parent);
        parentName = NameOf(parent.get());
    } else {
        parentName = Text(record.inReplyTo);
    }
    // The annotation this record updates: the same NM, or for a pop-up the
    // pop-up of its parent.
    int index = -1;
    PageAnnotation *target = FindByName(doc, page, name, &index);
    PageAnnotation *parent = parentName.empty() ? nullptr : FindByName(doc, page, parentName, nullptr);
    if (!target && popup && parent) {
        ScopedValue pd, link;
        if (tavro::FetchDict(doc, parent, &pd.get())) pd->getDict()->getRaw("Popup", &link);
        for (PageAnnotation *a : tavro::PageAnnotsOf(doc, page))
            if (LinkNumber(link.get()) && a->ref.num == LinkNumber(link.get())) target = a;
    }
    tavro::AnnotPageSelection selection(editor, page);
    if (!selection.locked()) return 0;
    if (target) {
        XPDObjBase *obj = editor.GetEditableDict(target, true);
        if (!obj || !obj->value.isDict()) return 0;
        PDFValue copy = ImportedCopy(update, fdf, dict.get());
        for (int i = 0; copy.isDict() && i < copy.getDict()->getLength(); ++i) {
            PDFValue v;
            copy.getDict()->getValueAt(i).copyTo(&v);
            obj->value.getDict()->set(copy.getDict()->getKey(i), v);
        }
        copy.clear();
        // The engine's annotation read again from the changed dictionary.
        DocPage *p = doc->getCatalog()->getPage(page);
        PageAnnotationList *list = p ? p->getAnnotList(true) : nullptr;
        const ObjRef ref = target->ref;
        int at = -1;
        for (int i = 0; list && i < list->getCount(); ++i)
            if (list->getAnnot(i) == target) at = i;
        if (at >= 0) {
            auto fresh = std::make_unique<PageAnnotation>(doc, &obj->value, ref, page, false);
            list->deleteAnnot(at);
            list->addAnnot(at, std::move(fresh));
        }
        editor.AddChange(page, 0, 0, 0, 0, 0);
        return ref.num;
    }
    if ((popup || !parentName.empty()) && !parent) return 0;  // its parent is not on the page
    PDFValue copy = ImportedCopy(update, fdf, dict.get());
    if (!copy.isDict()) {
        copy.clear();
        return 0;
    }
    XTavroIncrementalWriter *writer = update->GetWriter();
    if (popup) {
        PDFValue link;
        copy.getDict()->set("Parent", *xref->makeRef(parent->ref.num, parent->ref.gen, &link));
    } else if (!parentName.empty()) {
        PDFValue link;
        copy.getDict()->set("IRT", *xref->makeRef(parent->ref.num, parent->ref.gen, &link));
    }
    XPDObj *obj = writer->NewObject();
    obj->SetValue(copy);
    const int num = editor.ReinsertAnnot(insertPosition < 0 ? INT_MAX : insertPosition, obj->srcNum);
    if (!num) {
        writer->MarkDeleted(obj);
        return 0;
    }
    if (popup) {
        XPDObjBase *p = editor.GetEditableDict(parent, false);
        PDFValue link;
        if (p && p->value.isDict()) p->value.getDict()->set("Popup", *link.initXPDObj(obj));
    }
    return num;
}

int ImportAnnots(PageAnnotEditor &editor, const FdfFile *fdf) {
    EngineDocument *doc = editor.document();
    if (!doc || !doc->getCatalog() || !fdf || !fdf->isOk() || !fdf->getAnnots()) return 0;
    // The editor's lock before the document's, the order of each record's
    // selection; held over all records.
    std::unique_lock<std::recursive_mutex> editing = editor.HoldEditor();
    tavro::DocumentLock hold(*doc);
    const FdfAnnotList &all = *fdf->getAnnots();
    const int pages = doc->getPageCount();
    auto isPopup = [](const FdfAnnot *a) { return Text(a->subtype) == "Popup"; };
    auto isReply = [](const FdfAnnot *a) { return Text(a->subtype) == "Text" && a->inReplyTo; };
    std::vector<const FdfAnnot *> order;
    for (int i = 0; i < all.getCount(); ++i) {
        const FdfAnnot *a = all.getAnnot(i);
        if (a && !isPopup(a) && !isReply(a) && a->page >= 1 && a->page <= pages) order.push_back(a);
    }
    for (int i = 0; i < all.getCount(); ++i)
        if (all.getAnnot(i) && isPopup(all.getAnnot(i))) order.push_back(all.getAnnot(i));
    // Replies after their parents, however deep the thread: each walk of
    // the growing list takes the replies of the entry at hand.
    std::unordered_set<const FdfAnnot *> placed(order.begin(), order.end());
    for (size_t at = 0; at < order.size(); ++at) {
        const std::string parentName = Text(order[at]->name);
        if (parentName.empty()) continue;
        for (int i = 0; i < all.getCount(); ++i) {
            const FdfAnnot *r = all.getAnnot(i);
            if (!r || !isReply(r) || placed.count(r) || Text(r->inReplyTo) != parentName) continue;
            // The first record of that name is the parent.
            const FdfAnnot *first = nullptr;
            for (int k = 0; k < all.getCount() && !first; ++k)
                if (all.getAnnot(k) && Text(all.getAnnot(k)->name) == parentName) first = all.getAnnot(k);
            if (first != order[at]) continue;
            order.push_back(r);
            placed.insert(r);
        }
    }
    int count = 0;
    for (const FdfAnnot *a : order)
        if (ImportAnnot(editor, *fdf, *a, -1) > 0) ++count;
    return count;
}
