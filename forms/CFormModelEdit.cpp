// The form model's setters: values, check states, selections, options,
// flags, visibility and button icons.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/DynStringPtr.h"
#include "core/TextString.h"
#include "core/XRefTable.h"
#include "document/AnnotValues.h"
#include "document/DocCatalog.h"
#include "document/FormFieldTree.h"
#include "document/PageAnnotation.h"
#include "forms/CFormModel.h"
#include "forms/CFormModelPrivate.h"
#include "forms/FormServices.h"
#include "forms/FormText.h"
#include "forms/WidgetAppearance.h"
#include "writer/XPDObj.h"
#include "writer/XTavroIncrementalWriter.h"

using tavro::ScopedValue;

void CFormModel::rebuildWidget(Field *f, int m) {
    PageAnnotation *w = f->widgets[size_t(m)];
    PDFValue *wd = annotService->GetEditableDict(w);
    if (!wd) return;
    annotService->RecordAnnotChange(w, false);
    // The field's copy may be the widget's own (a merged field).
    PDFValue *fd = editField(f);
    if (!fd) return;
    if (!tavro::BuildWidgetAppearance(w, updateEditor, fd, wd, document->getCatalog()->getAcroForm(), -1,
                                      tavro::ShownWidgetText(w, isPassword(f), f->secret)))
        return;
    annotService->RefreshWidgetAppearance(w, wd);
    f->generated[size_t(m)] = false;
    annotService->RecordAnnotChange(w, false);
}

void CFormModel::rebuildAll(Field *f) {
    for (size_t m = 0; m < f->widgets.size(); ++m) rebuildWidget(f, int(m));
}

void CFormModel::setWidgetState(Field *f, int m, const char *state) {
    PageAnnotation *w = f->widgets[size_t(m)];
    PDFValue *wd = annotService->GetEditableDict(w);
    if (!wd) return;
    if (f->generated[size_t(m)]) {
        // The file's appearance was unusable: the generated one goes in
        // first, so AS can name its state.
        if (PDFValue *fd = editField(f))
            tavro::BuildWidgetAppearance(w, updateEditor, fd, wd, document->getCatalog()->getAcroForm(), -1, {});
        annotService->RefreshWidgetAppearance(w, wd);
        f->generated[size_t(m)] = false;
    }
    w->setAppearanceState(wd->getDict(), state);
}

bool CFormModel::sameValue(Field *f, const char16_t *text) {
    ScopedValue dict;
    fetchField(f, &dict);
    const tavro::DynStringPtr now = f->node->getValue(&dict.get());
    if (!now || !text) return !now && !text;
    return tavro::TextStringToU16(now.get()) == text;
}

int CFormModel::SetFieldValue(int n, const char16_t *text) {
    Field *f = field(n);
    if (!f || !annotService || !writer) return 0;
    DocLock lock(document);
    int result;
    if (isPassword(f)) {
        // Never stored: the value lives for the session, the file gets no V.
        f->secret = text ? text : u"";
        f->haveSecret = text != nullptr;
        result = 1;
    } else if (f->node->isType("Tx") || f->node->isType("Ch") || f->node->isType("Pen") || isCheckable(f)) {
        // The value the field has already: no edit, nothing to save.
        if (!isCheckable(f) && sameValue(f, text)) return 1;
        PDFValue *fd = editField(f);
        if (!fd) return 0;
        result = f->node->setValue(fd, text);
    } else {
        return 0;
    }
    if (isCheckable(f)) {
        ScopedValue dict, v;
        fetchField(f, &dict);
        LookupInheritedEntry(&dict.get(), nullptr, "V", &v);
        for (size_t m = 0; m < f->widgets.size(); ++m) {
            PageAnnotation *w = f->widgets[m];
            const tavro::DynStringPtr onName(w->getWidgetState(false));
            const tavro::DynStringPtr as(w->getWidgetState(true));
            const bool on =
                v->isName() && strcmp(v->getName(), "Off") != 0 && onName && onName->compareCStr(v->getName()) == 0;
            const char *want = on ? v->getName() : "Off";
            if (!as || as->compareCStr(want) != 0 || f->generated[m]) setWidgetState(f, int(m), want);
            if (!(w->flags & tavro::kAnnotChangedMark)) annotService->RecordAnnotChange(w, false);
        }
    } else if (f->node->isType("Tx") || f->node->isType("Ch")) {
        for (size_t m = 0; m < f->widgets.size(); ++m) {
            if (!text || !*text) f->widgets[m]->setAppearanceValue(nullptr, 0);
            rebuildWidget(f, int(m));
        }
    }
    return result;
}

