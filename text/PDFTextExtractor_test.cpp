#include "text/PDFTextExtractor.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>
#include <unordered_set>
#include <vector>

#include "support/Require.h"
#include "support/engine/FaultPages.h"
#include "support/text/TextPageDoc.h"
#include "text/PageTextLock.h"
#include "text/TextBlockRec.h"

using namespace tavro::test;

namespace {

std::string Line(const char *font, double size, double x, double y, const std::string &text) {
    std::ostringstream s;
    s << "BT /" << font << " " << size << " Tf " << x << " " << y << " Td (" << text << ") Tj ET\n";
    return s.str();
}

std::vector<std::string> Words(const std::u16string &text) {
    std::vector<std::string> out;
    std::string w;
    for (char16_t c : text) {
        if (c == u' ' || c == u'\r' || c == u'\n') {
            if (!w.empty()) out.push_back(w);
            w.clear();
        } else {
            w += char(c);
        }
    }
    if (!w.empty()) out.push_back(w);
    return out;
}

class TextService : public ::testing::Test {
protected:
    CPDFTextExtractor *open(const std::vector<TextPageSpec> &pages,
                            const std::vector<std::vector<TextBead>> &threads = {}) {
        book = std::make_unique<TextBookStandIn>(TextDocBytes(pages, threads));
        return book->GetTextPage();
    }
    // The page text in reading order, as words.
    std::vector<std::string> words(int page) {
        CPDFTextExtractor &t = *book->GetTextPage();
        PageTextLock held(t, page, true, true);
        if (!held.entry || held.entry->WordCount() == 0) return {};
        const int last = held.entry->WordCount() - 1;
        return Words(t.PageText(*held.entry, {0, 0}, {last, held.entry->Word(last)->count}));
    }

