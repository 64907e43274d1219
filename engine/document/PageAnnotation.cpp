#include "document/PageAnnotation.h"

#include <algorithm>

#include "core/DynString.h"
#include "core/EngineError.h"
#include "core/XRefTable.h"
#include "document/DictEntries.h"
#include "document/EngineDocument.h"

namespace {

// Longest Parent chain followed for inherited entries.
constexpr int kMaxParentChain = 64;

}  // namespace

PDFValue *LookupInheritedEntry(const PDFValue *dict, const PDFValue *fallback, const char *key, PDFValue *out) {
    tavro::ScopedValue current;
    if (dict && dict->isDict()) dict->copyTo(&current);
    for (int depth = 0; current->isDict() && depth < kMaxParentChain; ++depth) {
        current->dictGetResolved(key, out);
        if (!out->isNull() && !out->isNone()) return out;
        out->clear();
        tavro::ScopedValue parent;
        current->dictGetResolved("Parent", &parent);
        current->clear();
        current.get() = parent.release();
    }
    if (fallback && fallback->isDict()) return LookupInheritedEntry(fallback, nullptr, key, out);
    return out->initNull();
}

PageAnnotation::PageAnnotation(EngineDocument *docA, const PDFValue *dict, ObjRef refA, int page, bool)
    : doc(docA), xref(docA ? docA->getXRef() : nullptr), ref(refA), pageNumber(page) {
    tavro::ScopedValue st, f, as, ap, subj, toggle;
    dict->dictGetResolved("Subtype", &st);
    if (st->isName()) {
        subtype = DynString::fromCStr(st->getName());
    } else {
        valid = 0;
        EmitEngineError(errSyntaxError, -1, "Missing 'Subtype' entry in annotation dictionary");
    }
    if (!tavro::ReadRectEntry(dict, "Rect", rect)) {
        EmitEngineError(errSyntaxError, -1, "Bad bounding box for annotation");
        valid = 0;
    }
    dict->dictGetResolved("F", &f);
    flags = f->isInt() ? uint32_t(f->getInt()) : 0;
    dict->dictGetResolved("AS", &as);
    dict->dictGetResolved("AP", &ap);
    if (as->isName()) {
        appearanceState = DynString::fromCStr(as->getName());
    } else if (ap->isDict()) {
        tavro::ScopedValue n;
        ap->dictGetResolved("N", &n);
        if (n->isDict() && n->getDict()->getLength() == 1)
            appearanceState = DynString::fromCStr(n->getDict()->getKey(0));
    }
    if (!appearanceState) appearanceState = DynString::fromCStr("Off");
    if (valid) {
        tavro::ScopedValue irt, state, name;
        dict->dictGetRaw("IRT", &irt);
        const bool reply = !irt->isNone() && !irt->isNull();
        if (isSubtype("Popup")) flags |= AnnotSuppressed;
        if (isSubtype("Text") && reply) {
            flags |= AnnotSuppressed;
            dict->dictGetResolved("State", &state);
            if (!state->isString()) flags |= AnnotPlainReply;
        }
        if (isSubtype("Link") || isSubtype("Screen") || isSubtype("Movie") || isSubtype("RichMedia"))
            flags |= AnnotLinkOrMedia;
        dict->dictGetRaw("Name", &name);
        if (isSubtype("Stamp") && name->isName("Tavro_Link_Background")) flags |= AnnotLinkOrMedia;
    }
    dict->dictGetResolved("Subj", &subj);
    dict->dictGetResolved("TAVRO_TOGGLELAYER.ACTION", &toggle);
    if ((subj->isString() && subj->getString()->view() == "TEST.TOGGLELAYER") || toggle->isName())
        flags |= AnnotToggleLayer;
}

PageAnnotation::~PageAnnotation() {
    DeleteDynString(subtype);
    DeleteDynString(appearanceState);
}

bool PageAnnotation::isSubtype(const char *name) const { return subtype && subtype->compareCStr(name) == 0; }

DynString *PageAnnotation::getWidgetState(bool onState) const {
    if (!isSubtype("Widget") || !xref) return nullptr;
    tavro::ScopedValue dict;
    xref->fetch(ref.num, ref.gen, &dict);
    if (!dict->isDict()) return nullptr;
    if (onState) {
        tavro::ScopedValue as;
        dict->dictGetResolved("AS", &as);
        return as->isName() ? DynString::fromCStr(as->getName()) : nullptr;
    }
    tavro::ScopedValue ap, n;
    dict->dictGetResolved("AP", &ap);
    if (ap->isDict()) ap->dictGetResolved("N", &n);
    if (!n->isDict()) return nullptr;
    PDFDict *states = n->getDict();
    for (int i = 0; i < states->getLength(); ++i)
        if (std::string_view(states->getKey(i)) != "Off") return DynString::fromCStr(states->getKey(i));
    return nullptr;
}

// ---------------------------------------------------------------------------

PageAnnotationList::PageAnnotationList(EngineDocument *docA, const PDFValue *list, int pageNumber, bool viewOnly)
    : doc(docA) {
    if (!list || !list->isArray()) return;
    for (int i = 0; i < list->arrayGetLength(); ++i) {
        tavro::ScopedValue raw, dict;
        list->arrayGetRaw(i, &raw);
        ObjRef ref;
        if (raw->isRef()) {
            ref = raw->getRef();
        } else if (raw->isXPDObj()) {
            ref = ObjRef{raw->getRefNum(), -1};
        } else {
            // Direct dictionaries get a pair no object has.
            ref = ObjRef{-(i + 1), -pageNumber};
        }
        list->arrayGetResolved(i, &dict);
        if (!dict->isDict()) continue;
        auto annot = std::make_unique<PageAnnotation>(doc, &dict.get(), ref, pageNumber, viewOnly);
        if (!annot->isValid()) continue;
        if (annot->isSubtype("Widget")) widgets = 1;
        annots.push_back(std::move(annot));
    }
}

PageAnnotation *PageAnnotationList::addAnnot(int position, PageAnnotation *annot) {
    const int at = std::clamp(position, 0, getCount());
    annots.insert(annots.begin() + at, std::unique_ptr<PageAnnotation>(annot));
    if (annot->isSubtype("Widget")) widgets = 1;
    return annot;
}

void PageAnnotationList::deleteAnnot(int i) {
    if (i >= 0 && i < getCount()) annots.erase(annots.begin() + i);
}

void PageAnnotationList::removeAnnot(PageAnnotation *annot) {
    for (size_t i = 0; i < annots.size(); ++i) {
        if (annots[i].get() == annot) {
            annots.erase(annots.begin() + long(i));
            return;
        }
    }
}

PageAnnotation *PageAnnotationList::findAnnot(ObjRef r) const {
    for (const auto &a : annots)
        if (a->ref.matches(r)) return a.get();
    return nullptr;
}

void PageAnnotationList::setPageNumber(int n) {
    for (const auto &a : annots) a->setPageNumber(n);
}
