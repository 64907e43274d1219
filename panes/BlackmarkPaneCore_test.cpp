// The redaction pane's search and marking: the script literal and the
// reply format, the predefined patterns run in the script engine, the page
// loop tick by tick, Stop, the rows of a match after non-ASCII text, the
// escaping of page text, marks made in one undo step.
#include "panes/BlackmarkPaneCore.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "annotations/edit/PageAnnotEditor.h"
#include "annotations/model/CTavroAnnotManager.h"
#include "base/Utf16.h"
#include "book/CPDFBook.h"
#include "book/UndoStack.h"
#include "forms/js/PDFJSApi.h"
#include "forms/js/PDFJSEngine.h"
#include "panes/RedactPatterns.h"
#include "support/book/AnnotModelBook.h"
#include "support/text/TextDocBytes.h"
#include "support/ui/TestUi.h"
#include "tavro/ScriptLibrary.h"

namespace {

using namespace tavro;

TEST(RedactPatterns, LiteralsEscapeEverythingOutsidePrintableAscii) {
    struct Case {
        std::u16string text;
        std::u16string literal;
    };
    const Case cases[] = {
        {u"plain text", u"\"plain text\""},
        {u"a\"b'c\\d", u"\"a\\u0022b\\u0027c\\u005Cd\""},
        {u"x\ry\nz\r\n", u"\"x\\u000Dy\\u000Az\\u000D\\u000A\""},
        {u"\u2028\u2029", u"\"\\u2028\\u2029\""},
        {u"\uD55C\uAE00 ok", u"\"\\uD55C\\uAE00 ok\""},
        {u"\t\x7F", u"\"\\u0009\\u007F\""},
    };
    for (const Case &c : cases) EXPECT_EQ(ScriptStringLiteral(c.text), c.literal) << plat::Utf16ToUtf8(c.text);
    EXPECT_EQ(RegisterPatternCall(u"abc", false), u"Tavro_SetRegEx(\"abc\", \"gmi\");");
    EXPECT_EQ(RegisterPatternCall(u"abc", true), u"Tavro_SetRegEx(\"abc\", \"gm\");");
}

TEST(RedactPatterns, RepliesParseIntoBoundedPairs) {
    std::vector<int32_t> pairs;
    EXPECT_TRUE(ParsePatternMatches(u":12,5:40,3", 50, &pairs));
    EXPECT_EQ(pairs, (std::vector<int32_t>{12, 17, 40, 43}));
    EXPECT_TRUE(ParsePatternMatches(u"", 50, &pairs));
    EXPECT_TRUE(pairs.empty());
    for (const char16_t *bad : {u":12,5:40", u"12,5", u":12,0", u":48,3", u":1,2x", u":1234567890,1", u"::1,1"})
        EXPECT_FALSE(ParsePatternMatches(bad, 50, &pairs)) << plat::Utf16ToUtf8(bad);
}

// The script engine for one test, without documents.
class ScriptEngineTest : public test::AnnotModelBookTest {
protected:
    void SetUp() override {
        test::AnnotModelBookTest::SetUp();
        // The library ends once, at exit, as the program ends it.
        static const bool atExit = std::atexit([] { PDFJSEngine::ShutdownLibrary(); }) == 0;
        ASSERT_TRUE(atExit);
        ASSERT_TRUE(PDFJS_Init(plat::Utf8ToUtf16(ScriptLibraryText())));
    }
    void TearDown() override {
        test::AnnotModelBookTest::TearDown();
        PDFJSEngine::Delete();
    }
    // The matches of the expressions in text, as the pane registers them.
    std::u16string Matches(const std::vector<std::u16string> &patterns, const std::u16string &text) {
        if (PDFJS_Evaluate(RedactScriptProbe()) != u"function") PDFJS_Evaluate(RedactPatternScript());
        PDFJS_Evaluate(u"Tavro_ClearRegEx();");
        for (const std::u16string &p : patterns) PDFJS_Evaluate(RegisterPatternCall(p, false));
        return PDFJS_Evaluate(SearchPatternsCall(text));
    }
    plat::test::TestUi ui;
};

TEST_F(ScriptEngineTest, PredefinedPatternsAndEmptyMatchesInTheEngine) {
    struct Case {
        int pattern;
        std::u16string text;
        std::u16string reply;
    };
    const Case cases[] = {
        {0, u"mail john.smith@x.com now", u":5,16"},
        {0, u"a+b%c@host.org", u":0,14"},
        {1, u"call 010-1234-5678 or 02)123-4567", u":5,13:22,11"},
        {2, u"id 800101-1000001", u":3,14"},
        {2, u"ssn 123-45-6789 and 123-45-67890", u":20,12:4,11"},
        {3, u"1234 5678 1234 5678", u":0,19"},
        {3, u"12345678", u""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Matches(RedactPatternsOf(c.pattern), c.text), c.reply) << plat::Utf16ToUtf8(c.text);
    // An expression that matches the empty string ends and reports what is
    // not empty.
    EXPECT_EQ(Matches({u"a*"}, u"baab"), u":1,2");
    EXPECT_EQ(Matches({u"(?:)"}, u"abc"), u"");
    // Line breaks, separators, Hangul and quotes reach the engine as they
    // are: indexes in UTF-16 units.
    EXPECT_EQ(Matches({u"\uBE44\uBC00"}, u"a\r\n\u2028\"\\\uBE44\uBC00"), u":6,2");
    EXPECT_EQ(Matches({u"\\bword\\b"}, u"\uD55C word"), u":2,4");
    // The expression the engine holds is the one typed.
    Matches({u"a\"b\\d'"}, u"");
    EXPECT_EQ(PDFJS_Evaluate(u"aryRedacts[0].source"), u"a\"b\\d'");
    EXPECT_EQ(PDFJS_Evaluate(u"aryRedacts[0].flags"), u"gim");
}

std::string Lines(const std::vector<std::string> &lines) {
    std::string s = "BT /F1 10 Tf 20 280 Td 12 TL";
    for (const std::string &line : lines) s += " (" + line + ") Tj T*";
    return s + " ET";
}

class RecordingHost : public BlackmarkPaneHost {
public:
    void setStatus(const std::u16string &text) override { status = plat::Utf16ToUtf8(text); }
    void showSearching(bool s) override { searching = s; }
    void rowsAppended(int, int count) override { rows += count; }
    void rowsCleared() override { rows = 0; }
    int textWidth(const std::u16string &text) override { return 6 * int(text.size()); }
    void showResultsView() override { ++resultsViews; }
    std::string status;
    bool searching = false;
    int rows = 0, resultsViews = 0;
};

class BlackmarkPane : public ScriptEngineTest {
protected:
    void Open(const std::vector<test::TextPageSpec> &pages) {
        ASSERT_TRUE(OpenBytes(test::TextDocBytes(pages)));
        book->CreateUndoStack();
        core = std::make_unique<BlackmarkPaneCore>(&host);
        core->SetBook(book.get());
    }
    void ReleaseBooks() override {
        core.reset();
        test::AnnotModelBookTest::ReleaseBooks();
    }
    void SearchAll(const std::u16string &query) {
        core->Start(query);
        ui.timers.advance(std::chrono::milliseconds(kBlackmarkFirstTickMs));
    }
    int Marks() {
        int n = 0;
        for (CTavroAnnotation *m : Models()) n += m->type == kAnnotRedact;
        return n;
    }
    RecordingHost host;
    std::unique_ptr<BlackmarkPaneCore> core;
};

TEST_F(BlackmarkPane, ThePageLoopListsPage37OnItsFourthTickAndStopCountsPages) {
    std::vector<test::TextPageSpec> pages(40, {Lines({"nothing here"})});
    pages[36] = {Lines({"the secret word", "and secret again"})};
    Open(pages);
    core->options().regexBox = true;
    core->Start(u"  secret\r\n");
    EXPECT_TRUE(host.searching);
    EXPECT_EQ(host.status, "Searching - found on 0 pages");
    EXPECT_EQ(core->patterns(), std::vector<std::u16string>{u"secret"});
    core->OnTimer();
    EXPECT_EQ(host.status, "10/40 Searching - found on 0 pages");
    core->OnTimer();
    core->OnTimer();
    EXPECT_EQ(host.rows, 0);
    core->OnTimer();
    EXPECT_EQ(core->pageCounter(), 37);
    ASSERT_EQ(core->rows().size(), 3u);
    EXPECT_EQ(core->rows()[0].column0, u"  37");
    EXPECT_EQ(core->rows()[0].column1, u"2 words");
    EXPECT_EQ(host.status, "37/40 Searching - found on 1 pages");
    core->OnTimer();
    EXPECT_EQ(host.status, "Completed - found on 1 pages");
    EXPECT_FALSE(host.searching);
    EXPECT_TRUE(core->unsearchedPages().empty());

    // Three pages found, then Stop: the pages, not the rows, are counted.
    std::vector<test::TextPageSpec> many(30, {Lines({"secret secret"})});
    Open(many);
    core->Start(u"secret");
    core->OnTimer();
    core->OnTimer();
    core->OnTimer();
    core->Stop();
    EXPECT_EQ(host.status, "Stoped - found on 3 pages");
    EXPECT_EQ(core->rows().size(), 9u);
    EXPECT_FALSE(core->searching());
    core->Clear();
    core->Stop();
    EXPECT_EQ(host.status, "Stoped - No matching word");
}

TEST_F(BlackmarkPane, RegularExpressionErrorsAndEmptyQueriesStartNothing) {
    Open({{Lines({"abc"})}});
    core->Start(u" \t ");
    EXPECT_FALSE(core->searching());
    EXPECT_EQ(host.status, " ");
    core->options().regexBox = true;
    ui.prompt.answerMessageBox(plat::Answer::Ok);
    core->Start(u"a(b");
    EXPECT_FALSE(core->searching());
    ASSERT_EQ(ui.prompt.messageBoxes().size(), 1u);
    EXPECT_EQ(ui.prompt.messageBoxes()[0].text.rfind("Regular Expression Error: ", 0), 0u);
    EXPECT_EQ(host.status, " ");
}

TEST_F(BlackmarkPane, APageTheEngineStopsOnIsNotSearched) {
    Open({{Lines({"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaac"})}, {Lines({"ab"})}});
    PDFJSEngine::Limits limits;
    limits.budget = std::chrono::milliseconds(200);
    PDFJSEngine::Get()->SetLimits(limits);
    core->options().regexBox = true;
    SearchAll(u"(a+)+b");
    EXPECT_EQ(core->unsearchedPages(), std::vector<int>{1});
    EXPECT_EQ(host.status, "Completed - found on 1 pages; 1 pages not searched");
}

TEST_F(BlackmarkPane, AMatchAfterNonAsciiTextCoversItsCharactersAndOneUndoTakesAllMarks) {
    Open({{"BT /F4 12 Tf 20 250 Td " + test::Utf16Hex(u"\uD55C\uAE00\u00E9 a@b.org x") + " Tj ET"},
          {Lines({"please mail c@d.org", "and e@f.org"})}});
    core->options().patternMode = true;
    core->options().pattern = 0;
    SearchAll(u"");
    EXPECT_TRUE(core->useRegex());
    EXPECT_EQ(host.status, "Completed - found on 2 pages");
    ASSERT_EQ(core->rows().size(), 2u + 3u);
    const SearchRow &first = core->rows()[1];
    EXPECT_EQ(first.column1.substr(size_t(first.before), size_t(first.length)), u"a@b.org");
    // A match inside its line lists from the word before it; one at the
    // line's start from there.
    EXPECT_EQ(core->rows()[3].column1.substr(0, 12), u"mail c@d.org");
    EXPECT_EQ(core->rows()[4].column1.substr(0, 11), u"and e@f.org");

    const size_t undoBefore = book->m_undoStack->GetCount();
    EXPECT_EQ(core->AddRedactAll(), 3);
    EXPECT_EQ(Marks(), 3);
    EXPECT_EQ(book->m_undoStack->GetCount(), undoBefore + 1);
    // The mark holds the matched text and the tool's style, its text
    // colour in 0..1.
    ASSERT_GT(editor()->SelectPage(1), 0);
    double r = -1, g = -1, b = -1;
    EXPECT_TRUE(editor()->GetTextColor(0, &r, &g, &b));
    EXPECT_LE(r, 1.0);
    EXPECT_LE(g, 1.0);
    EXPECT_LE(b, 1.0);
    editor()->ReleasePage();
    CTavroAnnotation *mark = Models()[0];
    EXPECT_EQ(mark->contents, u"a@b.org");
    EXPECT_EQ(mark->subject, u"Redact");

    ASSERT_GT(book->m_undoStack->Undo(), 0);
    EXPECT_EQ(Marks(), 0);

    // One chosen match row marks that match only.
    EXPECT_EQ(core->AddRedactSelected({3}), 1);
    EXPECT_EQ(Marks(), 1);
    EXPECT_EQ(Models()[0]->contents, u"c@d.org");
}

}  // namespace
