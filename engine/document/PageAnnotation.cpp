#include "document/PageAnnotation.h"

#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "content/GfxColorSpace.h"
#include "content/GfxXObject.h"
#include "core/DynStringPtr.h"
#include "core/EngineError.h"
#include "core/PendingEdits.h"
#include "core/PtrList.h"
#include "core/StrHash.h"
#include "core/XPDObjBase.h"
#include "core/XRefTable.h"
#include "document/AnnotValues.h"
#include "document/DocCatalog.h"
#include "document/DocPage.h"
#include "document/EngineDocument.h"
#include "document/OptContentConfig.h"

using tavro::ScopedValue;

namespace {

constexpr int kRectLength = 4;
constexpr int kQuadValues = 8;
constexpr double kByteMax = 255.0;
constexpr int kCmykComponents = 4;
constexpr int kRgbComponents = 3;
constexpr int kBorderWidthIndex = 2;
constexpr int kBorderDashIndex = 3;
constexpr const char *kMainTrigger = "/";

bool IsOneOf(const char *s, std::initializer_list<const char *> names) {
    if (!s) return false;
    for (const char *n : names)
        if (strcmp(s, n) == 0) return true;
    return false;
}

PDFValue MakeActionDict(XRefTable *xref, const char *kind) {
    PDFValue d;
    d.initDict(xref);
    d.getDict()->set("S", tavro::NameValue(kind));
    return d;
}

}  // namespace

AnnotBorderStyle::~AnnotBorderStyle() {
    free(dashes);
    free(quads);
}

void AnnotBorderStyle::setQuads(const double *values, int count) {
    free(quads);
    quads = nullptr;
    quadCount = 0;
    if (count <= 0) return;
    // count comes from an array already held in memory.
    quads = static_cast<double *>(malloc(sizeof(double) * size_t(count) * kQuadValues));
    if (!quads) return;
    memcpy(quads, values, sizeof(double) * size_t(count) * kQuadValues);
    quadCount = count;
}

int ReadColorArray(const PDFValue *value, double *r, double *g, double *b) {
    if (!value->isArray()) return 0;
    double *outs[kRgbComponents] = {r, g, b};
    switch (value->arrayGetLength()) {
        case 1: {
            ScopedValue v;
            value->arrayGetResolved(0, &v);
            if (v->isNumber()) *r = *g = *b = v->getNum();
            return 1;
        }
        case kRgbComponents:
            for (int i = 0; i < kRgbComponents; ++i) *outs[i] = tavro::ArrayNumberAt(*value, i, *outs[i]);
            return kRgbComponents;
        case kCmykComponents: {
            uint8_t cmyk[kCmykComponents];
            for (int i = 0; i < kCmykComponents; ++i) {
                double c = tavro::ArrayNumberAt(*value, i, 0);
                // Components outside 0..1 are clamped before they become bytes.
                c = c < 0 ? 0 : c > 1 ? 1 : c;
                cmyk[i] = uint8_t(int(c * kByteMax + 0.5));
            }
            uint8_t rgb[kRgbComponents];
            convertCMYKRowToRGB(cmyk, rgb, 1);
            for (int i = 0; i < kRgbComponents; ++i) *outs[i] = rgb[i] / kByteMax;
            return kCmykComponents;
        }
        default: return 0;
    }
}

PDFValue *LookupInheritedEntry(const PDFDict *dict, const PDFDict *fallback, const char *key, PDFValue *out) {
    out->initNull();
    // Parent chains come from the file: a chain that comes back to an
    // object seen before, or runs deeper than the bound, ends the search as
    // if the key were absent there.
    ScopedValue holder;
    const PDFDict *d = dict;
    std::set<std::pair<int32_t, int32_t>> seen;
    for (int depth = 0; d && depth <= tavro::kMaxInheritDepth; ++depth) {
        d->getResolved(key, out);
        if (!out->isNull() && !out->isNone()) return out;
        out->clear();
        out->initNull();
        ScopedValue raw, parent;
        d->getRaw("Parent", &raw);
        if (raw->isRef() && !seen.insert({raw->getRefNum(), raw->getRefGen()}).second) break;
        d->getResolved("Parent", &parent);
        if (!parent->isDict()) break;
        holder.get().clear();
        holder.get() = parent.release();
        d = holder->getDict();
    }
    if (fallback) {
        fallback->getResolved(key, out);
        if (out->isNone()) out->initNull();
    }
    return out;
}

