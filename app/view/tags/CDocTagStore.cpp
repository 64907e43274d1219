#include "view/tags/CDocTagStore.h"

#include <cstdlib>
#include <mutex>

#include "core/DynStringPtr.h"
#include "core/TextString.h"
#include "core/XRefTable.h"
#include "document/AnnotValues.h"
#include "document/DocCatalog.h"
#include "document/EngineDocument.h"
#include "writer/XPDObj.h"
#include "writer/XTavroIncrementalWriter.h"
#include "writer/update/CDocUpdateEditor.h"

using tavro::ScopedValue;

namespace {

const char *const kArrayKey = "TAVROBookmarks";
const char *const kTagType = "TAVROBookmark";

PDFDict *DictOf(XPDObj *obj) { return obj && obj->value.isDict() ? obj->value.getDict() : nullptr; }

PDFValue ColorArray(XRefTable *xref, double red, double green, double blue) {
    const double rgb[3] = {red, green, blue};
    return tavro::MakeRealArray(xref, rgb, 3);
}

// A reference's value: a pending writer object when the writer holds one,
// else the file's object.
void Resolve(XTavroIncrementalWriter *writer, XRefTable *xref, const PDFValue &raw, PDFValue *out) {
    if (!raw.isReference()) {
        raw.copyTo(out);
        return;
    }
    const ObjRef r = raw.getRef();
    if (writer->HoldsLiveObject(r.num, r.gen))
        writer->GetObjectValue(r.num, r.gen, out);
    else
        xref->fetch(r.num, r.gen, out);
}

}  // namespace

std::u16string TextStringToCString(const DynString *text) {
    if (!text) return {};
    const int units = DecodePDFTextString(text, nullptr, 0);
    std::u16string out(size_t(units) + 1, u'\0');
    DecodePDFTextString(text, out.data(), units + 1);
    out.resize(size_t(units));
    return out;
}

std::u16string TextStringToCString(const std::string &bytes) {
    return TextStringToCString(tavro::MakeDynString(std::string_view(bytes)).get());
}

bool CDocTagStore::IsAttached() const { return document && document->isOk() && writer; }

const CDocTagStore::Entry *CDocTagStore::Get(int index) const {
    return index >= 0 && index < Count() ? &entries[size_t(index)] : nullptr;
}

bool CDocTagStore::Attach(EngineDocument *documentA, CDocUpdateEditor *editorA) {
    entries.clear();
    document = documentA;
    editor = editorA;
    writer = editorA ? editorA->GetWriter() : nullptr;
    if (!document || !document->isOk()) return false;
    if (writer) ReadEntries();
    return true;
}

void CDocTagStore::Clear() {
    entries.clear();
    document = nullptr;
    editor = nullptr;
    writer = nullptr;
}

void CDocTagStore::ReadEntries() {
    XRefTable *xref = document->getXRef();
    const ObjRef root = xref->getRoot();
    ScopedValue rootRef, catalog, raw, array;
    rootRef->initRef(root.num, root.gen);
    Resolve(writer, xref, rootRef.get(), &catalog);
    if (!catalog->isDict()) return;
    catalog->dictGetRaw(kArrayKey, &raw);
    Resolve(writer, xref, raw.get(), &array);
    if (!array->isArray()) return;
    // Bounded by the array's own length.
    for (int i = 0; i < array->arrayGetLength(); ++i) {
        ScopedValue element, dict, page, title, color;
        array->arrayGetRaw(i, &element);
        Entry entry;
        if (element->isReference()) entry.self = element->getRef();
        Resolve(writer, xref, element.get(), &dict);
        if (!dict->isDict() || !dict->isDictOfType(kTagType)) continue;
        dict->dictGetRaw("P", &page);
        if (!page->isReference() || page->getRefNum() <= 0) continue;
        entry.page = page->getRef();
        if (dict->dictGetResolved("T", &title)->isString()) {
            entry.title = title->getString()->toStdString();
            entry.hasTitle = true;
        }
        if (dict->dictGetResolved("C", &color)->isArray() && color->arrayGetLength() >= 3) {
            double *components[] = {&entry.red, &entry.green, &entry.blue};
            for (int c = 0; c < 3; ++c) {
                ScopedValue v;
                if (color->arrayGetResolved(c, &v)->isNumber()) *components[c] = v->getNum();
            }
        }
        entry.position = i;
        entries.push_back(entry);
    }
}

int CDocTagStore::PageOf(const Entry &entry) const {
    if (!IsAttached() || entry.page.num <= 0) return 0;
    const int count = document->getPageCount();
    for (int page = 1; page <= count; ++page) {
        const ObjRef *ref = document->getCatalog()->getPageRef(page);
        if (ref && ref->num == entry.page.num) return page;
    }
    return 0;
}

int CDocTagStore::FindTagByPage(int page) const {
    if (!IsAttached() || page < 1 || page > document->getPageCount()) return -1;
    const ObjRef *ref = document->getCatalog()->getPageRef(page);
    if (!ref) return -1;
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i].page.num == ref->num) return int(i);
    return -1;
}

PDFDict *CDocTagStore::CatalogForWriting() {
    const ObjRef root = document->getXRef()->getRoot();
    return DictOf(writer->EditObject(root.num, root.gen));
}

