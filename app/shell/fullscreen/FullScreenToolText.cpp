#include "shell/fullscreen/FullScreenToolText.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>

#include "base/Utf16.h"
#include "book/CPDFBook.h"

namespace tavro {

namespace {

struct NamedButton {
    const char *name;
    int command;
};

constexpr NamedButton kButtons[] = {
    {"LOGO", kCmdSkinHome},
    {"HELP", kCmdAppAbout},
    {"TITLE", kCmdBarTitle},
    {"PAGE_NO", 172},
    {"TOTAL_PAGE", kCmdTotalPage},
    {"ZOOM", 178},
    {"HAND_TOOL", 146},
    {"ZOOM_TOOL", 33074},
    {"VIEW_SINGLEPAGE", 180},
    {"VIEW_DOUBLEPAGE", 181},
    {"ZOOM_IN", 149},
    {"ZOOM_OUT", 150},
    {"FIT_TO_PAGE", 151},
    {"FIT_TO_WIDTH", 152},
    {"FIT_TO_HEIGHT", 153},
    {"GOTO_FIRST", 170},
    {"GOTO_PREV", 171},
    {"GOTO_NEXT", 173},
    {"GOTO_LAST", 174},
    {"GOTO", kCmdGoToPage},
    {"VIEW_OUTLINE", 33089},
    {"VIEW_SEARCH", 33090},
    {"VIEW_ADDDOC", 33091},
    {"VIEW_BOOKMARK", 33092},
    {"VIEW_PAGETHUMB", 33093},
    {"VIEW_ANNOTATION", 33094},
    {"ANNOT_FREE_LINE", 227},
    {"ANNOT_MEMO", 222},
    {"ANNOT_DELETE", 33031},
    {"VIEW_EMBEDDEDFILE", 33095},
    {"PRINT", kCmdFilePrint},
    {"SAVE", kCmdFileSaveAs},
    {"MENU", kCmdBarMenu},
    {"FULL_SCREEN", 142},
    {"RESTORE", 33083},
    {"NO_SKIN", kCmdNoSkin},
    {"MINIMIZE_WINDOW", kCmdMinimizeWindow},
    {"MAXIMIZE_WINDOW", kCmdMaximizeWindow},
    {"RESTORE_WINDOW", kCmdRestoreWindow},
    {"EXIT", kCmdAppExit},
};

bool SameLetters(const std::string &a, const char *b) {
    size_t i = 0;
    for (; i < a.size() && b[i]; ++i) {
        const auto up = [](char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; };
        if (up(a[i]) != b[i]) return false;
    }
    return i == a.size() && !b[i];
}

std::u16string Number(int n) { return plat::Utf8ToUtf16(std::to_string(n)); }

// The leading decimal number after blanks, as the box shows it; 0 for none.
// Digits beyond a page count's size stop the number (no overflow).
int LeadingNumber(const std::u16string &text) {
    constexpr int kMaxDigits = 9;
    size_t i = 0;
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t')) ++i;
    int value = 0, digits = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9' && digits < kMaxDigits; ++i, ++digits)
        value = value * 10 + (text[i] - u'0');
    return digits ? value : 0;
}

std::u16string Trimmed(const std::u16string &text) {
    const size_t first = text.find_first_not_of(u" \t");
    if (first == std::u16string::npos) return {};
    const size_t last = text.find_last_not_of(u" \t");
    return text.substr(first, last - first + 1);
}

}  // namespace

int ButtonCommandId(const std::string &name) {
    for (const NamedButton &b : kButtons)
        if (SameLetters(name, b.name)) return b.command;
    // Read as the C library reads a decimal number: what does not start
    // with digits is 0; a value beyond the command range is none.
    const long value = std::strtol(name.c_str(), nullptr, 10);
    return value > 0 && value <= 0xFFFF ? int(value) : 0;
}

PageDisplay PageNumberDisplay(int page, int count, bool totalArea) {
    if (totalArea) return {Number(page), u"/ " + Number(count)};
    return {Number(page) + u" / " + Number(count), {}};
}

PageDisplay PageLabelDisplay(const std::u16string &label, int page, int count, bool totalArea) {
    if (totalArea) return {label, Number(page) + u"/" + Number(count)};
    return {label + u" (" + Number(page) + u"/" + Number(count) + u")", {}};
}

PageDisplay BookPageDisplay(CPDFBook &book, bool totalArea) {
    if (!book.IsOpen()) return {};
    const int page = book.m_currentPage, count = book.m_pageCount;
    // Labels are short: longer ones are cut at the book's own label limit.
    constexpr int kLabelUnits = 128;
    char16_t label[kLabelUnits];
    if (book.GetPageLabel(page, label, kLabelUnits) > 0) return PageLabelDisplay(label, page, count, totalArea);
    return PageNumberDisplay(page, count, totalArea);
}

int PageBoxSelectionLength(const std::u16string &text) {
    size_t mark = text.rfind(u'(');
    if (mark == std::u16string::npos) mark = text.find(u'/');
    if (mark == std::u16string::npos || mark == 0) return int(text.size());
    return int(mark);
}

int PageFromBoxText(CPDFBook &book, const std::u16string &text) {
    if (!book.IsOpen()) return 0;
    // What the box shows beside the page ("iii (3/10)", "3 / 10") is cut off.
    std::u16string typed = text;
    if (const size_t mark = typed.rfind(u'('); mark != std::u16string::npos && mark > 0) typed.resize(mark);
    typed = Trimmed(typed);
    if (typed.empty()) return 0;
    if (book.BuildPageLabelMap() > 0) {
        const auto it = book.m_pageLabelMap.find(typed);
        if (it != book.m_pageLabelMap.end()) return it->second;
    }
    const int page = LeadingNumber(typed);
    return page >= 1 && page <= book.m_pageCount ? page : 0;
}

}  // namespace tavro
