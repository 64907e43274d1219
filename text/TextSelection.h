#pragma once
// A text selection of one page as the text service builds it: position
// ranges, the boxes that cover them (oriented boxes in user space, one per
// run of characters on a line), a rectangle entry per box, the words taken
// and, when asked, the text.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "geometry/PlaneGeometry.h"

class TextWordRec;

// Whether two boxes (x0, y0, x1, y1) meet; touching edges count.
bool BoxesOverlap(const double *a, const double *b);

using TextRange = std::array<int32_t, 4>;  // start word, start caret, end word, end caret
// A box's rectangle entry (x0, y0, x1, y1): the text service gives the
// run's baseline, whose end (x1, y1) follows the last merged character.
using TextBaseline = std::array<double, 4>;

class CTextSelection {
public:
    explicit CTextSelection(int page);
    CTextSelection(int page, int startWord, int startCaret, int endWord, int endCaret);
    virtual ~CTextSelection();

    // Without a box only registers the word. A box is merged into the last
    // one when newRun is clear, the orientation codes (0 horizontal, 1
    // vertical) agree, the runs turn alike (sameRotation, else within one
    // degree) and the two boxes are alike in height and close on one line;
    // otherwise it starts a new box. Returns the number of boxes.
    int AddBox(const TOrientedBox *box, const TextBaseline *baseline, bool newRun, bool vertical, bool sameRotation,
               const TextWordRec *word);
    int AddRange(int startWord, int startCaret, int endWord, int endCaret);
    const TextRange *GetRange(int index) const;
    int GetRangeCount() const { return int(ranges.size()); }
    // Appends CR LF (lineBreak) or else a space (space) and the characters,
    // within the text's capacity; the new length.
    int AppendText(const char16_t *chars, int count, bool lineBreak, bool space);
    // Room for n more characters, grown in steps of 4096.
    void ReserveText(int n);
    int GetTextCapacity() const { return textCapacity; }
    // The bounds (x0, y0, x1, y1) of every box's corners; zeros without
    // boxes. Always 1.
    int GetBounds(double *out) const;

    int page;
    TextRange mainRange = {-1, -1, -1, -1};
    std::vector<TextRange> ranges;
    std::vector<TOrientedBox> quads;
    std::vector<std::optional<TextBaseline>> baselines;
    std::vector<uint8_t> quadVertical;
    std::vector<const TextWordRec *> words;
    std::u16string text;

private:
    int32_t textCapacity = 0;
};

// A new empty selection of a page; null when it cannot be allocated.
CTextSelection *NewTextSelection(int page);
