#pragma once
// Removing an annotation of the book as one undo step: the record keeps the
// page, the object number and the place the annotation had, and puts the
// same object back there on undo (the objects stay while the undo stack is
// on).
#include "book/UndoStack.h"

class CUndoLinkRemove : public CUndoInfo {
public:
    CUndoLinkRemove(CPDFBook *book, int page, int objNum, int index);
    // Puts the annotation back at its place.
    int Undo() override;
    // Removes it again.
    int Redo() override;
    int GetUndoPage() override { return m_page; }
    int GetRedoPage() override { return m_page; }

private:
    int m_page;
    int m_objNum;
    int m_index;
};

namespace tavro {

// After an annotation edit on page: the repaint of what changed, the page's
// links read anew, the view invalidated.
void RefreshAfterAnnotEdit(CPDFBook &book, int page);

// Removes the page's annotation with that object number through the book's
// annotation editing service and pushes its undo record: 1, or 0 when the
// book has no such annotation.
int RemoveAnnotUndoable(CPDFBook &book, int page, int objNum);

}  // namespace tavro
