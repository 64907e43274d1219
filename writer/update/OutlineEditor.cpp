#include "writer/update/OutlineEditor.h"

#include <memory>
#include <mutex>
#include <vector>

#include "core/DynStringPtr.h"
#include "core/PtrList.h"
#include "core/TextString.h"
#include "core/XRefTable.h"
#include "document/DocCatalog.h"
#include "document/EngineDocument.h"
#include "document/OutlineTree.h"
#include "writer/XTavroIncrementalWriter.h"
#include "writer/update/CDocUpdateEditor.h"

using tavro::IntValue;
using tavro::NameValue;
using tavro::ScopedValue;

namespace {

// Holds the document lock for a scope (nothing without a document).
class DocumentLock {
public:
    DocumentLock(EngineDocument *d, bool take) : doc(take ? d : nullptr) {
        if (doc) doc->lock();
    }
    ~DocumentLock() {
        if (doc) doc->unlock();
    }
    DocumentLock(const DocumentLock &) = delete;
    DocumentLock &operator=(const DocumentLock &) = delete;

private:
    EngineDocument *doc;
};

OutlineEntry *At(PtrList *list, int i) {
    return list && i >= 0 && i < list->getLength() ? static_cast<OutlineEntry *>(list->get(i)) : nullptr;
}

int IndexOf(PtrList *list, const OutlineEntry *entry) {
    for (int i = 0; list && i < list->getLength(); ++i)
        if (list->get(i) == entry) return i;
    return -1;
}

// The loaded kids of an entry, or the top level of a tree.
PtrList *ListOf(OutlineTree *tree, OutlineEntry *parent) {
    return parent ? parent->getKids() : tree ? tree->getItems() : nullptr;
}

PDFDict *DictOf(XPDObj *obj) { return obj && obj->value.isDict() ? obj->value.getDict() : nullptr; }

// Moves every top-level item of one tree to the end of another.
void MoveItems(OutlineTree *from, OutlineTree *to) {
    std::vector<OutlineEntry *> items;
    for (int i = 0; from->getItems() && i < from->getItems()->getLength(); ++i)
        items.push_back(At(from->getItems(), i));
    for (OutlineEntry *e : items) {
        from->removeEntry(e);
        to->insertEntry(to->getItems() ? to->getItems()->getLength() : 0, e);
    }
}

}  // namespace

COutlineEditor::~COutlineEditor() { Reset(); }

void COutlineEditor::SetDocument(EngineDocument *doc, CDocUpdateEditor *editorA, OutlineTree *treeA) {
    Reset();
    document = doc;
    editor = editorA;
    writer = editorA ? editorA->GetWriter() : nullptr;
    tree = treeA;
    if (tree) outlinesRef = tree->getRef();
}

void COutlineEditor::Reset() {
    keptOutlines.clear();
    document = nullptr;
    editor = nullptr;
    writer = nullptr;
    tree = nullptr;
    outlinesRef = {0, 0};
}

bool COutlineEditor::usable() const { return document && document->isOk() && writer; }

XPDObj *COutlineEditor::Edit(const OutlineEntry *entry) const {
    return entry ? writer->EditObject(entry->getRef().num, entry->getRef().gen) : nullptr;
}

PDFValue COutlineEditor::RefTo(const OutlineEntry *entry) const {
    PDFValue v;
    document->getXRef()->makeRef(entry->getRef().num, entry->getRef().gen, &v);
    if (v.isNone()) v.initNull();
    return v;
}

void COutlineEditor::SetCatalogOutlines(XPDObj *outlines) {
    const ObjRef root = document->getXRef()->getRoot();
    PDFDict *catalog = DictOf(writer->EditObject(root.num, root.gen));
    if (!catalog) return;
    if (outlines) {
        PDFValue ref;
        catalog->set("Outlines", *ref.initXPDObj(outlines));
    } else {
        catalog->remove("Outlines");
    }
}

XPDObj *COutlineEditor::OutlinesObject(bool make) {
    if (outlinesRef.num != 0) return writer->EditObject(outlinesRef.num, outlinesRef.gen);
    if (!make) return nullptr;
    XPDObj *outlines = writer->NewObject();
    PDFValue d;
    d.initDict(document->getXRef());
    d.getDict()->set("Type", NameValue("Outlines"));
    outlines->SetValue(d);
    SetCatalogOutlines(outlines);
    outlinesRef = {outlines->srcNum, outlines->srcGen};
    return outlines;
}