XPDObj *CDocTagStore::GetTagArray() {
    PDFDict *catalog = CatalogForWriting();
    if (!catalog) return nullptr;
    ScopedValue raw, value;
    catalog->getRaw(kArrayKey, &raw);
    if (raw->isReference()) {
        Resolve(writer, document->getXRef(), raw.get(), &value);
        if (value->isArray()) {
            const ObjRef r = raw->getRef();
            return writer->EditObject(r.num, r.gen);
        }
    }
    ScopedValue array;
    if (raw->isArray())
        raw->copyTo(&array);
    else
        array->initArray(document->getXRef());
    XPDObj *obj = writer->NewObject();
    obj->SetValue(array.release());
    PDFValue ref;
    catalog->set(kArrayKey, *ref.initXPDObj(obj));
    return obj;
}

XPDObj *CDocTagStore::GetTagDict(Entry &entry) {
    if (entry.self.num != 0) return writer->EditObject(entry.self.num, entry.self.gen);
    XPDObj *arrayObj = GetTagArray();
    if (!arrayObj || !arrayObj->value.isArray()) return nullptr;
    PDFArray *array = arrayObj->value.getArray();
    if (entry.position < 0 || entry.position >= array->getLength()) return nullptr;
    ScopedValue copy;
    array->at(entry.position).copyTo(&copy);
    XPDObj *obj = writer->NewObject();
    obj->SetValue(copy.release());
    array->remove(entry.position);
    PDFValue ref;
    array->insert(entry.position, *ref.initXPDObj(obj));
    entry.self = {obj->srcNum, obj->srcGen};
    return obj;
}

int32_t CDocTagStore::AddTag(int page, const char16_t *title, double red, double green, double blue) {
    if (!IsAttached() || FindTagByPage(page) >= 0) return 0;
    // A page outside the document is refused rather than moved to page 1,
    // where the tag would come back on a page the user never tagged.
    if (page < 1 || page > document->getPageCount()) return 0;
    std::lock_guard<EngineDocument> guard(*document);
    const ObjRef *pageRef = document->getCatalog()->getPageRef(page);
    if (!pageRef) return 0;
    XRefTable *xref = document->getXRef();
    PDFValue dict, v;
    dict.initDict(xref);
    dict.getDict()->set("Type", *v.initName(kTagType));
    dict.getDict()->set("P", *PDFValue().initRef(pageRef->num, pageRef->gen));
    if (title) dict.getDict()->set("T", *PDFValue().initString(MakePDFTextString(title, nullptr)));
    if (red >= 0 && green >= 0 && blue >= 0) {
        dict.getDict()->set("C", ColorArray(xref, red, green, blue));
    }
    XPDObj *obj = writer->NewObject();
    obj->SetValue(dict);
    XPDObj *arrayObj = GetTagArray();
    if (!arrayObj || !arrayObj->value.isArray()) {
        writer->DeleteObjectByNumber(obj->srcNum, obj->srcGen);
        return 0;
    }
    PDFValue ref;
    arrayObj->value.getArray()->append(*ref.initXPDObj(obj));
    Entry entry;
    if (title) {
        entry.title = tavro::DynStringPtr(MakePDFTextString(title, nullptr))->toStdString();
        entry.hasTitle = true;
    }
    if (red >= 0 && green >= 0 && blue >= 0) {
        entry.red = red;
        entry.green = green;
        entry.blue = blue;
    }
    entry.self = {obj->srcNum, obj->srcGen};
    entry.page = *pageRef;
    entry.position = arrayObj->value.getArray()->getLength() - 1;
    entries.push_back(entry);
    return obj->srcNum;
}

void CDocTagStore::RemoveElement(size_t index) {
    const Entry removed = entries[index];
    if (XPDObj *arrayObj = GetTagArray(); arrayObj && arrayObj->value.isArray()) {
        PDFArray *array = arrayObj->value.getArray();
        if (removed.position >= 0 && removed.position < array->getLength()) array->remove(removed.position);
    }
    if (removed.self.num != 0 && writer->EditObject(removed.self.num, removed.self.gen))
        writer->DeleteObjectByNumber(removed.self.num, removed.self.gen);
    entries.erase(entries.begin() + long(index));
    for (Entry &e : entries)
        if (e.position > removed.position) --e.position;
}

void CDocTagStore::RemoveTag(int index) {
    if (!IsAttached() || !Get(index)) return;
    std::lock_guard<EngineDocument> guard(*document);
    RemoveElement(size_t(index));
}

bool CDocTagStore::RemoveOrphanTags(bool write) {
    if (!IsAttached()) return false;
    std::lock_guard<EngineDocument> guard(*document);
    for (size_t i = entries.size(); i-- > 0;) {
        if (PageOf(entries[i]) > 0) continue;
        if (write) {
            RemoveElement(i);
        } else {
            entries.erase(entries.begin() + long(i));
        }
    }
    return true;
}

bool CDocTagStore::SetTitle(int index, const char16_t *title) {
    if (!IsAttached() || !Get(index)) return false;
    std::lock_guard<EngineDocument> guard(*document);
    Entry &entry = entries[size_t(index)];
    PDFDict *dict = DictOf(GetTagDict(entry));
    if (!dict) return false;
    DynString *text = MakePDFTextString(title ? title : u"", nullptr);
    entry.title = text->toStdString();
    entry.hasTitle = true;
    dict->set("T", *PDFValue().initString(text));
    return true;
}

bool CDocTagStore::SetColor(int index, double red, double green, double blue) {
    if (!IsAttached() || !Get(index)) return false;
    std::lock_guard<EngineDocument> guard(*document);
    Entry &entry = entries[size_t(index)];
    PDFDict *dict = DictOf(GetTagDict(entry));
    if (!dict) return false;
    dict->remove("C");
    if (red >= 0 && green >= 0 && blue >= 0) {
        dict->set("C", ColorArray(document->getXRef(), red, green, blue));
    }
    entry.red = red;
    entry.green = green;
    entry.blue = blue;
    return true;
}
