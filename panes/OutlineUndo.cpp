#include "panes/OutlineUndo.h"

#include "book/CPDFBook.h"
#include "core/PtrList.h"
#include "document/OutlineTree.h"
#include "panes/PaneBook.h"
#include "writer/update/OutlineEditor.h"

namespace tavro {

int OutlineEntryPosition(CPDFBook *book, OutlineEntry *entry) {
    COutlineEditor *editor = OutlineEditorOf(book);
    if (!entry) return 0;
    PtrList *list = entry->getParent()            ? entry->getParent()->getKids()
                    : editor && editor->GetTree() ? editor->GetTree()->getItems()
                                                  : nullptr;
    for (int i = 0; list && i < list->getLength(); ++i)
        if (list->get(i) == entry) return i;
    return 0;
}

void DeleteTocEditEntry(OutlineTree *root) { delete root; }

OutlineItemPlaceRecord::OutlineItemPlaceRecord(CPDFBook *book, OutlinePaneLink *pane, OutlineEntry *entry, bool linked)
    : book_(book), pane_(pane), entry_(entry), parent_(entry ? entry->getParent() : nullptr),
      position_(OutlineEntryPosition(book, entry)), linked_(linked) {}

OutlineItemPlaceRecord::~OutlineItemPlaceRecord() {
    if (!linked_) delete entry_;  // a detached entry the record owns
}

int OutlineItemPlaceRecord::Unlink() {
    COutlineEditor *editor = OutlineEditorOf(book_);
    const int done = editor ? editor->DeleteItem(entry_, false) : 0;
    if (done > 0) {
        linked_ = false;
        pane_->removeItemOf(entry_);
    }
    return done;
}

int OutlineItemPlaceRecord::Link() {
    COutlineEditor *editor = OutlineEditorOf(book_);
    if (!editor || !editor->InsertItem(parent_, position_, entry_, true)) return 0;
    linked_ = true;
    pane_->rebuild(book_);
    pane_->selectEntry(entry_);
    return 1;
}

CUndoOutlineItemText::CUndoOutlineItemText(CPDFBook *book, OutlinePaneLink *pane, OutlineEntry *entry,
                                           std::u16string oldTitle, std::u16string newTitle)
    : book_(book), pane_(pane), entry_(entry), oldTitle_(std::move(oldTitle)), newTitle_(std::move(newTitle)) {}

int CUndoOutlineItemText::Apply(const std::u16string &title) {
    COutlineEditor *editor = OutlineEditorOf(book_);
    const int done = editor ? editor->SetTitle(entry_, title.c_str()) : 0;
    if (done > 0) pane_->showEntryText(entry_, title);
    return done;
}

CUndoOutlineItemMove::CUndoOutlineItemMove(CPDFBook *book, OutlinePaneLink *pane, OutlineEntry *entry,
                                           OutlineEntry *oldParent, OutlineEntry *newParent, int oldPosition,
                                           int newPosition)
    : book_(book), pane_(pane), entry_(entry), oldParent_(oldParent), newParent_(newParent), oldPosition_(oldPosition),
      newPosition_(newPosition) {}

int CUndoOutlineItemMove::Undo() {
    // The editor counts a move within one list with the entry still in
    // it: the old index is a final place, one further when it lies after
    // where the entry is now.
    int position = oldPosition_;
    if (entry_ && entry_->getParent() == oldParent_ && OutlineEntryPosition(book_, entry_) < position) ++position;
    return Apply(oldParent_, position);
}

int CUndoOutlineItemMove::Apply(OutlineEntry *parent, int position) {
    COutlineEditor *editor = OutlineEditorOf(book_);
    const int done = editor ? editor->MoveItem(entry_, parent, position) : 0;
    if (done > 0) {
        pane_->rebuild(book_);
        pane_->selectEntry(entry_);
    }
    return done;
}

CUndoOutlineEdit::CUndoOutlineEdit(CPDFBook *book, OutlinePaneLink *pane, OutlineTree *kept)
    : book_(book), pane_(pane), kept_(kept) {}

CUndoOutlineEdit::~CUndoOutlineEdit() {
    if (COutlineEditor *editor = OutlineEditorOf(book_)) editor->ForgetKept(kept_);
    DeleteTocEditEntry(kept_);
}

int CUndoOutlineEdit::Trade(bool oldInUse) {
    COutlineEditor *editor = OutlineEditorOf(book_);
    if (!editor || !kept_ || oldInUse == oldInUse_) return 0;
    const int done = editor->SetOutlineRoot(kept_);
    if (done > 0) {
        oldInUse_ = oldInUse;
        pane_->rebuild(book_);
    }
    return done;
}

}  // namespace tavro