XPDObj *COutlineEditor::Container(OutlineEntry *parent, bool make) {
    return parent ? Edit(parent) : OutlinesObject(make);
}

void COutlineEditor::Join(OutlineEntry *p, OutlineEntry *n) {
    if (PDFDict *d = DictOf(Edit(p))) {
        if (n) {
            d->set("Next", RefTo(n));
        } else {
            d->remove("Next");
        }
    }
    if (PDFDict *d = DictOf(Edit(n))) {
        if (p) {
            d->set("Prev", RefTo(p));
        } else {
            d->remove("Prev");
        }
    }
}

void COutlineEditor::LinkNeighbours(OutlineEntry *entry, XPDObj *self, int index, OutlineEntry *parent) {
    PtrList *list = ListOf(tree, parent);
    OutlineEntry *p = At(list, index - 1), *n = At(list, index + 1);
    PDFDict *d = DictOf(self);
    if (!d) return;
    // A re-inserted entry (an undone delete) still names its old
    // neighbours: entries without a neighbour lose them.
    if (p) {
        if (PDFDict *pd = DictOf(Edit(p))) pd->set("Next", RefTo(entry));
        d->set("Prev", RefTo(p));
    } else {
        d->remove("Prev");
    }
    if (n) {
        if (PDFDict *nd = DictOf(Edit(n))) nd->set("Prev", RefTo(entry));
        d->set("Next", RefTo(n));
    } else {
        d->remove("Next");
    }
}

void COutlineEditor::SetEnds(XPDObj *container, OutlineEntry *parent) {
    PDFDict *d = DictOf(container);
    if (!d) return;
    PtrList *list = ListOf(tree, parent);
    if (list && list->getLength() > 0) {
        d->set("First", RefTo(At(list, 0)));
        d->set("Last", RefTo(At(list, list->getLength() - 1)));
    } else {
        d->remove("First");
        d->remove("Last");
    }
}

OutlineEntry *COutlineEditor::InsertItem(OutlineEntry *parent, int position, OutlineEntry *entry, bool lock) {
    if (!usable() || !entry) return nullptr;
    DocumentLock guard(document, lock);
    if (!tree && !parent) return nullptr;
    XPDObj *self = Edit(entry);
    XPDObj *container = nullptr;
    int index = 0;
    if (parent) {
        index = parent->insertKid(position, entry);
        container = Edit(parent);
    } else {
        container = OutlinesObject(true);
        index = tree->insertEntry(position, entry);
    }
    UpdateCount(parent);
    PtrList *list = ListOf(tree, parent);
    PDFDict *c = DictOf(container);
    if (c && index == 0) c->set("First", RefTo(entry));
    if (c && index == list->getLength() - 1) c->set("Last", RefTo(entry));
    if (PDFDict *d = DictOf(self); d && container) {
        PDFValue up;
        d->set("Parent", *up.initXPDObj(container));
    }
    LinkNeighbours(entry, self, index, parent);
    return entry;
}

OutlineEntry *COutlineEditor::AddItem(OutlineEntry *parent, int position, const char16_t *title, int page) {
    if (!usable()) return nullptr;
    DocumentLock guard(document, true);
    if (!tree && !parent) return nullptr;
    XRefTable *x = document->getXRef();
    if (page <= 0 || page > document->getPageCount()) page = 1;
    const ObjRef *pageRef = document->getCatalog()->getPageRef(page);
    if (!pageRef) return nullptr;
    PDFValue action, dest, target, ref;
    action.initDict(x);
    action.getDict()->set("Type", NameValue("Action"));
    action.getDict()->set("S", NameValue("GoTo"));
    dest.initArray(x);
    x->makeRef(pageRef->num, pageRef->gen, &target);
    dest.arrayAppend(target);
    dest.arrayAppend(NameValue("Fit"));
    action.getDict()->set("D", dest);
    XPDObj *actionObject = writer->NewObject();
    actionObject->SetValue(action);
    PDFValue item;
    item.initDict(x);
    item.getDict()->set("A", *ref.initXPDObj(actionObject));
    item.getDict()->set("Title", *PDFValue().initString(MakePDFTextString(title ? title : u"", nullptr)));
    XPDObj *itemObject = writer->NewObject();
    itemObject->SetValue(item);
    const ObjRef itemRef = {itemObject->srcNum, itemObject->srcGen};
    auto entry = std::make_unique<OutlineEntry>(&itemObject->value, document, &itemRef, tree);
    if (!InsertItem(parent, position, entry.get(), false)) return nullptr;
    return entry.release();  // the tree's now
}