PageAnnotation::PageAnnotation(EngineDocument *docA, const PDFValue *dictValue, ObjRef refA, int pageNumberA,
                               bool viewOnly)
    : doc(docA), xref(docA->getXRef()), ref(refA), pageNumber(pageNumberA) {
    appearance.initNull();
    onAppearance.initNull();
    offAppearance.initNull();
    if (!dictValue->isDict()) {
        valid = 0;
        appearanceState = tavro::MakeDynString("Off");
        border = std::make_unique<AnnotBorderStyle>();
        return;
    }
    const PDFDict *dict = dictValue->getDict();
    ScopedValue v;
    dict->getResolved("Subtype", &v);
    if (v->isName()) {
        subtype = tavro::MakeDynString(v->getName());
    } else {
        valid = 0;
        EmitEngineError(1, -1, "Missing 'Subtype' entry in annotation dictionary");
    }
    v.get().clear();
    dict->getResolved("Rect", &v);
    if (v->isArray() && v->arrayGetLength() == kRectLength) {
        for (int i = 0; i < kRectLength; ++i) rect[i] = tavro::ArrayNumberAt(v.get(), i, 0);
        if (rect[0] > rect[2]) std::swap(rect[0], rect[2]);
        if (rect[1] > rect[3]) std::swap(rect[1], rect[3]);
    } else {
        valid = 0;
        EmitEngineError(1, -1, "Bad bounding box for annotation");
    }
    v.get().clear();
    dict->getResolved("F", &v);
    flags = v->isInt() ? uint32_t(v->getInt()) : 0;

    border = std::make_unique<AnnotBorderStyle>();
    readBorder(dict, false);
    double r = 0, g = 0, b = 0;
    const bool haveColor = getStrokeColor(dict, &r, &g, &b);
    border->red = r;
    border->green = g;
    border->blue = b;
    if (!haveColor && border->width == 1.0 &&
        IsOneOf(getSubtypeName(), {"Screen", "Stamp", "Widget", "FileAttachment", "Sound"}))
        border->width = 0;
    if (valid && isSubtype("Link")) {
        ScopedValue qp;
        dict->getResolved("QuadPoints", &qp);
        if (qp->isArray() && qp->arrayGetLength() >= kQuadValues) {
            const int n = qp->arrayGetLength() / kQuadValues;
            std::vector<double> values(size_t(n) * kQuadValues);
            for (int i = 0; i < n * kQuadValues; ++i)
                values[size_t(i)] = tavro::ArrayNumberAt(qp.get(), i, (i % 2) ? rect[1] : rect[0]);
            border->setQuads(values.data(), n);
        }
    }

    // Appearance state and the normal appearance of that state.
    ScopedValue as, ap, n;
    dict->getResolved("AS", &as);
    dict->getResolved("AP", &ap);
    if (ap->isDict()) ap->getDict()->getResolved("N", &n);
    if (as->isName())
        appearanceState = tavro::MakeDynString(as->getName());
    else if (n->isDict() && n->getDict()->getLength() == 1)
        appearanceState = tavro::MakeDynString(n->getDict()->getKey(0));
    else
        appearanceState = tavro::MakeDynString("Off");
    if (ap->isDict()) {
        ScopedValue raw;
        if (n->isDict())
            n->getDict()->getRaw(appearanceState->getCString(), &raw);
        else
            ap->getDict()->getRaw("N", &raw);
        if (raw->isReference()) raw->copyTo(&appearance);
    }

    ScopedValue oc;
    dict->getRaw("OC", &oc);
    if (!oc->isNull() && !oc->isNone() && docA->getOptContentConfig())
        ocMembership = docA->getOptContentConfig()->getMembership(&oc.get());

    if (valid) {
        ScopedValue irt, state, name;
        dict->getRaw("IRT", &irt);
        dict->getResolved("State", &state);
        dict->getRaw("Name", &name);
        const bool reply = !irt->isNull() && !irt->isNone();
        if (isSubtype("Popup")) flags |= AnnotSuppressed;
        if (isSubtype("Text") && reply) {
            flags |= AnnotSuppressed;
            if (!state->isString()) flags |= AnnotPlainReply;
        }
        if (IsOneOf(getSubtypeName(), {"Link", "Screen", "Movie", "RichMedia"})) flags |= AnnotLinkOrMedia;
        if (isSubtype("Stamp") && name->isName("Tavro_Link_Background")) flags |= AnnotLinkOrMedia;
        if (!viewOnly) readActions(dict);
    }
    ScopedValue subj, toggle;
    dict->getResolved("Subj", &subj);
    dict->getResolved("TAVRO_TOGGLELAYER.ACTION", &toggle);
    if ((subj->isString() && subj->getString()->compareCStr("TEST.TOGGLELAYER") == 0) || toggle->isName())
        flags |= AnnotToggleLayer;
}

