#pragma once
// Editing the document outline (bookmarks) through the incremental writer:
// the outline objects of the file and the in-memory outline the outline
// pane shows change together.
//
// The editor edits the document's own tree, titles included, so every
// reader of the engine's outline sees the edited tree.
#include <cstdint>
#include <unordered_map>

#include "core/DynStringPtr.h"
#include "core/PDFValue.h"

class CDocUpdateEditor;
class EngineDocument;
class OutlineEntry;
class OutlineTree;
class XPDObj;
class XTavroIncrementalWriter;

class COutlineEditor {
public:
    COutlineEditor() = default;
    ~COutlineEditor();
    COutlineEditor(const COutlineEditor &) = delete;
    COutlineEditor &operator=(const COutlineEditor &) = delete;

    // After an open: the document, its editing service and its outline.
    void SetDocument(EngineDocument *doc, CDocUpdateEditor *editor, OutlineTree *tree);
    void Reset();
    OutlineTree *GetTree() const { return tree; }

    // parent null: the top level. Each gives null or 0 when refused.
    OutlineEntry *InsertItem(OutlineEntry *parent, int position, OutlineEntry *entry, bool lock);
    OutlineEntry *AddItem(OutlineEntry *parent, int position, const char16_t *title, int page);
    int SetTitle(OutlineEntry *entry, const char16_t *title);
    // Without deleteObjects the detached entry is the caller's.
    int DeleteItem(OutlineEntry *entry, bool deleteObjects);
    int MoveItem(OutlineEntry *entry, OutlineEntry *newParent, int position);
    int ExpandItem(OutlineEntry *entry);
    int CollapseItem(OutlineEntry *entry);
    // Removes the whole outline. Without deleteObjects and with kept, the
    // removed items are handed over as a tree the caller owns (for
    // SetOutlineRoot); the document's tree object stays, empty.
    int DeleteAll(bool deleteObjects, OutlineTree **kept = nullptr);
    // Puts a kept outline back: its items and the document's trade places,
    // so root then holds the replaced outline.
    int SetOutlineRoot(OutlineTree *root);
    // Count entries rewritten from the entry (null: the root) upwards.
    int UpdateCount(OutlineEntry *entry);
    int DeleteSubtreeObjects(OutlineEntry *entry);
    // Before the owner of a kept tree deletes it.
    void ForgetKept(OutlineTree *root);

private:
    bool usable() const;
    // The dictionary holding the list the entry sits in, open for editing.
    XPDObj *Container(OutlineEntry *parent, bool make);
    XPDObj *OutlinesObject(bool make);
    XPDObj *Edit(const OutlineEntry *entry) const;
    PDFValue RefTo(const OutlineEntry *entry) const;
    // Joins p and n after the entry between them left (either may be null).
    void Join(OutlineEntry *p, OutlineEntry *n);
    // Links the entry with its neighbours at index in list.
    void LinkNeighbours(OutlineEntry *entry, XPDObj *self, int index, OutlineEntry *parent);
    // The container's First and Last from the list (removed when empty).
    void SetEnds(XPDObj *container, OutlineEntry *parent);
    void SetCatalogOutlines(XPDObj *outlines);

    EngineDocument *document = nullptr;
    CDocUpdateEditor *editor = nullptr;
    XTavroIncrementalWriter *writer = nullptr;
    OutlineTree *tree = nullptr;
    // The Outlines dictionary, number 0 when the document has none.
    ObjRef outlinesRef = {0, 0};
    // The Outlines dictionaries of kept trees.
    std::unordered_map<const OutlineTree *, ObjRef> keptOutlines;
};