int COutlineEditor::SetTitle(OutlineEntry *entry, const char16_t *title) {
    if (!usable() || !entry) return 0;
    DocumentLock guard(document, true);
    tavro::DynStringPtr text(MakePDFTextString(title ? title : u"", nullptr));
    if (PDFDict *d = DictOf(Edit(entry))) d->set("Title", *PDFValue().initString(DynString::copy(text.get())));
    entry->setTitle(text.get());
    return 1;
}

void COutlineEditor::ForgetKept(OutlineTree *root) {
    if (!root) return;
    keptOutlines.erase(root);
}

int COutlineEditor::DeleteItem(OutlineEntry *entry, bool deleteObjects) {
    if (!usable() || !entry) return 0;
    DocumentLock guard(document, true);
    OutlineEntry *parent = entry->getParent();
    PtrList *list = ListOf(tree, parent);
    const int i = IndexOf(list, entry);
    if (i < 0) return 0;
    OutlineEntry *p = At(list, i - 1), *n = At(list, i + 1);
    XPDObj *container = nullptr;
    if (parent) {
        parent->removeKid(entry);
        container = Edit(parent);
    } else {
        tree->removeEntry(entry);
        if (tree->getItems() && tree->getItems()->getLength() > 0) {
            container = OutlinesObject(false);
        } else {
            SetCatalogOutlines(nullptr);
            if (deleteObjects && outlinesRef.num != 0 && writer->EditObject(outlinesRef.num, outlinesRef.gen))
                writer->DeleteObjectByNumber(outlinesRef.num, outlinesRef.gen);
            outlinesRef = {0, 0};
        }
    }
    if (container) {
        Join(p, n);
        SetEnds(container, parent);
        UpdateCount(parent);
    }
    if (deleteObjects) {
        DeleteSubtreeObjects(entry);
        delete entry;
    }
    return 1;
}

int COutlineEditor::MoveItem(OutlineEntry *entry, OutlineEntry *newParent, int position) {
    if (!usable() || !tree || !entry) return 0;
    DocumentLock guard(document, true);
    OutlineEntry *old = entry->getParent();
    PtrList *oldList = ListOf(tree, old);
    const int i = IndexOf(oldList, entry);
    if (i < 0) return 0;
    if (newParent != old) {
        // Never below itself: the walk up ends at the top level.
        for (OutlineEntry *q = newParent; q; q = q->getParent())
            if (q == entry) return 0;
    } else if (position == i) {
        return 0;
    }
    XPDObj *self = Edit(entry);
    OutlineEntry *p = At(oldList, i - 1), *n = At(oldList, i + 1);
    if (newParent == old) {
        Join(p, n);
        oldList->remove(i);
        int to = i < position ? position - 1 : position;
        to = to < 0 ? 0 : to > oldList->getLength() ? oldList->getLength() : to;
        oldList->insert(to, entry);
        LinkNeighbours(entry, self, to, old);
        SetEnds(Container(old, false), old);
    } else {
        XPDObj *oldContainer = Container(old, false);
        if (old) {
            old->removeKid(entry);
        } else {
            tree->removeEntry(entry);
        }
        Join(p, n);
        SetEnds(oldContainer, old);
        XPDObj *newContainer = Container(newParent, true);
        const int index = newParent ? newParent->insertKid(position, entry) : tree->insertEntry(position, entry);
        SetEnds(newContainer, newParent);
        if (PDFDict *d = DictOf(self); d && newContainer) {
            PDFValue up;
            d->set("Parent", *up.initXPDObj(newContainer));
        }
        LinkNeighbours(entry, self, index, newParent);
    }
    UpdateCount(newParent);
    if (newParent != old) UpdateCount(old);
    return 1;
}

