#pragma once
// The text of one page: glyphs collected into runs (one baseline, one
// direction, content order) while the page is displayed, then cut into
// words when the page ends. The word list keeps the order of the runs.
#include <cstdint>
#include <memory>
#include <vector>

#include "text/TextCharRec.h"
#include "text/TextWordRec.h"

using TextRun = std::vector<TextCharRec>;

class PageTextLayout {
public:
    explicit PageTextLayout(int keepWords);
    ~PageTextLayout();
    PageTextLayout(const PageTextLayout &) = delete;
    PageTextLayout &operator=(const PageTextLayout &) = delete;

    void beginPage(double width, double height);
    // The font in effect and its device size (the device scales Type 3 fonts).
    void updateFont(const PageFontInfo &font, double deviceFontSize);
    // Geometry, colour and state come in the record; the layout fills in the
    // code, position counter, Unicode values, size, font and spaced flag.
    void addChar(const TextCharRec &record, uint32_t code, int nBytes, const uint32_t *unicode, int unicodeCount);
    // String bytes that optional content hides: they show nothing but move
    // the position counter, which numbers a glyph by the string bytes shown
    // before it in the content with every layer on (what a page rewrite
    // removes by).
    void countHiddenChars(int byteCount);
    void beginReplacementText(const uint32_t *unicode, int count);
    void endReplacementText();
    void addImageRect(const PageImageRect &rect);
    void finishPage();
    void reset();

    // Closed runs are cleared of text painted twice on their line.
    int32_t mergeRuns = 1;
    int32_t rawOrder = 0;
    int32_t keepWords;

    TextWordRec *getFirstWord() const { return firstWord; }
    const std::vector<std::unique_ptr<PageImageRect>> &getImageRects() const { return imageRects; }
    const std::vector<std::unique_ptr<PageFontInfo>> &getFonts() const { return fonts; }
    double getPageWidth() const { return pageWidth; }
    double getPageHeight() const { return pageHeight; }

private:
    void combineAccents(TextCharRec &c, bool &dropped);
    void moveAccentsOnto(const TextCharRec &c);
    void applyReplacementAtRunChange();
    void closeRun(TextRun &run);
    void removeDuplicates(TextRun &run);
    void removeDuplicatesAcrossRuns(TextRun &run);
    void addCharToWord(const TextCharRec &c);
    void addToWord(const TextCharRec &c, const TextCharRec &p);
    void endWord();
    void appendWord(std::unique_ptr<TextWordRec> word);

    std::vector<TextRun> runs;
    TextRun currentRun;
    bool haveRun = false;
    // During word building: the previous character of the run.
    const TextCharRec *lastWordChar = nullptr;
    std::vector<std::unique_ptr<PageImageRect>> imageRects;
    double pageWidth = 0, pageHeight = 0;
    std::unique_ptr<TextWordRec> currentWord;
    int32_t charPos = 0;
    const PageFontInfo *currentFont = nullptr;
    double fontSize = 0;
    std::vector<uint32_t> replacement;
    bool replacementPending = false;
    int32_t replacementUsed = 0;  // values already given to earlier runs
    int32_t replacementStart = 0;
    // Words live here; firstWord/next link them in page order.
    std::vector<std::unique_ptr<TextWordRec>> words;
    TextWordRec *firstWord = nullptr;
    TextWordRec *lastWord = nullptr;
    std::vector<std::unique_ptr<PageFontInfo>> fonts;
};

int CompareAlongLine(const TextCharRec &a, const TextCharRec &b);
bool IsDuplicateChar(const TextCharRec &a, const TextCharRec &b, int axis);
bool DiacriticOverlaps(const TextCharRec &a, const TextCharRec &b);
uint32_t ComposeDiacritic(uint32_t base, uint32_t accent);
