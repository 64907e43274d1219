#include "text/LineJoining.h"

#include <gtest/gtest.h>

#include <sstream>

#include "support/text/TextPageDoc.h"
#include "text/PageTextLock.h"

using namespace tavro::test;

namespace {

// Lines of one paragraph, 12 points apart, from the top.
std::string Lines(const std::vector<std::string> &lines, double x = 20, double top = 250, const char *font = "F2") {
    std::ostringstream s;
    for (size_t i = 0; i < lines.size(); ++i)
        s << "BT /" << font << " 10 Tf " << x << " " << top - 12 * double(i) << " Td " << lines[i] << " Tj ET\n";
    return s.str();
}

std::vector<std::string> Plain(const std::vector<std::string> &lines) {
    std::vector<std::string> out;
    for (const std::string &l : lines) out.push_back("(" + l + ")");
    return out;
}

std::u16string PageText(const std::string &content) {
    TextTestEngine engine;
    TextBookStandIn book(TextDocBytes({{content}}));
    CPDFTextExtractor &t = *book.GetTextPage();
    PageTextLock held(t, 1, true, true);
    if (!held.entry || held.entry->WordCount() == 0) return u"";
    const int last = held.entry->WordCount() - 1;
    return t.PageText(*held.entry, {0, 0}, {last, held.entry->Word(last)->count});
}

struct JoinCase {
    const char *name;
    std::vector<std::string> lines;
    std::u16string text;
};

class LineJoining : public ::testing::TestWithParam<JoinCase> {};

TEST_P(LineJoining, CopiedTextFlowsOrBreaks) { EXPECT_EQ(PageText(Lines(Plain(GetParam().lines))), GetParam().text); }

INSTANTIATE_TEST_SUITE_P(
    Cases, LineJoining,
    ::testing::Values(
        JoinCase{"MidSentence", {"as shown in", "the figure."}, u"as shown in the figure."},
        JoinCase{"Abbreviation", {"said Mr.", "Smith today."}, u"said Mr. Smith today."},
        JoinCase{"SentenceEnd", {"it is done.", "Then more."}, u"it is done.\r\nThen more."},
        JoinCase{"Question", {"is it so?", "Yes it is."}, u"is it so?\r\nYes it is."},
        JoinCase{"Inc", {"Tavro Inc.", "made it."}, u"Tavro Inc. made it."},
        JoinCase{"Etc", {"and so on etc.", "Next one."}, u"and so on etc.\r\nNext one."},
        JoinCase{"Hyphen", {"a word broken in-", "side a line."}, u"a word broken inside a line."},
        JoinCase{"LoneDash", {"and then -", "more follows."}, u"and then - more follows."},
        JoinCase{
            "PageNumbers", {"Introduction 1", "Methods 5", "Results 9"}, u"Introduction 1\r\nMethods 5\r\nResults 9"},
        JoinCase{"NumbersInASentence", {"chapters 1", "and 5", "were read."}, u"chapters 1 and 5 were read."}),
    [](const auto &caseInfo) { return std::string(caseInfo.param.name); });

TEST(LineJoiningBullets, ListItemsKeepTheirBreaks) {
    // U+25CF starts a list item; U+2022 does not count as one.
    std::string c = Lines({Utf16Hex(u"first item"), Utf16Hex(u"\u25CF second")}, 20, 250, "F4");
    EXPECT_NE(PageText(c).find(u"\r\n"), std::u16string::npos);
}

TEST(LineJoiningColumns, OneStyleFlowsFromColumnToColumn) {
    std::vector<std::string> left, right;
    for (int i = 0; i < 5; ++i) left.push_back("(left column line " + std::to_string(i) + " goes)");
    for (int i = 0; i < 5; ++i) right.push_back("(right column line " + std::to_string(i) + " on.)");
    // A gutter narrower than 0.3 of the column's width.
    std::u16string text = PageText(Lines(left) + Lines(right, 125));
    EXPECT_NE(text.find(u"left column line 4 goes right column line 0 on."), std::u16string::npos)
        << std::string(text.begin(), text.end());
}

TEST(LineJoiningRightToLeft, HebrewReadsInLogicalOrderWithLatinInside) {
    // Display order, left to right: "olam", "TAVRO", "shalom" reversed.
    const std::u16string shalom = u"\u05E9\u05DC\u05D5\u05DD", olam = u"\u05E2\u05D5\u05DC\u05DD";
    std::u16string display =
        std::u16string(olam.rbegin(), olam.rend()) + u" TAVRO " + std::u16string(shalom.rbegin(), shalom.rend());
    std::ostringstream s;
    s << "BT /F4 10 Tf 20 250 Td " << Utf16Hex(display) << " Tj ET";
    EXPECT_EQ(PageText(s.str()), shalom + u" TAVRO " + olam);
}

TEST(LineJoiningKorean, OneSyllableAtTheLineEndJoinsTheNextLine) {
    // "...한" + "국어 문서를" : the word broken after one syllable is joined.
    std::string wide =
        Lines({Utf16Hex(u"\uC774\uAC83\uC740 \uD55C"), Utf16Hex(u"\uAD6D\uC5B4 \uBB38\uC11C\uB97C")}, 20, 250, "F4");
    EXPECT_EQ(PageText(wide), u"\uC774\uAC83\uC740 \uD55C\uAD6D\uC5B4 \uBB38\uC11C\uB97C");
}

}  // namespace
