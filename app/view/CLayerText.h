#pragma once
// The page view's "TEXT" layer: the keyboard and mouse selection state that
// outlives one action of the text-selection tool (anchor, caret and their
// lines) and its drawing: the book's selection inverted while the book does
// not paint it itself, and the caret, both by exact XOR on the view's
// pixels, so drawing either twice restores them. Positions are (word,
// caret) pairs of the text service; lines are two page-space points.
#include <functional>

#include "view/CLayerBase.h"

// The name the view finds its text layer by.
constexpr char16_t kTextLayerName[] = u"TEXT";

class CLayerText : public CLayerBase {
public:
    CLayerText(CPDFBook *book, plat::Window *view);

    void Attach(CPDFBook *book, plat::Window *view) override;
    // Removes the selection's inversion and the book's selection.
    void Deselect() override;
    void Draw(tavro::ViewDC *dc) override;

    // Every position to none, both lines to zero, the caret hidden.
    void ResetCaret();
    // The caret line by XOR on its page when that page is shown; a second
    // call removes it. dc: the part being painted, null outside a paint.
    void DrawCaret(tavro::ViewDC *dc);
    // The book's selection of the shown pages by XOR (null: outside a paint).
    void DrawTextSelection(tavro::ViewDC *dc);

    bool caretVisible = false;
    int anchorPage = -1;
    int anchorPos[2] = {-1, -1};
    int caretPage = -1;
    int caretPos[2] = {-1, -1};
    double caretLine[4] = {0, 0, 0, 0};
    double anchorLine[4] = {0, 0, 0, 0};
    // Kept while the caret moves up and down, so that repeated vertical
    // moves keep the column of the last horizontal one.
    double referenceLine[4] = {0, 0, 0, 0};

private:
    bool HasDocument() const;
    // Runs XOR drawing on the part a paint gives, else on the whole view
    // shown as drawn.
    void OnPixels(tavro::ViewDC *dc, const std::function<void()> &draw);
};
