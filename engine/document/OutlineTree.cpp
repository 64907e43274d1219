#include "document/OutlineTree.h"

#include <set>

#include "core/DynStringPtr.h"
#include "core/EngineError.h"
#include "core/PtrList.h"
#include "core/XRefTable.h"
#include "document/EngineDocument.h"
#include "document/LinkAction.h"

namespace {

std::pair<int32_t, int32_t> Key(ObjRef r) { return {r.num, r.gen}; }

// Deletes the entries a list owns (the list stays).
void DeleteEntries(PtrList *list) {
    if (!list) return;
    for (int i = 0; i < list->getLength(); ++i) delete static_cast<OutlineEntry *>(list->get(i));
}

// Inserts at position (0 or less: the front; beyond the end: the end).
int InsertAt(PtrList *list, int position, OutlineEntry *entry) {
    const int index = position <= 0 ? 0 : position > list->getLength() ? list->getLength() : position;
    list->insert(index, entry);
    return index;
}

bool RemoveFrom(PtrList *list, OutlineEntry *entry) {
    if (!list) return false;
    for (int i = 0; i < list->getLength(); ++i) {
        if (list->get(i) == entry) {
            list->remove(i);
            return true;
        }
    }
    return false;
}

}  // namespace

// ---------------------------------------------------------------------------
// OutlineTree

OutlineTree::OutlineTree(const PDFValue *outlines, EngineDocument *docA)
    : doc(docA), xref(docA ? docA->getXRef() : nullptr) {
    if (!outlines || !outlines->isDict() || !xref) return;
    tavro::ScopedValue root, raw;
    const ObjRef rootRef = xref->getRoot();
    xref->fetch(rootRef.num, rootRef.gen, &root);
    if (root->isDict()) root->dictGetRaw("Outlines", &raw);
    if (raw->isReference()) ref = raw->getRef();
    tavro::ScopedValue first, last;
    outlines->dictGetRaw("First", &first);
    outlines->dictGetRaw("Last", &last);
    if (first->isReference() && last->isReference()) {
        items = readItemList(&first.get(), ref.num);
        for (int i = 0; i < items->getLength(); ++i)
            readItems.insert(Key(static_cast<OutlineEntry *>(items->get(i))->ref));
    }
}

OutlineTree::~OutlineTree() { DeleteEntries(items.get()); }

std::unique_ptr<PtrList> OutlineTree::readItemList(const PDFValue *firstRef, int32_t expectedParent) {
    auto list = std::make_unique<PtrList>();
    std::set<std::pair<int32_t, int32_t>> inList;
    ObjRef at = firstRef->getRef();
    for (;;) {
        tavro::ScopedValue item, parentRaw, nextRaw;
        xref->fetch(at.num, at.gen, &item);
        if (!item->isDict()) break;
        item->dictGetRaw("Parent", &parentRaw);
        if (!parentRaw->isReference() || parentRaw->getRefNum() != expectedParent) break;
        list->append(new OutlineEntry(&item.get(), doc, &at, this));
        inList.insert(Key(at));
        item->dictGetRaw("Next", &nextRaw);
        if (!nextRaw->isReference()) break;
        at = nextRaw->getRef();
        bool loop = false;
        if (inList.count(Key(at))) {
            EmitEngineError(errSyntaxError, -1, "Loop detected in outline item list");
            loop = true;
        }
        if (readItems.count(Key(at))) {
            EmitEngineError(errSyntaxError, -1, "Loop detected in outline item list");
            loop = true;
        }
        if (loop) break;
    }
    return list;
}

int OutlineTree::insertEntry(int position, OutlineEntry *entry) {
    if (!items) items = std::make_unique<PtrList>();
    return InsertAt(items.get(), position, entry);
}

bool OutlineTree::removeEntry(OutlineEntry *entry) { return RemoveFrom(items.get(), entry); }

// ---------------------------------------------------------------------------
// OutlineEntry

