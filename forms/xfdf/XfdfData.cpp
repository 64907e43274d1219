#include "xfdf/XfdfData.h"

#include <algorithm>

#include <cstdio>

#include "CFormModel.h"
#include "FormText.h"
#include "annotations/edit/PageAnnotEditor.h"
#include "base/ReplacedFile.h"
#include "base/Utf16.h"
#include "core/DynString.h"
#include "document/PageAnnotation.h"
#include "xml/XMLDoc.h"

namespace {

// The namespace of XFDF documents (ISO 19444-1).
constexpr const char *kXfdfNamespace = "http://ns.adobe.com/xfdf/";
constexpr char16_t kNameSeparator = u'.';

std::string U8(const std::u16string &text) { return plat::Utf16ToUtf8(text); }
std::u16string U16(const std::string &text) { return plat::Utf8ToUtf16(text); }

// Element children of that local name: files with and without the XFDF
// namespace read alike.
std::vector<xmlNodePtr> Children(xmlNodePtr node, const char *name) {
    const std::string local(name);
    return plat::ElementChildren(node, &local);
}

xmlNodePtr FirstChild(xmlNodePtr node, const char *name) {
    const std::vector<xmlNodePtr> found = Children(node, name);
    return found.empty() ? nullptr : found.front();
}

std::u16string Attribute(xmlNodePtr element, const char *name) {
    std::string value;
    return element && plat::GetAttribute(element, name, &value) ? U16(value) : std::u16string();
}

xmlNodePtr Append(xmlDocPtr doc, xmlNodePtr parent, const char *name) {
    xmlNodePtr element = plat::NewElement(doc, name, nullptr);
    return element ? xmlAddChild(parent, element) : nullptr;
}

void SetAttribute(xmlNodePtr element, const char *name, const std::u16string &value) {
    if (element) plat::SetAttribute(element, name, U8(value), nullptr);
}

}  // namespace

// --- field records

CXfdfField::CXfdfField(std::u16string fieldName, std::u16string fieldValue, bool withValue)
    : name(std::move(fieldName)), value(std::move(fieldValue)), hasValue(withValue) {}

CXfdfField *CXfdfField::FindChild(const std::u16string &childName) const {
    for (const std::unique_ptr<CXfdfField> &child : children)
        if (child->name == childName) return child.get();
    return nullptr;
}

CXfdfField *CXfdfField::AddChild(const std::u16string &childName, const std::u16string &childValue, bool withValue) {
    children.push_back(std::make_unique<CXfdfField>(childName, childValue, withValue));
    return children.back().get();
}

int CXfdfField::WriteXml(xmlDocPtr doc, xmlNodePtr parent) const {
    xmlNodePtr field = Append(doc, parent, "field");
    if (!field) return 0;
    SetAttribute(field, "name", name);
    int written = 0;
    // A field with a value and children keeps both, as XFDF allows.
    if (hasValue || children.empty()) {
        if (xmlNodePtr v = Append(doc, field, "value")) {
            plat::SetNodeText(v, U8(value));
            ++written;
        }
    }
    for (const std::unique_ptr<CXfdfField> &child : children) written += child->WriteXml(doc, field);
    return written;
}

int CXfdfFieldList::FromForm(CFormModel &form, const std::unordered_map<int, int> *table, int mode) {
    int added = 0;
    for (int n = 0; n < form.GetFieldCount(); ++n) {
        if (table) {
            const auto it = table->find(n);
            const bool listed = it != table->end() && it->second != 0;
            if (listed != (mode == 0)) continue;
        }
        items.push_back(std::make_unique<CXfdfField>(tavro::TextStringToU16(form.GetFieldName(n)),
                                                     tavro::TextStringToU16(form.GetFieldValue(n).get())));
        ++added;
    }
    return added;
}