    TextTestEngine engine;
    std::unique_ptr<TextBookStandIn> book;
};

// Two columns of six lines under a heading, drawn right column first and
// the heading last.
std::string TwoColumns() {
    std::string c;
    for (int i = 0; i < 6; ++i)
        c += Line("F2", 10, 160, 240 - 12 * i, "right words number " + std::to_string(i) + " here");
    for (int i = 0; i < 6; ++i)
        c += Line("F2", 10, 20, 240 - 12 * i, "left words number " + std::to_string(i) + " here");
    return c + Line("F1", 14, 20, 270, "Heading across both columns here");
}

std::vector<std::string> ColumnWords(const char *side) {
    std::vector<std::string> out;
    for (int i = 0; i < 6; ++i)
        for (const std::string &w :
             {std::string(side), std::string("words"), std::string("number"), std::to_string(i), std::string("here")})
            out.push_back(w);
    return out;
}

TEST_F(TextService, ColumnsReadOneAfterTheOtherUnderTheirHeading) {
    open({{TwoColumns()}});
    std::vector<std::string> expected = {"Heading", "across", "both", "columns", "here"};
    for (const char *side : {"left", "right"})
        for (const std::string &w : ColumnWords(side)) expected.push_back(w);
    EXPECT_EQ(words(1), expected);
    EXPECT_GE(book->GetTextPage()->GetTextBlockCount(1), 3);
}

TEST_F(TextService, ArticleBeadsDecideTheOrder) {
    // The thread reads the right column first, then the left one.
    open({{TwoColumns()}}, {{{0, 150, 160, 300, 250}, {0, 10, 160, 150, 250}}});
    std::vector<std::string> got = words(1);
    std::vector<std::string> right = ColumnWords("right"), left = ColumnWords("left");
    auto at = [&](const std::vector<std::string> &part) {
        return std::search(got.begin(), got.end(), part.begin(), part.end()) - got.begin();
    };
    ASSERT_LT(at(right), long(got.size()));
    ASSERT_LT(at(left), long(got.size()));
    EXPECT_LT(at(right), at(left));
}

TEST_F(TextService, VerticalColumnsReadFromRightToLeft) {
    // Two columns of vertical writing; the left one is drawn first.
    open({{"BT /F5 12 Tf 200 250 Td " + Utf16Hex(u"DEF") + " Tj ET BT /F5 12 Tf 230 250 Td " + Utf16Hex(u"ABC") +
           " Tj ET"}});
    std::vector<std::string> got = words(1);
    std::string joined;
    for (const std::string &w : got) joined += w;
    EXPECT_EQ(joined, "ABCDEF");
}

TEST_F(TextService, DropCapitalIsALineOfItsOwn) {
    std::string c = Line("F2", 36, 20, 206, "A");
    for (int i = 0; i < 3; ++i) c += Line("F2", 10, 50, 230 - 12 * i, "line of text number " + std::to_string(i));
    CPDFTextExtractor *t = open({{c}});
    TextPosition s, e;
    ASSERT_TRUE(t->GetLineRange(1, 1, &s, &e));
    EXPECT_EQ(s, (TextPosition{0, 0}));
    EXPECT_EQ(e, (TextPosition{0, 1}));
    EXPECT_EQ(t->GetLineCount(1), 4);
}

TEST_F(TextService, CaretStepsAtWordEndsAndFirstAndLastLines) {
    std::string c = Line("F1", 10, 20, 250, "Hello world") + Line("F1", 10, 20, 236, "again");
    // "black" and "board" touch: two words (a font change), no space.
    c += "BT /F1 10 Tf 20 222 Td (black) Tj /F2 10 Tf (board) Tj ET\n";
    CPDFTextExtractor *t = open({{c}});
    double edge[4];
    TextPosition p{0, 5};
    EXPECT_EQ(t->GetCharPositionRect(1, &p, edge, 1, 0), 1);
    EXPECT_EQ(p, (TextPosition{1, 0}));
    p = {3, 5};
    EXPECT_EQ(t->GetCharPositionRect(1, &p, edge, 1, 0), 1);
    EXPECT_EQ(p, (TextPosition{4, 1}));
    p = {0, 2};
    EXPECT_EQ(t->GetCharPositionRect(1, &p, edge, 0, -1), -1);
    EXPECT_EQ(p, (TextPosition{kBeforeFirstWord, kAfterLastWord}));
    p = {4, 1};
    EXPECT_EQ(t->GetCharPositionRect(1, &p, edge, 0, 1), kAfterLastWord);
    p = {0, 1};
    ASSERT_EQ(t->GetCharPositionRect(1, &p, edge, 0, 1), 1);
    EXPECT_EQ(p.word, 2);  // "again", on the line below
    p = {0, 0};
    EXPECT_EQ(t->GetCharPositionRect(1, &p, edge, 0, -1), -1);
}

TEST_F(TextService, OnARotatedPageTheDownStepMovesAlongTheLine) {
    CPDFTextExtractor *t = open({{Line("F1", 10, 20, 150, "Hello world"), 90}});
    TextPosition p{0, 1};
    double edge[4];
    ASSERT_EQ(t->GetCharPositionRect(1, &p, edge, 0, 1), 1);
    EXPECT_EQ(p, (TextPosition{0, 2}));
    // The caret edge comes back in user space: on the line, at x about 20
    // plus two letters.
    EXPECT_NEAR(edge[3], 150, 3);
    EXPECT_GT(edge[0], 20);
}

// The selection's text breaks where each line ends, even inside a
// paragraph, and a hyphen at a line's end stays.
TEST_F(TextService, SelectedTextBreaksWhereLinesEnd) {
    CPDFTextExtractor *t = open({{Line("F1", 10, 20, 250, "Hello there and") + Line("F1", 10, 20, 238, "an exam-") +
                                  Line("F1", 10, 20, 226, "ple here")}});
    std::unique_ptr<CTextSelection> sel(t->SelectTextRange(1, true, false, 0, 0, 6, 4));
    ASSERT_TRUE(sel);
    EXPECT_EQ(sel->text, u"Hello there and\r\nan exam-\r\nple here");
}

TEST_F(TextService, HitTestAndSelectionsWorkInUserSpace) {
    CPDFTextExtractor *t = open({{Line("F1", 10, 20, 250, "Hello world.") + Line("F1", 10, 20, 236, "again")}});
    TextPosition p;
    double edge[4];
    ASSERT_TRUE(t->HitTestChar(1, &p, edge, 22, 253));
    EXPECT_EQ(p, (TextPosition{0, 0}));
    ASSERT_TRUE(t->HitTestChar(1, &p, nullptr, 8, 253));  // just left of the line
    EXPECT_EQ(p.word, 0);
    EXPECT_FALSE(t->HitTestChar(1, &p, nullptr, 250, 50));
    std::unique_ptr<CTextSelection> sel(t->SelectTextRange(1, true, false, 2, 5, 0, 1));
    ASSERT_TRUE(sel);
    EXPECT_EQ(sel->text, u"ello world.\r\nagain");
    ASSERT_EQ(sel->quads.size(), 2u);
    EXPECT_NEAR(sel->quads[0].y1, 250 - 0.3, 2.5);  // the bottom of the first line
    EXPECT_EQ(t->SelectTextRange(1, true, false, 1, 2, 1, 2), nullptr);
    // Offsets into the page text.
    PageTextLock held(*t, 1, true, true);
    const int32_t pairs[] = {6, 8};
    std::unique_ptr<CTextSelection> off(t->SelectCharOffsets(held.entry, pairs, 1));
    ASSERT_TRUE(off);
    EXPECT_EQ(*off->GetRange(0), (TextRange{1, 0, 1, 2}));
}

TEST_F(TextService, ExtractsOncePerCachedPageAndHonoursTheLockRules) {
    CPDFTextExtractor *t = open({{Line("F1", 10, 20, 250, "one")}, {Line("F1", 10, 20, 250, "two")}});
    bool locked = true;
    EXPECT_EQ(t->LockPageText(0, true, true, true, &locked), nullptr);
    EXPECT_FALSE(locked);
    EXPECT_EQ(t->LockPageText(3, true, true, true, &locked), nullptr);
    EXPECT_FALSE(locked);
    CTextPageCacheEntry *a = t->LockPageText(1, true, true, true);
    t->Unlock();
    CTextPageCacheEntry *b = t->LockPageText(1, true, true, true);
    t->Unlock();
    EXPECT_EQ(a, b);
    EXPECT_EQ(t->extractions, 1);
    t->LockPageText(2, false, false, true);
    t->ReleasePending();
    t->LockPageText(2, false, false, true);
    t->ReleasePending();
    EXPECT_EQ(t->extractions, 3);
    t->SetTextMode(0);  // unchanged: the cache stays
    EXPECT_EQ(t->LockPageText(1, true, true, true), a);
    t->Unlock();
    t->SetTextMode(1);
    EXPECT_EQ(t->LockPageText(1, true, true, true)->page, 1);
    t->Unlock();
    EXPECT_EQ(t->extractions, 4);
}

TEST_F(TextService, PagesWithoutTextGiveEmptyEntries) {
    CPDFTextExtractor *t = open({{"0 0 m 100 100 l S"}});
    PageTextLock held(*t, 1, true, true);
    ASSERT_TRUE(held.entry);
    EXPECT_EQ(held.entry->WordCount(), 0);
    EXPECT_EQ(t->GetTextBlockCount(1), 0);
}

// Blocks of random sizes laid over each other, some of them groups.
BlockList RandomBlocks(std::mt19937 &rng, TextBlockStore &store, int n) {
    std::uniform_real_distribution<double> pos(0, 600), len(0, 200), size(4, 30);
    BlockList list;
    for (int i = 0; i < n; ++i) {
        double x = pos(rng), y = pos(rng);
        TextBlockRec *b = store.make(x, y, x + len(rng), y + len(rng) / 4);
        b->dominantSize = size(rng);
        b->vertical = rng() % 5 == 0;
        b->firstLine = b->lastLine = i;
        if (rng() % 7 == 0) {
            TextBlockRec *c = store.make(x, y, x + 10, y + 10);
            c->firstLine = c->lastLine = i;
            b->firstLine = b->lastLine = -1;
            b->AddChild(c);
            b->columnCount = 1;
            b->orderKey = int(rng() % 3);
        }
        list.push_back(b);
    }
    return list;
}

void Leaves(const BlockList &list, std::vector<int> &out) {
    for (const TextBlockRec *b : list) {
        if (b->HasChildren())
            Leaves(b->children, out);
        else
            out.push_back(b->firstLine);
    }
}

TEST(BlockOrder, RandomOverlappingBlocksOrderWithoutLosingAny) {
    std::mt19937 rng(52);
    for (int round = 0; round < 1000; ++round) {
        TextBlockStore store;
        const int n = int(rng() % 201);
        BlockList list = RandomBlocks(rng, store, n);
        int serial = 0;
        MergeAdjacentBlocks(list, store, serial, true, true, 3.0, 0.2);
        OrderBlocks(list, store, serial, int(rng() % 3) - 1);
        std::vector<int> leaves;
        Leaves(list, leaves);
        std::sort(leaves.begin(), leaves.end());
        ASSERT_EQ(int(leaves.size()), n);
        for (int i = 0; i < n; ++i) ASSERT_EQ(leaves[size_t(i)], i);
    }
}

TEST(BlockOrder, SideBySideAndStackedBlocks) {
    TextBlockRec left(10, 10, 100, 20), right(120, 10, 200, 20), below(10, 40, 100, 50);
    for (TextBlockRec *b : {&left, &right, &below}) b->dominantSize = 10;
    EXPECT_LT(CompareBlocksHorizontal(&left, &right), 0);
    EXPECT_LT(CompareBlocksHorizontal(&right, &below), 0);
    left.vertical = right.vertical = true;
    EXPECT_GT(CompareBlocksVertical(&left, &right), 0);  // the right one first
}

}  // namespace

