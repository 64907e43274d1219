#include "content/PageBackdrop.h"

#include <atomic>
#include <cstdint>
#include <cstring>
#include <unordered_set>

#include "core/PDFValue.h"
#include "core/Stream.h"
#include "core/XRefTable.h"
#include "document/DocPage.h"
#include "document/PageAnnotation.h"

namespace {

// Nesting of resources followed (forms in forms, fonts in patterns); a
// file nesting deeper is taken as needing the backdrop.
constexpr int kMaxDepth = 24;
// Dictionaries looked at per page; past it the page keeps its alpha plane
// (a file this rich in resources pays little for it).
constexpr int kMaxVisits = 20000;

class BackdropScan {
public:
    BackdropScan(XRefTable *x, bool whitePaper) : xref(x), white(whitePaper) {}

    // Resources of one content stream.
    void resources(const PDFValue &raw, int depth) {
        tavro::ScopedValue res;
        if (!enter(raw, &res, depth) || !res->isDict()) return;
        extGStates(res.get(), depth);
        each(res.get(), "XObject", depth, [&](const PDFValue &v, int d) { xobject(v, d); });
        each(res.get(), "Pattern", depth, [&](const PDFValue &v, int d) { pattern(v, d); });
        each(res.get(), "Font", depth, [&](const PDFValue &v, int d) { font(v, d); });
    }

    // A form (an appearance, an XObject): its group and its resources.
    void form(const PDFValue &raw, int depth) {
        tavro::ScopedValue v;
        if (enter(raw, &v, depth)) formValue(v.get(), depth);
    }

    void formValue(const PDFValue &v, int depth) {
        PDFDict *dict = v.isStream() ? v.getStream()->getDict() : nullptr;
        if (!dict) return;
        tavro::ScopedValue group;
        dict->getResolved("Group", &group);
        if (group->isDict()) {
            tavro::ScopedValue isolated, knockout;
            group->dictGetResolved("I", &isolated);
            group->dictGetResolved("K", &knockout);
            if (!(isolated->isBool() && isolated->getBool())) needs = true;
            if (knockout->isBool() && knockout->getBool()) needs = true;
        }
        tavro::ScopedValue res;
        dict->getRaw("Resources", &res);
        resources(res.get(), depth + 1);
    }

    // The annotations of the page dictionary and those the page has built.
    void annotations(DocPage *page) {
        tavro::ScopedValue list;
        page->getAnnots()->resolve(xref, &list);
        for (int i = 0; list->isArray() && i < list->arrayGetLength() && !done(); ++i) {
            tavro::ScopedValue annot, ap, normal;
            list->arrayGetResolved(i, &annot);
            if (!annot->isDict()) continue;
            annot->dictGetResolved("AP", &ap);
            if (!ap->isDict()) continue;
            ap->dictGetRaw("N", &normal);
            tavro::ScopedValue states;
            normal->resolve(xref, &states);
            if (states->isDict()) {
                for (int k = 0; k < states->getDict()->getLength() && !done(); ++k) {
                    tavro::ScopedValue one;
                    states->getDict()->getRawAt(k, &one);
                    form(one.get(), 1);
                }
            } else {
                form(normal.get(), 1);
            }
        }
        if (PageAnnotationList *built = page->getAnnotList(false)) {
            for (int i = 0; i < built->getCount() && !done(); ++i) form(built->getAnnot(i)->appearance, 1);
        }
    }

    bool needs = false;
    int visits = 0;

private:
    bool done() const { return needs; }

    // Resolves raw into out, once per object; false when the scan stops
    // here (seen already, too deep or too many: the last two set needs).
    bool enter(const PDFValue &raw, PDFValue *out, int depth) {
        if (needs) return false;
        if (depth > kMaxDepth || ++visits > kMaxVisits) {
            needs = true;
            return false;
        }
        if (raw.isRef() && !seen.insert(raw.getRefNum()).second) return false;
        raw.resolve(xref, out);
        return true;
    }

    template <typename Visit>
    void each(PDFValue &res, const char *key, int depth, Visit visit) {
        tavro::ScopedValue table;
        res.dictGetResolved(key, &table);
        if (!table->isDict()) return;
        PDFDict *d = table->getDict();
        for (int i = 0; i < d->getLength() && !needs; ++i) {
            tavro::ScopedValue v;
            d->getRawAt(i, &v);
            visit(v.get(), depth + 1);
        }
    }