int ReadXfdfFields(CXfdfFieldList *list, const std::u16string &prefix, const std::vector<xmlNodePtr> &nodes) {
    int added = 0;
    for (xmlNodePtr node : nodes) {
        if (!plat::IsElement(node)) continue;
        std::u16string full = prefix;
        if (const std::u16string name = Attribute(node, "name"); !name.empty()) {
            if (!full.empty()) full += kNameSeparator;
            full += name;
        }
        const std::vector<xmlNodePtr> inner = Children(node, "field");
        xmlNodePtr value = FirstChild(node, "value");
        // A field with children has a value of its own only when it says so.
        if (inner.empty() || value) {
            list->items.push_back(std::make_unique<CXfdfField>(full, value ? U16(plat::NodeText(value)) : u""));
            ++added;
        }
        if (!inner.empty()) added += ReadXfdfFields(list, full, inner);
    }
    return added;
}

// --- the data set

void CXfdfData::Assign(const std::u16string &fileRef, const std::u16string &originalId,
                       const std::u16string &modifiedId) {
    href = fileRef;
    original = originalId;
    modified = modifiedId;
}

int CXfdfData::ReadDocument(xmlNodePtr root) {
    // Each load fills the data set anew.
    *this = CXfdfData();
    if (!root || plat::NodeName(root) != "xfdf") return 0;
    if (xmlNodePtr f = FirstChild(root, "f")) href = Attribute(f, "href");
    if (xmlNodePtr ids = FirstChild(root, "ids")) {
        original = Attribute(ids, "original");
        modified = Attribute(ids, "modified");
    }
    if (xmlNodePtr list = FirstChild(root, "annots")) {
        annotations = std::make_unique<CXfdfAnnotList>();
        for (xmlNodePtr element : plat::ElementChildren(list))
            if (std::unique_ptr<CXfdfAnnot> record = CXfdfAnnot::FromXml(element); record->valid)
                annotations->Add(std::move(record));
    }
    if (xmlNodePtr list = FirstChild(root, "fields")) {
        fields = std::make_unique<CXfdfFieldList>();
        ReadXfdfFields(fields.get(), u"", plat::ElementChildren(list));
    }
    return (annotations ? int(annotations->size()) : 0) + (fields ? int(fields->size()) : 0);
}

int CXfdfData::Load(const std::u16string &path) {
    CXMLDoc xml;
    plat::XmlDocumentRef doc = xml.LoadFile(path);
    return doc ? ReadDocument(doc->root()) : 0;
}

int CXfdfData::LoadBytes(const std::string &bytes) {
    CXMLDoc xml;
    plat::XmlDocumentRef doc = xml.LoadEncodedString(bytes);
    return doc ? ReadDocument(doc->root()) : 0;
}

int CXfdfData::CollectFields(CFormModel &form, const std::unordered_map<int, int> *table, int mode) {
    fields = std::make_unique<CXfdfFieldList>();
    return fields->FromForm(form, table, mode);
}

int CXfdfData::ApplyFields(CFormModel &form) const {
    if (!fields) return 0;
    int applied = 0;
    for (const std::unique_ptr<CXfdfField> &record : fields->items) {
        const int n = form.FindFieldByName(record->name.c_str());
        if (n >= 0) applied += form.SetFieldValue(n, record->value.c_str());
    }
    return applied;
}

xmlNodePtr CXfdfData::WriteRoot(xmlDocPtr doc) const {
    xmlNodePtr root = plat::NewElement(doc, "xfdf", nullptr);
    if (!root) return nullptr;
    xmlDocSetRootElement(doc, root);
    xmlSetNs(root, xmlNewNs(root, reinterpret_cast<const xmlChar *>(kXfdfNamespace), nullptr));
    xmlNodeSetSpacePreserve(root, 1);
    SetAttribute(Append(doc, root, "f"), "href", href);
    xmlNodePtr ids = Append(doc, root, "ids");
    SetAttribute(ids, "original", original);
    SetAttribute(ids, "modified", modified);
    return root;
}

int CXfdfData::AddFieldByName(const std::u16string &fieldName, const std::u16string &fieldValue, CXfdfField *node) {
    const size_t dot = fieldName.find(kNameSeparator);
    if (dot != std::u16string::npos && dot > 0) {
        const std::u16string head = fieldName.substr(0, dot);
        CXfdfField *child = node->FindChild(head);
        if (!child) child = node->AddChild(head, u"", false);
        return AddFieldByName(fieldName.substr(dot + 1), fieldValue, child);
    }
    CXfdfField *same = node->FindChild(fieldName);
    if (!same) {
        node->AddChild(fieldName, fieldValue, true);
        return 1;
    }
    // a after a.b: the node made for a.b takes a's value.
    if (same->hasValue) return 0;
    same->value = fieldValue;
    same->hasValue = true;
    return 1;
}