namespace {

struct SpacingCase {
    const char *name;
    std::string content;
    std::string text;
};

class TextSpacing : public ::testing::TestWithParam<SpacingCase> {
protected:
    TextTestEngine engine;
};

// A space glyph gives a space however narrow or overlapped it is; words
// that touch (a raised index, a citation mark) get none.
TEST_P(TextSpacing, WordsGetTheSpacesAReaderExpects) {
    const SpacingCase &c = GetParam();
    TextBookStandIn book(TextDocBytes({{c.content}}));
    CPDFTextExtractor &t = *book.GetTextPage();
    PageTextLock held(t, 1, true, true);
    ASSERT_TRUE(held.entry && held.entry->WordCount() > 0);
    const int last = held.entry->WordCount() - 1;
    std::u16string text = t.PageText(*held.entry, {0, 0}, {last, held.entry->Word(last)->count});
    EXPECT_EQ(std::string(text.begin(), text.end()), c.text);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TextSpacing,
    ::testing::Values(
        SpacingCase{"OverlappedSpaceGlyph", "BT /F1 10 Tf 20 250 Td [(This )400(agreement)] TJ ET", "This agreement"},
        SpacingCase{"NarrowSpaceGlyph", "BT /F1 10 Tf 20 250 Td (This) Tj /F1 2 Tf ( ) Tj /F1 10 Tf (agreement) Tj ET",
                    "This agreement"},
        // A space drawn later across glyphs already set parts nothing.
        SpacingCase{"SpaceDrawnOverTheNextGlyph",
                    "BT /F1 10 Tf 20 250 Td (851.5) Tj ET BT /F1 10 Tf 25.56 250 Td ( ) Tj ET", "851.5"},
        SpacingCase{"SpaceDrawnInALaterGap",
                    "BT /F1 10 Tf 20 250 Td (8) Tj ET BT /F1 10 Tf 29 250 Td (51.5) Tj ET "
                    "BT /F1 10 Tf 25.56 250 Td ( ) Tj ET",
                    "8 51.5"},
        SpacingCase{"GapWithoutSpaceGlyph", "BT /F1 10 Tf 20 250 Td [(two)-300(words)] TJ ET", "two words"},
        SpacingCase{"RaisedIndex", "BT /F1 10 Tf 20 250 Td (mc) Tj 13.33 4 Td /F1 6 Tf (2) Tj ET", "mc2"},
        SpacingCase{"CitationMark", "BT /F1 10 Tf 20 250 Td (2011) Tj 22.24 4 Td /F1 6 Tf ([1]) Tj ET", "2011[1]"}),
    [](const auto &caseInfo) { return std::string(caseInfo.param.name); });

// Glyph names the name list lacks: suffixes, ligatures, uniXXXX, uXXXXX;
// a name that means nothing is no letter.
TEST(TextGlyphNames, StandardNameRulesGiveTheLetters) {
    TextTestEngine engine;
    PdfBuilder b;
    b.addObject("<< /Type /Catalog /Pages 2 0 R >>");
    b.addObject("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    b.addObject("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Contents 4 0 R "
                "/Resources << /Font << /F1 5 0 R >> >> >>");
    b.addStream("", "BT /F1 12 Tf 20 250 Td (ABCDE) Tj ET");
    b.addObject("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding << /Type /Encoding "
                "/Differences [65 /one.os /f_f_i /uni0041 /u1F600 /xyzzy] >> >>");
    b.setTrailer("Root", "1 0 R");
    TextBookStandIn book(b.build());
    CPDFTextExtractor &t = *book.GetTextPage();
    PageTextLock held(t, 1, true, false);
    ASSERT_TRUE(held.entry && held.entry->WordCount() == 1);
    const TextWordRec &w = *held.entry->Word(0);
    // U+FFFD becomes a blank inside a word, as every unknown character does.
    EXPECT_EQ(std::u32string(w.text.begin(), w.text.end()), U"1ffiA\U0001F600 ");
}

}  // namespace

