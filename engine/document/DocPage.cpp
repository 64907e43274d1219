#include "document/DocPage.h"

#include <cstring>

#include "content/GfxOpList.h"
#include "content/GfxResourceScope.h"
#include "core/EngineError.h"
#include "core/StrHash.h"
#include "core/Stream.h"
#include "core/XRefTable.h"
#include "document/EngineDocument.h"
#include "document/PageAnnotation.h"
#include "document/PageLink.h"

namespace {

void SetBox(double *box, double x1, double y1, double x2, double y2) {
    box[0] = x1;
    box[1] = y1;
    box[2] = x2;
    box[3] = y2;
}

void CopyBox(double *to, const double *from) { std::memcpy(to, from, 4 * sizeof(double)); }

bool IsEmptyBox(const double *box) { return !(box[2] - box[0] > 0) || !(box[3] - box[1] > 0); }

// US Letter, the page size of a page without a usable MediaBox.
constexpr double kLetterWidth = 612, kLetterHeight = 792;
// UserUnit values beyond these are damage: a unit of at most 1000 points
// keeps the largest page (14,400 units) within what a bitmap can hold at
// screen resolutions.
constexpr double kMinUserUnit = 1e-3, kMaxUserUnit = 1000;

void ClampBox(double *box, const double *media) {
    for (int i = 0; i < 4; ++i) {
        const double lo = media[i & 1], hi = media[2 + (i & 1)];
        if (box[i] < lo) box[i] = lo;
        if (box[i] > hi) box[i] = hi;
    }
}

// Null, an array or a reference: what Annots, B and Contents may be.
bool IsListLike(const PDFValue &v) { return v.isNull() || v.isArray() || v.isReference(); }

}  // namespace

bool ReadPageBox(const PDFValue *dict, const char *key, double *box) {
    tavro::ScopedValue v;
    dict->dictGetResolved(key, &v);
    if (!v->isArray() || v->arrayGetLength() != 4) return false;
    double n[4];
    for (int i = 0; i < 4; ++i) {
        tavro::ScopedValue e;
        v->arrayGetResolved(i, &e);
        if (!e->isNumber()) return false;
        n[i] = e->getNum();
    }
    if (n[2] < n[0]) std::swap(n[0], n[2]);
    if (n[3] < n[1]) std::swap(n[1], n[3]);
    CopyBox(box, n);
    return true;
}

PageProperties::PageProperties() : haveCropBox(0), rotate(0) {
    SetBox(mediaBox, 0, 0, 50, 50);
    CopyBox(cropBox, mediaBox);
    CopyBox(bleedBox, mediaBox);
    CopyBox(trimBox, mediaBox);
    CopyBox(artBox, mediaBox);
    for (PDFValue *v : {&lastModified, &boxColorInfo, &group, &metadata, &pieceInfo, &separationInfo, &resources, &vp,
                        &firstViewport, &measure})
        v->initNull();
}

std::unique_ptr<PageProperties> PageProperties::makeDefault() { return std::make_unique<PageProperties>(); }