OutlineEntry::OutlineEntry(const PDFValue *dict, EngineDocument *docA, const ObjRef *refA, OutlineTree *treeA)
    : doc(docA), xref(docA ? docA->getXRef() : nullptr), tree(treeA) {
    if (refA) ref = *refA;
    first.initNull();
    last.initNull();
    tavro::ScopedValue t, dest, a;
    dict->dictGetResolved("Title", &t);
    if (t->isString()) title = tavro::CopyDynString(t->getString());
    dict->dictGetResolved("Dest", &dest);
    if (!dest->isNone() && !dest->isNull()) {
        action = LinkGoTo::FromDest(&dest.get());
    } else {
        dict->dictGetResolved("A", &a);
        if (!a->isNone() && !a->isNull()) {
            tavro::ScopedValue aRaw;
            dict->dictGetRaw("A", &aRaw);
            action = LinkAction::Parse(doc, &a.get(), &aRaw.get(), nullptr, 0);
        }
    }
    first.clear();
    last.clear();
    dict->dictGetRaw("First", &first);
    dict->dictGetRaw("Last", &last);
    tavro::ScopedValue c;
    dict->dictGetResolved("Count", &c);
    if (c->isInt()) {
        count = c->getInt();
        open = count > 0;
    }
}

void OutlineEntry::setTitle(const DynString *text) { title = text ? tavro::CopyDynString(text) : nullptr; }

OutlineEntry::~OutlineEntry() {
    DeleteEntries(kids.get());
    first.clear();
    last.clear();
}

int OutlineEntry::depth() const {
    int d = 0;
    for (const OutlineEntry *p = parent; p; p = p->parent) ++d;
    return d;
}

void OutlineEntry::openKids() {
    if (kids || !tree || !first.isReference()) return;
    if (depth() >= kMaxDepth) {
        EmitEngineError(errSyntaxError, -1, "Outline is too deep");
        kids = std::make_unique<PtrList>();
        return;
    }
    kids = tree->readItemList(&first, ref.num);
    for (int i = 0; i < kids->getLength(); ++i) {
        auto *kid = static_cast<OutlineEntry *>(kids->get(i));
        kid->parent = this;
        tree->readItems.insert(Key(kid->ref));
    }
}

void OutlineEntry::readKidsIfNeeded() {
    if (first.isReference() && !kids) openKids();
}

int OutlineEntry::updateOpenCount() {
    readKidsIfNeeded();
    int32_t n = 0;
    for (int i = 0; kids && i < kids->getLength(); ++i) {
        const auto *kid = static_cast<const OutlineEntry *>(kids->get(i));
        n += 1;
        if (kid->first.isReference() && kid->open) n += kid->count;
    }
    count = open ? n : -n;
    return count;
}

void OutlineEntry::setRefTo(PDFValue *slot, const OutlineEntry *kid) {
    slot->clear();
    if (xref) xref->makeRef(kid->ref.num, kid->ref.gen, slot);
    if (slot->isNone()) slot->initNull();
}

int OutlineEntry::insertKid(int position, OutlineEntry *kid) {
    readKidsIfNeeded();
    int index = 0;
    if (kids) {
        index = InsertAt(kids.get(), position, kid);
        if (index == 0) setRefTo(&first, kid);
        // Also when the list was empty: an emptied list keeps a stale Last.
        if (index == kids->getLength() - 1) setRefTo(&last, kid);
    } else {
        kids = std::make_unique<PtrList>();
        kids->append(kid);
        setRefTo(&first, kid);
        setRefTo(&last, kid);
        open = true;
        count = 1;
    }
    kid->parent = this;
    updateOpenCount();
    return index;
}

bool OutlineEntry::removeKid(OutlineEntry *kid) {
    const bool found = RemoveFrom(kids.get(), kid);
    if (found && kids->getLength() > 0) {
        setRefTo(&first, static_cast<OutlineEntry *>(kids->get(0)));
        setRefTo(&last, static_cast<OutlineEntry *>(kids->get(kids->getLength() - 1)));
    }
    if (found) kid->parent = nullptr;
    updateOpenCount();
    return found;
}
