// The form model: life cycle, field list queries and entry readers.
#include "forms/CFormModel.h"

#include <cstdlib>
#include <cstring>

#include "content/EngineConfig.h"
#include "core/DynStringPtr.h"
#include "core/PtrList.h"
#include "core/Stream.h"
#include "core/TextString.h"
#include "core/XRefTable.h"
#include "document/CFontManager.h"
#include "document/DocCatalog.h"
#include "document/FormFieldTree.h"
#include "document/PageAnnotation.h"
#include "forms/CFormModelPrivate.h"
#include "forms/FormServices.h"
#include "forms/FormText.h"
#include "forms/WidgetAppearance.h"
#include "platform/base/Utf16.h"
#include "writer/XPDObj.h"
#include "writer/XTavroIncrementalWriter.h"

using tavro::ScopedValue;

namespace {

// An appearance stream this short draws nothing worth keeping.
constexpr int32_t kMinCheckAppearanceLength = 11;

bool FontDictHasEntries(const PDFValue &stream, XRefTable *xref) {
    ScopedValue res, font;
    stream.getStream()->getDict()->getResolved("Resources", &res);
    if (res->isDict()) res->dictGetResolved("Font", &font);
    return font->isDict() && font->getDict()->getLength() > 0;
}

int32_t StreamLength(const PDFValue &stream) {
    ScopedValue len;
    stream.getStream()->getDict()->getResolved("Length", &len);
    return len->isInt() ? len->getInt() : 0;
}

}  // namespace

CFormModel::CFormModel(tavro::FormAnnotService *annotServiceA) : annotService(annotServiceA) {
    if (EngineConfig *config = tavro::GetEngineConfig()) zapfDingbatsPresent = config->getZapfDingbatsUsable() ? 1 : 0;
}

CFormModel::~CFormModel() { Release(); }

void CFormModel::Release() {
    fields.clear();
    tree.reset();
    document = nullptr;
    updateEditor = nullptr;
    writer = nullptr;
}

void CFormModel::collectFields() {
    std::vector<std::unique_ptr<Field>> kept;
    for (int i = 0; tree && i < tree->getCount(); ++i) {
        FormFieldNode *node = tree->getField(i);
        if (!node || node->getWidgetCount() == 0) continue;
        std::unique_ptr<Field> carried;
        for (auto &old : fields)
            if (old && old->node == node) carried = std::move(old);
        if (!carried) {
            carried = std::make_unique<Field>();
            carried->node = node;
            carried->flags = node->getFlags();
            for (int w = 0; w < node->getWidgetCount(); ++w) carried->widgets.push_back(node->getWidget(w));
            carried->generated.assign(carried->widgets.size(), false);
        }
        if (!carried->widgets.empty()) kept.push_back(std::move(carried));
    }
    fields = std::move(kept);
}

int CFormModel::Load(EngineDocument *doc, tavro::FormUpdateEditor *editor) {
    Release();
    document = doc;
    updateEditor = editor;
    writer = editor ? editor->GetWriter() : nullptr;
    if (!doc || !doc->isOk()) return 0;
    tree = std::make_unique<FormFieldTree>(doc);
    // Fields without widgets stay in the file untouched (forms keep hidden
    // data in them); they are only left out of the model.
    collectFields();
    bool needFonts = false;
    for (auto &f : fields)
        needFonts = needFonts || f->node->isType("Tx") || f->node->isType("Ch") || isCheckable(f.get());
    if (needFonts && updateEditor && updateEditor->GetFontManager()) updateEditor->GetFontManager()->AddDefaultFonts();
    for (auto &f : fields) prepareAppearances(f.get());
    return 1;
}

