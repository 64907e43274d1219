// The form model's structure edits: fields unlinked from the tree, widgets
// removed, fields flattened into page content, and values exported as FDF.
#include <algorithm>
#include <map>

#include "content/EngineConfig.h"
#include "core/DynString.h"
#include "core/XRefTable.h"
#include "document/CFontManager.h"
#include "document/DocCatalog.h"
#include "document/FormFieldTree.h"
#include "document/PageAnnotation.h"
#include "forms/CFormModel.h"
#include "forms/CFormModelPrivate.h"
#include "forms/FormServices.h"
#include "forms/FormText.h"
#include "forms/WidgetAppearance.h"
#include "forms/XKvFDFWriter.h"
#include "writer/XPDObj.h"
#include "writer/XTavroIncrementalWriter.h"

using tavro::ScopedValue;

namespace {

// Removes the first element of array that refers to num; true when found.
bool RemoveRefTo(PDFValue *array, int32_t num) {
    for (int i = 0; i < array->arrayGetLength(); ++i) {
        ScopedValue e;
        array->arrayGetRaw(i, &e);
        if (e->isReference() && e->getRefNum() == num) {
            array->getArray()->remove(i);
            return true;
        }
    }
    return false;
}

// Deepest parent chain unlinked at once (a chain that loops ends here).
constexpr int kMaxUnlinkDepth = 64;

}  // namespace

int CFormModel::UnlinkFieldObject(int32_t num, int32_t gen, const PDFValue *parent) {
    if (!tree || !annotService || !updateEditor || !writer) return 0;
    DocLock lock(document);
    XRefTable *xref = document->getXRef();
    int32_t curNum = num;
    ScopedValue cur;
    if (parent) parent->copyTo(&cur);
    int removed = 0;
    for (int depth = 0; depth < kMaxUnlinkDepth; ++depth) {
        if (!cur->isReference()) {
            XPDObj *acro = updateEditor->GetAcroFormObject();
            if (!acro || !acro->value.isDict()) return removed;
            ScopedValue acroFields;
            acro->value.dictGetResolved("Fields", &acroFields);
            PDFValue kept;
            if (acroFields->isArray()) {
                acroFields->copyTo(&kept);
                RemoveRefTo(&kept, curNum);
            } else {
                kept.initArray(xref);
            }
            acro->value.getDict()->set("Fields", kept);
            PDFValue *held = document->getCatalog()->getAcroFormForEdit();
            held->clear();
            acro->value.copyTo(held);
            return removed + 1;
        }
        const ObjRef parentRef = cur->getRef();
        ScopedValue parentDict, kids;
        cur->resolve(xref, &parentDict);
        if (!parentDict->isDict()) return removed;
        parentDict->dictGetResolved("Kids", &kids);
        if (!kids->isArray()) return removed;
        XPDObj *parentObj = writer->EditObject(parentRef.num, parentRef.gen);
        if (!parentObj) return removed;
        PDFValue shortened;
        kids->copyTo(&shortened);
        RemoveRefTo(&shortened, curNum);
        const bool empty = shortened.arrayGetLength() == 0;
        parentObj->value.getDict()->set("Kids", shortened);
        ++removed;
        if (!empty) return removed;
        // An emptied parent leaves its own parent, and the file unless an
        // undo stack may bring its kids back.
        ScopedValue grand;
        parentObj->value.dictGetRaw("Parent", &grand);
        if (!tavro::GetEngineConfig() || !tavro::GetEngineConfig()->getHostFlag())
            writer->DeleteObjectByNumber(parentRef.num, parentRef.gen);
        curNum = parentRef.num;
        cur.get().clear();
        grand->copyTo(&cur);
    }
    return removed;
}

void CFormModel::dropWidget(PageAnnotation *w) {
    for (size_t i = 0; i < fields.size(); ++i) {
        auto &list = fields[i]->widgets;
        auto it = std::find(list.begin(), list.end(), w);
        if (it == list.end()) continue;
        fields[i]->generated.erase(fields[i]->generated.begin() + (it - list.begin()));
        list.erase(it);
    }
}

int CFormModel::RemoveFieldOfWidget(int32_t widgetNum) {
    if (!tree || !annotService || !updateEditor) return 0;
    DocLock lock(document);
    const int n = FindFieldByWidget(widgetNum);
    if (n < 0) return 0;
    PageAnnotation *w = widget(n, FindWidgetIndex(n, widgetNum));
    ScopedValue wd, parent;
    document->getXRef()->fetch(w->getRef().num, w->getRef().gen, &wd);
    if (wd->isDict()) wd->dictGetRaw("Parent", &parent);
    UnlinkFieldObject(w->getRef().num, w->getRef().gen, parent->isReference() ? &parent.get() : nullptr);
    dropWidget(w);
    if (fields[size_t(n)]->widgets.empty()) fields.erase(fields.begin() + n);
    return annotService->DeleteAnnotObject(w);
}

