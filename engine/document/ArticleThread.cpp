#include "document/ArticleThread.h"

#include <set>

#include "core/DynString.h"
#include "core/EngineError.h"
#include "core/StrHash.h"
#include "document/DictEntries.h"
#include "document/DocCatalog.h"

namespace {}  // namespace

ArticleBead::ArticleBead(const PDFValue *dict, ObjRef refA, DocCatalog *catalog) : ref(refA) {
    double rect[4];
    if (tavro::ReadRectEntry(dict, "R", rect)) {
        x1 = rect[0];
        y1 = rect[1];
        x2 = rect[2];
        y2 = rect[3];
    } else {
        EmitEngineError(errSyntaxError, -1, "Bad bounding box for bead");
        ok = false;
    }
    if (catalog) {
        tavro::ScopedValue p;
        dict->dictGetRaw("P", &p);
        if (p->isReference()) {
            pageRef = p->getRef();
            pageNum = catalog->findPage(pageRef.num, pageRef.gen);
        }
    }
    if (pageNum <= 0) {
        EmitEngineError(errSyntaxError, -1, "Bad page number for bead");
        ok = false;
    }
}

ArticleThread::ArticleThread(const PDFValue *dict, ObjRef refA, DocCatalog *catalog) : ref(refA) {
    tavro::ScopedValue i;
    dict->dictGetResolved("I", &i);
    if (i->isDict()) {
        PDFDict *d = i->getDict();
        for (int k = 0; k < d->getLength(); ++k) {
            const char *key = d->getKey(k);
            tavro::ScopedValue v;
            i->dictGetResolvedAt(k, &v);
            if (key && *key && v->isString())
                info.insert_or_assign(key, std::unique_ptr<DynString>(DynString::copy(v->getString())));
        }
    }
    tavro::ScopedValue firstRaw, current;
    dict->dictGetRaw("F", &firstRaw);
    const ObjRef first = firstRaw->isReference() ? firstRaw->getRef() : ObjRef{0, 0};
    dict->dictGetResolved("F", &current);
    ObjRef beadRef = first;
    // Object numbers of the beads read: a chain that comes back to any of
    // them ends (the usual ring comes back to the first).
    std::set<int32_t> seen;
    while (current->isDict()) {
        if (!seen.empty() && beadRef.num == first.num) break;
        if (beadRef.num > 0 && !seen.insert(beadRef.num).second) {
            EmitEngineError(errSyntaxError, -1, "Loop detected in article bead chain");
            break;
        }
        if (beadRef.num <= 0) seen.insert(0);
        auto bead = std::make_unique<ArticleBead>(&current.get(), beadRef, catalog);
        if (bead->isOk()) {
            bead->thread = this;
            beads.push_back(std::move(bead));
        }
        tavro::ScopedValue nRaw, next;
        current->dictGetRaw("N", &nRaw);
        beadRef = nRaw->isReference() ? nRaw->getRef() : ObjRef{0, 0};
        current->dictGetResolved("N", &next);
        current->clear();
        current.get() = next.release();
        // A direct bead cannot be told apart from the next: stop there.
        if (beadRef.num <= 0) break;
    }
    if (beads.empty()) {
        EmitEngineError(errSyntaxError, -1, "Bad bead reference for article");
        ok = false;
    }
}

ArticleThread::~ArticleThread() = default;

const DynString *ArticleThread::getInfo(const char *key) const {
    const auto found = info.find(key);
    return found == info.end() ? nullptr : found->second.get();
}

ArticleThreadList::ArticleThreadList(const PDFValue *list, DocCatalog *catalog) {
    if (!list || !list->isArray()) return;
    for (int i = 0; i < list->arrayGetLength(); ++i) {
        tavro::ScopedValue raw, dict;
        list->arrayGetRaw(i, &raw);
        if (!raw->isReference()) continue;
        list->arrayGetResolved(i, &dict);
        if (!dict->isDict()) continue;
        auto thread = std::make_unique<ArticleThread>(&dict.get(), raw->getRef(), catalog);
        if (thread->isOk()) threads.push_back(std::move(thread));
    }
}