void CFormModel::prepareAppearances(Field *f) {
    XRefTable *xref = document->getXRef();
    const PDFValue *acroForm = document->getCatalog()->getAcroForm();
    ScopedValue fieldDict;
    fetchField(f, &fieldDict);
    if (!fieldDict->isDict()) return;
    const bool combo = f->node->isType("Ch") && (f->flags & tavro::kFfCombo);
    for (size_t m = 0; m < f->widgets.size(); ++m) {
        PageAnnotation *w = f->widgets[m];
        ScopedValue wd;
        xref->fetch(w->getRef().num, w->getRef().gen, &wd);
        if (!wd->isDict()) continue;
        if (combo) {
            ScopedValue current;
            w->appearance.resolve(xref, &current);
            if (current->isStream()) {
                ScopedValue gen;
                current->getStream()->getDict()->getResolved("Generator", &gen);
                if (!gen->isName("TAVRO"))
                    tavro::BuildWidgetAppearance(w, updateEditor, &fieldDict.get(), &wd.get(), acroForm, -1, {});
            }
            continue;
        }
        if (!isCheckable(f)) continue;
        ScopedValue ap, n;
        wd->dictGetResolved("AP", &ap);
        if (ap->isDict()) ap->dictGetResolved("N", &n);
        if (!n->isDict()) continue;
        bool seenOn = false, seenOff = false;
        for (int i = 0; i < n->getDict()->getLength() && !(seenOn && seenOff); ++i) {
            const char *key = n->getDict()->getKey(i);
            ScopedValue raw;
            n->getDict()->getRawAt(i, &raw);
            if (strcmp(key, "Off") != 0) {
                if (seenOn) continue;
                seenOn = true;
                ScopedValue value;
                raw->resolve(xref, &value);
                const bool rebuild = !value->isStream() || StreamLength(value.get()) < kMinCheckAppearanceLength ||
                                     (!zapfDingbatsPresent && FontDictHasEntries(value.get(), xref));
                if (rebuild) {
                    tavro::BuildWidgetAppearance(w, updateEditor, &fieldDict.get(), &wd.get(), acroForm, 1, {});
                    f->generated[m] = true;
                } else {
                    w->onAppearance.clear();
                    raw->copyTo(&w->onAppearance);
                }
            } else {
                seenOff = true;
                w->offAppearance.clear();
                raw->copyTo(&w->offAppearance);
            }
        }
        const tavro::DynStringPtr onName(w->getWidgetState(false));
        const tavro::DynStringPtr as(w->getWidgetState(true));
        const bool on = onName && as && onName->compare(as.get()) == 0;
        if (on && seenOn) {
            w->appearance.clear();
            w->onAppearance.resolve(xref, &w->appearance);
            w->dropAppearanceForm();
        } else if (!on && seenOff) {
            w->appearance.clear();
            w->offAppearance.resolve(xref, &w->appearance);
            w->dropAppearanceForm();
        }
    }
}

CFormModel::Field *CFormModel::field(int n) const {
    return tree && n >= 0 && n < int(fields.size()) ? fields[size_t(n)].get() : nullptr;
}

PageAnnotation *CFormModel::widget(int n, int m) const {
    Field *f = field(n);
    return f && m >= 0 && m < int(f->widgets.size()) ? f->widgets[size_t(m)] : nullptr;
}

PDFValue *CFormModel::fetchField(const Field *f, PDFValue *out) const {
    const ObjRef r = f->node->getRef();
    return document->getXRef()->fetch(r.num, r.gen, out);
}

PDFValue *CFormModel::editField(const Field *f) {
    if (!writer) return nullptr;
    const ObjRef r = f->node->getRef();
    XPDObj *obj = writer->EditObject(r.num, r.gen);
    return obj && obj->value.isDict() ? &obj->value : nullptr;
}

bool CFormModel::canChange() const { return annotService && document && document->isOk() && writer; }

bool CFormModel::isPushButton(const Field *f) const {
    return (f->flags & tavro::kFfPushButton) && !(f->flags & tavro::kFfRadio);
}

bool CFormModel::isCheckable(const Field *f) const { return f->node->isType("Btn") && !isPushButton(f); }

bool CFormModel::isPassword(const Field *f) const { return f->node->isType("Tx") && (f->flags & tavro::kFfPassword); }

int CFormModel::GetFieldCount() const { return tree ? int(fields.size()) : 0; }

const DynString *CFormModel::GetFieldName(int n) const {
    Field *f = field(n);
    return f ? f->node->getFullName() : nullptr;
}

const DynString *CFormModel::GetFieldType(int n) const {
    Field *f = field(n);
    return f ? f->node->getType() : nullptr;
}