PageProperties::PageProperties(const PageProperties *inherited, const PDFValue *dict) : PageProperties() {
    if (inherited) {
        CopyBox(mediaBox, inherited->mediaBox);
        CopyBox(cropBox, inherited->cropBox);
        haveCropBox = inherited->haveCropBox;
        rotate = inherited->rotate;
        inherited->resources.copyTo(&resources);
    } else {
        SetBox(mediaBox, 0, 0, kLetterWidth, kLetterHeight);
        SetBox(cropBox, 0, 0, 0, 0);
    }
    if (!dict || !dict->isDict()) {
        if (!haveCropBox) CopyBox(cropBox, mediaBox);
        CopyBox(bleedBox, cropBox);
        CopyBox(trimBox, cropBox);
        CopyBox(artBox, cropBox);
        return;
    }
    // An empty box is left for the one it falls back to: an empty MediaBox
    // for US Letter, an empty CropBox for the MediaBox.
    double box[4];
    if (ReadPageBox(dict, "MediaBox", box)) {
        if (IsEmptyBox(box))
            SetBox(mediaBox, 0, 0, kLetterWidth, kLetterHeight);
        else
            CopyBox(mediaBox, box);
    }
    if (ReadPageBox(dict, "CropBox", box)) {
        haveCropBox = IsEmptyBox(box) ? 0 : 1;
        if (haveCropBox) CopyBox(cropBox, box);
    }
    if (!haveCropBox || IsEmptyBox(cropBox)) {
        haveCropBox = 0;
        CopyBox(cropBox, mediaBox);
    }
    // UserUnit is the page's own entry; a Pages node's is not inherited.
    tavro::ScopedValue unit;
    dict->dictGetResolved("UserUnit", &unit);
    if (unit->isNumber() && unit->getNum() >= kMinUserUnit && unit->getNum() <= kMaxUserUnit) userUnit = unit->getNum();
    // The other boxes are not inherited: they default to the crop box.
    CopyBox(bleedBox, cropBox);
    CopyBox(trimBox, cropBox);
    CopyBox(artBox, cropBox);
    ReadPageBox(dict, "BleedBox", bleedBox);
    ReadPageBox(dict, "TrimBox", trimBox);
    ReadPageBox(dict, "ArtBox", artBox);

    tavro::ScopedValue r;
    dict->dictGetResolved("Rotate", &r);
    if (r->isInt()) rotate = r->getInt();
    // One step of modulo keeps multiples of 90 and any other angle alike.
    rotate %= 360;
    if (rotate < 0) rotate += 360;

    dict->dictGetResolved("LastModified", &lastModified);
    dict->dictGetResolved("BoxColorInfo", &boxColorInfo);
    dict->dictGetResolved("Group", &group);
    dict->dictGetResolved("Metadata", &metadata);
    dict->dictGetResolved("PieceInfo", &pieceInfo);
    dict->dictGetResolved("SeparationInfo", &separationInfo);

    tavro::ScopedValue res;
    dict->dictGetResolved("Resources", &res);
    if (res->isDict()) {
        resources.clear();
        resources = res.release();
    }

    dict->dictGetResolved("VP", &vp);
    if (vp.isArray() && vp.arrayGetLength() > 0) {
        vp.arrayGetResolved(0, &firstViewport);
        if (firstViewport.isDict()) firstViewport.dictGetResolved("Measure", &measure);
    }
}

PageProperties::~PageProperties() {
    for (PDFValue *v : {&lastModified, &boxColorInfo, &group, &metadata, &pieceInfo, &separationInfo, &resources, &vp,
                        &firstViewport, &measure})
        v->clear();
    resourceScope = nullptr;
}

void PageProperties::clipTo() {
    // A box wholly outside the MediaBox is empty once clamped: the CropBox
    // then falls back to the MediaBox, the others to the CropBox.
    ClampBox(cropBox, mediaBox);
    if (IsEmptyBox(cropBox)) CopyBox(cropBox, mediaBox);
    for (double *box : {bleedBox, trimBox, artBox}) {
        ClampBox(box, mediaBox);
        if (IsEmptyBox(box)) CopyBox(box, cropBox);
    }
}

// ---------------------------------------------------------------------------

DocPage::DocPage(EngineDocument *doc, int pageNumber, EmptyTag)
    : document(doc), xref(doc ? doc->getXRef() : nullptr), number(pageNumber) {
    annots.initNull();
    beads.initNull();
    contents.initNull();
}

DocPage::DocPage(EngineDocument *doc, int pageNumber, const PDFValue *dict, std::unique_ptr<PageProperties> properties,
                 int32_t num, int32_t gen)
    : DocPage(doc, pageNumber, EmptyTag{}) {
    props = std::move(properties);
    props->clipTo();
    props->pageNum = num;
    props->pageGen = gen;
    if (!dict || !dict->isDict()) return;

    dict->dictGetRaw("B", &beads);
    if (!IsListLike(beads)) {
        EmitEngineError(errSyntaxError, -1, "Page beads object (page {0:d}) is wrong type ({1:s})", number,
                        beads.getTypeName());
        beads.clear();
        beads.initNull();
    }
    dict->dictGetRaw("Annots", &annots);
    if (!IsListLike(annots)) {
        EmitEngineError(errSyntaxError, -1, "Page annotations object (page {0:d}) is wrong type ({1:s})", number,
                        annots.getTypeName());
        annots.clear();
        annots.initNull();
        ok = false;
        return;
    }
    dict->dictGetRaw("Contents", &contents);
    if (!IsListLike(contents)) {
        EmitEngineError(errSyntaxError, -1, "Page contents object (page {0:d}) is wrong type ({1:s})", number,
                        contents.getTypeName());
        contents.clear();
        contents.initNull();
        ok = false;
    }
}