int CFormModel::SetWidgetDisplayText(int n, int m, const char16_t *text, int mode) {
    PageAnnotation *w = widget(n, m);
    Field *f = field(n);
    if (!w || !annotService || !(f->node->isType("Tx") || f->node->isType("Ch"))) return 0;
    DocLock lock(document);
    const tavro::DynStringPtr shown(text ? MakePDFTextString(text, nullptr) : nullptr);
    w->setAppearanceValue(shown.get(), mode);
    if (annotService->GetEditableDict(w)) rebuildWidget(f, m);
    return 1;
}

int CFormModel::SetValuesByName(const std::vector<std::pair<const DynString *, const DynString *>> &pairs) {
    if (!tree) return 0;
    // The fonts the values use are completed once, after the batch.
    tavro::DeferredFonts deferred(updateEditor ? updateEditor->GetFontManager() : nullptr);
    int found = 0;
    for (const auto &[name, value] : pairs) {
        const int n = FindFieldByName(tavro::TextStringToU16(name).c_str());
        if (n < 0) continue;
        ++found;
        SetFieldValue(n, value ? tavro::TextStringToU16(value).c_str() : nullptr);
    }
    return found;
}

int CFormModel::CheckBox(int n, int m, int on) {
    Field *f = field(n);
    PageAnnotation *w = widget(n, m);
    if (!annotService || !f || !f->node->isType("Btn") || !w) return 0;
    if (isPushButton(f)) return 1;
    if ((f->flags & tavro::kFfRadio) && on <= 0) return 1;
    DocLock lock(document);
    const tavro::DynStringPtr onName(on > 0 ? w->getWidgetState(false) : DynString::fromCStr("Off"));
    PDFValue *fd = editField(f);
    if (!fd) return 0;
    if (onName && onName->getLength() > 0) {
        ScopedValue v;
        LookupInheritedEntry(fd, nullptr, "V", &v);
        if (!v->isName() || onName->compareCStr(v->getName()) != 0)
            fd->getDict()->set("V", tavro::NameValue(onName->getCString()));
    } else if (!onName) {
        fd->getDict()->remove("V");
    }
    for (size_t k = 0; k < f->widgets.size(); ++k) {
        PageAnnotation *other = f->widgets[k];
        const tavro::DynStringPtr otherOn(other->getWidgetState(false));
        const tavro::DynStringPtr as(other->getWidgetState(true));
        const bool match = onName && otherOn && onName->compare(otherOn.get()) == 0;
        const std::string want = match ? onName->getCString() : "Off";
        if (!as || as->compareCStr(want.c_str()) != 0 || f->generated[k]) setWidgetState(f, int(k), want.c_str());
        if (!(other->flags & tavro::kAnnotChangedMark)) annotService->RecordAnnotChange(other, false);
    }
    return 1;
}

int CFormModel::SetButtonIcon(int n, int m, int32_t imageNum, const char *key) {
    PageAnnotation *w = widget(n, m);
    Field *f = field(n);
    if (!w || !canChange() || !f->node->isType("Btn") || !key) return 0;
    DocLock lock(document);
    PDFValue *wd = annotService->GetEditableDict(w);
    if (!wd) return 0;
    wd->getDict()->remove("TAVRO_IMAGE");
    ScopedValue mk;
    wd->dictGetResolved("MK", &mk);
    PDFValue newMk;
    if (mk->isDict())
        mk->copyTo(&newMk);
    else
        newMk.initDict(document->getXRef());
    PDFValue ref;
    document->getXRef()->makeRef(imageNum, -1, &ref);
    newMk.getDict()->set(key, ref);
    wd->getDict()->set("MK", newMk);
    annotService->RecordAnnotChange(w, true);
    return 1;
}

int CFormModel::SetImageFieldImage(int n, int m, int32_t imageNum, const char *sourcePath) {
    (void)sourcePath;
    PageAnnotation *w = widget(n, m);
    Field *f = field(n);
    if (!w || !canChange() || !f->node->isType("Btn") || !isPushButton(f)) return 0;
    DocLock lock(document);
    PDFValue *wd = annotService->GetEditableDict(w);
    if (!wd) return 0;
    constexpr int32_t kIconOnly = 1;
    ScopedValue mk, tp;
    wd->dictGetResolved("MK", &mk);
    if (mk->isDict()) mk->dictGetResolved("TP", &tp);
    if (!tp->isInt() || tp->getInt() == 0) {
        PDFValue newMk;
        if (mk->isDict())
            mk->copyTo(&newMk);
        else
            newMk.initDict(document->getXRef());
        newMk.getDict()->set("TP", tavro::IntValue(kIconOnly));
        wd->getDict()->set("MK", newMk);
    }
    ScopedValue image;
    if (imageNum > 0)
        document->getXRef()->makeRef(imageNum, -1, &image);
    else
        image->initNull();
    const int done = annotService->SetButtonImage(w, image.get());
    // The caption and border again with the model's fonts.
    if (done > 0) rebuildWidget(f, m);
    return done;
}