PageAnnotation::~PageAnnotation() {
    appearance.clear();
    onAppearance.clear();
    offAppearance.clear();
    // No drawing can hold this annotation any more: no lock is needed.
    if (appearanceForm) Function::Release(appearanceForm);
    border.reset();
    if (ocMembership) ocMembership->release();
    freeActions();
}

bool PageAnnotation::isSubtype(const char *name) const { return subtype && subtype->compareCStr(name) == 0; }

const char *PageAnnotation::getSubtypeName() const { return subtype ? subtype->getCString() : nullptr; }

void PageAnnotation::readBorder(const PDFDict *dict, bool readColor) {
    free(border->dashes);
    border->dashes = nullptr;
    border->dashCount = 0;
    border->width = 1.0;
    border->style = AnnotBorderStyle::solid;
    ScopedValue bs;
    dict->getResolved("BS", &bs);
    std::vector<double> dashes;
    auto readDashes = [&dashes](const PDFValue &array) {
        for (int i = 0; i < array.arrayGetLength(); ++i) dashes.push_back(tavro::ArrayNumberAt(array, i, 1));
    };
    if (bs->isDict()) {
        static const char *const kStyles[] = {"S", "D", "B", "I", "U"};
        const std::string s = tavro::DictName(bs->getDict(), "S");
        for (int i = 0; i < int(sizeof(kStyles) / sizeof(kStyles[0])); ++i)
            if (s == kStyles[i]) border->style = i;
        ScopedValue w, d;
        bs->getDict()->getResolved("W", &w);
        if (w->isNumber()) border->width = w->getNum();
        bs->getDict()->getResolved("D", &d);
        if (d->isArray()) readDashes(d.get());
    } else {
        ScopedValue arr;
        dict->getResolved("Border", &arr);
        if (arr->isArray() && arr->arrayGetLength() > kBorderWidthIndex) {
            border->width = tavro::ArrayNumberAt(arr.get(), kBorderWidthIndex, border->width);
            if (arr->arrayGetLength() > kBorderDashIndex) {
                ScopedValue d;
                arr->arrayGetResolved(kBorderDashIndex, &d);
                if (d->isArray()) {
                    readDashes(d.get());
                    border->style = AnnotBorderStyle::dashed;
                } else {
                    border->width = 0;
                }
            }
        }
    }
    if (!dashes.empty()) {
        // The count is that of an array already held in memory.
        border->dashes = static_cast<double *>(malloc(sizeof(double) * dashes.size()));
        if (border->dashes) {
            memcpy(border->dashes, dashes.data(), sizeof(double) * dashes.size());
            border->dashCount = int(dashes.size());
        }
    }
    if (readColor) {
        border->red = border->green = border->blue = 0;
        ScopedValue c;
        dict->getResolved("C", &c);
        ReadColorArray(&c.get(), &border->red, &border->green, &border->blue);
    }
}

void PageAnnotation::freeActions() {
    for (auto &[trigger, action] : actions) action.clear();
    actions.clear();
}

void PageAnnotation::storeAction(const char *trigger, PDFValue *action) {
    auto [at, added] = actions.try_emplace(trigger, *action);
    if (!added) {
        at->second.clear();
        at->second = *action;
    }
    action->initNone();
}

