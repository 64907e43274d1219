#pragma once
// The layers pane's tree: the display order of the document's
// optional-content groups, each row with its state image (off, on, and
// both greyed under a parent that is off), switched through the book.
#include <cstdint>
#include <string>
#include <vector>

class CPDFBook;

namespace tavro {

// State images of a row; label rows have none.
enum LayerState : int { kLayerNoState = 0, kLayerOff = 1, kLayerOn = 2, kLayerOffGreyed = 3, kLayerOnGreyed = 4 };

struct LayerRow {
    std::u16string label;
    int group = -1;   // the group's index in the document's configuration; -1 a label
    int parent = -1;  // the parent row; -1 at the top
    int state = kLayerNoState;
};

class LayerTree {
public:
    // The display order of the book's open document (empty without one).
    void Build(CPDFBook *book);
    void Clear() { rows_.clear(); }
    // Every row's image from its group's state and its parents'.
    void SetStates(CPDFBook *book);
    // Switches a row that shows 1 or 2 (greyed rows do not switch); true
    // when it did. Its children then show their own states, greyed or not.
    bool Toggle(CPDFBook *book, int row);
    // The document's default states again.
    void Reset(CPDFBook *book);

    const std::vector<LayerRow> &rows() const { return rows_; }
    std::vector<int> children(int row) const;

private:
    void Mark(CPDFBook *book, int parent, bool visible);
    std::vector<LayerRow> rows_;
};

}  // namespace tavro
