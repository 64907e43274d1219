// The rich-text writer: token goldens for its layouts, the caret, line and
// overhang records, and a table of rich free texts saved and drawn by
// mutool without a message and like our raster device.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "base/Utf16.h"
#include "core/DynString.h"
#include "core/DynStringPtr.h"
#include "core/TextString.h"
#include "document/DocCatalog.h"
#include "document/EngineDocument.h"
#include "support/Fixtures.h"
#include "support/ImageCompare.h"
#include "support/Require.h"
#include "support/engine/PageRender.h"
#include "support/writer/ContentTokens.h"
#include "support/writer/FontSession.h"
#include "writer/RichTextDoc.h"
#include "writer/fonts/FontManager.h"
#include "writer/fonts/RichFreeText.h"

using namespace tavro::test;

namespace {

const std::string kBody = "<?xml version=\"1.0\"?><body xmlns=\"http://www.w3.org/1999/xhtml\" ";

// Rich contents in Helvetica of the size, laid out in a box of w x h.
struct Laid {
    std::string content;
    double width = 0, height = 0;
    double overhang[4] = {0, 0, 0, 0};
};

Laid Lay(FontSession &s, CRichTextDoc &doc, const std::string &paragraphs, double w, double h, int flags = 0,
         bool appendFinalFeed = true) {
    Laid laid;
    const std::string xhtml =
        kBody + "style=\"font-family:Helvetica;font-size:10pt;color:#000000\">" + paragraphs + "</body>";
    s.fonts->SelectFontByResourceName(nullptr, nullptr, true);
    const int n = doc.LoadXhtml(s.fonts, tavro::MakeDynString(std::string_view(xhtml)).get());
    if (n == 0) return laid;
    DynString out;
    tavro::RichTextLayoutCall call;
    call.cells = &doc.getCell(0);
    call.count = appendFinalFeed ? n : n - 1;
    call.flags = flags;
    call.y1 = -h, call.x2 = w;
    std::copy(laid.overhang, laid.overhang + 4, call.overhang);
    s.fonts->WriteRichTextAppearance(call, &out);
    laid.width = call.usedWidth, laid.height = call.usedHeight;
    std::copy(call.overhang, call.overhang + 4, laid.overhang);
    laid.content = out.toStdString();
    return laid;
}

}  // namespace

TEST(RichTextAppearance, LayoutGoldens) {
    FontSession s("");
    ASSERT_TRUE(s.fonts);
    struct Case {
        const char *name;
        std::string paragraphs;
        double width;
        int flags;
        const char *expected;
    } cases[] = {
        {"sub- and superscript", "<p>H<sub>2</sub>O<sup>n</sup></p>", 100, 0,
         "q 0 -50 100 50 re W n BT /Helv 10 Tf 0 0 0 rg 1 0 0 1 0 -9.31 Tm <48>Tj /Helv 6.6 Tf 7.22 -1.5 Td <32>Tj "
         "/Helv 10 Tf 3.67 1.5 Td <4F>Tj /Helv 6.6 Tf 7.78 3.1 Td <6E>Tj ET Q"},
        {"letter spacing, then none", "<p><span style=\"letter-spacing:0.5pt\">ab</span>c</p>", 100, 0,
         "q 0 -50 100 50 re W n BT /Helv 10 Tf 0 0 0 rg 0.5 Tc 1 0 0 1 0 -9.31 Tm <6162>Tj 0 Tc 12.12 0 Td <63>Tj "
         "ET Q"},
        {"justified paragraph of two lines", "<p style=\"text-align:justify\">aa bb cc dd ee</p>", 40, 0,
         "q 0 -50 40 50 re W n BT /Helv 10 Tf 0 0 0 rg 1 0 0 1 0 -9.31 Tm <6161>Tj 15 0 Td <6262>Tj 15 0 Td "
         "<6363>Tj 1 0 0 1 0 -22.966 Tm <6464>Tj 13.9 0 Td <6565>Tj ET Q"},
        {"right alignment without the trailing spaces", "<p style=\"text-align:right\">ab   </p>", 100, 0,
         "q 0 -50 100 50 re W n BT /Helv 10 Tf 0 0 0 rg 1 0 0 1 88.88 -9.31 Tm <6162>Tj ET Q"},
        {"first-line indent", "<p style=\"text-indent:20pt\">aaaa bbbb</p>", 45, 0,
         "q 0 -50 45 50 re W n BT /Helv 10 Tf 0 0 0 rg 1 0 0 1 20 -9.31 Tm <61616161>Tj 1 0 0 1 0 -22.966 Tm "
         "<62626262>Tj ET Q"},
        {"underline of a font without a face, after the text",
         "<p><span style=\"text-decoration:underline\">ab</span></p>", 100, CFontManager::TextNoClip,
         "BT /Helv 10 Tf 0 0 0 rg 1 0 0 1 0 -9.31 Tm <6162>Tj ET 0 0 0 RG 0.33 w 0 -9.31 m 11.12 -9.31 l S"},
        {"centred in the box, margins above and below paragraphs",
         "<p style=\"margin-top:5pt;margin-bottom:10pt\">a</p><p>b</p>", 100,
         CFontManager::TextVCenter | CFontManager::TextNoClip,
         "BT /Helv 10 Tf 0 0 0 rg 1 0 0 1 0 -18.154 Tm <61>Tj 1 0 0 1 0 -41.81 Tm <62>Tj ET"},
    };
    for (const Case &c : cases) {
        CRichTextDoc doc;
        const Laid laid = Lay(s, doc, c.paragraphs, c.width, 50, c.flags);
        EXPECT_EQ(ContentTokens(laid.content), ContentTokens(c.expected)) << c.name << "\n" << laid.content;
    }
}

