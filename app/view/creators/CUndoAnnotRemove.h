#pragma once
// The undo record of a deleted annotation: the annotation goes with what
// the editing service removes with it (its pop-up, its replies with or
// without a state, theirs), and undo puts every one of them back at the
// place it had in the page's list, so the page's Annots reads as before.
// The record keeps numbers only, never pointers to models or objects.
#include <cstdint>
#include <vector>

#include "book/UndoStack.h"

class CUndoAnnotRemove : public CUndoInfo {
public:
    // The page is selected in the book's annotation editor by the caller,
    // who pushes the record and then removes the annotation at index.
    // selectAfterUndo: undo selects the annotation again where it shows.
    CUndoAnnotRemove(CPDFBook *book, int page, int annotNumber, int index, bool selectAfterUndo);

    int Undo() override;
    int Redo() override;
    int GetUndoPage() override { return m_page; }
    int GetRedoPage() override { return m_page; }

    struct Entry {
        int32_t number = 0;
        int index = 0;  // in the page's list before the removal
    };
    // What goes with the annotation, in the order the editor found it.
    const std::vector<Entry> &dependents() const { return m_dependents; }

private:
    int m_page;
    int m_annotNumber;
    int m_index;
    std::vector<Entry> m_dependents;
    bool m_selectAfterUndo;
};
