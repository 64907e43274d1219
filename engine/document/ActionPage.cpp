// The page an action leads to, for the document controller and the panes.
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "core/DynString.h"
#include "core/TextString.h"
#include "core/XRefTable.h"
#include "document/DocCatalog.h"
#include "document/EngineDocument.h"
#include "document/LinkAction.h"
#include "document/PageDestination.h"

namespace {

// Longest bead chain followed to find a thread's n-th bead.
constexpr int kMaxBeadSteps = 1 << 16;

int DestinationPage(DocCatalog *catalog, const PageDestination *dest) {
    if (!dest || !dest->isOk()) return 0;
    return dest->isPageRef() ? catalog->findPage(dest->getPageNum(), dest->getPageGen()) : dest->getPageNum();
}

// The page of a bead dictionary's P.
int BeadPage(DocCatalog *catalog, const PDFValue *bead) {
    if (!bead->isDict()) return 0;
    tavro::ScopedValue p;
    bead->dictGetRaw("P", &p);
    return p->isReference() ? catalog->findPage(p->getRefNum(), p->getRefGen()) : 0;
}

bool TitleIs(const PDFValue *thread, const DynString *title) {
    tavro::ScopedValue info, t;
    thread->dictGetResolved("I", &info);
    if (!info->isDict()) return false;
    info->dictGetResolved("Title", &t);
    return t->isString() && TextStringCursor(t->getString()).compare(TextStringCursor(title)) == 0;
}

// The thread an article action names, or none.
void FindThread(XRefTable *xref, DocCatalog *catalog, const LinkArticle *a, PDFValue *out) {
    if (a->threadRef.num > 0) {
        xref->fetch(a->threadRef.num, a->threadRef.gen, out);
        return;
    }
    const PDFValue *threads = catalog->getThreads();
    if (!threads->isArray()) return;
    if (a->threadIndex >= 0) {
        if (a->threadIndex < threads->arrayGetLength()) threads->arrayGetResolved(a->threadIndex, out);
        return;
    }
    if (!a->threadTitle) return;
    for (int i = 0; i < threads->arrayGetLength(); ++i) {
        tavro::ScopedValue t;
        threads->arrayGetResolved(i, &t);
        if (t->isDict() && TitleIs(&t.get(), a->threadTitle.get())) {
            *out = t.release();
            return;
        }
    }
}

int ArticlePage(XRefTable *xref, DocCatalog *catalog, const LinkArticle *a) {
    if (a->beadRef.num > 0) {
        tavro::ScopedValue bead;
        xref->fetch(a->beadRef.num, a->beadRef.gen, &bead);
        if (bead->isDict()) return BeadPage(catalog, &bead.get());
    }
    tavro::ScopedValue thread, bead;
    FindThread(xref, catalog, a, &thread);
    if (!thread->isDict()) return 0;
    tavro::ScopedValue firstRaw;
    thread->dictGetRaw("F", &firstRaw);
    thread->dictGetResolved("F", &bead);
    // Follow N bead-index times. passed[k] is the bead at step k; a chain
    // that comes back to one of them is a ring, and the steps wrap around.
    std::vector<ObjRef> passed{firstRaw->isReference() ? firstRaw->getRef() : ObjRef{0, 0}};
    std::map<std::pair<int32_t, int32_t>, size_t> stepOf;
    if (passed[0].num > 0) stepOf[{passed[0].num, passed[0].gen}] = 0;
    const int steps = a->beadIndex > 0 ? a->beadIndex : 0;
    for (int m = 1; m <= steps && bead->isDict(); ++m) {
        tavro::ScopedValue raw;
        bead->dictGetRaw("N", &raw);
        const ObjRef next = raw->isReference() ? raw->getRef() : ObjRef{0, 0};
        const auto seen = next.num > 0 ? stepOf.find({next.num, next.gen}) : stepOf.end();
        if (seen != stepOf.end()) {
            const size_t k = seen->second;
            const size_t ring = size_t(m) - k;
            const ObjRef target = passed[k + (size_t(steps) - k) % ring];
            bead->clear();
            xref->fetch(target.num, target.gen, &bead);
            break;
        }
        if (m >= kMaxBeadSteps) return 0;
        if (next.num > 0) stepOf[{next.num, next.gen}] = passed.size();
        passed.push_back(next);
        tavro::ScopedValue n;
        bead->dictGetResolved("N", &n);
        bead->clear();
        bead.get() = n.release();
    }
    return BeadPage(catalog, &bead.get());
}

}  // namespace

int EngineDocument::getActionPage(const LinkAction *action) {
    if (!action || !catalog || !xref) return 0;
    lock();
    int page = 0;
    switch (action->GetKind()) {
        case actionGoTo: {
            const auto *a = static_cast<const LinkGoTo *>(action);
            if (a->dest) {
                page = DestinationPage(catalog.get(), a->dest.get());
            } else if (a->namedDest) {
                std::unique_ptr<PageDestination> found = catalog->findDest(a->namedDest.get());
                page = DestinationPage(catalog.get(), found.get());
            }
            break;
        }
        case actionGoToR: {
            const auto *a = static_cast<const LinkGoToR *>(action);
            page = a->dest && a->dest->isOk() && !a->dest->isPageRef() ? a->dest->getPageNum() : 0;
            unlock();
            return page;
        }
        case actionThread:
            page = ArticlePage(xref.get(), catalog.get(), static_cast<const LinkArticle *>(action));
            break;
        default: break;
    }
    unlock();
    return page >= 1 && page <= getPageCount() ? page : 0;
}
