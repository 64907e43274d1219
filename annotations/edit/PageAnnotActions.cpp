// The actions of links and widgets: storing an action dictionary as the
// main action or under a trigger of AA, the action builders, and removal.
// An existing action object is overwritten in place, so its number stays.
#include <string>

#include "annotations/edit/EditorLocks.h"
#include "annotations/edit/EditorValues.h"
#include "annotations/edit/PageAnnotEditor.h"
#include "base/Utf16.h"
#include "core/DynString.h"
#include "core/TextString.h"
#include "core/XRefTable.h"
#include "document/AnnotValues.h"
#include "document/DocCatalog.h"
#include "document/EngineDocument.h"
#include "document/PageAnnotation.h"

using tavro::DocumentLock;
using tavro::FetchDict;
using tavro::ObjectOf;
using tavro::RefTo;
using tavro::ScopedValue;

namespace {

bool HasTrigger(const char *trigger) { return trigger && *trigger; }

PDFValue NewAction(XRefTable *xref, const char *kind) {
    PDFValue action;
    action.initDict(xref);
    action.getDict()->set("Type", tavro::NameValue("Action"));
    action.getDict()->set("S", tavro::NameValue(kind));
    return action;
}

// Whether the text needs UTF-16 (it has no PDFDocEncoding form).
bool NeedsUtf16(const DynString *text) {
    const std::string_view v = text->view();
    return v.size() >= 2 &&
           ((uint8_t(v[0]) == 0xFE && uint8_t(v[1]) == 0xFF) || (uint8_t(v[0]) == 0xFF && uint8_t(v[1]) == 0xFE));
}

}  // namespace

int PageAnnotEditor::SetActionDict(PageAnnotation *annot, const char *trigger, PDFValue action) {
    ScopedValue held;
    held.get() = action;
    ScopedValue fetched;
    if (!m_document || !m_writer || !FetchDict(m_document, annot, &fetched.get())) return 0;
    XRefTable *xref = m_document->getXRef();
    XPDObjBase *target = nullptr;
    XPDObjBase *editable = nullptr;
    if (HasTrigger(trigger)) {
        ScopedValue aa, raw;
        fetched->dictGetResolved("AA", &aa);
        if (aa->isDict()) aa->getDict()->getRaw(trigger, &raw);
        target = raw->isReference() ? ObjectOf(m_writer, raw.get()) : nullptr;
        if (!target) {
            editable = m_writer->EditObject(annot->ref.num, annot->ref.gen);
            target = editable && editable->value.isDict() ? m_writer->NewObject() : nullptr;
            if (!target) return 0;
            ScopedValue aaNow, aaRaw;
            editable->value.getDict()->getRaw("AA", &aaRaw);
            // AA held in an object of its own is changed there.
            if (XPDObjBase *aaObj = ObjectOf(m_writer, aaRaw.get()); aaObj && aaObj->value.isDict()) {
                aaObj->value.getDict()->set(trigger, RefTo(target));
            } else {
                editable->value.dictGetResolved("AA", &aaNow);
                PDFValue copy = tavro::CopyOrNewDict(xref, aaNow.get());
                copy.getDict()->set(trigger, RefTo(target));
                editable->value.getDict()->set("AA", copy);
            }
        }
    } else {
        ScopedValue raw;
        fetched->getDict()->getRaw("A", &raw);
        target = raw->isReference() ? ObjectOf(m_writer, raw.get()) : nullptr;
        if (!target || annot->isSubtype("Link")) {
            editable = m_writer->EditObject(annot->ref.num, annot->ref.gen);
            if (!editable || !editable->value.isDict()) return 0;
        }
        if (!target) {
            target = m_writer->NewObject();
            if (!target) return 0;
            editable->value.getDict()->set("A", RefTo(target));
        }
        // A and Dest exclude each other.
        if (annot->isSubtype("Link")) editable->value.getDict()->remove("Dest");
    }
    tavro::SetObjectValue(target, held.release());
    ScopedValue now;
    FetchDict(m_document, annot, &now.get());
    if (now->isDict()) annot->readActions(now->getDict());
    return 1;
}

