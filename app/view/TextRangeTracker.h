#pragma once
// The rubber band that selects text from an anchor to the character under
// the pointer while the left button is held: it keeps the book's selection
// up to date on every move and shows a caret line at the current
// character, both by XOR. Positions are (page, word, caret); -1 is none.
#include "view/ViewTrackers.h"

class CPDFBook;

namespace tavro {

struct TextPoint {
    int page = -1;
    int word = -1;
    int caret = -1;
    bool operator==(const TextPoint &) const = default;
};

class CTextRangeSelectTracker : public CRectTracker {
public:
    // Hit-tests the press point: over a selection the book made from a
    // result list (search hits) the press only clears it and the drag
    // selects nothing; otherwise the character found becomes the current
    // position (and the anchor when none is given) and is selected.
    CTextRangeSelectTracker(ViewFeedback *view, CPDFBook *book, TextPoint anchor, int selectionMode, int x, int y);

    TextPoint m_anchor;
    TextPoint m_current;
    // Set by the owning tool after construction; a page above 0 clamps the
    // pointer's page, a word of 0 or more clamps the position.
    TextPoint m_lowerBound;
    TextPoint m_upperBound;
    double m_caretLine[4] = {0, 0, 0, 0};
    // The caret line where the anchor was set by this drag.
    double m_anchorLine[4] = {0, 0, 0, 0};
    // The caret line of the current position is on the screen.
    bool CaretShown() const { return caretDrawn_; }

protected:
    void OnChangedRect(const plat::ui::Rect &before) override;
    void DrawTrackerRect(const plat::ui::Rect &) override {}

private:
    // Selects from the anchor to the current position and draws it.
    void Select();

    CPDFBook *book_;
    int selectionMode_;
    bool cleared_ = false;
    bool caretDrawn_ = false;
};

}  // namespace tavro
