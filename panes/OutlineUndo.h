#pragma once
// The undo records of outline edits: an entry added, removed, renamed or
// moved, and the whole outline replaced from its text. Each calls the
// book's outline editor and then has the outline pane show the result.
#include <memory>
#include <string>

#include "book/UndoStack.h"

class CPDFBook;
class OutlineEntry;
class OutlineTree;

namespace tavro {

// What the records ask of the outline pane.
class OutlinePaneLink {
public:
    virtual ~OutlinePaneLink() = default;
    // The tree again from the book (SetBook).
    virtual void rebuild(CPDFBook *book) = 0;
    virtual void selectEntry(OutlineEntry *entry) = 0;
    virtual void removeItemOf(OutlineEntry *entry) = 0;
    // The entry's item shows the text and is selected.
    virtual void showEntryText(OutlineEntry *entry, const std::u16string &text) = 0;
};

// The entry's index among its parent's kids (the top-level entries at the
// top level); 0 when it is not found.
int OutlineEntryPosition(CPDFBook *book, OutlineEntry *entry);

// Deletes a kept outline tree with its entries.
void DeleteTocEditEntry(OutlineTree *root);

// An entry that a record takes out of the outline and puts back at its
// place; while out, the record owns it.
class OutlineItemPlaceRecord : public CUndoInfo {
public:
    ~OutlineItemPlaceRecord() override;

protected:
    // Reads the entry's place (made while it is in the outline).
    OutlineItemPlaceRecord(CPDFBook *book, OutlinePaneLink *pane, OutlineEntry *entry, bool linked);
    int Unlink();
    int Link();

private:
    CPDFBook *book_;
    OutlinePaneLink *pane_;
    OutlineEntry *entry_;
    OutlineEntry *parent_;
    int position_;
    bool linked_;
};

class CUndoOutlineItemAdd : public OutlineItemPlaceRecord {
public:
    CUndoOutlineItemAdd(CPDFBook *book, OutlinePaneLink *pane, OutlineEntry *entry)
        : OutlineItemPlaceRecord(book, pane, entry, true) {}
    int Undo() override { return Unlink(); }
    int Redo() override { return Link(); }
};

class CUndoOutlineItemRemove : public OutlineItemPlaceRecord {
public:
    // Made before the entry is detached.
    CUndoOutlineItemRemove(CPDFBook *book, OutlinePaneLink *pane, OutlineEntry *entry)
        : OutlineItemPlaceRecord(book, pane, entry, false) {}
    int Undo() override { return Link(); }
    int Redo() override { return Unlink(); }
};

class CUndoOutlineItemText : public CUndoInfo {
public:
    CUndoOutlineItemText(CPDFBook *book, OutlinePaneLink *pane, OutlineEntry *entry, std::u16string oldTitle,
                         std::u16string newTitle);
    int Undo() override { return Apply(oldTitle_); }
    int Redo() override { return Apply(newTitle_); }

private:
    int Apply(const std::u16string &title);
    CPDFBook *book_;
    OutlinePaneLink *pane_;
    OutlineEntry *entry_;
    std::u16string oldTitle_, newTitle_;
};

class CUndoOutlineItemMove : public CUndoInfo {
public:
    CUndoOutlineItemMove(CPDFBook *book, OutlinePaneLink *pane, OutlineEntry *entry, OutlineEntry *oldParent,
                         OutlineEntry *newParent, int oldPosition, int newPosition);
    int Undo() override;
    int Redo() override { return Apply(newParent_, newPosition_); }

private:
    int Apply(OutlineEntry *parent, int position);
    CPDFBook *book_;
    OutlinePaneLink *pane_;
    OutlineEntry *entry_;
    OutlineEntry *oldParent_, *newParent_;
    int oldPosition_, newPosition_;
};

// The document's outline replaced: kept holds the outline not in use (the
// old one at first); undo and redo trade it with the document's.
class CUndoOutlineEdit : public CUndoInfo {
public:
    CUndoOutlineEdit(CPDFBook *book, OutlinePaneLink *pane, OutlineTree *kept);
    ~CUndoOutlineEdit() override;
    int Undo() override { return Trade(true); }
    int Redo() override { return Trade(false); }

private:
    int Trade(bool oldInUse);
    CPDFBook *book_;
    OutlinePaneLink *pane_;
    OutlineTree *kept_;
    bool oldInUse_ = false;
};

}  // namespace tavro