int32_t CFormModel::GetFieldFlags(int n) const {
    Field *f = field(n);
    return f ? f->flags : 0;
}

int CFormModel::FindFieldByObjNum(int32_t num) const {
    for (int i = 0; i < GetFieldCount(); ++i)
        if (fields[size_t(i)]->node->getRef().num == num) return i;
    return -1;
}

int CFormModel::FindFieldByWidget(int32_t num) const {
    for (int i = 0; i < GetFieldCount(); ++i)
        if (FindWidgetIndex(i, num) >= 0) return i;
    return -1;
}

int CFormModel::FindFieldByName(const char16_t *name) const {
    if (!name || !tree) return -1;
    const tavro::DynStringPtr wanted(tavro::MakeUcs2TextString(name));
    int found = -1;
    for (int i = 0; i < GetFieldCount() && found < 0; ++i) {
        const DynString *full = fields[size_t(i)]->node->getFullName();
        // Names read from PDFDocEncoding compare through their wide form.
        if (full->compare(wanted.get()) == 0 || tavro::TextStringToU16(full) == name) found = i;
    }
    return found;
}

int CFormModel::GetWidgetCount(int n) const {
    Field *f = field(n);
    return f ? int(f->widgets.size()) : 0;
}

int CFormModel::FindWidgetIndex(int n, int32_t num) const {
    Field *f = field(n);
    for (size_t m = 0; f && m < f->widgets.size(); ++m)
        if (f->widgets[m]->getRef().num == num) return int(m);
    return -1;
}

int CFormModel::GetWidgetPage(int n, int m) const {
    PageAnnotation *w = widget(n, m);
    return w ? w->getPageNumber() : 0;
}

int32_t CFormModel::GetWidgetObjNum(int n, int m) const {
    PageAnnotation *w = widget(n, m);
    return w ? w->getRef().num : 0;
}

LinkAction *CFormModel::GetFieldAction(int n, const char *trigger) const {
    Field *f = field(n);
    return f && trigger ? f->node->getAction(trigger) : nullptr;
}

tavro::DynStringPtr CFormModel::GetFieldValue(int n) {
    Field *f = field(n);
    if (!f) return nullptr;
    if (f->haveSecret) return tavro::DynStringPtr(MakePDFTextString(f->secret.c_str(), nullptr));
    DocLock lock(document);
    ScopedValue dict;
    fetchField(f, &dict);
    return f->node->getValue(&dict.get());
}

tavro::DynStringPtr CFormModel::GetFieldString(int n, const char *key) {
    Field *f = field(n);
    if (!f || !key) return nullptr;
    DocLock lock(document);
    ScopedValue v;
    f->node->lookupEntry(key, &v, 2);
    return v->isName() ? tavro::MakeDynString(v->getName()) : nullptr;
}

double CFormModel::GetFieldNumber(int n, const char *key, double defaultValue) {
    Field *f = field(n);
    if (!f || !key) return defaultValue;
    DocLock lock(document);
    ScopedValue v;
    f->node->lookupEntry(key, &v, 2);
    // Writers print integral reals without a point: an integer is a number too.
    return v->isNumber() ? v->getNum() : defaultValue;
}

int CFormModel::GetFieldBool(int n, const char *key) {
    Field *f = field(n);
    if (!f || !key) return -1;
    DocLock lock(document);
    ScopedValue v;
    f->node->lookupEntry(key, &v, 2);
    return v->isBool() ? (v->getBool() ? 1 : 0) : -1;
}

tavro::DynStringPtr CFormModel::GetScoreFormat(int n) {
    Field *f = field(n);
    if (!f) return nullptr;
    DocLock lock(document);
    ScopedValue v;
    f->node->lookupEntry("TAVROTEST_SCORE_FORMAT", &v, 2);
    return v->isString() ? tavro::CopyDynString(v->getString()) : nullptr;
}

int CFormModel::GetMaxLen(int n) {
    Field *f = field(n);
    if (!f || !f->node->isType("Tx")) return 0;
    DocLock lock(document);
    ScopedValue v;
    f->node->lookupEntry("MaxLen", &v, 1);
    return v->isInt() ? v->getInt() : 0;
}

