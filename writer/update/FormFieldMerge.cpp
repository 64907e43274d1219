// The fields above copied widgets, copied into the edited document's
// AcroForm: a clashing top-level name gets a "_n" suffix.
#include <cstdlib>
#include <string>
#include <unordered_set>
#include <vector>

#include "core/DynStringPtr.h"
#include "core/EngineError.h"
#include "core/TextString.h"
#include "core/XRefTable.h"
#include "document/DocCatalog.h"
#include "document/EngineDocument.h"
#include "writer/XTavroIncrementalWriter.h"
#include "writer/update/CDocUpdateEditor.h"

using tavro::ScopedValue;

namespace {

// The copy mark of a field value: its table entry, else (a new writer
// object) its own.
int32_t *MarkOf(XRefTable *source, const PDFValue &v) {
    if (v.isRef()) {
        XRefEntry *e = v.getRefNum() > 0 ? source->getEntry(v.getRefNum()) : nullptr;
        return e ? &e->writerNum : nullptr;
    }
    if (v.isXPDObj()) {
        auto *obj = static_cast<XPDObj *>(v.getXPDObj());
        XRefEntry *e = obj->state != xpdNew && obj->srcNum > 0 ? source->getEntry(obj->srcNum) : nullptr;
        return e ? &e->writerNum : &obj->outNum;
    }
    return nullptr;
}

void ClearMark(XRefTable *source, const PDFValue &v) {
    auto *obj = v.isXPDObj() ? static_cast<XPDObj *>(v.getXPDObj()) : nullptr;
    const int32_t num = obj ? (obj->state != xpdNew ? obj->srcNum : 0) : v.getRefNum();
    if (XRefEntry *e = num > 0 ? source->getEntry(num) : nullptr) {
        e->writerNum = e->writerGen = 0;
    } else if (obj) {
        obj->outNum = obj->outGen = 0;
    }
}

// "T" of a field, re-encoded so that equal names compare equal as bytes;
// "" without one.
std::string NameKey(const PDFValue &field) {
    ScopedValue t;
    if (field.isDict()) field.dictGetResolved("T", &t);
    if (!t->isString()) return "";
    char16_t *wide = TextStringToWide(t->getString());
    const tavro::DynStringPtr encoded(MakePDFTextString(wide, nullptr));
    free(wide);
    return encoded->toStdString();
}

bool HasUtf16Mark(const DynString *s) {
    return s->getLength() >= 2 && ((uint8_t(s->getCString()[0]) == 0xFE && uint8_t(s->getCString()[1]) == 0xFF) ||
                                   (uint8_t(s->getCString()[0]) == 0xFF && uint8_t(s->getCString()[1]) == 0xFE));
}

// name + "_k" in the name's own encoding (UTF-16 for a UTF-16 name); a
// name that already ends in "_n" counts on from its stem, so that Name_1
// clashing becomes Name_2 rather than Name_1_1.
DynString *Candidate(const DynString *name, int k) {
    char16_t *wide = TextStringToWide(name);
    std::u16string text(wide);
    free(wide);
    size_t digits = text.size();
    while (digits > 0 && text[digits - 1] >= u'0' && text[digits - 1] <= u'9') --digits;
    if (digits < text.size() && digits > 1 && text[digits - 1] == u'_') text.resize(digits - 1);
    for (char c : "_" + std::to_string(k)) text += char16_t(c);
    return MakePDFTextString(text.c_str(), HasUtf16Mark(name) ? "UCS-2" : nullptr);
}

}  // namespace

namespace {

// A field to merge: above a copied widget, or a copied widget itself.
bool Involved(int32_t mark) { return mark == kFieldMergeMark || IsCopyMark(mark); }

}  // namespace

int CountInvolvedFields(XRefTable *source, const PDFValue &form) {
    ScopedValue fields;
    if (form.isDict()) form.dictGetResolved("Fields", &fields);
    int n = 0;
    for (int i = 0; fields->isArray() && i < fields->arrayGetLength(); ++i) {
        const int32_t *mark = MarkOf(source, fields->getArray()->at(i));
        n += mark && Involved(*mark);
    }
    return n;
}

int FieldNamesDisjoint(XRefTable *source, const PDFValue &sourceForm, const PDFValue &destForm, XRefTable *dest) {
    ScopedValue from, to;
    if (sourceForm.isDict()) sourceForm.dictGetResolved("Fields", &from);
    if (destForm.isDict()) destForm.dictGetResolved("Fields", &to);
    if (!from->isArray() || !to->isArray() || to->arrayGetLength() == 0) return 1;
    std::unordered_set<std::string> names;
    for (int i = 0; i < to->arrayGetLength(); ++i) {
        ScopedValue field;
        to->getArray()->at(i).resolve(dest, &field);
        if (std::string key = NameKey(field.get()); !key.empty()) names.insert(key);
    }
    for (int i = 0; i < from->arrayGetLength(); ++i) {
        const int32_t *mark = MarkOf(source, from->getArray()->at(i));
        if (!mark || !Involved(*mark)) continue;
        ScopedValue field;
        from->getArray()->at(i).resolve(source, &field);
        if (std::string key = NameKey(field.get()); !key.empty() && names.count(key)) return 0;
    }
    return 1;
}