int PageAnnotEditor::BuildGoToAction(PageAnnotation *annot, int page) {
    DocCatalog *catalog = m_document ? m_document->getCatalog() : nullptr;
    if (!annot || !catalog || catalog->getPageCount() < 1) return 0;
    if (page < 1 || page > catalog->getPageCount()) page = 1;
    catalog->getPage(page);
    const ObjRef *ref = catalog->getPageRef(page);
    if (!ref) return 0;
    XRefTable *xref = m_document->getXRef();
    PDFValue action = NewAction(xref, "GoTo"), dest, pageRef;
    dest.initArray(xref);
    dest.arrayAppend(*pageRef.initRef(ref->num, ref->gen));
    dest.arrayAppend(tavro::NameValue("Fit"));
    action.getDict()->set("D", dest);
    return SetActionDict(annot, nullptr, action);
}

int PageAnnotEditor::BuildUriAction(PageAnnotation *annot, const std::u16string &uri) {
    if (!annot || !m_document) return 0;
    PDFValue action = NewAction(m_document->getXRef(), "URI");
    action.getDict()->set("URI", tavro::TextStringValue(uri));
    return SetActionDict(annot, nullptr, action);
}

int PageAnnotEditor::BuildNamedAction(PageAnnotation *annot, const char *name) {
    if (!annot || !m_document || !name || !*name) return 0;
    PDFValue action = NewAction(m_document->getXRef(), "Named");
    action.getDict()->set("N", tavro::NameValue(name));
    return SetActionDict(annot, nullptr, action);
}

int PageAnnotEditor::BuildRichMediaExecuteAction(PageAnnotation *annot, const std::string &command,
                                                 int32_t targetObjNum) {
    if (!annot || !m_document) return 0;
    XRefTable *xref = m_document->getXRef();
    PDFValue action = NewAction(xref, "RichMediaExecute"), cmd, c, ta;
    cmd.initDict(xref);
    cmd.getDict()->set("C", *c.initString(DynString::fromBytes(command.data(), int(command.size()))));
    action.getDict()->set("CMD", cmd);
    action.getDict()->set("TA", *xref->makeRef(targetObjNum, -1, &ta));
    return SetActionDict(annot, nullptr, action);
}

int PageAnnotEditor::BuildHideAction(PageAnnotation *annot, bool hide, int32_t targetObjNum) {
    if (!annot || !m_document) return 0;
    XRefTable *xref = m_document->getXRef();
    PDFValue action = NewAction(xref, "Hide"), t;
    action.getDict()->set("H", tavro::BoolValue(hide));
    action.getDict()->set("T", *xref->makeRef(targetObjNum, -1, &t));
    return SetActionDict(annot, nullptr, action);
}

int PageAnnotEditor::BuildLaunchAction(PageAnnotation *annot, const std::u16string &file) {
    if (!annot || !m_document || file.empty()) return 0;
    XRefTable *xref = m_document->getXRef();
    PDFValue action = NewAction(xref, "Launch"), spec, f;
    spec.initDict(xref);
    tavro::DynStringPtr text(MakePDFTextString(file.c_str(), nullptr));
    // F is required: a byte string; a name beyond PDFDocEncoding is given
    // in UTF-8 there and as a text string in UF.
    if (NeedsUtf16(text.get())) {
        const std::string bytes = plat::Utf16ToUtf8(file);
        spec.getDict()->set("F", *f.initString(DynString::fromBytes(bytes.data(), int(bytes.size()))));
        PDFValue uf;
        spec.getDict()->set("UF", *uf.initString(text.release()));
    } else {
        spec.getDict()->set("F", *f.initString(text.release()));
    }
    action.getDict()->set("F", spec);
    action.getDict()->set("NewWindow", tavro::BoolValue(true));
    return SetActionDict(annot, nullptr, action);
}

int PageAnnotEditor::BuildRenditionAction(PageAnnotation *annot, const char *trigger, int32_t renditionObjNum,
                                          int32_t screenObjNum, int operation, const std::u16string &script) {
    if (!annot || !m_document) return 0;
    XRefTable *xref = m_document->getXRef();
    PDFValue action = NewAction(xref, "Rendition");
    PDFDict *d = action.getDict();
    if (operation >= 0) d->set("OP", tavro::IntValue(operation));
    PDFValue an, r;
    d->set("AN", *xref->makeRef(screenObjNum > 0 ? screenObjNum : annot->ref.num, -1, &an));
    if (renditionObjNum > 0) d->set("R", *xref->makeRef(renditionObjNum, -1, &r));
    if (!script.empty()) d->set("JS", tavro::TextStringValue(script));
    return SetActionDict(annot, trigger, action);
}

