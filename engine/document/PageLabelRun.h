#pragma once
// Page-label ranges of the catalog's PageLabels number tree, and the label
// text of a page.
#include <cstdint>

class DynString;
class PDFValue;

class PageLabelRun {
public:
    enum Style { styleNone = 0, styleDecimal, styleUpperRoman, styleLowerRoman, styleUpperLetters, styleLowerLetters };

    // firstPage: the 0-based page index of the number-tree key.
    PageLabelRun(int32_t firstPage, const PDFValue *dict);
    ~PageLabelRun();
    PageLabelRun(const PageLabelRun &) = delete;
    PageLabelRun &operator=(const PageLabelRun &) = delete;

    // The label of 1-based page `page` in UCS-2. Without a buffer (or with
    // size <= 0) gives the full length; else writes at most size units, a 0
    // after them when there is room, and gives the number written.
    int formatLabel(int page, char16_t *buffer, int size) const;

    int32_t getFirstPage() const { return firstPage; }
    int getStyle() const { return style; }
    const char16_t *getPrefix() const { return prefix; }
    int getPrefixLength() const { return prefixLength; }
    int32_t getStart() const { return start; }

private:
    int32_t firstPage;
    int style = styleNone;
    char16_t *prefix = nullptr;
    int prefixLength = 0;
    int32_t start = 1;
};

// Appends value as a roman numeral (1..3999), else in decimal.
void FormatRoman(int32_t value, DynString *text, bool upperCase);