int CDocUpdateEditor::MergeDictEntries(XRefTable *source, PDFDict *from, PDFDict *to, const SkipKeys *skip) {
    if (!from || !to) return 0;
    int count = 0;
    for (int i = 0; i < from->getLength(); ++i) {
        const char *key = from->getKey(i);
        if (skip && skip->count(key)) continue;
        const PDFValue &value = from->getValueAt(i);
        PDFDictEntry *have = to->findEntry(key);
        if (!have || have->value.isNull()) {
            PDFValue copy;
            to->set(key, *CopyObjectDeep(source, value, &copy, skip));
            ++count;
        } else if (have->value.isDict() && value.isDict()) {
            if (MergeDictEntries(source, value.getDict(), have->value.getDict(), skip) > 0) ++count;
        }
    }
    return count;
}

int CDocUpdateEditor::MergeFieldArray(XRefTable *source, PDFArray *from, PDFArray *to, XPDObj *parent,
                                      const SkipKeys *skip) {
    XRefTable *dest = xref();
    struct Task {
        PDFValue kids;   // the source array (owned)
        PDFArray *into;  // top level, or null: the field's Kids
        XPDObj *field;   // whose Kids receive the copies
        XPDObj *parent;
    };
    std::vector<Task> work;
    {
        PDFValue first;
        from->addRef();
        first.initArrayTake(from);
        work.push_back({first, to, nullptr, parent});
    }
    int count = 0;
    // A work list: field trees nest as deep as the file says; a field met
    // again carries the mark of its copy and is only linked.
    while (!work.empty()) {
        Task task = work.back();
        work.pop_back();
        ScopedValue kidsHolder;
        PDFArray *into = task.into;
        if (!into) {
            task.field->value.dictGetResolved("Kids", &kidsHolder);
            if (!kidsHolder->isArray()) kidsHolder->initArray(dest);
            into = kidsHolder->getArray();
        }
        int added = 0;
        PDFArray *elements = task.kids.getArray();
        for (int i = 0; i < elements->getLength(); ++i) {
            const PDFValue &element = elements->at(i);
            int32_t *mark = MarkOf(source, element);
            if (!element.isReference() || !mark || *mark <= 0) continue;
            XPDObj *target = nullptr;
            if (*mark == kFieldMergeMark) {
                ClearMark(source, element);
                ScopedValue field;
                element.resolve(source, &field);
                const std::string name = NameKey(field.get());
                for (int k = 0; !name.empty() && k < into->getLength() && !target; ++k) {
                    ScopedValue existing;
                    into->at(k).resolve(dest, &existing);
                    if (into->at(k).isReference() && existing->isDict() && NameKey(existing.get()) == name)
                        target = writer->GetObject(into->at(k));
                }
                if (target && target->value.isDict() && field->isDict()) {
                    MergeDictEntries(source, field->getDict(), target->value.getDict(), skip);
                } else {
                    PDFValue copy;
                    CopyObjectDeep(source, element, &copy, skip);
                    target = copy.isXPDObj() ? static_cast<XPDObj *>(copy.getXPDObj()) : nullptr;
                    if (!target) continue;
                    if (task.parent && target->value.isDict()) {
                        PDFValue up;
                        target->value.getDict()->set("Parent", *up.initXPDObj(task.parent));
                    }
                    into->append(copy);
                    ++added;
                }
                ScopedValue kids;
                if (field->isDict()) field->dictGetResolved("Kids", &kids);
                if (kids->isArray() && target->value.isDict())
                    work.push_back({kids.release(), nullptr, target, target});
            } else {
                target = MarkedCopy(*mark);
                if (!target) continue;
                if (task.parent && target->value.isDict()) {
                    PDFValue up;
                    target->value.getDict()->set("Parent", *up.initXPDObj(task.parent));
                }
                PDFValue ref;
                into->append(*ref.initXPDObj(target));
                ++added;
            }
            ++count;
        }
        if (!task.into && added > 0) task.field->value.getDict()->set("Kids", kidsHolder.release());
        task.kids.clear();
    }
    return count;
}