namespace {

// Two-byte fonts whose CMaps take other forms: four-byte codes with a
// ToUnicode map of four-byte codes, and an encoding CMap written in the
// ToUnicode syntax (bfchar, bfrange) over the Identity ordering.
TEST(TextCodes, WideCodesAndToUnicodeSyntaxEncodings) {
    TextTestEngine engine;
    const std::string head = "/CIDInit /ProcSet findresource begin 12 dict begin begincmap ";
    const std::string tail = " endcmap CMapName currentdict /CMap defineresource pop end end";
    const std::string wideCMap = head +
                                 "/CMapName /Wide def 1 begincodespacerange <00000000> <FFFFFFFF> "
                                 "endcodespacerange 1 begincidrange <81308130> <81308139> 1 endcidrange" +
                                 tail;
    const std::string wideUnicode = head +
                                    "1 begincodespacerange <00000000> <FFFFFFFF> endcodespacerange "
                                    "2 beginbfchar <81308130> <0057> <81308131> <0069> endbfchar "
                                    "1 beginbfrange <81308132> <81308134> <0064> endbfrange" +
                                    tail;
    const std::string bfCMap = head +
                               "/CMapName /Bf def 1 begincodespacerange <0000> <FFFF> endcodespacerange "
                               "1 beginbfchar <0001> <0043> endbfchar "
                               "1 beginbfrange <0002> <0004> <004D> endbfrange" +
                               tail;
    auto type0 = [](const std::string &encoding, const std::string &toUnicode) {
        return "<< /Type /Font /Subtype /Type0 /BaseFont /TestSans /Encoding " + encoding + toUnicode +
               " /DescendantFonts [<< /Type /Font /Subtype /CIDFontType2 /BaseFont /TestSans "
               "/CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> /DW 600 "
               "/FontDescriptor << /Type /FontDescriptor /FontName /TestSans /Flags 32 /FontBBox [0 -200 1000 800] "
               "/ItalicAngle 0 /Ascent 800 /Descent -200 /CapHeight 700 /StemV 80 >> >>] >>";
    };
    PdfBuilder b;
    b.addObject("<< /Type /Catalog /Pages 2 0 R >>");
    b.addObject("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    b.addObject("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Contents 4 0 R "
                "/Resources << /Font << /F1 5 0 R /F2 6 0 R >> >> >>");
    b.addStream("", "BT /F1 12 Tf 20 250 Td <8130813081308131813081328130813381308134> Tj ET "
                    "BT /F2 12 Tf 20 200 Td <0001000200030004> Tj ET");
    b.addObject(type0("7 0 R", " /ToUnicode 8 0 R"));
    b.addObject(type0("9 0 R", ""));
    b.addStream("/Type /CMap /CMapName /Wide /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) "
                "/Supplement 0 >>",
                wideCMap);
    b.addStream("", wideUnicode);
    b.addStream("/Type /CMap /CMapName /Bf /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) "
                "/Supplement 0 >>",
                bfCMap);
    b.setTrailer("Root", "1 0 R");
    TextBookStandIn book(b.build());
    CPDFTextExtractor &t = *book.GetTextPage();
    PageTextLock held(t, 1, true, true);
    ASSERT_TRUE(held.entry && held.entry->WordCount() == 2);
    EXPECT_EQ(t.PageText(*held.entry, {0, 0}, {1, held.entry->Word(1)->count}), u"Widef\r\nCMNO");
}

// Korean, Japanese and Chinese lines come out as they were written.
TEST(TextCJK, LinesExtractExactly) {
    TextTestEngine engine;
    const std::u16string lines[] = {u"\uD55C\uAD6D\uC5B4 \uBB38\uC11C\uC785\uB2C8\uB2E4.",
                                    u"\u65E5\u672C\u8A9E\u306E\u30C6\u30AD\u30B9\u30C8\u3002",
                                    u"\u4E2D\u6587\u6587\u672C\u3002"};
    std::string content;
    for (int i = 0; i < 3; ++i)
        content += "BT /F4 12 Tf 20 " + std::to_string(250 - 30 * i) + " Td " + Utf16Hex(lines[i]) + " Tj ET\n";
    TextBookStandIn book(TextDocBytes({{content}}));
    CPDFTextExtractor &t = *book.GetTextPage();
    PageTextLock held(t, 1, true, true);
    ASSERT_TRUE(held.entry && held.entry->WordCount() > 0);
    const int last = held.entry->WordCount() - 1;
    EXPECT_EQ(t.PageText(*held.entry, {0, 0}, {last, held.entry->Word(last)->count}),
              lines[0] + u"\r\n" + lines[1] + u"\r\n" + lines[2]);
}

}  // namespace