int PageAnnotation::readActions(const PDFDict *dict) {
    freeActions();
    ScopedValue a;
    dict->getResolved("A", &a);
    if (a->isDict() && !isSubtype("Movie")) {
        PDFValue copy;
        a->copyTo(&copy);
        storeAction(kMainTrigger, &copy);
    } else if (!a->isDict() && isSubtype("Link")) {
        ScopedValue dest;
        dict->getResolved("Dest", &dest);
        if (!dest->isNull() && !dest->isNone()) {
            PDFValue goTo = MakeActionDict(xref, "GoTo");
            goTo.getDict()->set("D", dest.release());
            storeAction(kMainTrigger, &goTo);
        }
    }
    ScopedValue aa;
    dict->getResolved("AA", &aa);
    if (aa->isDict()) {
        const PDFDict *triggers = aa->getDict();
        for (int i = 0; i < triggers->getLength(); ++i) {
            ScopedValue act;
            aa->dictGetResolvedAt(i, &act);
            if (!act->isDict()) continue;
            PDFValue copy = act.release();
            storeAction(triggers->getKey(i), &copy);
        }
    }
    // Media kinds carry their action in their own entries.
    if (isSubtype("Movie")) {
        ScopedValue movie;
        dict->getResolved("Movie", &movie);
        if (!(a->isBool() && !a->getBool()) && movie->isDict()) {
            PDFValue act = MakeActionDict(xref, "Movie");
            act.getDict()->set("Movie", movie.release());
            storeAction(kMainTrigger, &act);
        }
    } else if (isSubtype("Sound")) {
        ScopedValue sound;
        dict->getResolved("Sound", &sound);
        if (sound->isStream()) {
            PDFValue act = MakeActionDict(xref, "Sound");
            act.getDict()->set("Sound", sound.release());
            storeAction(kMainTrigger, &act);
        }
    } else if (isSubtype("FileAttachment")) {
        ScopedValue fs, ef;
        dict->getResolved("FS", &fs);
        if (fs->isDict()) fs->getDict()->getResolved("EF", &ef);
        if (ef->isDict()) {
            PDFValue act = MakeActionDict(xref, "FileAttachment");
            act.getDict()->set("FS", fs.release());
            storeAction(kMainTrigger, &act);
        }
    } else if (isSubtype("RichMedia")) {
        ScopedValue mediaContent, settings;
        dict->getResolved("RichMediaContent", &mediaContent);
        if (mediaContent->isDict()) {
            PDFValue act = MakeActionDict(xref, "RichMedia");
            act.getDict()->set("RichMediaContent", mediaContent.release());
            storeAction(kMainTrigger, &act);
        }
        dict->getResolved("RichMediaSettings", &settings);
        if (settings->isDict()) {
            struct Phase {
                const char *key, *defaultCondition, *command;
            };
            const Phase phases[] = {{"Activation", "XA", "multimedia_play"},
                                    {"Deactivation", "XD", "multimedia_close"}};
            for (const Phase &p : phases) {
                ScopedValue phase;
                settings->getDict()->getResolved(p.key, &phase);
                if (!phase->isDict()) continue;
                const std::string condition = tavro::DictName(phase->getDict(), "Condition");
                if (condition.empty() || condition == p.defaultCondition) continue;
                PDFValue act = MakeActionDict(xref, "MediaExecute");
                PDFValue cmd;
                act.getDict()->set("CMD", *cmd.initString(DynString::fromCStr(p.command)));
                PDFValue target;
                act.getDict()->set("Annot", *target.initRef(ref.num, ref.gen));
                storeAction(condition.c_str(), &act);
            }
        }
    }
    pendingValue.reset();
    pendingValueMode = 0;
    return int(actions.size());
}

const PDFValue *PageAnnotation::getAction(const char *trigger) const {
    if (!trigger || !*trigger) trigger = kMainTrigger;
    const auto found = actions.find(trigger);
    return found == actions.end() ? nullptr : &found->second;
}

void PageAnnotation::setAppearanceValue(const DynString *value, int mode) {
    pendingValue = value ? tavro::CopyDynString(value) : nullptr;
    pendingValueMode = mode;
}

// The list.

PageAnnotationList::PageAnnotationList(EngineDocument *docA, const PDFValue *annotsValue, int pageNumber, bool viewOnly)
    : doc(docA) {
    if (!annotsValue || !annotsValue->isArray()) return;
    XRefTable *xref = docA->getXRef();
    tavro::PendingEdits *writer = viewOnly ? nullptr : xref->getWriter();
    // The Annots array with direct dictionaries turned into writer objects;
    // made on the first such element.
    ScopedValue changed;
    const int n = annotsValue->arrayGetLength();
    for (int i = 0; i < n; ++i) {
        ScopedValue raw, dict;
        annotsValue->arrayGetRaw(i, &raw);
        ObjRef ref;
        if (raw->isRef()) {
            ref = raw->getRef();
        } else if (raw->isXPDObj()) {
            ref = ObjRef{raw->getXPDObj()->srcNum, -1};
        } else {
            // A direct dictionary has no object: a pair no real object has,
            // unless an editable list can make it an object of the writer.
            ref = ObjRef{-(i + 1), -pageNumber};
            if (writer && raw->isDict()) {
                PDFValue copy;
                raw->copyTo(&copy);
                if (XPDObjBase *obj = writer->NewObjectFrom(&copy)) {
                    if (!changed->isArray()) {
                        changed->initArray(xref);
                        for (int k = 0; k < n; ++k) {
                            PDFValue item;
                            annotsValue->arrayGetRaw(k, &item);
                            changed->arrayAppend(item);
                        }
                    }
                    PDFArray *array = changed->getArray();
                    array->at(i).clear();
                    array->at(i).initXPDObj(obj);
                    ref = ObjRef{obj->srcNum, obj->srcGen};
                } else {
                    copy.clear();
                }
            }
        }
        raw->resolve(xref, &dict);
        if (!dict->isDict()) continue;
        auto annot = std::make_unique<PageAnnotation>(docA, &dict.get(), ref, pageNumber, viewOnly);
        if (!annot->isValid()) continue;
        // Drawn as other readers draw it when the file gives no appearance.
        annot->buildMissingAppearance(dict->getDict());
        addAnnot(getCount(), std::move(annot));
    }
    if (changed->isArray()) storeChangedAnnots(writer, pageNumber, &changed.get());
}

