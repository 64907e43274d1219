#include <gtest/gtest.h>

#include <sstream>

#include "support/text/TextPageDoc.h"
#include "text/PageTextLock.h"

using namespace tavro::test;

namespace {

constexpr int kAnyTerm = 1, kAllTerms = 2, kPhrase = 0;

std::string Line(double y, const std::string &text, const char *font = "F1") {
    std::ostringstream s;
    s << "BT /" << font << " 10 Tf 20 " << y << " Td " << text << " Tj ET\n";
    return s.str();
}
std::string Plain(double y, const std::string &text) { return Line(y, "(" + text + ")"); }
std::string Wide(double y, const std::u16string &text) { return Line(y, Utf16Hex(text), "F4"); }

struct SearchCase {
    const char *name;
    std::string content;
    std::u16string query;
    bool matchCase, wholeWord;
    int termMode;
    std::vector<TextRange> hits;
};

class TextSearch : public ::testing::TestWithParam<SearchCase> {
protected:
    TextTestEngine engine;
};

TEST_P(TextSearch, FindsTheHitsOfThePage) {
    const SearchCase &c = GetParam();
    TextBookStandIn book(TextDocBytes({{c.content}}));
    CPDFTextExtractor &t = *book.GetTextPage();
    std::unique_ptr<CTextSelection> hits(
        t.FindTextOnPage(1, c.query.c_str(), c.matchCase, c.wholeWord, c.termMode, false));
    EXPECT_EQ(t.PageContainsText(1, c.query.c_str(), c.matchCase, c.wholeWord, c.termMode, false),
              c.hits.empty() ? 0 : 1);
    if (c.hits.empty()) {
        EXPECT_EQ(hits, nullptr);
        return;
    }
    ASSERT_TRUE(hits);
    EXPECT_EQ(hits->ranges, c.hits);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TextSearch,
    ::testing::Values(
        SearchCase{
            "LigatureQueryFindsLetters", Plain(250, "to find it"), u"\uFB01nd", false, false, kAnyTerm, {{1, 0, 1, 4}}},
        SearchCase{"PlainQueryFindsLigatureGlyph",
                   Wide(250, u"to \uFB01nd it"),
                   u"find",
                   false,
                   false,
                   kAnyTerm,
                   {{1, 0, 1, 4}}},
        SearchCase{"CaseIsFoldedForAsciiLetters",
                   Plain(250, "the PDF and pdf"),
                   u"pdf",
                   false,
                   false,
                   kAnyTerm,
                   {{1, 0, 1, 3}, {3, 0, 3, 3}}},
        SearchCase{"MatchCaseKeepsCase", Plain(250, "the PDF and pdf"), u"pdf", true, false, kAnyTerm, {{3, 0, 3, 3}}},
        SearchCase{
            "AccentsCompareExactly", Wide(250, u"caf\u00E9 cafe"), u"CAFE", false, false, kAnyTerm, {{1, 0, 1, 4}}},
        SearchCase{"WholeWord", Plain(250, "there is the end"), u"the", false, true, kAnyTerm, {{2, 0, 2, 3}}},
        SearchCase{
            "EveryHitInsideAWord", Plain(250, "banana"), u"an", false, false, kAnyTerm, {{0, 1, 0, 3}, {0, 3, 0, 5}}},
        SearchCase{"HyphenatedLineEnd",
                   Plain(250, "an exam-") + Plain(238, "ple here"),
                   u"example",
                   false,
                   false,
                   kAnyTerm,
                   {{1, 0, 2, 3}}},
        SearchCase{"SoftHyphensInsideWords",
                   Wide(250, u"die Mit\u00ADarbei\u00ADterinnen"),
                   u"Mitarbeiterinnen",
                   false,
                   false,
                   kAnyTerm,
                   {{1, 0, 1, 18}}},
        SearchCase{"WordsWithoutSpaceJoin",
                   "BT /F1 10 Tf 20 250 Td (black) Tj /F2 10 Tf (board) Tj ET",
                   u"blackboard",
                   false,
                   false,
                   kAnyTerm,
                   {{0, 0, 1, 5}}},
        SearchCase{"PhraseSuffixAndPrefix",
                   Plain(250, "the aquick browner fox"),
                   u"quick brown",
                   false,
                   false,
                   kPhrase,
                   {{1, 1, 2, 5}}},
        SearchCase{
            "PhraseNeedsConsecutiveWords", Plain(250, "quick big brown"), u"quick brown", false, false, kPhrase, {}},
        SearchCase{"AnyOfSeveralTerms",
                   Plain(250, "alpha beta omega"),
                   u"omega alpha",
                   false,
                   false,
                   kAnyTerm,
                   {{0, 0, 0, 5}, {2, 0, 2, 5}}},
        SearchCase{"AllTermsNeedsEvery", Plain(250, "alpha beta"), u"alpha omega", false, false, kAllTerms, {}},
        SearchCase{"AllTermsGivesEvery",
                   Plain(250, "alpha omega alpha"),
                   u"alpha omega",
                   false,
                   false,
                   kAllTerms,
                   {{0, 0, 0, 5}, {1, 0, 1, 5}, {2, 0, 2, 5}}},
        SearchCase{"KoreanQuery",
                   Wide(250, u"\uD55C\uAD6D\uC5B4 \uBB38\uC11C"),
                   u"\uAD6D\uC5B4",
                   false,
                   false,
                   kAnyTerm,
                   {{0, 1, 0, 3}}},
        SearchCase{"OnlySpaces", Plain(250, "some text"), u"   ", false, false, kAnyTerm, {}}),
    [](const auto &caseInfo) { return std::string(caseInfo.param.name); });

TEST(TextSearchExtractions, APageWithHitsIsExtractedOnceForTheHitsAndTheirBoxes) {
    TextTestEngine engine;
    TextBookStandIn book(TextDocBytes({{Plain(250, "one two one")}}));
    CPDFTextExtractor &t = *book.GetTextPage();
    std::unique_ptr<CTextSelection> hits(t.FindTextOnPage(1, u"one", false, false, kAnyTerm, false));
    ASSERT_TRUE(hits);
    ASSERT_EQ(hits->GetRangeCount(), 2);
    for (int h = 0; h < hits->GetRangeCount(); ++h) {
        const TextRange &r = *hits->GetRange(h);
        CTextSelection one(1, r[0], r[1], r[2], r[3]);
        std::unique_ptr<CTextSelection> quads(t.BuildSelectionQuads(&one));
        ASSERT_TRUE(quads);
        EXPECT_EQ(quads->quads.size(), 1u);
    }
    EXPECT_EQ(t.extractions, 1);
}

TEST(TextSearchRightToLeft, HebrewGivesTheSameRangesBeforeAndAfterAnalysis) {
    TextTestEngine engine;
    // Glyphs in display order, as right-to-left text is drawn: the logical
    // "shalom olam" reads right to left.
    const std::u16string logical = u"\u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD";
    std::u16string display(logical.rbegin(), logical.rend());
    TextBookStandIn book(TextDocBytes({{Wide(250, display)}}));
    CPDFTextExtractor &t = *book.GetTextPage();
    const std::u16string query = u"\u05E2\u05D5\u05DC\u05DD";
    std::unique_ptr<CTextSelection> before(t.FindTextOnPage(1, query.c_str(), false, false, kAnyTerm, false));
    ASSERT_TRUE(before);
    {
        PageTextLock analysed(t, 1, true, true);
        ASSERT_TRUE(analysed.entry && analysed.entry->Analysed());
    }
    std::unique_ptr<CTextSelection> after(t.FindTextOnPage(1, query.c_str(), false, false, kAnyTerm, false));
    ASSERT_TRUE(after);
    EXPECT_EQ(before->ranges, after->ranges);
    ASSERT_EQ(before->ranges.size(), 1u);
    // The hit is the second word of the logical line, whole.
    std::unique_ptr<CTextSelection> sel(t.SelectTextRange(1, true, false, before->ranges[0][0], before->ranges[0][1],
                                                          before->ranges[0][2], before->ranges[0][3]));
    ASSERT_TRUE(sel);
    EXPECT_EQ(sel->text, query);
}

}  // namespace