int CXfdfData::WriteFields(xmlDocPtr doc, xmlNodePtr fieldsElement) const {
    CXfdfField root(u"", u"", false);
    for (const std::unique_ptr<CXfdfField> &record : fields->items) AddFieldByName(record->name, record->value, &root);
    int written = 0;
    for (const std::unique_ptr<CXfdfField> &child : root.children) written += child->WriteXml(doc, fieldsElement);
    return written;
}

namespace {

// Hidden annotations, plain replies, links and media stay out of exports.
bool Exported(const PageAnnotation *a) { return a && !(a->flags & (AnnotHidden | AnnotPlainReply | AnnotLinkOrMedia)); }

}  // namespace

void CXfdfData::CollectOne(PageAnnotEditor &editor, int index, int page) {
    if (!Exported(editor.GetAnnot(index))) return;
    if (std::unique_ptr<CXfdfAnnot> record = CXfdfAnnot::FromPdf(editor, index, page); record->valid)
        annotations->Add(std::move(record));
}

int CXfdfData::CollectAnnotations(PageAnnotEditor &editor, int pageCount) {
    annotations = std::make_unique<CXfdfAnnotList>();
    for (int page = 1; page <= pageCount; ++page) {
        tavro::AnnotPageSelection selection(editor, page);
        if (!selection.locked()) continue;
        for (int i = 0; i < editor.GetAnnotCount(); ++i) CollectOne(editor, i, page);
    }
    return int(annotations->size());
}

int CXfdfData::CollectSelectedAnnotations(PageAnnotEditor &editor, std::vector<std::pair<int, int32_t>> selection) {
    annotations = std::make_unique<CXfdfAnnotList>();
    std::stable_sort(selection.begin(), selection.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    std::unique_ptr<tavro::AnnotPageSelection> held;
    int current = 0;
    for (const auto &[page, objNum] : selection) {
        if (page != current) {
            held.reset();
            held = std::make_unique<tavro::AnnotPageSelection>(editor, page);
            current = page;
        }
        if (!held->locked()) continue;
        if (const int index = editor.FindAnnotByObjNum(objNum); index >= 0) CollectOne(editor, index, page);
    }
    return int(annotations->size());
}

int CXfdfData::ImportAnnotations(PageAnnotEditor &editor) const {
    int imported = 0;
    if (annotations)
        for (const std::unique_ptr<CXfdfAnnot> &record : annotations->items)
            if (ImportXfdfAnnotation(*record, editor) >= 0) ++imported;
    return imported;
}

std::string CXfdfData::ToXml(bool withAnnotations, bool withFields) const {
    CXMLDoc xml;
    plat::XmlDocumentRef doc = xml.CreateNew(u"UTF-8");
    if (!doc || !doc->raw()) return {};
    xmlNodePtr root = WriteRoot(doc->raw());
    if (!root) return {};
    if (withAnnotations) {
        xmlNodePtr list = Append(doc->raw(), root, "annots");
        if (list && annotations)
            for (const std::unique_ptr<CXfdfAnnot> &record : annotations->items) record->WriteXml(doc->raw(), list);
    }
    if (withFields) {
        xmlNodePtr list = Append(doc->raw(), root, "fields");
        if (list && fields) WriteFields(doc->raw(), list);
    }
    return xml.GetXMLUtf8();
}

int CXfdfData::Save(const std::u16string &path, bool withAnnotations, bool withFields) const {
    const std::string text = ToXml(withAnnotations, withFields);
    if (text.empty()) return 0;
    // Replaced atomically: a failed save leaves the old file whole.
    plat::ReplacedFile file;
    FILE *out = file.Open(U8(path).c_str());
    if (!out) return 0;
    if (std::fwrite(text.data(), 1, text.size(), out) != text.size()) return 0;
    return file.Commit() ? 1 : 0;
}
