#include "document/FormFieldTree.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/DynStringPtr.h"
#include "core/PendingEdits.h"
#include "core/PtrList.h"
#include "core/StrHash.h"
#include "core/TextString.h"
#include "core/WideText.h"
#include "core/XPDObjBase.h"
#include "core/XRefTable.h"
#include "document/DocCatalog.h"
#include "document/DocPage.h"
#include "document/EngineDocument.h"
#include "document/FieldName.h"
#include "document/LinkAction.h"
#include "document/PageAnnotation.h"

using tavro::IntValue;
using tavro::StringValue;

namespace {

constexpr int kTableBuckets = 7;

ObjRef RawRef(const PDFValue *raw) { return raw->isReference() ? raw->getRef() : ObjRef{-1, -1}; }

// A value of dict (resolved) when it is a name, else "".
std::string NameEntry(const PDFValue *dict, const char *key) {
    tavro::ScopedValue v;
    if (dict && dict->isDict()) dict->dictGetResolved(key, &v);
    return v->isName() ? v->getName() : "";
}

bool IsTwoStrings(const PDFValue *v) {
    if (!v->isArray() || v->arrayGetLength() != 2) return false;
    tavro::ScopedValue a, b;
    v->arrayGetResolved(0, &a);
    v->arrayGetResolved(1, &b);
    return a->isString() && b->isString();
}

// Integer text within 0..count-1 ("0", "12"), else -1.
int ParseIndex(const DynString *text, int count) {
    const std::string_view s = text->view();
    if (s.empty() || s.size() > 9) return -1;
    int v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return -1;
        v = v * 10 + (c - '0');
    }
    return v < count ? v : -1;
}

// Whether wide text and a text string hold the same characters. The text
// string is decoded (PDFDocEncoding or UTF-16), so that a non-ASCII option
// such as "Caf\xe9" in PDFDocEncoding matches its wide form.
bool SameText(const char16_t *wide, const DynString *text) {
    if (!wide || !text) return false;
    char16_t *decoded = TextStringToWide(text);
    const bool same = decoded && WideStrCompare(wide, decoded) == 0;
    free(decoded);
    return same;
}

// Sets key of a dictionary value, taking over value.
void SetEntry(PDFValue *dict, const char *key, PDFValue value) { dict->getDict()->set(key, value); }

