#pragma once
// The undo record of a new annotation: undo removes the annotation, its
// model and its talk record; redo puts the same object back at its place in
// the page's list and builds its model again. The record keeps numbers
// only, never pointers to models or objects.
#include "book/UndoStack.h"

class CUndoAnnotCreate : public CUndoInfo {
public:
    CUndoAnnotCreate(int page, int annotNumber, int index) : m_page(page), m_annotNumber(annotNumber), m_index(index) {}

    int Undo() override;
    int Redo() override;

private:
    int m_page;
    int m_annotNumber;
    int m_index;
};

// Pushes the creation record while the book's undo stack records (an undo
// group is open): Push's result, else 0 and nothing pushed (also for a
// negative index).
int RecordAnnotCreateUndo(CPDFBook *book, int page, int annotNumber, int index);
