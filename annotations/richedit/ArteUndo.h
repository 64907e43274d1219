#pragma once
// The in-place rich-text editor's own undo chain: each record holds the
// cells after its change and the selection before and after it. The chain
// lives only while the editor is open; records with effects outside the
// cells derive from the base and add their Undo and Redo.
#include <cstdint>
#include <memory>
#include <vector>

#include "writer/RichTextDoc.h"

class CAnnotRichTextEdit;

class ARTE_Undo {
public:
    ARTE_Undo(int anchor, int caret) : selectionBefore{anchor, caret}, selectionAfter{anchor, caret} {}
    virtual ~ARTE_Undo() = default;
    ARTE_Undo(const ARTE_Undo &) = delete;
    ARTE_Undo &operator=(const ARTE_Undo &) = delete;

    // The base record's effects are all in its snapshot.
    virtual void Undo(CAnnotRichTextEdit * /*editor*/) {}
    virtual void Redo(CAnnotRichTextEdit * /*editor*/) {}

    // The chain owns its records from the base on: next is owned, previous
    // is not.
    std::unique_ptr<ARTE_Undo> next;
    ARTE_Undo *previous = nullptr;
    std::vector<RichTextCell> snapshot;  // empty until committed
    int32_t selectionBefore[2];
    int32_t selectionAfter[2];
};