int CFormModel::GetTopIndex(int n) {
    Field *f = field(n);
    if (!f || !f->node->isType("Ch")) return -1;
    DocLock lock(document);
    ScopedValue dict, v;
    fetchField(f, &dict);
    if (dict->isDict()) dict->dictGetResolved("TI", &v);
    return v->isInt() ? v->getInt() : -1;
}

int CFormModel::GetCalculationOrder(int32_t *numbers, int capacity) {
    if (!tree || !annotService) return 0;
    DocLock lock(document);
    ScopedValue co;
    const PDFValue *acroForm = document->getCatalog()->getAcroForm();
    if (acroForm->isDict()) acroForm->dictGetResolved("CO", &co);
    if (!co->isArray()) return 0;
    int count = 0;
    for (int i = 0; i < co->arrayGetLength(); ++i) {
        ScopedValue e;
        co->arrayGetRaw(i, &e);
        if (!e->isReference()) continue;
        if (numbers && count < capacity) numbers[count] = e->getRefNum();
        ++count;
    }
    return count;
}

int CFormModel::IsFieldHidden(int n) const {
    Field *f = field(n);
    if (!f) return 0;
    for (PageAnnotation *w : f->widgets)
        if (w->flags & tavro::kAnnotHiddenOrNoView) return 1;
    return 0;
}

int CFormModel::IsSignatureSigned(int n) {
    Field *f = field(n);
    if (!f || !f->node->isType("Sig")) return 0;
    DocLock lock(document);
    ScopedValue dict, v;
    fetchField(f, &dict);
    LookupInheritedEntry(&dict.get(), nullptr, "V", &v);
    return v->isDict() ? 1 : 0;
}

tavro::DynStringPtr CFormModel::signatureName(int n, const char *key) {
    Field *f = field(n);
    if (!f || !f->node->isType("Sig")) return nullptr;
    DocLock lock(document);
    ScopedValue dict, v, name;
    fetchField(f, &dict);
    LookupInheritedEntry(&dict.get(), nullptr, "V", &v);
    if (v->isDict()) v->dictGetResolved(key, &name);
    return name->isName() ? tavro::MakeDynString(name->getName()) : nullptr;
}

tavro::DynStringPtr CFormModel::GetSignatureFilter(int n) { return signatureName(n, "Filter"); }

tavro::DynStringPtr CFormModel::GetSignatureSubFilter(int n) { return signatureName(n, "SubFilter"); }

int32_t CFormModel::GetButtonIcon(int n, int, const char *key) {
    PageAnnotation *w = widget(n, 0);
    if (!w || !field(n)->node->isType("Btn") || !key) return 0;
    DocLock lock(document);
    ScopedValue wd, mk, raw;
    document->getXRef()->fetch(w->getRef().num, w->getRef().gen, &wd);
    if (wd->isDict()) wd->dictGetResolved("MK", &mk);
    if (mk->isDict()) mk->dictGetRaw(key, &raw);
    return raw->isReference() ? raw->getRefNum() : 0;
}

int CFormModel::GetLineWidgetInfo(int n, int k, double *a, double *b, double *c, double *d) {
    Field *f = field(n);
    if (!f || !f->node->isType("Ch")) return 0;
    DocLock lock(document);
    ScopedValue dict, dests, item;
    fetchField(f, &dict);
    if (dict->isDict()) dict->dictGetResolved("TAVRO_LINE_DESTS", &dests);
    if (!dests->isArray() || k < 0 || k >= dests->arrayGetLength()) return 0;
    dests->arrayGetResolved(k, &item);
    if (!item->isArray() || item->arrayGetLength() != 4) return 0;
    double v[4];
    for (int i = 0; i < 4; ++i) {
        ScopedValue e;
        item->arrayGetResolved(i, &e);
        if (!e->isNumber()) return 0;
        v[i] = e->getNum();
    }
    *a = v[0], *b = v[1], *c = v[2], *d = v[3];
    return 1;
}