    // Blend modes that give over white paper what they give over nothing.
    bool paperSafeBlend(const PDFValue &bm) const {
        if (bm.isNone() || bm.isNull()) return true;
        if (!bm.isName()) return false;  // an array: leave it to the full path
        if (bm.isName("Normal") || bm.isName("Compatible")) return true;
        return white && (bm.isName("Multiply") || bm.isName("Darken"));
    }

    void extGState(const PDFValue &raw, int depth) {
        tavro::ScopedValue gs;
        if (!enter(raw, &gs, depth) || !gs->isDict()) return;
        tavro::ScopedValue bm, mask;
        gs->dictGetResolved("BM", &bm);
        if (!paperSafeBlend(bm.get())) needs = true;
        gs->dictGetResolved("SMask", &mask);
        if (!(mask->isNone() || mask->isNull() || mask->isName("None"))) needs = true;
    }

    void extGStates(PDFValue &res, int depth) {
        each(res, "ExtGState", depth, [&](const PDFValue &v, int d) { extGState(v, d); });
    }

    void xobject(const PDFValue &raw, int depth) {
        tavro::ScopedValue v, subtype;
        if (!enter(raw, &v, depth) || !v->isStream() || !v->getStream()->getDict()) return;
        v->getStream()->getDict()->getResolved("Subtype", &subtype);
        if (subtype->isName("Form")) formValue(v.get(), depth);
    }

    void pattern(const PDFValue &raw, int depth) {
        tavro::ScopedValue p;
        if (!enter(raw, &p, depth)) return;
        PDFDict *dict = p->isStream() ? p->getStream()->getDict() : p->isDict() ? p->getDict() : nullptr;
        if (!dict) return;
        tavro::ScopedValue gs, res;
        dict->getRaw("ExtGState", &gs);
        if (!gs->isNone() && !gs->isNull()) extGState(gs.get(), depth + 1);
        dict->getRaw("Resources", &res);
        resources(res.get(), depth + 1);
    }

    void font(const PDFValue &raw, int depth) {
        tavro::ScopedValue f;
        if (!enter(raw, &f, depth) || !f->isDict()) return;
        tavro::ScopedValue subtype, res;
        f->dictGetResolved("Subtype", &subtype);
        if (!subtype->isName("Type3")) return;
        f->dictGetRaw("Resources", &res);
        resources(res.get(), depth + 1);
    }

    XRefTable *xref;
    bool white;
    std::unordered_set<int32_t> seen;
};

// The scan of a page's resources as kept on the page: bit 0 set once made,
// bit 1 its answer, bits 2-17 the dictionaries it looked at (the budget the
// annotations go on with; at most kMaxVisits + 1), bits 32-63 the table's
// edit count it was made at.
static_assert(kMaxVisits < 0xffff);
uint64_t PackScan(bool needs, int visits, uint32_t edits) {
    return 1u | (needs ? 2u : 0u) | (static_cast<uint64_t>(visits) << 2) | (static_cast<uint64_t>(edits) << 32);
}

}  // namespace

bool PageNeedsBackdrop(DocPage *page, XRefTable *xref, bool whitePaper) {
    if (!page || !xref) return true;
    tavro::XRefLockHolder hold(xref);
    BackdropScan scan(xref, whitePaper);
    // The resources are walked once per page (a page drawn in tiles asks for
    // each tile); the annotations each time, as their appearances are
    // changed in place. An edit of any object makes the page look again.
    std::atomic<uint64_t> &kept = page->getProperties()->backdropScan[whitePaper ? 0 : 1];
    const uint32_t edits = xref->getEditCount();
    const uint64_t known = kept.load(std::memory_order_acquire);
    if ((known & 1) && static_cast<uint32_t>(known >> 32) == edits) {
        scan.needs = (known & 2) != 0;
        scan.visits = static_cast<int>((known >> 2) & 0xffff);
    } else {
        if (const PDFValue *res = page->getResourceDict()) scan.resources(*res, 0);
        kept.store(PackScan(scan.needs, scan.visits, edits), std::memory_order_release);
    }
    if (!scan.needs) scan.annotations(page);
    return scan.needs;
}