TEST(RichTextAppearance, LastParagraphWithoutLineFeedAndOverhang) {
    FontSession s("");
    ASSERT_TRUE(s.fonts);
    // Cells after the last line feed are laid out as a last paragraph.
    CRichTextDoc doc;
    const Laid withFeed = Lay(s, doc, "<p>ab</p>", 100, 50);
    CRichTextDoc same;
    const Laid withoutFeed = Lay(s, same, "<p>ab</p>", 100, 50, 0, false);
    EXPECT_EQ(withFeed.content, withoutFeed.content);
    EXPECT_GT(withoutFeed.width, 0);
    // An italic font whose box starts left of 0 reports the overhang.
    CRichTextDoc italic;
    const Laid slanted = Lay(s, italic, "<p><span style=\"font-style:italic\">fj</span></p>", 100, 50);
    EXPECT_GT(slanted.overhang[0], 0);
    EXPECT_EQ(slanted.overhang[1] + slanted.overhang[3], 0);
    CRichTextDoc upright;
    EXPECT_EQ(Lay(s, upright, "<p>fj</p>", 100, 50).overhang[0], 0);
}

TEST(RichTextAppearance, CaretAndLineBoxesOfTwoLines) {
    FontSession s("");
    ASSERT_TRUE(s.fonts);
    s.fonts->charBoxes = std::make_unique<std::vector<tavro::FontManager::Box>>();
    s.fonts->lineBoxes = std::make_unique<std::vector<tavro::FontManager::LineBox>>();
    s.fonts->lineRanges = std::make_unique<std::vector<tavro::FontManager::LineRange>>();
    CRichTextDoc doc;
    const Laid laid = Lay(s, doc, "<p>aaa bbb</p>", 25, 50);
    ASSERT_EQ(s.fonts->lineRanges->size(), 2u);
    EXPECT_EQ((*s.fonts->lineRanges)[0].first, 0);
    EXPECT_EQ((*s.fonts->lineRanges)[0].last, 3);
    EXPECT_EQ((*s.fonts->lineRanges)[1].first, 4);
    EXPECT_EQ((*s.fonts->lineRanges)[1].last, 7);
    ASSERT_EQ(s.fonts->lineBoxes->size(), 2u);
    const auto &first = (*s.fonts->lineBoxes)[0], &second = (*s.fonts->lineBoxes)[1];
    EXPECT_EQ(first.x, 0);
    // Lines 1.2 times the font's height apart; the line's bottom takes the
    // extra leading, so its box reaches the next line.
    EXPECT_NEAR(first.baseline - second.baseline, 1.2 * (9.31 + 2.07), 1e-9);
    EXPECT_NEAR(first.ascent, 9.31, 1e-9);
    EXPECT_NEAR(first.ascent - first.descent, first.baseline - second.baseline, 1e-9);
    const auto &boxes = *s.fonts->charBoxes;
    ASSERT_EQ(boxes.size(), size_t(doc.getCount()) + 1);
    // a a a on the first line, b b b under them, the caret after the end.
    EXPECT_EQ(boxes[0].left, 0);
    EXPECT_NEAR(boxes[1].left, boxes[0].right, 1e-9);
    EXPECT_EQ(boxes[4].left, 0);
    EXPECT_NEAR(boxes[4].top, second.baseline + second.ascent, 1e-9);
    EXPECT_NEAR(boxes[8].left, boxes[7].right, 1e-9);
    // The first line keeps its trailing space: the widest.
    EXPECT_NEAR(laid.width, boxes[3].right, 1e-9);
    EXPECT_NEAR(boxes[8].left, boxes[8].right, 1e-9);
    s.fonts->charBoxes.reset();
    s.fonts->lineBoxes.reset();
    s.fonts->lineRanges.reset();
}

