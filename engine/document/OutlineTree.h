#pragma once
// The document outline (bookmarks): the top level is read when the
// document opens, an entry's kids the first time they are needed. The
// outline editing code inserts and removes entries in memory and keeps
// First, Last and Count of the edited entries up to date.
#include <cstdint>
#include <memory>
#include <set>
#include <utility>

#include "core/DynStringPtr.h"
#include "core/PDFValue.h"
#include "document/LinkAction.h"

class DynString;
class EngineDocument;
class OutlineTree;
class PtrList;
class XRefTable;

class OutlineEntry {
public:
    // dict: the item (resolved); ref: its own reference, or null.
    OutlineEntry(const PDFValue *dict, EngineDocument *doc, const ObjRef *ref, OutlineTree *tree);
    ~OutlineEntry();
    OutlineEntry(const OutlineEntry &) = delete;
    OutlineEntry &operator=(const OutlineEntry &) = delete;

    // Reads the kids once and sets each kid's parent.
    void openKids();
    // Recomputes count (negative for a closed entry) and gives it.
    int updateOpenCount();
    // Inserts a kid (taken over); gives the index used.
    int insertKid(int position, OutlineEntry *kid);
    // Removes a kid without deleting it; true when it was there.
    bool removeKid(OutlineEntry *kid);

    // The Title as stored (a text string), or null; the outline editor
    // replaces it with the edited one, so every reader sees the edit.
    const DynString *getTitle() const { return title.get(); }
    void setTitle(const DynString *text);
    LinkAction *getAction() const { return action.get(); }
    bool isOpen() const { return open; }
    void setOpen(bool o) { open = o; }
    int32_t getCount() const { return count; }
    bool hasKids() const { return first.isReference(); }
    // The kids read so far (null until openKids).
    PtrList *getKids() const { return kids.get(); }
    OutlineEntry *getParent() const { return parent; }
    ObjRef getRef() const { return ref; }
    const PDFValue *getFirst() const { return &first; }
    const PDFValue *getLast() const { return &last; }

    // Deepest level whose kids are read.
    static constexpr int kMaxDepth = 256;

private:
    friend class OutlineTree;
    void readKidsIfNeeded();
    int depth() const;
    void setRefTo(PDFValue *slot, const OutlineEntry *kid);

    EngineDocument *doc;
    XRefTable *xref;
    OutlineTree *tree;
    tavro::DynStringPtr title;
    tavro::LinkActionPtr action;
    PDFValue first;
    PDFValue last;
    OutlineEntry *parent = nullptr;
    int32_t count = 0;
    bool open = false;
    // The list is owned here; its entries are deleted by DeleteEntries (the
    // outline editor moves entries between lists by pointer).
    std::unique_ptr<PtrList> kids;
    ObjRef ref = {0, 0};
};

class OutlineTree {
public:
    // outlines: the catalog's Outlines (resolved), or null.
    OutlineTree(const PDFValue *outlines, EngineDocument *doc);
    ~OutlineTree();
    OutlineTree(const OutlineTree &) = delete;
    OutlineTree &operator=(const OutlineTree &) = delete;

    // The top-level entries (OutlineEntry), or null when there is none.
    PtrList *getItems() const { return items.get(); }
    ObjRef getRef() const { return ref; }
    // Inserts a top-level entry (taken over); gives the index used.
    int insertEntry(int position, OutlineEntry *entry);
    // Removes a top-level entry without deleting it.
    bool removeEntry(OutlineEntry *entry);

    // Reads an item list from first: a new list (never null).
    std::unique_ptr<PtrList> readItemList(const PDFValue *firstRef, int32_t expectedParent);

private:
    friend class OutlineEntry;
    EngineDocument *doc;
    XRefTable *xref;
    std::unique_ptr<PtrList> items;
    ObjRef ref = {0, 0};
    // The items of every list read so far, to end lists that lead back
    // into the outline.
    std::set<std::pair<int32_t, int32_t>> readItems;
};