int CFormModel::GetQuizAreas(const char16_t *group, int *out, int capacity) {
    if (!tree || !annotService) return 0;
    const std::string prefix = group && *group ? plat::Utf16ToUtf8(std::u16string(group)) : std::string("TAVROTEST_");
    std::vector<bool> taken(fields.size(), false);
    int count = 0;
    auto take = [&](size_t i) {
        taken[i] = true;
        if (out && count < capacity) out[count] = int(i);
        ++count;
    };
    auto nameOf = [&](size_t i) { return tavro::TextStringToUtf8String(fields[i]->node->getFullName()); };
    int area = -1;
    if (group && *group) {
        std::u16string areaName = std::u16string(group) + u".AREA";
        area = FindFieldByName(areaName.c_str());
    }
    if (area >= 0) {
        for (PageAnnotation *w : fields[size_t(area)]->widgets)
            for (size_t j = 0; j < fields.size(); ++j) {
                if (int(j) == area || taken[j] || nameOf(j).rfind("TAVROTEST_QA_", 0) != 0) continue;
                for (PageAnnotation *k : fields[j]->widgets)
                    if (k->getPageNumber() == w->getPageNumber() && k->rect[0] <= w->rect[2] &&
                        w->rect[0] <= k->rect[2] && k->rect[1] <= w->rect[3] && w->rect[1] <= k->rect[3]) {
                        take(j);
                        break;
                    }
            }
    }
    for (size_t i = 0; i < fields.size(); ++i)
        if (int(i) != area && !taken[i] && nameOf(i).rfind(prefix, 0) == 0) take(i);
    return count;
}

int CFormModel::IsBoxChecked(int n, int m) {
    PageAnnotation *w = widget(n, m);
    if (!w || !field(n)->node->isType("Btn")) return 0;
    DocLock lock(document);
    const tavro::DynStringPtr as(w->getWidgetState(true));
    return as && as->compareCStr("Off") != 0 ? 1 : 0;
}

tavro::DynStringPtr CFormModel::GetWidgetExportValue(int n, int m) {
    PageAnnotation *w = widget(n, m);
    Field *f = field(n);
    if (!w || !f->node->isType("Btn")) return nullptr;
    DocLock lock(document);
    tavro::DynStringPtr onName(w->getWidgetState(false));
    if (!onName) return nullptr;
    if (f->node->getOptionCount() > 0)
        if (tavro::DynStringPtr option = GetOptionExport(n, atoi(onName->getCString()))) return option;
    return onName;
}

int CFormModel::GetCheckStyle(int n, int m) {
    PageAnnotation *w = widget(n, m);
    Field *f = field(n);
    if (!w || !f->node->isType("Btn")) return 0;
    DocLock lock(document);
    const int style = w->getCheckStyle();
    if (style >= 0) return style;
    return (f->flags & tavro::kFfRadio) ? 2 : 1;
}

int CFormModel::GetOptionCount(int n) const {
    Field *f = field(n);
    return f ? f->node->getOptionCount() : 0;
}

namespace {

// Option k of the export (or display) list, a new string or null.
tavro::DynStringPtr OptionText(FormFieldNode *node, int k, bool display) {
    if (k < 0 || k >= node->getOptionCount()) return nullptr;
    return tavro::CopyDynString(display ? node->displayText(k) : node->exportText(k));
}

}  // namespace

tavro::DynStringPtr CFormModel::GetOptionDisplay(int n, int k) const {
    Field *f = field(n);
    return f ? OptionText(f->node, k, true) : nullptr;
}

tavro::DynStringPtr CFormModel::GetOptionExport(int n, int k) const {
    Field *f = field(n);
    return f ? OptionText(f->node, k, false) : nullptr;
}

int CFormModel::GetSelectedIndices(int n, int32_t *indices, int capacity) {
    Field *f = field(n);
    if (!f || !f->node->isType("Ch")) return 0;
    DocLock lock(document);
    ScopedValue dict;
    fetchField(f, &dict);
    return f->node->getSelectedIndices(&dict.get(), capacity > 0 ? indices : nullptr, capacity > 0 ? capacity : 0);
}

int CFormModel::GetSelectedIndex(int n) {
    int32_t first = 0;
    return GetSelectedIndices(n, &first, 1) == 1 ? first : -1;
}
