#pragma once
// A run of page text (a word, a selection, a line or a text block of the
// reading-order analysis) captured as an editable block: the text, its
// dominant font, size and colour, its geometry in user space, the page-text
// indexes of the captured glyphs (what removing it takes out of the page)
// and a rich text whose cell styles reproduce how the text looks: font,
// size, colour, bold and italic, scaling, letter and word spacing, baseline
// shift, and per paragraph alignment, indent, line height and space after.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "core/XRefTable.h"
#include "writer/RichTextDoc.h"

class CDocUpdateEditor;
class CPDFTextExtractor;
class EngineDocument;
class GfxFont;

class CScrapTextBlock {
public:
    CScrapTextBlock() = default;
    ~CScrapTextBlock();
    CScrapTextBlock(const CScrapTextBlock &) = delete;
    CScrapTextBlock &operator=(const CScrapTextBlock &) = delete;

    void GetBounds(double *out) const;
    void GetEditRect(double *out) const;

    std::u16string text;
    int32_t red = 0, green = 0, blue = 0;
    std::string fontName;
    GfxFont *font = nullptr;  // one reference held
    double fontSize = 0;
    double blockBox[4] = {0, 0, 0, 0};     // left, top, right, bottom in the baseline frame
    double bounds[4] = {0, 0, 0, 0};       // user space
    double editSegment[4] = {0, 0, 0, 0};  // user space, along the first baseline
    // Corners origin, +second edge, +both, +first edge, then the bounds.
    std::vector<std::array<double, 12>> quads;
    std::unordered_set<int32_t> capturedChars;
    int32_t rotation = 0;
    int32_t page = 0;
    int32_t blockIndex = -1;
    int32_t lineHeightFlag = 1;
    int32_t multiLine = 1;
    int32_t mode = 0;
    std::unique_ptr<CRichTextDoc> richText;
    int32_t caret = -1;
};

// The capture's tool modes.
constexpr int kCaptureEditWord = 251;
constexpr int kCaptureEditSelection = 252;
constexpr int kCaptureEditBlock = 31001;

// Fills block from the words firstWord..lastWord of the page (characters
// from firstChar of the first word to endChar, exclusive, of the last) and
// gives it; null, leaving block empty, when the range holds no character
// or a service is missing. caretHint (word, character) may be null.
CScrapTextBlock *CaptureTextBlock(CScrapTextBlock *block, EngineDocument *doc, CPDFTextExtractor *text, int page,
                                  const int *caretHint, int blockIndex, CDocUpdateEditor *editor, int mode,
                                  int firstWord, int firstChar, int lastWord, int endChar);

// A vector's direction in whole degrees, 0..359.
int BaselineAngleDegrees(double dx, double dy);

// The document's font of a font dictionary through the document's font
// cache, with one reference for the caller; null when none can be built.
GfxFont *LookupDocumentFont(ObjRef ref, XRefTable *xref);

// The index of an equal style of the list (the given one dropped) or of
// the given one, appended.
int InternTextStyle(std::vector<std::unique_ptr<CRichTextStyle>> *list, std::unique_ptr<CRichTextStyle> style);
