#include "document/PageTreeRepair.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "core/EngineError.h"
#include "core/XRefTable.h"

namespace tavro {

namespace {

struct FoundKid {
    int64_t position;  // where its bytes stand: the file offset, or its object stream's and index
    int32_t index;
    ObjRef ref;
    int32_t pages;  // pages below it (1 for a page)
};

}  // namespace

bool RepairMissingPagesNode(XRefTable *xref, ObjRef node) {
    std::vector<FoundKid> kids;
    // One look at every object the table lists: bounded by the table.
    for (int32_t num : xref->entryNumbers()) {
        const XRefEntry *e = xref->getEntry(num);
        if (num < 1 || num == node.num || !e || (e->type != xrefUncompressed && e->type != xrefCompressed) ||
            (e->flags & (int32_t(xrefHoldsObjStm) | int32_t(xrefIsXRefStream) | int32_t(xrefRepaired))))
            continue;
        const int32_t gen = e->type == xrefUncompressed ? e->gen : 0;
        ScopedValue obj, type, parent, count;
        xref->fetch(num, gen, &obj);
        if (!obj->isDict()) continue;
        obj->dictGetResolved("Type", &type);
        const bool page = type->isName("Page");
        if (!page && !type->isName("Pages")) continue;
        obj->dictGetRaw("Parent", &parent);
        if (!parent->isRef() || parent->getRefNum() != node.num || parent->getRefGen() != node.gen) continue;
        obj->dictGetResolved("Count", &count);
        const int32_t pages = page ? 1 : (count->isInt() && count->getInt() > 0 ? count->getInt() : 0);
        int64_t position = e->offset;
        int32_t index = 0;
        if (e->type == xrefCompressed) {
            const XRefEntry *holder = xref->getEntry(int32_t(e->offset));
            position = holder && holder->type == xrefUncompressed ? holder->offset : INT64_MAX;
            index = e->gen;
        }
        kids.push_back({position, index, {num, gen}, pages});
    }
    if (kids.empty()) return false;
    std::stable_sort(kids.begin(), kids.end(), [](const FoundKid &a, const FoundKid &b) {
        return a.position != b.position ? a.position < b.position : a.index < b.index;
    });
    PDFValue dict, list, v;
    dict.initDict(xref);
    list.initArray(xref);
    int64_t total = 0;
    for (const FoundKid &k : kids) {
        list.arrayAppend(*v.initRef(k.ref.num, k.ref.gen));
        total += k.pages;
    }
    dict.getDict()->set("Type", NameValue("Pages"));
    dict.getDict()->set("Kids", list);
    dict.getDict()->set("Count", *v.initInt(int32_t(std::min<int64_t>(total, INT32_MAX))));
    EmitEngineError(errSyntaxWarning, -1, "Pages tree node {0:d} is missing: rebuilt from the {1:d} objects naming it",
                    node.num, int(kids.size()));
    return xref->addRepairedObject(node.num, node.gen, dict);
}

}  // namespace tavro