int32_t CFormModel::ForgetFieldImage(int n, int m) {
    PageAnnotation *w = widget(n, m);
    Field *f = field(n);
    if (!w || !canChange() || !f->node->isType("Btn") || !isPushButton(f)) return 0;
    DocLock lock(document);
    PDFValue *wd = annotService->GetEditableDict(w);
    if (!wd || !wd->isDict()) return 0;
    ScopedValue recorded;
    wd->getDict()->getRaw("TAVRO_IMAGE", &recorded);
    if (!recorded->isReference()) return 0;
    wd->getDict()->remove("TAVRO_IMAGE");
    return recorded->getRefNum();
}

int CFormModel::SetFieldColor(int n, int kind, const double *rgb) {
    Field *f = field(n);
    if (!f || !canChange() || !rgb) return 0;
    for (int c = 0; c < 3; ++c)
        if (!std::isfinite(rgb[c])) return 0;
    // A negative red is no colour.
    const double r = rgb[0] < 0 ? -1 : rgb[0], g = rgb[0] < 0 ? -1 : rgb[1], b = rgb[0] < 0 ? -1 : rgb[2];
    DocLock lock(document);
    int changed = 0;
    for (size_t m = 0; m < f->widgets.size(); ++m) {
        PageAnnotation *w = f->widgets[m];
        PDFValue *wd = annotService->GetEditableDict(w);
        if (!wd) continue;
        if (kind == 1)
            w->setFillColor(wd->getDict(), r, g, b);
        else if (kind == 2)
            w->setFontColor(wd->getDict(), std::max(r, 0.0), std::max(g, 0.0), std::max(b, 0.0));
        else
            w->setStrokeColor(wd->getDict(), r, g, b);
        rebuildWidget(f, int(m));
        changed = 1;
    }
    return changed;
}

bool CFormModel::GetFieldColor(int n, int kind, double *rgb) {
    PageAnnotation *w = widget(n, 0);
    if (!w || !rgb || !document) return false;
    DocLock lock(document);
    ScopedValue dict;
    document->getXRef()->fetch(w->getRef().num, w->getRef().gen, &dict);
    if (!dict->isDict()) return false;
    if (kind == 1) return w->getFillColor(dict->getDict(), &rgb[0], &rgb[1], &rgb[2]);
    if (kind == 2) return w->getFontColor(dict->getDict(), &rgb[0], &rgb[1], &rgb[2]);
    return w->getStrokeColor(dict->getDict(), &rgb[0], &rgb[1], &rgb[2]);
}

int CFormModel::SetSelectedIndices(int n, const int32_t *indices, int count, int topIndex) {
    Field *f = field(n);
    if (!f || !annotService || !f->node->isType("Ch")) return 0;
    DocLock lock(document);
    PDFValue *fd = editField(f);
    if (!fd || !f->node->setSelectedIndices(fd, indices, count, topIndex)) return 0;
    rebuildAll(f);
    return 1;
}

int CFormModel::SetSelectedIndex(int n, int k) {
    const int32_t one = k;
    return k >= 0 ? SetSelectedIndices(n, &one, 1, -1) : SetSelectedIndices(n, nullptr, 0, -1);
}

namespace {
enum OptionEdit { optDelete, optInsert, optSet };
}