// Each kind of rich contents as a free text of its own page, saved: qpdf
// clean, mutool draws it without a message, like our raster device.
TEST(RichTextAppearanceReference, RichFreeTextsDrawnByBothReaders) {
    REQUIRE_TOOL("mutool", "qpdf");
    const std::vector<std::pair<const char *, std::string>> cases = {
        {"bold and italic by font", "<p>a <b>bold</b> <i>italic</i> <b><i>both</i></b></p>"},
        {"simulated bold and italic",
         "<p><span style=\"font-family:NanumGothic\"><b>bold</b> <i>slanted</i> \xED\x95\x9C</span></p>"},
        {"underline and line-through without a face",
         "<p><span style=\"text-decoration:underline\">under</span> "
         "<span style=\"text-decoration:line-through;color:#FF0000\">through</span></p>"},
        {"underline and line-through with a face",
         "<p><span style=\"font-family:DejaVuSans;text-decoration:underline line-through\">face</span></p>"},
        {"sub- and superscripts", "<p>H<sub>2</sub>O x<sup>2</sup> <span style=\"vertical-align:3pt\">up</span></p>"},
        {"letter spacing", "<p><span style=\"letter-spacing:2pt\">wide</span> narrow</p>"},
        {"justified", "<p style=\"text-align:justify\">Justified text runs over more than one line here.</p>"},
        {"right with trailing spaces", "<p style=\"text-align:right\">right   </p><p>next</p>"},
        {"indent and margins",
         "<p style=\"text-indent:24pt;margin-bottom:8pt\">An indented first line wraps onto a second.</p>"
         "<p style=\"margin-top:6pt\">After the margins.</p>"},
        {"line heights",
         "<p style=\"line-height:2\">double spaced lines wrap here</p><p style=\"line-height:9pt\">tight lines "
         "wrap here too</p>"},
        {"right to left", "<p><span style=\"font-family:DejaVuSans\">\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D (12)</span></p>"},
        {"Korean in NanumGothic", "<p><span style=\"font-family:NanumGothic\">\xED\x95\x9C\xEA\xB5\xAD\xEC\x96\xB4 "
                                  "\xEA\xB8\x80\xEC\x9E\x90</span></p>"},
        {"a character the run's font lacks", "<p>Helvetica \xEA\xB0\x80 and \xE2\x82\xAC</p>"},
    };
    const std::string config =
        std::string("fontFile NanumGothic ") + kNanumGothicPath + "\nfontFile DejaVuSans " + kDejaVuSansPath + "\n";
    PdfBuilder b;
    b.addObject("<< /Type /Catalog /Pages 2 0 R >>");
    std::string kids;
    for (size_t i = 0; i < cases.size(); ++i) kids += std::to_string(3 + i) + " 0 R ";
    b.addObject("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(cases.size()) + " >>");
    for (size_t i = 0; i < cases.size(); ++i) b.addObject("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 220 90] >>");
    b.setTrailer("Root", "1 0 R");
    FontSession s(config, b.build());
    ASSERT_TRUE(s.fonts);
    s.fonts->SetDeferFinishing(true);
    const double rect[4] = {10, 10, 210, 80};
    for (size_t i = 0; i < cases.size(); ++i) {
        const std::string xhtml =
            kBody + "style=\"font-family:Helvetica;font-size:11pt\">" + cases[i].second + "</body>";
        ASSERT_TRUE(tavro::AddRichFreeText(s.editor(), int(i) + 1, rect, xhtml)) << cases[i].first;
    }
    s.fonts->FinishFonts();
    const std::string path = s.dir.file("rich.pdf");
    ASSERT_GT(s.editor()->Save(path.c_str(), false), 0);
    EXPECT_EQ(QpdfProblems(path), "");
    EXPECT_EQ(MutoolDrawMessages(path), "");
    std::string text;
    ASSERT_EQ(RunTool("mutool draw -q -F txt -o - " + path + " 2>/dev/null", &text), 0);
    EXPECT_NE(text.find("\xED\x95\x9C\xEA\xB5\xAD\xEC\x96\xB4"), std::string::npos) << text;
    SystemFontsConfig systemFonts;
    EngineDocument saved(DynString::fromCStr(path.c_str()), nullptr, nullptr, nullptr);
    ASSERT_TRUE(saved.isOk());
    ImageTolerance tolerance;
    tolerance.meanLimit = 2;
    tolerance.outlierShare = 0.01;
    for (size_t i = 0; i < cases.size(); ++i) {
        RgbImage theirs;
        std::string error;
        ASSERT_TRUE(MutoolRenderRgb(path, int(i) + 1, 72, &theirs, &error)) << error;
        // Averaged over blocks of 3 pixels: the pages are mostly glyph
        // edges, which the two rasterizers smooth differently.
        const auto result =
            CompareWithReference(BlockAverage(RenderPageRgb(&saved, int(i) + 1, 72), 3), BlockAverage(theirs, 3),
                                 tolerance, "rich-free-text-" + std::to_string(i + 1));
        EXPECT_TRUE(result.ok) << cases[i].first << ": " << result.message;
    }
}

// Bold and italic styles of an upright, regular font: stroked and slanted.
TEST(RichTextAppearance, SimulatedBoldAndItalic) {
    FontSession s("");
    ASSERT_TRUE(s.fonts);
    CRichTextDoc doc;
    auto bold = std::make_unique<CRichTextStyle>(nullptr, nullptr, nullptr);
    bold->fontSize = 12;
    bold->fontIndex = s.fonts->SelectFontByResourceName(nullptr, "Helvetica", true);
    ASSERT_GE(bold->fontIndex, 0);
    bold->bold = 1;
    auto italic = std::make_unique<CRichTextStyle>(bold.get(), nullptr, nullptr);
    italic->bold = 0;
    italic->italic = 1;
    CRichTextStyle *b = doc.InternStyle(std::move(bold)), *i = doc.InternStyle(std::move(italic));
    doc.InsertText(0, u"ab\n", b);
    doc.InsertChar(1, u'c', i);
    DynString out;
    tavro::RichTextLayoutCall call;
    call.cells = &doc.getCell(0);
    call.count = doc.getCount();
    call.flags = CFontManager::TextNoClip;
    call.y1 = -50, call.x2 = 100;
    s.fonts->WriteRichTextAppearance(call, &out);
    EXPECT_EQ(
        ContentTokens(out.toStdString()),
        ContentTokens("BT /Helv 12 Tf 0 0 0 rg 1 0 0 1 0 -11.172 Tm 0 0 0 RG 0.5 w 2 Tr <61>Tj 0 Tr "
                      "1 0 0.3 1 6.672 -11.172 Tm <63>Tj 1 0 0 1 12.672 -11.172 Tm 0 0 0 RG 0.5 w 2 Tr <62>Tj 0 Tr ET"))
        << out.toStdString();
}