std::unique_ptr<DocPage> DocPage::makeEmpty(EngineDocument *doc, int pageNumber) {
    auto page = std::make_unique<DocPage>(doc, pageNumber, EmptyTag{});
    page->props = PageProperties::makeDefault();
    return page;
}

DocPage::~DocPage() {
    annotList.reset();
    annots.clear();
    beads.clear();
    contents.clear();
}

void DocPage::setNumber(int n) {
    if (n == number) return;
    number = n;
    if (annotList) annotList->setPageNumber(n);
}

PageAnnotationList *DocPage::getAnnotList(bool build) {
    // Render workers read the list under the document lock: it is set
    // under it too, once.
    {
        tavro::XRefLockHolder hold(xref);
        if (annotList || !build) return annotList.get();
    }
    tavro::ScopedValue resolved;
    annots.resolve(xref, &resolved);
    auto list = std::make_unique<PageAnnotationList>(document, &resolved.get(), number, false);
    if (document->getPageStreamStatus(number) != 0) return nullptr;
    tavro::XRefLockHolder hold(xref);
    if (!annotList) annotList = std::move(list);
    return annotList.get();
}

const PDFValue *DocPage::getResourceDict() const { return props->resources.isDict() ? &props->resources : nullptr; }

void DocPage::setResources(const PDFValue *value) {
    props->dropResourceScope(xref);
    for (std::atomic<uint64_t> &scan : props->backdropScan) scan.store(0, std::memory_order_release);
    props->resources.clear();
    if (value)
        value->copyTo(&props->resources);
    else
        props->resources.initNull();
}

void DocPage::setMetadata(const PDFValue *value) {
    props->metadata.clear();
    if (value && value->isStream())
        value->copyTo(&props->metadata);
    else
        props->metadata.initNull();
}

void DocPage::setAnnotsValue(const PDFValue *value) {
    annots.clear();
    if (value)
        value->copyTo(&annots);
    else
        annots.initNull();
}

void DocPage::setContents(const PDFValue *value) {
    contents.clear();
    if (value)
        value->copyTo(&contents);
    else
        contents.initNull();
    // The next drawing records the new content.
    if (RefKeyedCache<GfxOpList> *lists = GfxOpList::cacheOf(xref))
        lists->remove(ObjRef{props->pageNum, props->pageGen});
}

PDFValue *DocPage::findAnnotEntry(int32_t num, PDFValue *out) {
    tavro::ScopedValue list;
    annots.resolve(xref, &list);
    if (list->isArray()) {
        for (int i = 0; i < list->arrayGetLength(); ++i) {
            const PDFValue &e = list->getArray()->at(i);
            // A writer object answers with its source number.
            if (e.isReference() && e.getRefNum() == num) return e.copyTo(out);
        }
    }
    return out->initNull();
}

template <class Fn>
bool DocPage::forEachAnnotSubtype(Fn fn) {
    // Reads the Annots array; the cached annotation list answers instead once
    // annotation objects exist.
    tavro::ScopedValue list;
    annots.resolve(xref, &list);
    if (!list->isArray()) return false;
    for (int i = 0; i < list->arrayGetLength(); ++i) {
        tavro::ScopedValue annot;
        list->arrayGetResolved(i, &annot);
        if (!annot->isDict()) continue;
        tavro::ScopedValue subtype;
        annot->dictGetResolved("Subtype", &subtype);
        if (subtype->isName() && fn(subtype->getName())) return true;
    }
    return false;
}

intptr_t DocPage::findAnnotSubtypeIn(const StrHash *names) {
    intptr_t found = 0;
    forEachAnnotSubtype([&](const char *subtype) {
        void *v = names->lookupCStr(subtype);
        if (!v) return false;
        found = reinterpret_cast<intptr_t>(v);
        return true;
    });
    return found;
}

bool DocPage::hasAnnotNotIn(const StrHash *names) {
    return forEachAnnotSubtype([&](const char *subtype) { return names->lookupCStr(subtype) == nullptr; });
}

std::unique_ptr<PageLinkList> DocPage::getLinks() {
    tavro::ScopedValue list;
    annots.resolve(xref, &list);
    return std::make_unique<PageLinkList>(document, &list.get(), number);
}
