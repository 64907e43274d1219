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

// Records of a value the document's first style carries for the whole
// text (a typewriter's line height and paragraph spacing, a free text's
// alignment): the cells come back through the snapshots, the first
// style's value through these.
class ARTE_UndoFirstStyleValue : public ARTE_Undo {
public:
    enum class Kind { LineHeight, ParagraphSpacing, TextAlign };
    ARTE_UndoFirstStyleValue(int anchor, int caret, Kind kindA, int32_t oldA, int32_t newA)
        : ARTE_Undo(anchor, caret), kind(kindA), oldValue(oldA), newValue(newA) {}
    void Undo(CAnnotRichTextEdit *editor) override;
    void Redo(CAnnotRichTextEdit *editor) override;

    const Kind kind;
    const int32_t oldValue, newValue;

private:
    void Apply(CAnnotRichTextEdit *editor, int32_t value);
};

class ARTE_UndoLineHeight final : public ARTE_UndoFirstStyleValue {
public:
    ARTE_UndoLineHeight(int anchor, int caret, int32_t oldA, int32_t newA)
        : ARTE_UndoFirstStyleValue(anchor, caret, Kind::LineHeight, oldA, newA) {}
};

class ARTE_UndoParaSpace final : public ARTE_UndoFirstStyleValue {
public:
    ARTE_UndoParaSpace(int anchor, int caret, int32_t oldA, int32_t newA)
        : ARTE_UndoFirstStyleValue(anchor, caret, Kind::ParagraphSpacing, oldA, newA) {}
};

class ARTE_UndoTextAlign final : public ARTE_UndoFirstStyleValue {
public:
    ARTE_UndoTextAlign(int anchor, int caret, int32_t oldA, int32_t newA)
        : ARTE_UndoFirstStyleValue(anchor, caret, Kind::TextAlign, oldA, newA) {}
};

// A text block's box widened by width (text space), its baseline's end
// moved by (dx, dy) (page space); undo applies the opposite.
class ARTE_UndoIncBoxWidth final : public ARTE_Undo {
public:
    ARTE_UndoIncBoxWidth(int anchor, int caret, double widthA, double dxA, double dyA)
        : ARTE_Undo(anchor, caret), width(widthA), dx(dxA), dy(dyA) {}
    void Undo(CAnnotRichTextEdit *editor) override;
    void Redo(CAnnotRichTextEdit *editor) override;

    const double width, dx, dy;
};

// A text block's box moved by (dx, dy), page space.
class ARTE_UndoMoveBox final : public ARTE_Undo {
public:
    ARTE_UndoMoveBox(int anchor, int caret, double dxA, double dyA) : ARTE_Undo(anchor, caret), dx(dxA), dy(dyA) {}
    void Undo(CAnnotRichTextEdit *editor) override;
    void Redo(CAnnotRichTextEdit *editor) override;

    const double dx, dy;
};
