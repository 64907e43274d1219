#include "pageedit/capture/CaptureTextBlock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "book/CMyPDF.h"
#include "book/CPDFBook.h"
#include "content/font/GfxFont.h"
#include "document/EngineDocument.h"
#include "support/Corpus.h"
#include "support/PdfBuilder.h"
#include "support/Require.h"
#include "support/book/EditingBookTest.h"
#include "text/PDFTextExtractor.h"
#include "text/PageTextLock.h"
#include "text/TextWordRec.h"
#include "writer/update/CDocUpdateEditor.h"

namespace {

constexpr const char *kSansFile = "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf";

std::string ReadFile(const char *path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

struct TextLine {
    double x, y;
    std::string text;
    const char *font = "F3";
    double size = 10;
};

std::string Lines(const std::vector<TextLine> &lines) {
    std::ostringstream s;
    for (const TextLine &l : lines)
        s << "BT /" << l.font << " " << l.size << " Tf " << l.x << " " << l.y << " Td (" << l.text << ") Tj ET\n";
    return s.str();
}

// One 300 x 300 page: F1 Helvetica, F3 Courier, F6 and F7 a TrueType
// program embedded under the names "ABCDEF+Font" and "ABCDEF+", F8 a font
// without a name.
std::string PageDoc(const std::string &content) {
    tavro::test::PdfBuilder b;
    b.addObjectAt(1, 0, "<< /Type /Catalog /Pages 2 0 R >>");
    b.addObjectAt(2, 0, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    b.addObjectAt(3, 0,
                  "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Contents 4 0 R /Resources << /Font << "
                  "/F1 5 0 R /F3 6 0 R /F6 7 0 R /F7 8 0 R /F8 10 0 R >> >> >>");
    b.addObjectAt(4, 0, "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream");
    b.addObjectAt(5, 0, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
    b.addObjectAt(6, 0, "<< /Type /Font /Subtype /Type1 /BaseFont /Courier /Encoding /WinAnsiEncoding >>");
    for (auto [num, name] : {std::pair{7, "ABCDEF+Font"}, std::pair{8, "ABCDEF+"}})
        b.addObjectAt(num, 0,
                      std::string("<< /Type /Font /Subtype /TrueType /BaseFont /") + name +
                          " /Encoding /WinAnsiEncoding /FontDescriptor << /Type /FontDescriptor /FontName /" + name +
                          " /Flags 32 /FontBBox [-665 -325 2000 1040] /ItalicAngle 0 /Ascent 905 /Descent -212 "
                          "/CapHeight 716 /StemV 80 /FontFile2 9 0 R >> >>");
    const std::string program = ReadFile(kSansFile);
    b.addObjectAt(9, 0,
                  "<< /Length " + std::to_string(program.size()) + " /Length1 " + std::to_string(program.size()) +
                      " >>\nstream\n" + program + "\nendstream");
    b.addObjectAt(10, 0, "<< /Type /Font /Subtype /Type1 /Encoding /WinAnsiEncoding >>");
    b.setTrailer("Root", "1 0 R");
    return b.build();
}

bool Finite(const CRichTextStyle &s) {
    return std::isfinite(s.fontSize) && std::isfinite(s.r) && std::isfinite(s.g) && std::isfinite(s.b);
}

class CaptureTest : public tavro::test::EditingBookTest {
protected:
    void OpenFile(const std::string &path) { ASSERT_TRUE(OpenBookFile(path)) << path; }
    void Open(const std::string &content) { ASSERT_TRUE(OpenBookBytes(PageDoc(content))); }
    CDocUpdateEditor *editor() { return Editor(); }
    EngineDocument *doc() { return book->m_renderer->m_doc.get(); }
    int WordCount(int page) {
        PageTextLock held(*book->GetTextPage(), page, true, true);
        return held.entry ? held.entry->WordCount() : 0;
    }
    int CharCount(int page, int word) {
        PageTextLock held(*book->GetTextPage(), page, true, true);
        return held.entry ? held.entry->Word(word)->count : 0;
    }
    // Words first..last of page 1, whole.
    std::unique_ptr<CScrapTextBlock> Capture(int first, int last, int blockIndex = -1, int page = 1) {
        auto block = std::make_unique<CScrapTextBlock>();
        if (!CaptureTextBlock(block.get(), doc(), book->GetTextPage(), page, nullptr, blockIndex, editor(),
                              kCaptureEditBlock, first, 0, last, CharCount(page, last)))
            return nullptr;
        return block;
    }
    std::unique_ptr<CScrapTextBlock> CaptureAll() { return Capture(0, WordCount(1) - 1, 0); }
};

// The cells' characters, the final line feed left out.
std::u16string CellText(const CRichTextDoc &doc) {
    std::u16string s;
    for (int i = 0; i + 1 < doc.getCount(); ++i) s += char16_t(doc.getCell(i).ch);
    return s;
}

int Paragraphs(const CRichTextDoc &doc) {
    int n = 1;
    for (int i = 0; i + 1 < doc.getCount(); ++i) n += doc.getCell(i).ch == 10;
    return n;
}

// Every capture ends with one line feed styled as the character before it.
void ExpectFinalLineFeed(const CRichTextDoc &doc) {
    ASSERT_GE(doc.getCount(), 2);
    EXPECT_EQ(doc.getCell(doc.getCount() - 1).ch, 10);
    EXPECT_EQ(doc.getCell(doc.getCount() - 1).style, doc.getCell(doc.getCount() - 2).style);
}

TEST_F(CaptureTest, OneWordIsOneLeftLineOnItsBaseline) {
    Open(Lines({{20, 200, "Hello", "F1", 12}}));
    auto b = Capture(0, 0);
    ASSERT_TRUE(b);
    EXPECT_EQ(b->text, u"Hello");
    EXPECT_EQ(b->multiLine, 0);
    EXPECT_EQ(b->lineHeightFlag, 0);
    EXPECT_EQ(b->capturedChars.size(), 5u);
    EXPECT_EQ(b->fontName, "Helvetica");
    EXPECT_DOUBLE_EQ(b->fontSize, 12);
    EXPECT_EQ(b->caret, 5);
    EXPECT_EQ(CellText(*b->richText), u"Hello");
    EXPECT_EQ(b->richText->getCell(0).style->textAlign, CRichTextStyle::AlignLeft);
    EXPECT_EQ(b->richText->getCell(0).style->lineHeight, 0);
    ExpectFinalLineFeed(*b->richText);
    // The segment the editor is laid out along runs on the baseline over
    // the word's width.
    EXPECT_NEAR(b->editSegment[1], 200, 0.5);
    EXPECT_NEAR(b->editSegment[3], 200, 0.5);
    EXPECT_NEAR(b->editSegment[0], 20, 0.5);
    EXPECT_NEAR(b->editSegment[2] - b->editSegment[0], b->bounds[2] - b->bounds[0], 0.5);
    EXPECT_GT(b->bounds[3], 200);
    EXPECT_LT(b->bounds[1], 200);
    ASSERT_EQ(b->quads.size(), 1u);
}

TEST_F(CaptureTest, ParagraphsAndAlignmentFollowTheInsets) {
    // Courier 10: every character 6 points wide; lines 14 points apart.
    struct Case {
        const char *what;
        std::vector<TextLine> lines;
        int paragraphs;
        int32_t lastAlign;
    } cases[] = {
        {"two lines, left at two", {{20, 200, "aaaa bbbb cccc"}, {20, 186, "dddd eeee"}}, 1, CRichTextStyle::AlignLeft},
        {"indented second line", {{20, 200, "aaaa bbbb cccc"}, {40, 186, "dd ee"}}, 2, CRichTextStyle::AlignLeft},
        {"centred", {{20, 200, "aaaa bbbb cccc dddd"}, {50, 186, "eeee ffff"}}, 2, CRichTextStyle::AlignCenter},
        {"justify at three",
         {{20, 200, "aaaa bbbb cccc"}, {20, 186, "dddd eeee ffff"}, {20, 172, "gggg"}},
         1,
         CRichTextStyle::AlignJustify},
    };
    for (const Case &c : cases) {
        Open(Lines(c.lines));
        auto b = CaptureAll();
        ASSERT_TRUE(b) << c.what;
        EXPECT_EQ(b->multiLine, 1) << c.what;
        EXPECT_EQ(Paragraphs(*b->richText), c.paragraphs) << c.what;
        const CRichTextDoc &doc = *b->richText;
        EXPECT_EQ(doc.getCell(doc.getCount() - 2).style->textAlign, c.lastAlign) << c.what;
        EXPECT_GT(doc.getCell(0).style->lineHeight, 0) << c.what;
        ExpectFinalLineFeed(doc);
        book.reset();
    }
}

TEST_F(CaptureTest, AParagraphsBoxIsItsGlyphBoundsAndItsSegmentTheFirstBaseline) {
    // Courier 10: every character 6 points wide; lines 14 points apart;
    // ascent 629 and descent -157 thousandths.
    struct Case {
        const char *what;
        std::vector<TextLine> lines;
        double left, right, indent;
    } cases[] = {
        {"first line indented",
         {{32, 200, "aaaa bbbb cc"}, {20, 186, "dddd eeee ffff"}, {20, 172, "gggg"}},
         20,
         104,
         12},
        {"flush", {{20, 200, "aaaa bbbb cccc"}, {20, 186, "dddd eeee ffff"}, {20, 172, "gggg"}}, 20, 104, 0},
        {"second line wider", {{20, 200, "aaaa bbbb"}, {20, 186, "dddd eeee ffff"}}, 20, 104, 0},
    };
    for (const Case &c : cases) {
        Open(Lines(c.lines));
        auto b = CaptureAll();
        ASSERT_TRUE(b) << c.what;
        EXPECT_EQ(b->multiLine, 1) << c.what;
        // The box spans the glyphs: from the leftmost line start (not the
        // first line's indented one) to the farthest line end, from the
        // first line's ascent to the last line's descent.
        EXPECT_NEAR(b->bounds[0], c.left, 0.5) << c.what;
        EXPECT_NEAR(b->bounds[2], c.right, 0.5) << c.what;
        EXPECT_GT(b->bounds[3], 200 + 5) << c.what;
        EXPECT_LT(b->bounds[3], 200 + 10) << c.what;
        EXPECT_LT(b->bounds[1], c.lines.back().y) << c.what;
        EXPECT_GT(b->bounds[1], c.lines.back().y - 4) << c.what;
        // The editor's segment runs along the first baseline from the box's
        // left edge over its width; the indent is the first line's style.
        EXPECT_NEAR(b->editSegment[0], c.left, 0.5) << c.what;
        EXPECT_NEAR(b->editSegment[1], 200, 0.5) << c.what;
        EXPECT_NEAR(b->editSegment[2], c.right, 0.5) << c.what;
        EXPECT_NEAR(b->editSegment[3], 200, 0.5) << c.what;
        EXPECT_NEAR(b->richText->getCell(0).style->textIndent / 100.0, c.indent, 0.5) << c.what;
        book.reset();
    }
}

TEST_F(CaptureTest, DocumentFontsGiveNamesBoldAndItalic) {
    ASSERT_FALSE(ReadFile(kSansFile).empty()) << kSansFile;
    struct Case {
        const char *what;
        std::string content;
        std::string name;
        int bold, italic;
    } cases[] = {
        {"subset tag cut", "BT /F6 12 Tf 20 200 Td (Upright) Tj ET", "Font", 0, 0},
        {"seven characters kept", "BT /F7 12 Tf 20 200 Td (Upright) Tj ET", "ABCDEF+", 0, 0},
        {"rendering mode 2 is bold", "BT /F6 12 Tf 2 Tr 20 200 Td (Heavy) Tj ET", "Font", 1, 0},
        {"a 6 degree lean is italic", "BT /F6 12 Tf 1 0 0.1051 1 20 200 Tm (Leaning) Tj ET", "Font", 0, 1},
    };
    for (const Case &c : cases) {
        Open(c.content);
        auto b = Capture(0, 0);
        ASSERT_TRUE(b) << c.what;
        const CRichTextStyle &s = *b->richText->getCell(0).style;
        EXPECT_EQ(s.fontState, 1) << c.what;
        ASSERT_TRUE(s.fontName) << c.what;
        EXPECT_EQ(s.fontName->toStdString(), c.name) << c.what;
        EXPECT_EQ(s.bold, c.bold) << c.what;
        EXPECT_EQ(s.italic, c.italic) << c.what;
        // The cells carry the page's codes for the document font.
        EXPECT_NE(b->richText->getCell(0).docCode, 0) << c.what;
        book.reset();
    }
}

TEST_F(CaptureTest, AFontWithoutANameIsGulim) {
    Open(Lines({{20, 200, "Nameless", "F8", 12}}));
    auto b = Capture(0, 0);
    ASSERT_TRUE(b);
    EXPECT_EQ(b->fontName, "Gulim");
}

TEST_F(CaptureTest, TheFontCacheGivesTheSameFontAgain) {
    Open(Lines({{20, 200, "Cached", "F1", 12}}));
    GfxFont *first = LookupDocumentFont(ObjRef{5, 0}, doc()->getXRef());
    ASSERT_TRUE(first);
    const int32_t count = first->getRefCount();
    GfxFont *second = LookupDocumentFont(ObjRef{5, 0}, doc()->getXRef());
    EXPECT_EQ(second, first);
    EXPECT_EQ(first->getRefCount(), count + 1);
    second->Release();
    first->Release();
    EXPECT_EQ(LookupDocumentFont(ObjRef{4, 0}, doc()->getXRef()), nullptr);  // a stream, not a font
}

TEST_F(CaptureTest, ZeroSizesAndScalesInferNoSpacing) {
    Open("BT /F1 0 Tf 20 200 Td (Zero size) Tj ET BT /F1 12 Tf 0 Tz 20 150 Td (No scale) Tj ET "
         "BT /F1 12 Tf 20 100 Td (Plain words) Tj ET");
    const int n = WordCount(1);
    ASSERT_GT(n, 0);
    for (int first = 0; first < n; ++first) {
        auto b = Capture(first, n - 1, 0);
        ASSERT_TRUE(b);
        for (double v : b->bounds) EXPECT_TRUE(std::isfinite(v));
        for (double v : b->editSegment) EXPECT_TRUE(std::isfinite(v));
        for (int i = 0; i < b->richText->getCount(); ++i) EXPECT_TRUE(Finite(*b->richText->getCell(i).style));
    }
}

TEST_F(CaptureTest, ARangeWithoutAWordGivesNoBlock) {
    Open(Lines({{20, 200, "Only", "F1", 12}}));
    CScrapTextBlock block;
    EXPECT_EQ(
        CaptureTextBlock(&block, doc(), book->GetTextPage(), 1, nullptr, -1, editor(), kCaptureEditWord, 3, 0, 2, 1),
        nullptr);
    EXPECT_EQ(
        CaptureTextBlock(&block, doc(), book->GetTextPage(), 1, nullptr, -1, editor(), kCaptureEditWord, 0, 2, 0, 2),
        nullptr);
    EXPECT_EQ(
        CaptureTextBlock(&block, doc(), book->GetTextPage(), 5, nullptr, -1, editor(), kCaptureEditWord, 0, 0, 0, 1),
        nullptr);
    EXPECT_FALSE(block.richText);
}

using CaptureCorpusTest = CaptureTest;

TEST_F(CaptureCorpusTest, EveryBlockOfPageOneIsCapturedWithItsText) {
    REQUIRE_CORPUS();
    for (const char *name : {"004-pdflatex-4-pages_pdflatex-4-pages.pdf", "026-latex-multicolumn_multicolumn.pdf",
                             "015-arabic_habibi-rotated.pdf"}) {
        OpenFile(tavro::test::CorpusFolder() + "/py-pdf-sample-files/" + name);
        CPDFTextExtractor *text = book->GetTextPage();
        const int blocks = text->GetTextBlockCount(1);
        EXPECT_GT(blocks, 0) << name;
        for (int k = 0; k < blocks; ++k) {
            TextPosition start, end;
            ASSERT_TRUE(text->GetTextBlockRange(1, k, &start, &end)) << name << " " << k;
            CScrapTextBlock b;
            ASSERT_TRUE(CaptureTextBlock(&b, doc(), text, 1, nullptr, k, editor(), kCaptureEditBlock, start.word,
                                         start.caret, end.word, end.caret))
                << name << " " << k;
            // The cells hold the extractor's characters, spaces and breaks
            // aside.
            std::u16string cells, extracted;
            for (char16_t c : CellText(*b.richText))
                if (c != u' ' && c != u'\n') cells += c;
            for (char16_t c : b.text)
                if (c != u' ' && c != u'\r' && c != u'\n') extracted += c;
            EXPECT_EQ(cells, extracted) << name << " " << k;
            for (int i = 0; i < b.richText->getCount(); ++i) {
                const CRichTextStyle &s = *b.richText->getCell(i).style;
                ASSERT_TRUE(Finite(s)) << name << " " << k;
            }
            for (double v : b.bounds) EXPECT_TRUE(std::isfinite(v)) << name;
            ExpectFinalLineFeed(*b.richText);
        }
        book.reset();
    }
}

}  // namespace
