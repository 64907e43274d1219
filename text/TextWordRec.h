#pragma once
// One word of page text: its characters' edges along the baseline, ascent
// and descent points, codes, content positions and Unicode values.
#include <cstdint>
#include <vector>

#include "text/TextCharRec.h"

// Letters of the scripts that break words with a hyphen at a line end.
bool IsJoinLetter(uint32_t v);
// The letters a ligature or compatibility character stands for ("\x01"
// for the long s), or null.
const char *LigatureLetters(uint32_t v);

class TextWordRec {
public:
    static constexpr uint16_t kSpaceBefore = 1 << 0;
    static constexpr uint16_t kSpaceAfter = 1 << 1;
    static constexpr uint16_t kVertical = 1 << 2;
    static constexpr uint16_t kLineEnd = 1 << 3;
    static constexpr uint16_t kHardBreak = 1 << 4;
    static constexpr uint16_t kBlockBreak = 1 << 5;
    static constexpr uint16_t kBreaks = kHardBreak | kBlockBreak;
    // The word was ended by a space glyph (not only by a gap).
    static constexpr uint16_t kSpaceGlyph = 1 << 6;
    static constexpr uint16_t kReversed = 1 << 13;

    explicit TextWordRec(const TextCharRec &c);

    void addChar(const TextCharRec &c, uint32_t v);

    // Without a buffer: the character count. Else copies up to size low
    // 16-bit units, with a terminating 0 when room is left.
    int getText(uint16_t *buffer, int size) const;
    // The query is upper-cased by the caller. where < 0 prefix, > 0 suffix.
    int match(const uint16_t *query, int queryLen, bool wholeWord, bool ignoreCase, int where, int start) const;
    // Matches against this word joined with next across a line-end hyphen.
    int matchJoined(const uint16_t *query, int queryLen, bool wholeWord, bool ignoreCase, int where,
                    const TextWordRec *nextWord, int start) const;
    void reverse();

    uint16_t flags = 0;
    std::vector<double> xs, ys;  // n + 1 edges
    std::vector<double> descentXs, descentYs;
    std::vector<double> ascentXs, ascentYs;
    std::vector<uint32_t> codes;
    std::vector<int32_t> charPos;  // n + 1
    int32_t angle = 0;
    double xMin = 0, xMax = 0, yMin = 0, yMax = 0;
    std::vector<uint32_t> text;
    int32_t count = 0;
    const PageFontInfo *fontInfo = nullptr;
    double fontSize = 0;
    TextWordRec *next = nullptr;
    double r = 0, g = 0, b = 0;
    double wordSpace = 0, charSpace = 0, horizScale = 1.0;
    int32_t renderMode = 0;
    double strokeWidth = 0;
};