namespace {

// Copied text keeps a word whole however long it is.
TEST(TextCopy, LongWordsStayWhole) {
    TextTestEngine engine;
    const std::string word(1200, 'x');
    TextBookStandIn book(TextDocBytes({{"BT /F3 0.2 Tf 5 250 Td (" + word + " end) Tj ET"}}));
    CPDFTextExtractor &t = *book.GetTextPage();
    std::unique_ptr<CTextSelection> sel(t.SelectTextRange(1, true, false, 0, 0, 1, 3));
    ASSERT_TRUE(sel);
    EXPECT_EQ(sel->text.size(), word.size() + 4);
}

}  // namespace

namespace {

// A page of 300 x 300 points showing content with font F1 (object 5, the
// first of objects).
std::string FontPageBytes(const std::string &content, const std::vector<std::string> &objects) {
    PdfBuilder b;
    b.addObject("<< /Type /Catalog /Pages 2 0 R >>");
    b.addObject("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    b.addObject("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Contents 4 0 R "
                "/Resources << /Font << /F1 5 0 R >> >> >>");
    b.addStream("", content);
    for (const std::string &o : objects) {
        if (o.rfind("stream:", 0) == 0)
            b.addStream("", o.substr(7));
        else
            b.addObject(o);
    }
    b.setTrailer("Root", "1 0 R");
    return b.build();
}

// The text of page 1, lines joined as a copy joins them (an engine is set
// up by the caller).
std::u16string WholePageText(const std::string &pdf) {
    TextBookStandIn book(pdf);
    CPDFTextExtractor &t = *book.GetTextPage();
    PageTextLock held(t, 1, true, true);
    if (!held.entry || held.entry->WordCount() == 0) return {};
    const int last = held.entry->WordCount() - 1;
    return t.PageText(*held.entry, {0, 0}, {last, held.entry->Word(last)->count});
}

// Word's Arial without a program or a ToUnicode map: its codes are glyph
// ids of Arial, and so of Liberation Sans, whose character map gives the
// text.
TEST(TextCodes, UnembeddedOfficeFontReadsThroughItsStandInsGlyphs) {
    TextTestEngine engine;
    EXPECT_EQ(WholePageText(FontPageBytes(
                  "BT /F1 20 Tf 20 250 Td <002B0048004F004F00520003003A00520055004F0047> Tj ET",
                  {"<< /Type /Font /Subtype /Type0 /BaseFont /ArialMT /Encoding /Identity-H /DescendantFonts [<< "
                   "/Type /Font /Subtype /CIDFontType2 /BaseFont /ArialMT /CIDSystemInfo << /Registry (Adobe) "
                   "/Ordering (Identity) /Supplement 0 >> /CIDToGIDMap /Identity /DW 556 /W [3 [278] 43 [722] 58 "
                   "[944]] /FontDescriptor << /Type /FontDescriptor /FontName /ArialMT /Flags 32 /FontBBox [-665 "
                   "-325 2000 1040] /ItalicAngle 0 /Ascent 905 /Descent -212 /CapHeight 716 /StemV 80 >> >>] >>"})),
              u"Hello World");
}

// A CID font over an OpenType font with CID-keyed CFF outlines reads
// through its ToUnicode map, as the reference reads it.
TEST(TextCodesReference, OpenTypeCffCidFontReadsThroughItsToUnicodeMap) {
    REQUIRE_TOOL("fonttools");
    const std::string pdf = tavro::test::OpenTypeCffCidPage();
    if (pdf.empty()) GTEST_SKIP() << "fonts-urw-base35 not installed";
    TextTestEngine engine;
    EXPECT_EQ(WholePageText(pdf), u"Hello World");
}

// Glyphs that read as several characters keep those in their order when a
// right-to-left word is turned to reading order, and a word that holds
// letters of both scripts (one glyph read as Arabic and "h") is not turned
// at all, nor its line: as the reference reads them. A word of one Arabic
// letter per glyph, drawn from the left, still reads from the right.
TEST(TextRightToLeft, GlyphsOfSeveralCharactersKeepTheirOrder) {
    TextTestEngine engine;
    EXPECT_EQ(
        WholePageText(FontPageBytes(
            "BT /F1 12 Tf 20 250 Td (habibi) Tj ET BT /F1 12 Tf 20 200 Td (x) Tj ET "
            "BT /F1 12 Tf 20 150 Td (ABCD) Tj ET",
            {"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /ToUnicode 6 0 R >>",
             "stream:/CIDInit /ProcSet findresource begin 12 dict begin begincmap 1 begincodespacerange <00> <FF> "
             "endcodespacerange 9 beginbfchar <68> <062D064E0628064A0628064A00200068> <61> <0061> <62> <0062> "
             "<69> <0069> <78> <062D064E0628064A0628064A> <41> <064A> <42> <0628> <43> <064A> <44> <062D> "
             "endbfchar endcmap CMapName currentdict /CMap defineresource pop end end"})),
        u"\u062D\u064E\u0628\u064A\u0628\u064A habibi\r\n\u062D\u064E\u0628\u064A\u0628\u064A\r\n"
        u"\u062D\u064A\u0628\u064A");
}

}  // namespace