// The index forms take the document lock around the builders.
int PageAnnotEditor::LockedOn(int index, const std::function<int(PageAnnotation *)> &call) {
    PageAnnotation *a = GetAnnot(index);
    if (!a || !m_document) return 0;
    DocumentLock docLock(*m_document);
    return call(a);
}

int PageAnnotEditor::SetGoToAction(int index, int page) {
    return LockedOn(index, [&](PageAnnotation *a) { return BuildGoToAction(a, page); });
}

int PageAnnotEditor::SetUriAction(int index, const std::u16string &uri) {
    return LockedOn(index, [&](PageAnnotation *a) { return BuildUriAction(a, uri); });
}

int PageAnnotEditor::SetNamedAction(int index, const char *name) {
    return LockedOn(index, [&](PageAnnotation *a) { return BuildNamedAction(a, name); });
}

int PageAnnotEditor::SetRichMediaExecuteAction(int index, const std::string &command, int32_t targetObjNum) {
    return LockedOn(index, [&](PageAnnotation *a) { return BuildRichMediaExecuteAction(a, command, targetObjNum); });
}

int PageAnnotEditor::SetHideAction(int index, bool hide, int32_t targetObjNum) {
    return LockedOn(index, [&](PageAnnotation *a) { return BuildHideAction(a, hide, targetObjNum); });
}

int PageAnnotEditor::SetLaunchAction(int index, const std::u16string &file) {
    return LockedOn(index, [&](PageAnnotation *a) { return BuildLaunchAction(a, file); });
}

int PageAnnotEditor::SetRenditionAction(int index, const char *trigger, int32_t renditionObjNum, int32_t screenObjNum,
                                        int operation, const std::u16string &script) {
    return LockedOn(index, [&](PageAnnotation *a) {
        return BuildRenditionAction(a, trigger, renditionObjNum, screenObjNum, operation, script);
    });
}

int PageAnnotEditor::RemoveAction(int index, const char *trigger) {
    return LockedOn(index, [&](PageAnnotation *a) { return RemoveActionOf(a, trigger); });
}

int PageAnnotEditor::RemoveActionOf(PageAnnotation *annot, const char *trigger) {
    ScopedValue fetched;
    if (!m_document || !m_writer || !FetchDict(m_document, annot, &fetched.get())) return 0;
    bool removed = false;
    if (HasTrigger(trigger)) {
        ScopedValue aa, aaRaw;
        fetched->dictGetResolved("AA", &aa);
        if (aa->isDict() && aa->getDict()->hasKey(trigger)) {
            fetched->getDict()->getRaw("AA", &aaRaw);
            if (XPDObjBase *aaObj = ObjectOf(m_writer, aaRaw.get()); aaObj && aaObj->value.isDict()) {
                aaObj->value.getDict()->remove(trigger);
                removed = true;
            } else if (XPDObjBase *obj = GetEditableDict(annot, false); obj && obj->value.isDict()) {
                PDFValue copy = tavro::CopyOrNewDict(m_document->getXRef(), aa.get());
                copy.getDict()->remove(trigger);
                obj->value.getDict()->set("AA", copy);
                removed = true;
            }
        }
    } else if (fetched->getDict()->hasKey("A")) {
        if (XPDObjBase *obj = GetEditableDict(annot, false); obj && obj->value.isDict()) {
            obj->value.getDict()->remove("A");
            removed = true;
        }
    }
    if (!removed) return 0;
    ScopedValue now;
    if (FetchDict(m_document, annot, &now.get())) annot->readActions(now->getDict());
    return 1;
}

const PDFValue *PageAnnotEditor::GetAnnotAction(int index, const char *trigger) const {
    PageAnnotation *a = GetAnnot(index);
    return a ? a->getAction(HasTrigger(trigger) ? trigger : "/") : nullptr;
}
