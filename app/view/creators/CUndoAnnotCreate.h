#pragma once
// The undo record of a new annotation: undo removes the annotation, its
// model and its talk record; redo puts the same object back at its place in
// the page's list and builds its model again. The record keeps numbers
// only, never pointers to models or objects.
#include <cstdint>
#include <vector>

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

namespace tavro {

// Takes annotations away as an undo or redo does: the pop-up note and the
// in-place editor close, each number's model is announced as removed and
// deleted (with its talk record when dropTalks), and the first number's
// annotation leaves its page with what belongs to it. 1, or 0 when the
// first number has no model.
int RemoveAnnotAndModels(CPDFBook *book, const std::vector<int32_t> &numbers, bool dropTalks);

}  // namespace tavro