// A new array of raw copies of list's elements (the edited array must not
// change the one read).
void CopyRawElements(const PDFValue *list, XRefTable *xref, PDFValue *out) {
    out->initArray(xref);
    for (int i = 0; i < list->arrayGetLength(); ++i) {
        tavro::ScopedValue raw;
        list->arrayGetRaw(i, &raw);
        out->arrayAppend(raw.release());
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// FormFieldNode

FormFieldNode::FormFieldNode(EngineDocument *docA, tavro::DynStringPtr name, const PDFValue *aaSource,
                             const PDFValue *fieldDict, ObjRef refA, const char *inheritedType, int32_t inheritedFlags,
                             const PDFValue *inheritedOpt)
    : strings(std::make_unique<StrHash>(true, kTableBuckets)), fullName(std::move(name)), doc(docA),
      xref(docA ? docA->getXRef() : nullptr), ref(refA) {
    const std::string ft = NameEntry(fieldDict, "FT");
    type = tavro::MakeDynString(!ft.empty() ? ft.c_str() : inheritedType && *inheritedType ? inheritedType : "UNKNOWN");
    tavro::ScopedValue ff, opt, aa;
    fieldDict->dictGetResolved("Ff", &ff);
    flags = ff->isInt() ? ff->getInt() : inheritedFlags;
    fieldDict->dictGetResolved("Opt", &opt);
    if (opt->isArray() && opt->arrayGetLength() > 0)
        readOptions(&opt.get());
    else if (inheritedOpt)
        readOptions(inheritedOpt);
    aaSource->dictGetResolved("AA", &aa);
    if (!aa->isDict()) return;
    PDFDict *d = aa->getDict();
    for (int i = 0; i < d->getLength(); ++i) {
        const char *key = d->getKey(i);
        tavro::ScopedValue v, raw;
        aa->dictGetResolvedAt(i, &v);
        if (!key || !*key || !v->isDict()) continue;
        aa->dictGetRawAt(i, &raw);
        // A trigger named twice keeps its last action.
        if (tavro::LinkActionPtr a = LinkAction::Parse(doc, &v.get(), &raw.get(), nullptr, 0))
            actions.insert_or_assign(key, std::move(a));
    }
}

FormFieldNode::~FormFieldNode() { DeleteDynStringValues(strings.get()); }

bool FormFieldNode::isType(const char *name) const { return type->compareCStr(name) == 0; }

PageAnnotation *FormFieldNode::getWidget(int i) const {
    return i >= 0 && i < getWidgetCount() ? widgets[size_t(i)] : nullptr;
}

int FormFieldNode::findWidget(ObjRef r) const {
    for (size_t i = 0; i < widgets.size(); ++i)
        if (widgets[i]->getRef() == r) return int(i);
    return -1;
}

PageAnnotation *FormFieldNode::getWidgetByRef(ObjRef r) const { return getWidget(findWidget(r)); }

LinkAction *FormFieldNode::getAction(const char *trigger) const {
    const auto found = actions.find(trigger);
    return found == actions.end() ? nullptr : found->second.get();
}

void FormFieldNode::readOptions(const PDFValue *opt) {
    options.clear();
    optionLayout = 0;
    if (!opt->isArray() || opt->arrayGetLength() == 0) return;
    const int n = opt->arrayGetLength();
    for (int i = 0; i < n && optionLayout != 2; ++i) {
        tavro::ScopedValue e;
        opt->arrayGetResolved(i, &e);
        if (IsTwoStrings(&e.get()))
            optionLayout = 2;
        else if (e->isString())
            optionLayout = 1;
    }
    for (int i = 0; i < n; ++i) {
        tavro::ScopedValue e;
        opt->arrayGetResolved(i, &e);
        if (IsTwoStrings(&e.get())) {
            for (int k = 0; k < 2; ++k) {
                tavro::ScopedValue s;
                e->arrayGetResolved(k, &s);
                options.push_back(tavro::CopyDynString(s->getString()));
            }
        } else if (e->isString()) {
            options.push_back(tavro::CopyDynString(e->getString()));
            if (optionLayout == 2) options.push_back(tavro::CopyDynString(e->getString()));
        }
    }
}

int FormFieldNode::getOptionCount() const {
    return optionLayout == 2 ? int(options.size() / 2) : optionLayout == 1 ? int(options.size()) : 0;
}

const DynString *FormFieldNode::exportText(int i) const {
    if (i < 0 || i >= getOptionCount()) return nullptr;
    return options[size_t(optionLayout == 2 ? 2 * i : i)].get();
}

const DynString *FormFieldNode::displayText(int i) const {
    if (i < 0 || i >= getOptionCount()) return nullptr;
    return options[size_t(optionLayout == 2 ? 2 * i + 1 : i)].get();
}

PDFValue *FormFieldNode::lookupEntry(const char *key, PDFValue *out, int level) {
    tavro::ScopedValue candidate;
    if (!widgets.empty() && widgets[0]->getRef().num != ref.num) {
        for (PageAnnotation *w : widgets) {
            tavro::ScopedValue wd, v;
            xref->fetch(w->getRef().num, w->getRef().gen, &wd);
            if (wd->isDict()) wd->dictGetResolved(key, &v);
            if (!v->isNull() && !v->isNone()) {
                candidate.get() = v.release();
                break;
            }
        }
    }
    tavro::ScopedValue field;
    xref->fetch(ref.num, ref.gen, &field);
    if (!field->isDict()) return out->initNull();
    const PDFValue *acroForm = level >= 2 && doc->getCatalog() ? doc->getCatalog()->getAcroForm() : nullptr;
    LookupInheritedEntry(&field.get(), acroForm, key, out);
    if (out->isNull() && !candidate->isNone()) {
        out->clear();
        *out = candidate.release();
    }
    return out;
}

tavro::DynStringPtr FormFieldNode::getValue(const PDFValue *dict) const {
    tavro::ScopedValue v;
    LookupInheritedEntry(dict, nullptr, "V", &v);
    if (isType("Tx") || isType("Ch") || isType("Pen"))
        return v->isString() ? tavro::CopyDynString(v->getString()) : nullptr;
    if (!isType("Btn") || isPushButton() || !v->isName() || !std::strcmp(v->getName(), "Off")) return nullptr;
    tavro::DynStringPtr text = tavro::MakeDynString(v->getName());
    if (optionLayout == 1) {
        const int index = ParseIndex(text.get(), getOptionCount());
        if (index >= 0) text = tavro::CopyDynString(exportText(index));
    }
    return text;
}

tavro::DynStringPtr FormFieldNode::onStateText(const PageAnnotation *w) const {
    tavro::DynStringPtr state(w->getWidgetState(false));
    if (!state || optionLayout != 1) return state;
    const int index = ParseIndex(state.get(), getOptionCount());
    return index >= 0 ? tavro::CopyDynString(exportText(index)) : nullptr;
}

int FormFieldNode::setValue(PDFValue *dict, const char16_t *text) {
    PDFDict *d = dict->getDict();
    const bool empty = !text || !*text;
    if (isType("Ch")) {
        tavro::ScopedValue v;
        LookupInheritedEntry(dict, nullptr, "V", &v);
        if (!empty && v->isString() && SameText(text, v->getString())) return 1;
        d->remove("V");
        if (text) SetEntry(dict, "V", StringValue(MakePDFTextString(text, nullptr)));
        d->remove("I");
        const int index = empty ? -1 : findOption(text);
        if (index >= 0) {
            PDFValue indices;
            indices.initArray(xref);
            indices.arrayAppend(IntValue(index));
            SetEntry(dict, "I", indices);
        }
        return 1;
    }
    if (isType("Btn")) {
        if (isPushButton()) return 0;
        tavro::DynStringPtr winner;
        for (const PageAnnotation *w : widgets) {
            const tavro::DynStringPtr compared = onStateText(w);
            if (compared && text && SameText(text, compared.get())) {
                winner.reset(w->getWidgetState(false));
                break;
            }
        }
        d->remove("V");
        if (winner && winner->getLength() > 0) {
            PDFValue name;
            name.initName(winner->getCString());
            SetEntry(dict, "V", name);
        }
        return 1;
    }
    if (isType("Tx") || isType("Pen")) {
        d->remove("V");
        if (text) SetEntry(dict, "V", StringValue(MakePDFTextString(text, nullptr)));
        return 1;
    }
    return 0;
}

namespace {

// A text string as wide text, so an option and a value in different
// encodings (PDFDocEncoding, UTF-16) still match.
std::u16string DecodedText(const DynString *text) {
    if (!text) return {};
    std::u16string out(size_t(std::max(DecodePDFTextString(text, nullptr, 0), 0)) + 1, u'\0');
    out.resize(size_t(std::max(DecodePDFTextString(text, out.data(), int(out.size())), 0)));
    return out;
}

}  // namespace

int FormFieldNode::selectedByValue(const PDFValue *dict, int32_t *buffer, int size) const {
    tavro::ScopedValue v;
    LookupInheritedEntry(dict, nullptr, "V", &v);
    std::vector<std::u16string> values;
    if (v->isString()) {
        values.push_back(DecodedText(v->getString()));
    } else if (v->isArray()) {
        // Bounded by the options it can match.
        for (int i = 0; i < v->arrayGetLength() && int(values.size()) < getOptionCount(); ++i) {
            tavro::ScopedValue e;
            v->arrayGetResolved(i, &e);
            if (e->isString()) values.push_back(DecodedText(e->getString()));
        }
    }
    if (values.empty()) return 0;
    // Options in their order, each counted once: by export value, or by the
    // text shown for options without one.
    int n = 0;
    for (int o = 0; o < getOptionCount(); ++o) {
        const std::u16string exported = DecodedText(exportText(o)), shown = DecodedText(displayText(o));
        const bool chosen = std::any_of(values.begin(), values.end(), [&](const std::u16string &value) {
            return value == exported || value == shown;
        });
        if (!chosen) continue;
        if (buffer && n < size) buffer[n] = o;
        ++n;
        if (buffer && n >= size) break;
    }
    return n;
}

int FormFieldNode::getSelectedIndices(const PDFValue *dict, int32_t *buffer, int size) const {
    if (!isType("Ch")) return 0;
    tavro::ScopedValue indices;
    LookupInheritedEntry(dict, nullptr, "I", &indices);
    // Without I the value names the selection.
    if (!indices->isArray()) return selectedByValue(dict, buffer, size);
    const int n = indices->arrayGetLength();
    if (!buffer || size <= 0) return n;
    int i = 0;
    for (; i < n && i < size; ++i) {
        tavro::ScopedValue e;
        indices->arrayGetResolved(i, &e);
        if (e->isInt()) buffer[i] = e->getInt();
    }
    return i;
}

int FormFieldNode::setSelectedIndices(PDFValue *dict, const int32_t *indices, int count, int topIndex) {
    if (!isType("Ch")) return 0;
    PDFDict *d = dict->getDict();
    d->remove("TI");
    if (topIndex >= 0) SetEntry(dict, "TI", IntValue(topIndex));
    d->remove("I");
    d->remove("V");
    if (!indices || count <= 0) return 1;
    PDFValue list;
    list.initArray(xref);
    for (int i = 0; i < count; ++i) list.arrayAppend(IntValue(indices[i]));
    SetEntry(dict, "I", list);
    // The options whose index is the next one given, in option order (so
    // only ascending indices all count).
    std::vector<const DynString *> chosen;
    int next = 0;
    for (int o = 0; o < getOptionCount() && next < count; ++o) {
        if (o == indices[next]) {
            chosen.push_back(exportText(o));
            ++next;
        }
    }
    if (chosen.empty()) return 1;
    if (count == 1) {
        SetEntry(dict, "V", StringValue(DynString::copy(chosen[0])));
        return 1;
    }
    PDFValue values;
    values.initArray(xref);
    for (const DynString *s : chosen) values.arrayAppend(StringValue(DynString::copy(s)));
    SetEntry(dict, "V", values);
    return 1;
}

int FormFieldNode::getOptions(tavro::DynStringList *exports, tavro::DynStringList *displays) const {
    const int n = getOptionCount();
    for (int i = 0; i < n; ++i) {
        if (exports) exports->push_back(tavro::CopyDynString(exportText(i)));
        if (displays) displays->push_back(tavro::CopyDynString(displayText(i)));
    }
    return n;
}

int FormFieldNode::setOptions(PDFValue *dict, const tavro::DynStringList *exports,
                              const tavro::DynStringList *displays) {
    PDFValue opt;
    opt.initArray(xref);
    const int n = exports ? int(exports->size()) : 0;
    for (int i = 0; i < n; ++i) {
        const DynString *e = (*exports)[size_t(i)].get();
        if (displays && size_t(i) < displays->size()) {
            PDFValue pair;
            pair.initArray(xref);
            pair.arrayAppend(StringValue(DynString::copy(e)));
            pair.arrayAppend(StringValue(DynString::copy((*displays)[size_t(i)].get())));
            opt.arrayAppend(pair);
        } else {
            opt.arrayAppend(StringValue(DynString::copy(e)));
        }
    }
    tavro::ScopedValue reread;
    opt.copyTo(&reread);
    SetEntry(dict, "Opt", opt);
    readOptions(&reread.get());
    return n;
}

int FormFieldNode::findOption(const char16_t *text) const {
    if (!text || !*text) return -1;
    for (int i = 0; i < getOptionCount(); ++i)
        if (SameText(text, exportText(i))) return i;
    return -1;
}

// ---------------------------------------------------------------------------
// FormFieldTree

FormFieldTree::FormFieldTree(EngineDocument *docA) : doc(docA) {
    DocCatalog *catalog = doc ? doc->getCatalog() : nullptr;
    const PDFValue *acroForm = catalog ? catalog->getAcroForm() : nullptr;
    if (!acroForm || !acroForm->isDict()) return;
    tavro::ScopedValue list;
    acroForm->dictGetResolved("Fields", &list);
    if (!list->isArray()) return;
    std::set<int32_t> seen;
    const DynString empty;
    XRefTable *xref = doc->getXRef();
    for (int i = 0; i < list->arrayGetLength(); ++i) {
        tavro::ScopedValue raw, dict;
        list->arrayGetRaw(i, &raw);
        ObjRef r = RawRef(&raw.get());
        if (r.num <= 0) continue;
        list->arrayGetResolved(i, &dict);
        // A kid listed here (its parent maybe not) is read, as other
        // readers read it, through the top of its Parent chain.
        std::set<int32_t> chain = {r.num};
        for (int depth = 0; dict->isDict() && depth < tavro::kMaxFieldDepth; ++depth) {
            tavro::ScopedValue parentRaw, parent;
            dict->dictGetRaw("Parent", &parentRaw);
            const ObjRef p = RawRef(&parentRaw.get());
            if (p.num <= 0 || !chain.insert(p.num).second) break;
            parentRaw->resolve(xref, &parent);
            if (!parent->isDict()) break;
            r = p;
            dict.get().clear();
            parent->copyTo(&dict.get());
        }
        if (!seen.insert(r.num).second) continue;
        if (dict->isDict()) addField(&empty, &dict.get(), r, nullptr, nullptr, Inherited{nullptr, 0, nullptr}, 0);
    }
}

FormFieldTree::~FormFieldTree() = default;

FormFieldNode *FormFieldTree::getField(int i) const {
    return i >= 0 && i < getCount() ? fields[size_t(i)].get() : nullptr;
}

void FormFieldTree::addField(const DynString *nameSoFar, const PDFValue *node, ObjRef nodeRef, const PDFValue *parent,
                             const ObjRef *parentRef, Inherited inherited, int depth) {
    if (depth >= tavro::kMaxFieldDepth) return;
    tavro::ScopedValue parentRaw;
    node->dictGetRaw("Parent", &parentRaw);
    const int32_t parentNum = parentRaw->isReference() ? parentRaw->getRefNum() : 0;
    // A node whose Parent disagrees is not really this parent's child; a
    // top-level entry with a parent is reached through that parent.
    if (parentRef ? parentNum != parentRef->num : parentNum > 0) return;

    tavro::DynStringPtr name = tavro::CopyDynString(nameSoFar);
    tavro::ScopedValue t, kids;
    node->dictGetResolved("T", &t);
    const bool partial = t->isString() && tavro::AppendPartialFieldName(name.get(), t->getString());

    node->dictGetResolved("Kids", &kids);
    if (kids->isArray() && kids->arrayGetLength() > 0) {
        const std::string ft = NameEntry(node, "FT");
        Inherited mine = inherited;
        if (!ft.empty()) mine.type = ft.c_str();
        tavro::ScopedValue ff, opt;
        node->dictGetResolved("Ff", &ff);
        if (ff->isInt()) mine.flags = ff->getInt();
        node->dictGetResolved("Opt", &opt);
        if (!opt->isNone() && !opt->isNull()) mine.opt = &opt.get();
        std::set<int32_t> seenKids;
        for (int i = 0; i < kids->arrayGetLength(); ++i) {
            tavro::ScopedValue raw, kid;
            kids->arrayGetRaw(i, &raw);
            const ObjRef kidRef = RawRef(&raw.get());
            if (kidRef.num <= 0 || !seenKids.insert(kidRef.num).second) continue;
            kids->arrayGetResolved(i, &kid);
            if (kid->isDict()) addField(name.get(), &kid.get(), kidRef, node, &nodeRef, mine, depth + 1);
        }
        return;
    }

    // A terminal node: its own field, or a nameless widget of its parent.
    const bool own = partial || !parent;
    const ObjRef fieldRef = own ? nodeRef : *parentRef;
    FormFieldNode *field = getField(findFieldByRef(fieldRef));
    if (!field) {
        fields.push_back(std::make_unique<FormFieldNode>(doc, std::move(name), own ? node : parent, node, fieldRef,
                                                         inherited.type, inherited.flags, inherited.opt));
        field = fields.back().get();
    }
    if (field->findWidget(nodeRef) < 0) registerWidget(field, node, nodeRef);
}

void FormFieldTree::registerWidget(FormFieldNode *field, const PDFValue *node, ObjRef nodeRef) {
    DocCatalog *catalog = doc->getCatalog();
    tavro::ScopedValue p;
    node->dictGetRaw("P", &p);
    int page = p->isReference() ? catalog->findPage(p->getRefNum(), p->getRefGen()) : 0;
    for (int i = 1; page <= 0 && i <= catalog->getPageCount(); ++i) {
        tavro::ScopedValue entry;
        DocPage *dp = catalog->getPage(i);
        if (dp && !dp->findAnnotEntry(nodeRef.num, &entry)->isNull()) page = i;
    }
    DocPage *dp = page > 0 ? catalog->getPage(page) : nullptr;
    PageAnnotationList *list = dp ? dp->getAnnotList(true) : nullptr;
    if (PageAnnotation *w = list ? list->findAnnot(nodeRef) : nullptr) field->addWidget(w);
}

int FormFieldTree::findFieldByRef(ObjRef r) const {
    for (size_t i = 0; i < fields.size(); ++i) {
        const ObjRef f = fields[i]->getRef();
        if (f.num == r.num && (f.gen == r.gen || r.gen <= -2)) return int(i);
    }
    return -1;
}

int FormFieldTree::findFieldByName(const DynString *name) const {
    for (size_t i = 0; i < fields.size(); ++i)
        if (name && fields[i]->getFullName()->compare(name) == 0) return int(i);
    return -1;
}

int FormFieldTree::findFieldOfWidget(ObjRef r) const {
    for (size_t i = 0; i < fields.size(); ++i)
        for (int w = 0; w < fields[i]->getWidgetCount(); ++w)
            if (fields[i]->getWidget(w)->getRef().matches(r)) return int(i);
    return -1;
}

int FormFieldTree::removeField(int i) {
    if (i < 0 || i >= getCount()) return 0;
    fields.erase(fields.begin() + i);
    return 1;
}

bool FormFieldTree::purgeKids(const PDFValue *node, ObjRef nodeRef, int depth, std::set<int32_t> *visited) {
    XRefTable *xref = doc->getXRef();
    tavro::PendingEdits *writer = xref->getWriter();
    tavro::ScopedValue kids;
    node->dictGetResolved("Kids", &kids);
    if (!kids->isArray() || depth >= tavro::kMaxFieldDepth) return false;
    tavro::ScopedValue kept;
    CopyRawElements(&kids.get(), xref, &kept);
    bool changed = false;
    for (int i = kept->arrayGetLength() - 1; i >= 0; --i) {
        tavro::ScopedValue raw, kid;
        kept->arrayGetRaw(i, &raw);
        if (!raw->isReference()) continue;
        kept->arrayGetResolved(i, &kid);
        // A kid listed again (or its own ancestor) is purged once, so
        // repeated kids cannot double the walk at every level.
        if (kid->isDict() && visited->insert(raw->getRefNum()).second)
            purgeKids(&kid.get(), raw->getRef(), depth + 1, visited);
        if (IsObjectNumberFree(xref, raw->getRefNum(), raw->getRefGen())) {
            kept->getArray()->remove(i);
            changed = true;
        }
    }
    if (!writer) return changed;
    const bool emptied = kept->arrayGetLength() == 0;
    if (changed && !emptied) {
        if (XPDObjBase *obj = writer->EditObject(nodeRef.num, nodeRef.gen))
            if (obj->value.isDict()) SetEntry(&obj->value, "Kids", kept.release());
    }
    if (emptied && !IsObjectNumberFree(xref, nodeRef.num, nodeRef.gen)) {
        if (XPDObjBase *obj = writer->EditObject(nodeRef.num, nodeRef.gen)) writer->MarkDeleted(obj);
    }
    return changed;
}

int FormFieldTree::purgeDeletedFields(EngineDocument *document) {
    XRefTable *xref = document ? document->getXRef() : nullptr;
    DocCatalog *catalog = document ? document->getCatalog() : nullptr;
    if (!xref || !catalog || !catalog->getAcroForm()->isDict()) return 0;
    tavro::ScopedValue root;
    xref->fetch(xref->getRootNum(), xref->getRootGen(), &root);
    if (!root->isDict()) return 0;
    tavro::ScopedValue acroForm, acroRaw, list;
    root->dictGetResolved("AcroForm", &acroForm);
    root->dictGetRaw("AcroForm", &acroRaw);
    if (!acroForm->isDict()) return 0;
    acroForm->dictGetResolved("Fields", &list);
    int removed = 0;
    if (list->isArray()) {
        tavro::ScopedValue kept;
        CopyRawElements(&list.get(), xref, &kept);
        std::set<int32_t> visited;
        for (int i = kept->arrayGetLength() - 1; i >= 0; --i) {
            tavro::ScopedValue raw, dict;
            kept->arrayGetRaw(i, &raw);
            if (!raw->isReference()) continue;
            kept->arrayGetResolved(i, &dict);
            if (dict->isDict() && visited.insert(raw->getRefNum()).second)
                purgeKids(&dict.get(), raw->getRef(), 0, &visited);
            if (IsObjectNumberFree(xref, raw->getRefNum(), raw->getRefGen())) {
                kept->getArray()->remove(i);
                ++removed;
            }
        }
        tavro::PendingEdits *writer = xref->getWriter();
        if (removed > 0 && writer) {
            XPDObjBase *obj = nullptr;
            if (acroRaw->isReference()) {
                obj = writer->EditObject(acroRaw->getRefNum(), acroRaw->getRefGen());
            } else if ((obj = writer->NewObject()) != nullptr) {
                obj->value.clear();
                acroForm->copyTo(&obj->value);
                if (XPDObjBase *cat = writer->EditObject(xref->getRootNum(), xref->getRootGen()))
                    if (cat->value.isDict()) {
                        PDFValue ref;
                        ref.initXPDObj(obj);
                        SetEntry(&cat->value, "AcroForm", ref);
                    }
            }
            if (obj && obj->value.isDict()) {
                tavro::ScopedValue copy;
                kept->copyTo(&copy);
                SetEntry(&obj->value, "Fields", copy.release());
            }
            PDFValue *held = catalog->getAcroFormForEdit();
            if (held->isDict()) SetEntry(held, "Fields", kept.release());
        }
    }
    int dropped = 0;
    for (int i = getCount() - 1; i >= 0; --i) {
        const ObjRef r = fields[size_t(i)]->getRef();
        if (IsObjectNumberFree(xref, r.num, r.gen)) {
            removeField(i);
            ++dropped;
        }
    }
    return dropped;
}