void PageAnnotationList::storeChangedAnnots(tavro::PendingEdits *writer, int pageNumber, PDFValue *array) {
    const ObjRef *pageRef = doc->getCatalog() ? doc->getCatalog()->getPageRef(pageNumber) : nullptr;
    if (!pageRef || pageRef->num < 0) return;
    XRefTable *xref = doc->getXRef();
    ScopedValue page, raw, target;
    xref->fetch(pageRef->num, pageRef->gen, &page);
    if (!page->isDict()) return;
    page->getDict()->getRaw("Annots", &raw);
    if (raw->isReference()) {
        // The array object itself takes the new elements.
        const ObjRef arrayRef = raw->isRef() ? raw->getRef() : ObjRef{raw->getXPDObj()->srcNum, -1};
        XPDObjBase *obj = writer->EditObject(arrayRef.num, arrayRef.gen);
        if (!obj) return;
        obj->value.clear();
        array->copyTo(&obj->value);
        target->initXPDObj(obj);
    } else {
        PDFValue copy;
        array->copyTo(&copy);
        XPDObjBase *obj = writer->NewObjectFrom(&copy);
        XPDObjBase *pageObj = obj ? writer->EditObject(pageRef->num, pageRef->gen) : nullptr;
        if (!pageObj || !pageObj->value.isDict()) return;
        PDFValue link;
        pageObj->value.getDict()->set("Annots", *link.initXPDObj(obj));
        target->initXPDObj(obj);
    }
    if (DocPage *p = doc->getPage(pageNumber)) p->setAnnotsValue(&target.get());
}

PageAnnotationList::~PageAnnotationList() = default;

int PageAnnotationList::getCount() const { return int(annots.size()); }

PageAnnotation *PageAnnotationList::getAnnot(int i) const {
    if (i < 0 || i >= getCount()) return nullptr;
    return annots[size_t(i)].get();
}

PageAnnotation *PageAnnotationList::addAnnot(int position, std::unique_ptr<PageAnnotation> annot) {
    PageAnnotation *added = annot.get();
    const size_t at = position < 0 ? 0 : std::min(size_t(position), annots.size());
    annots.insert(annots.begin() + std::ptrdiff_t(at), std::move(annot));
    if (added->isSubtype("Widget")) hasWidgets = 1;
    return added;
}

void PageAnnotationList::deleteAnnot(int i) {
    if (i < 0 || i >= getCount()) return;
    annots.erase(annots.begin() + i);
}

void PageAnnotationList::removeAnnot(PageAnnotation *annot) {
    for (size_t i = 0; i < annots.size(); ++i)
        if (annots[i].get() == annot) {
            annots.erase(annots.begin() + std::ptrdiff_t(i));
            return;
        }
}

void PageAnnotationList::deleteAnnotsOf(const std::unordered_set<int32_t> &nums) {
    std::erase_if(annots, [&](const std::unique_ptr<PageAnnotation> &a) { return nums.count(a->ref.num) > 0; });
}

void PageAnnotationList::setPageNumber(int n) {
    for (const auto &a : annots) a->pageNumber = n;
}

PDFValue *LookupInheritedEntry(const PDFValue *dict, const PDFValue *fallback, const char *key, PDFValue *out) {
    return LookupInheritedEntry(dict && dict->isDict() ? dict->getDict() : nullptr,
                                fallback && fallback->isDict() ? fallback->getDict() : nullptr, key, out);
}

PageAnnotation *PageAnnotationList::findAnnot(ObjRef r) const {
    for (int i = 0; i < getCount(); ++i) {
        PageAnnotation *a = getAnnot(i);
        if (a && a->ref.num == r.num && a->ref.gen == r.gen) return a;
    }
    return nullptr;
}