int CFormModel::editOptions(int n, int op, int k, const char16_t *display, const char16_t *exportText, int position,
                            int count, const char16_t *const *first, const char16_t *const *second) {
    Field *f = field(n);
    if (!f || !canChange() || !f->node->isType("Ch")) return 0;
    const int optionCount = f->node->getOptionCount();
    // A number outside the list changes nothing.
    if (op == optDelete && (k < 0 || k >= optionCount)) return 0;
    DocLock lock(document);
    PDFValue *fd = editField(f);
    if (!fd) return 0;
    tavro::DynStringList exports, displays;
    bool haveDisplays = false;
    // Pairs when a display text differs from its export text somewhere.
    bool pairs = false;
    for (int i = 0; i < optionCount && !pairs; ++i) {
        const tavro::DynStringPtr e = GetOptionExport(n, i), d = GetOptionDisplay(n, i);
        pairs = e && d && e->compare(d.get()) != 0;
    }
    if (op == optDelete) {
        haveDisplays = pairs;
        f->node->getOptions(&exports, haveDisplays ? &displays : nullptr);
        exports.erase(exports.begin() + k);
        if (haveDisplays) displays.erase(displays.begin() + k);
    } else if (op == optInsert) {
        haveDisplays = exportText || pairs;
        f->node->getOptions(&exports, haveDisplays ? &displays : nullptr);
        tavro::DynStringPtr d(MakePDFTextString(display ? display : u"", nullptr));
        tavro::DynStringPtr e = haveDisplays
                                    ? tavro::DynStringPtr(MakePDFTextString(exportText ? exportText : u"", nullptr))
                                    : std::move(d);
        const bool at = position >= 0 && position < optionCount;
        auto insert = [&](tavro::DynStringList *list, tavro::DynStringPtr s) {
            list->insert(at ? list->begin() + position : list->end(), std::move(s));
        };
        insert(&exports, std::move(e));
        if (haveDisplays) insert(&displays, std::move(d));
    } else {
        haveDisplays = second != nullptr;
        for (int i = 0; i < count && first; ++i) {
            const char16_t *a = first[i] ? first[i] : u"";
            if (haveDisplays) {
                displays.emplace_back(MakePDFTextString(a, nullptr));
                exports.emplace_back(MakePDFTextString(second[i] ? second[i] : a, nullptr));
            } else {
                exports.emplace_back(MakePDFTextString(a, nullptr));
            }
        }
    }
    f->node->setOptions(fd, &exports, haveDisplays ? &displays : nullptr);
    rebuildAll(f);
    return 1;
}

int CFormModel::DeleteOption(int n, int k) {
    return editOptions(n, optDelete, k, nullptr, nullptr, -1, 0, nullptr, nullptr);
}

int CFormModel::InsertOption(int n, const char16_t *display, const char16_t *exportText, int position) {
    return editOptions(n, optInsert, 0, display, exportText, position, 0, nullptr, nullptr);
}

int CFormModel::SetOptions(int n, int count, const char16_t *const *first, const char16_t *const *second) {
    return editOptions(n, optSet, 0, nullptr, nullptr, -1, count, first, second);
}

int CFormModel::SetFieldFlags(int n, int32_t flags) {
    Field *f = field(n);
    if (!f || !canChange()) return 0;
    DocLock lock(document);
    PDFValue *fd = editField(f);
    if (!fd) return 0;
    const int32_t old = f->flags;
    fd->getDict()->set("Ff", tavro::IntValue(flags));
    f->flags = flags;
    const PDFValue *acroForm = document->getCatalog()->getAcroForm();
    for (size_t m = 0; m < f->widgets.size(); ++m) {
        PageAnnotation *w = f->widgets[m];
        if ((old ^ flags) & tavro::kAppearanceFlags) {
            ScopedValue wd;
            document->getXRef()->fetch(w->getRef().num, w->getRef().gen, &wd);
            tavro::BuildWidgetAppearance(w, updateEditor, fd, &wd.get(), acroForm, -1,
                                         tavro::ShownWidgetText(w, isPassword(f), f->secret));
            annotService->RecordAnnotChange(w, false);
        } else if (!(w->flags & tavro::kAnnotNoChangeRecord)) {
            annotService->AddChange(w->getPageNumber(), 2, w->rect);
        }
    }
    return 1;
}

int CFormModel::SetFieldHidden(int n, int hide) {
    Field *f = field(n);
    if (!f || !canChange()) return 0;
    int changed = 0;
    for (PageAnnotation *w : f->widgets) {
        const bool hidden = (w->flags & tavro::kAnnotHiddenOrNoView) != 0;
        if (hidden == (hide != 0)) continue;
        const uint32_t pdfFlags = w->flags & 0xFFF;
        const uint32_t wanted = hide ? (pdfFlags | tavro::kAnnotHidden) : (pdfFlags & ~tavro::kAnnotHiddenOrNoView);
        changed += annotService->SetFlags(w, wanted);
    }
    if (hide) return changed;
    DocLock lock(document);
    ScopedValue fd;
    fetchField(f, &fd);
    for (PageAnnotation *w : f->widgets) {
        if (!w->appearance.isNone() && !w->appearance.isNull()) continue;
        ScopedValue wd;
        document->getXRef()->fetch(w->getRef().num, w->getRef().gen, &wd);
        tavro::BuildWidgetAppearance(w, updateEditor, &fd.get(), &wd.get(), document->getCatalog()->getAcroForm(), -1,
                                     {});
        annotService->RecordAnnotChange(w, false);
    }
    return changed;
}