int COutlineEditor::ExpandItem(OutlineEntry *entry) {
    if (!usable() || !entry || !entry->getFirst()->isReference()) return 0;
    DocumentLock guard(document, true);
    entry->openKids();
    entry->setOpen(true);
    UpdateCount(entry);
    return entry->getKids() ? entry->getKids()->getLength() : 0;
}

int COutlineEditor::CollapseItem(OutlineEntry *entry) {
    if (!usable() || !entry) return 0;
    DocumentLock guard(document, true);
    entry->setOpen(false);
    UpdateCount(entry);
    return 0;
}

int COutlineEditor::UpdateCount(OutlineEntry *entry) {
    if (!usable()) return 0;
    XRefTable *x = document->getXRef();
    int rewritten = 0;
    // Bounded by the depth of the outline: each step goes one level up.
    for (OutlineEntry *e = entry;; e = e->getParent()) {
        int32_t count = 0;
        ObjRef ref = outlinesRef;
        if (e) {
            count = e->updateOpenCount();
            ref = e->getRef();
        } else {
            PtrList *items = tree ? tree->getItems() : nullptr;
            for (int i = 0; items && i < items->getLength(); ++i) {
                const OutlineEntry *item = At(items, i);
                count += 1 + (item->isOpen() && item->hasKids() ? item->getCount() : 0);
            }
        }
        if (ref.num == 0) break;
        ScopedValue v, have;
        PDFValue r;
        x->makeRef(ref.num, ref.gen, &r);
        r.resolve(x, &v);
        r.clear();
        if (!v->isDict()) break;
        v->dictGetResolved("Count", &have);
        // An item without kids needs no Count: an absent one equals 0.
        if (have->isInt() ? have->getInt() == count : count == 0) break;
        PDFDict *d = DictOf(writer->EditObject(ref.num, ref.gen));
        if (!d) break;
        if (count == 0) {
            d->remove("Count");
        } else {
            d->set("Count", IntValue(count));
        }
        ++rewritten;
        if (!e) break;
    }
    return rewritten;
}

int COutlineEditor::DeleteSubtreeObjects(OutlineEntry *entry) {
    if (!entry || !writer) return 0;
    int deleted = 0;
    std::vector<OutlineEntry *> work{entry};
    while (!work.empty()) {
        OutlineEntry *e = work.back();
        work.pop_back();
        for (int i = 0; e->getKids() && i < e->getKids()->getLength(); ++i) work.push_back(At(e->getKids(), i));
        const ObjRef r = e->getRef();
        if (r.num != 0 && writer->EditObject(r.num, r.gen)) deleted += writer->DeleteObjectByNumber(r.num, r.gen);
    }
    return deleted;
}

int COutlineEditor::DeleteAll(bool deleteObjects, OutlineTree **kept) {
    if (!usable()) return 0;
    DocumentLock guard(document, true);
    if (kept) *kept = nullptr;
    if (outlinesRef.num != 0) SetCatalogOutlines(nullptr);
    if (!tree) return 1;
    auto holder = std::make_unique<OutlineTree>(nullptr, document);
    MoveItems(tree, holder.get());
    if (deleteObjects) {
        for (int i = 0; holder->getItems() && i < holder->getItems()->getLength(); ++i)
            DeleteSubtreeObjects(At(holder->getItems(), i));
        if (outlinesRef.num != 0 && writer->EditObject(outlinesRef.num, outlinesRef.gen))
            writer->DeleteObjectByNumber(outlinesRef.num, outlinesRef.gen);
    }
    if (!deleteObjects && kept) {
        keptOutlines[holder.get()] = outlinesRef;
        *kept = holder.release();  // the caller's
    }
    outlinesRef = {0, 0};
    return 1;
}

int COutlineEditor::SetOutlineRoot(OutlineTree *root) {
    if (!usable() || !tree || !root || root == tree) return 1;
    DocumentLock guard(document, true);
    auto it = keptOutlines.find(root);
    const ObjRef restored = it != keptOutlines.end() ? it->second : root->getRef();
    OutlineTree swap(nullptr, document);
    MoveItems(tree, &swap);
    MoveItems(root, tree);
    MoveItems(&swap, root);
    keptOutlines[root] = outlinesRef;
    outlinesRef = restored;
    SetCatalogOutlines(outlinesRef.num != 0 ? writer->EditObject(outlinesRef.num, outlinesRef.gen) : nullptr);
    return 1;
}
