#pragma once
// A text selection of one page as the text service builds it: position
// ranges, the quads that cover them (oriented boxes in user space with their
// baselines), the words taken and, when asked, the text.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "annotations/model/PlaneGeometry.h"

class TextWordRec;

// Whether two boxes (x0, y0, x1, y1) meet; touching edges count.
bool BoxesOverlap(const double *a, const double *b);

using TextRange = std::array<int32_t, 4>;  // start word, start caret, end word, end caret
using TextBaseline = std::array<double, 4>;

class CTextSelection {
public:
    explicit CTextSelection(int page);
    CTextSelection(int page, int startWord, int startCaret, int endWord, int endCaret);
    virtual ~CTextSelection();

    // Without a box only registers the word; a box joining the last quad on
    // the same line and in the same direction extends it.
    int AddBox(const TOrientedBox *box, const TextBaseline *baseline, bool newLine, bool vertical, bool sameDirection,
               const TextWordRec *word);
    int AddRange(int startWord, int startCaret, int endWord, int endCaret);
    const TextRange *GetRange(int index) const;
    int GetRangeCount() const { return int(ranges.size()); }
    int AppendText(const char16_t *chars, int count, bool lineBreak, bool space);
    void ReserveText(int n);

    int page;
    TextRange mainRange = {-1, -1, -1, -1};
    std::vector<TextRange> ranges;
    std::vector<TOrientedBox> quads;
    std::vector<TextBaseline> baselines;
    std::vector<uint8_t> quadVertical;
    std::vector<const TextWordRec *> words;
    std::u16string text;
};