int CDocUpdateEditor::MergeFormFields(EngineDocument *source) {
    if (!usableDocument() || !source || !source->isOk()) return 0;
    XRefTable *src = source->getXRef();
    const PDFValue *sourceForm = source->getCatalog()->getAcroForm();
    if (!sourceForm->isDict() || CountInvolvedFields(src, *sourceForm) == 0) return 1;
    const SkipKeys skip = {"Fields", "Parent", "Kids"};
    XPDObj *form = GetAcroFormObject();
    if (!form) return 1;
    MergeDictEntries(src, sourceForm->getDict(), form->value.getDict(), &skip);
    ScopedValue destFields, sourceFields;
    form->value.dictGetResolved("Fields", &destFields);
    if (!destFields->isArray()) {
        destFields.get().clear();
        destFields->initArray(xref());
    }
    sourceForm->dictGetResolved("Fields", &sourceFields);
    if (sourceFields->isArray() && sourceFields->arrayGetLength() > 0) {
        if (FieldNamesDisjoint(src, *sourceForm, form->value, xref())) {
            if (MergeFieldArray(src, sourceFields->getArray(), destFields->getArray(), nullptr, &skip) > 0)
                form->value.getDict()->set("Fields", destFields.release());
        } else {
            PDFValue collected;
            collected.initArray(xref());
            MergeFieldArray(src, sourceFields->getArray(), collected.getArray(), nullptr, &skip);
            std::unordered_set<std::string> taken;
            for (int i = 0; i < destFields->arrayGetLength(); ++i) {
                const PDFValue &element = destFields->getArray()->at(i);
                ScopedValue field;
                element.resolve(xref(), &field);
                if (!element.isReference() || !field->isDict()) continue;
                const std::string key = NameKey(field.get());
                if (key.empty()) {
                    EmitEngineError(errSyntaxWarning, -1, "Field has no title");
                } else {
                    taken.insert(key);
                }
            }
            int appended = 0;
            for (int i = 0; i < collected.arrayGetLength(); ++i) {
                const PDFValue &element = collected.getArray()->at(i);
                if (!element.isXPDObj()) {
                    EmitEngineError(errSyntaxWarning, -1, "Wrong fields array");
                    continue;
                }
                auto *field = static_cast<XPDObj *>(element.getXPDObj());
                ScopedValue t;
                if (field->value.isDict()) field->value.dictGetResolved("T", &t);
                if (!t->isString()) {
                    EmitEngineError(errSyntaxWarning, -1, "Field has no title");
                } else if (taken.count(NameKey(field->value))) {
                    // Each new name joins the taken ones: two copies never
                    // get the same name (their values would merge).
                    for (int k = 1;; ++k) {
                        tavro::DynStringPtr candidate(Candidate(t->getString(), k));
                        PDFValue probe;
                        probe.initDict(xref());
                        probe.getDict()->set("T", *PDFValue().initString(DynString::copy(candidate.get())));
                        const std::string key = NameKey(probe);
                        probe.clear();
                        if (!taken.count(key)) {
                            field->value.getDict()->set("T", *PDFValue().initString(candidate.release()));
                            taken.insert(key);
                            break;
                        }
                    }
                } else {
                    taken.insert(NameKey(field->value));
                }
                PDFValue ref;
                destFields->arrayAppend(*ref.initXPDObj(field));
                ++appended;
            }
            collected.clear();
            if (appended > 0) form->value.getDict()->set("Fields", destFields.release());
        }
    }
    PDFValue *held = document->getCatalog()->getAcroFormForEdit();
    held->clear();
    form->value.copyTo(held);
    return 1;
}

namespace {

// Clears the mark of a field element (a reference or writer object).
void ClearElementMark(XRefTable *source, const PDFValue &element) {
    if (int32_t *mark = MarkOf(source, element); mark && *mark != 0) ClearMark(source, element);
}

}  // namespace

int ClearKidsCopyMarks(XRefTable *source, const PDFValue &field) {
    // A work list over the field tree; a field met again (a cycle through
    // Kids) is not walked twice.
    std::vector<PDFValue> work;
    std::unordered_set<int32_t> seen;
    PDFValue first;
    work.push_back(*field.copyTo(&first));
    while (!work.empty()) {
        PDFValue v = work.back();
        work.pop_back();
        ScopedValue resolved, kids;
        v.resolve(source, &resolved);
        v.clear();
        if (resolved->isDict()) resolved->dictGetResolved("Kids", &kids);
        for (int i = 0; kids->isArray() && i < kids->arrayGetLength(); ++i) {
            const PDFValue &kid = kids->getArray()->at(i);
            if (!kid.isReference()) continue;
            ClearElementMark(source, kid);
            const int32_t num = kid.isRef() ? kid.getRefNum() : static_cast<XPDObj *>(kid.getXPDObj())->srcNum;
            if (!seen.insert(num).second) continue;
            PDFValue next;
            work.push_back(*kid.copyTo(&next));
        }
    }
    return 0;
}

int ClearFieldCopyMarks(XRefTable *source, DocCatalog *catalog) {
    const PDFValue *form = catalog ? catalog->getAcroForm() : nullptr;
    if (!form || !form->isDict()) return 0;
    ScopedValue fields;
    form->dictGetResolved("Fields", &fields);
    for (int i = 0; fields->isArray() && i < fields->arrayGetLength(); ++i) {
        const PDFValue &element = fields->getArray()->at(i);
        if (!element.isReference()) continue;
        ClearElementMark(source, element);
        ClearKidsCopyMarks(source, element);
    }
    return 0;
}