int CFormModel::flattenPageWidgets(int page, const std::vector<PageAnnotation *> &list) {
    const PDFValue *acroForm = document->getCatalog()->getAcroForm();
    XRefTable *xref = document->getXRef();
    for (PageAnnotation *w : list) {
        // A widget that does not show is not drawn (FlattenAnnots passes it
        // over) and gets no appearance, but it leaves the field tree as it
        // leaves the page: a flattened form keeps no field of a widget on no
        // page.
        const bool shown = !(w->flags & (tavro::kAnnotHiddenOrNoView | tavro::kAnnotSkipFlatten));
        Field *owner = nullptr;
        for (auto &f : fields)
            if (std::find(f->widgets.begin(), f->widgets.end(), w) != f->widgets.end()) owner = f.get();
        if (!owner) continue;
        ScopedValue fd, wd, parent;
        fetchField(owner, &fd);
        xref->fetch(w->getRef().num, w->getRef().gen, &wd);
        if (fd->isDict() && wd->isDict()) {
            bool keep = !shown;
            if (shown && isPushButton(owner) && !w->appearance.isNone() && !w->appearance.isNull()) {
                const int tp = w->getCaptionPosition();
                ScopedValue image;
                wd->dictGetRaw("TAVRO_IMAGE", &image);
                keep = tp >= 2 || (tp == 1 && !image->isReference());
            }
            if (!keep) {
                const size_t m =
                    size_t(std::find(owner->widgets.begin(), owner->widgets.end(), w) - owner->widgets.begin());
                // The page keeps what the widget shows: formatted values
                // as they are displayed, passwords masked.
                tavro::BuildWidgetAppearance(w, updateEditor, &fd.get(), &wd.get(), acroForm, -1,
                                             tavro::ShownWidgetText(w, isPassword(owner), owner->secret));
                owner->generated[m] = false;
            }
            wd->dictGetRaw("Parent", &parent);
        }
        UnlinkFieldObject(w->getRef().num, w->getRef().gen, parent->isReference() ? &parent.get() : nullptr);
        dropWidget(w);
    }
    return annotService->FlattenAnnots(page, list);
}

int CFormModel::FlattenAllFields() {
    CFontManager *fonts = updateEditor ? updateEditor->GetFontManager() : nullptr;
    if (!tree || !fonts || !annotService || !writer) return 0;
    DocLock lock(document);
    // Page content takes all text as Identity-H; the fonts are completed
    // once, after every page.
    tavro::DeferredFonts deferred(fonts, tavro::kIdentityFontMode);
    std::map<int, std::vector<PageAnnotation *>> pages;
    std::vector<int32_t> seen;
    for (auto &f : fields) {
        const bool flattened =
            f->node->isType("Tx") || f->node->isType("Ch") || f->node->isType("Btn") || f->node->isType("Pen");
        if (!flattened) continue;
        for (PageAnnotation *w : f->widgets) {
            if (std::find(seen.begin(), seen.end(), w->getRef().num) != seen.end()) continue;
            seen.push_back(w->getRef().num);
            pages[w->getPageNumber()].push_back(w);
        }
    }
    const int pageCount = document->getCatalog()->getPageCount();
    // Every page is checked before anything is written, so a page that
    // cannot take its widgets leaves the document as it was.
    bool ok = true;
    for (auto &[page, list] : pages)
        if (page >= 1 && page <= pageCount && !annotService->CanFlattenAnnots(page, list)) ok = false;
    for (auto &[page, list] : pages) {
        if (!ok) break;
        if (page < 1 || page > pageCount) continue;
        if (flattenPageWidgets(page, list) < 1) ok = false;
    }
    if (ok) {
        for (auto &[page, list] : pages) {
            if (page < 1 || page > pageCount) continue;
            for (PageAnnotation *w : list) dropWidget(w);
            annotService->RemoveAnnots(page, list);
            annotService->AddChange(page, 0, nullptr);
        }
    }
    if (!pages.empty()) {
        tree->purgeDeletedFields(document);
        collectFields();
    }
    return ok ? 1 : 0;
}

int CFormModel::ExportToFdf(XKvFDFWriter *fdf) {
    if (!tree || !fdf) return 0;
    DocLock lock(document);
    int added = 0;
    for (auto &f : fields) {
        // A password's value never leaves the session.
        if (isPassword(f.get())) continue;
        ScopedValue dict;
        fetchField(f.get(), &dict);
        if (!dict->isDict()) continue;
        const std::u16string wide = tavro::TextStringToU16(f->node->getValue(&dict.get()).get());
        added += fdf->AddField(tavro::TextStringToU16(f->node->getFullName()).c_str(), wide.c_str());
    }
    return added;
}
