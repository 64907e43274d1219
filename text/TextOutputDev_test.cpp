#include "text/TextOutputDev.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "content/EngineConfig.h"
#include "content/GfxDrawState.h"
#include "content/GfxXObject.h"
#include "document/DocPage.h"
#include "document/EngineDocument.h"
#include "support/HiddenLayerPage.h"
#include "support/PdfBuilder.h"
#include "support/engine/DocumentTestUtil.h"

using namespace tavro::test;

namespace {

constexpr double kDPI = 72;
const char *const kHelvetica = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>";

struct Word {
    std::u32string text;
    const TextWordRec *rec;
};

// Pages of 200 x 100 shown through a text device; the standard fonts'
// widths come with the engine's configuration.
class TextDevice : public ::testing::Test {
protected:
    void SetUp() override {
        config = new EngineConfig(nullptr);
        tavro::SetEngineConfig(config);
    }
    void TearDown() override {
        layout.reset();
        doc.reset();
        tavro::SetEngineConfig(nullptr);
        delete config;
    }
    // /F1 is the font (object 5); extra adds objects from 6 on.
    std::vector<Word> words(const std::string &content, const std::string &font = kHelvetica,
                            const std::function<void(PdfBuilder &)> &extra = nullptr) {
        PdfBuilder b;
        b.addObject("<< /Type /Catalog /Pages 2 0 R >>");
        b.addObject("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
        b.addObject("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] /Contents 4 0 R /Resources << /Font << "
                    "/F1 5 0 R >> >> >>");
        b.addStream("", content);
        b.addObject(font);
        if (extra) extra(b);
        b.setTrailer("Root", "1 0 R");
        return show(b.build());
    }
    // The words of page 1 of a file.
    std::vector<Word> show(const std::string &bytes) {
        doc = OpenPdfBytes(bytes);
        EXPECT_TRUE(doc->isOk());
        TextOutputDev dev;
        EXPECT_TRUE(dev.isOk());
        doc->getPage(1)->display(&dev, 0, 0, false, 1, 0, -1, nullptr, nullptr, kDPI, kDPI);
        layout = dev.takeTextLayout();
        std::vector<Word> out;
        for (TextWordRec *w = layout->getFirstWord(); w; w = w->next)
            out.push_back({std::u32string(w->text.begin(), w->text.end()), w});
        return out;
    }
    static std::vector<std::u32string> texts(const std::vector<Word> &ws) {
        std::vector<std::u32string> t;
        for (const Word &w : ws) t.push_back(w.text);
        return t;
    }

    EngineConfig *config = nullptr;
    std::unique_ptr<EngineDocument> doc;
    std::unique_ptr<PageTextLayout> layout;
};

}  // namespace

TEST_F(TextDevice, GlyphsBecomeWordsInDeviceSpace) {
    auto ws = words("BT /F1 10 Tf 10 80 Td (Hello world) Tj 0 -20 Td (again) Tj ET");
    ASSERT_EQ(texts(ws), (std::vector<std::u32string>{U"Hello", U"world", U"again"}));
    // y grows downwards: baseline 80 is device y 20, ascent above it.
    const TextWordRec *hello = ws[0].rec;
    EXPECT_NEAR(hello->xs.front(), 10, 1e-6);
    EXPECT_NEAR(hello->ys.front(), 20, 1e-6);
    EXPECT_LT(hello->yMin, 20);
    EXPECT_NEAR(hello->fontSize, 10, 1e-6);
    EXPECT_GT(ws[2].rec->ys.front(), hello->ys.front());
}

TEST_F(TextDevice, AdvancesLeaveCharacterSpacingOut) {
    auto plain = words("BT /F1 10 Tf 10 80 Td (ab) Tj ET");
    const double plainWidth = plain[0].rec->xs[2] - plain[0].rec->xs[1];
    auto spaced = words("BT /F1 10 Tf 0.5 Tc 10 80 Td (ab) Tj ET");
    ASSERT_EQ(texts(spaced), (std::vector<std::u32string>{U"ab"}));
    // The last edge is the last glyph's own advance.
    EXPECT_NEAR(spaced[0].rec->xs[2] - spaced[0].rec->xs[1], plainWidth, 1e-6);
}

TEST_F(TextDevice, ColourFollowsTheRenderMode) {
    struct Case {
        const char *content;
        double r, g, b;
        bool stroked;
    } cases[] = {
        {"0 0 1 rg 1 0 0 RG BT /F1 10 Tf 10 80 Td (a) Tj ET", 0, 0, 1, false},
        {"0 0 1 rg 1 0 0 RG 2 w BT 1 Tr /F1 10 Tf 10 80 Td (a) Tj ET", 1, 0, 0, true},
        {"0 0 1 rg 1 0 0 RG 2 w BT 2 Tr /F1 10 Tf 10 80 Td (a) Tj ET", 0, 0, 1, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.content);
        auto ws = words(c.content);
        ASSERT_EQ(ws.size(), 1u);
        EXPECT_NEAR(ws[0].rec->r, c.r, 1e-6);
        EXPECT_NEAR(ws[0].rec->g, c.g, 1e-6);
        EXPECT_NEAR(ws[0].rec->b, c.b, 1e-6);
        EXPECT_NEAR(ws[0].rec->strokeWidth, c.stroked ? 2 : 0, 1e-6);
    }
}

TEST_F(TextDevice, ReplacementTextNeedsAsManyGlyphs) {
    struct Case {
        const char *content;
        std::u32string want;
    } cases[] = {
        {"BT /F1 10 Tf 10 80 Td /Span << /ActualText (xyz) >> BDC (abc) Tj EMC ET", U"xyz"},
        {"BT /F1 10 Tf 10 80 Td /Span << /ActualText (xyz) >> BDC (abcd) Tj EMC ET", U"abcd"},
        // The replacement carries on over a line change.
        {"BT /F1 10 Tf 10 80 Td /Span << /ActualText (xyzw) >> BDC (ab) Tj 0 -20 Td (cd) Tj EMC ET", U"xyzw"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.content);
        std::u32string all;
        for (const Word &w : words(c.content)) all += w.text;
        EXPECT_EQ(all, c.want);
    }
}

TEST_F(TextDevice, PathsAndImagesGiveNoText) {
    auto ws = words("0 0 m 100 100 l S 10 10 50 50 re f");
    EXPECT_TRUE(ws.empty());
    EXPECT_TRUE(layout->getImageRects().empty());
}

TEST_F(TextDevice, ImageRectanglesFromSixteenPixels) {
    const double box[4] = {0, 0, 200, 100};
    GfxDrawState state(box, 0, true, nullptr, kDPI, kDPI);
    state.clipXMin = 0;
    state.clipYMin = 0;
    state.clipXMax = 200;
    state.clipYMax = 100;
    PDFValue ref;
    ref.initRef(9, 0);
    GfxXObject image(nullptr, &ref);
    struct Case {
        double w, h;
        bool kept;
    } cases[] = {{16, 16, true}, {15, 40, false}, {40, 15, false}, {400, 400, true}};
    TextOutputDev dev;
    dev.beginPage(1, &state);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.w);
        state.setCTM(c.w, 0, 0, c.h, 20, 10);
        EXPECT_EQ(dev.isObjectVisible(0, 0, 1, 1, visibleImage, nullptr, &state, nullptr), c.kept);
        dev.paintImageXObject(&state, &image);
    }
    // A form may be small; outside the clip box nothing is visible.
    state.setCTM(1, 0, 0, 1, 0, 0);
    EXPECT_TRUE(dev.isObjectVisible(0, 0, 2, 2, visibleForm, nullptr, &state, nullptr));
    const double away[6] = {1, 0, 0, 1, 500, 0};
    EXPECT_FALSE(dev.isObjectVisible(0, 0, 2, 2, visibleForm, away, &state, nullptr));
    dev.finishPage();
    auto taken = dev.takeTextLayout();
    const auto &rects = taken->getImageRects();
    ASSERT_EQ(rects.size(), 2u);
    EXPECT_EQ(rects[0]->xMin, 20);
    EXPECT_EQ(rects[0]->xMax, 36);
    EXPECT_EQ(rects[0]->objNum, 9);
    // The large one is cut to the clip box.
    EXPECT_EQ(rects[1]->xMax, 200);
    EXPECT_EQ(rects[1]->yMax, 100);
    // The device goes on with an empty layout.
    EXPECT_TRUE(dev.getTextLayout()->getImageRects().empty());
}

TEST_F(TextDevice, VerticalFontsAndTheirLatinLetters) {
    // Identity-V over a CID font without a program; ToUnicode gives a
    // Latin letter for CID 1 and an ideograph for CID 2.
    const std::string font =
        "<< /Type /Font /Subtype /Type0 /BaseFont /Cid /Encoding /Identity-V /ToUnicode 6 0 R "
        "/DescendantFonts [<< /Type /Font /Subtype /CIDFontType2 /BaseFont /Cid /CIDSystemInfo << /Registry (Adobe) "
        "/Ordering (Japan1) /Supplement 0 >> /DW 1000 >>] >>";
    const std::string cmap = "/CIDInit /ProcSet findresource begin 12 dict begin begincmap 1 begincodespacerange "
                             "<0000> <FFFF> endcodespacerange 2 beginbfchar <0001> <0041> <0002> <4E00> endbfchar "
                             "endcmap end end";
    auto ws = words("BT /F1 10 Tf 100 90 Td <00020002> Tj ET BT /F1 10 Tf 50 90 Td <0001> Tj ET", font,
                    [&](PdfBuilder &b) { b.addStream("", cmap); });
    ASSERT_FALSE(ws.empty());
    bool sawVertical = false, sawLatin = false;
    for (const Word &w : ws) {
        if (w.text == U"\u4E00\u4E00") sawVertical = (w.rec->flags & TextWordRec::kVertical) != 0;
        if (w.text == U"A") sawLatin = (w.rec->flags & TextWordRec::kVertical) == 0;
    }
    EXPECT_TRUE(sawVertical) << ws.size();
    EXPECT_TRUE(sawLatin);
}

TEST_F(TextDevice, KoreanTextReadsThroughItsUnicodeMap) {
    // Identity-H codes 1 to 3 are the syllables of "한국어", code 4 a space.
    const std::string font =
        "<< /Type /Font /Subtype /Type0 /BaseFont /Kor /Encoding /Identity-H /ToUnicode 6 0 R "
        "/DescendantFonts [<< /Type /Font /Subtype /CIDFontType2 /BaseFont /Kor /CIDSystemInfo << /Registry (Adobe) "
        "/Ordering (Korea1) /Supplement 0 >> /DW 1000 /W [4 [300]] >>] >>";
    const std::string cmap = "/CIDInit /ProcSet findresource begin 12 dict begin begincmap 1 begincodespacerange "
                             "<0000> <FFFF> endcodespacerange 4 beginbfchar <0001> <D55C> <0002> <AD6D> <0003> <C5B4> "
                             "<0004> <0020> endbfchar endcmap end end";
    auto ws = words("BT /F1 12 Tf 10 80 Td <00010002000300040001> Tj ET", font,
                    [&](PdfBuilder &b) { b.addStream("", cmap); });
    EXPECT_EQ(texts(ws), (std::vector<std::u32string>{U"한국어", U"한"}));
}

// A glyph's position counts the string bytes before it in the content with
// every layer on, as a page rewrite counts them: text of a hidden layer,
// in marked content or in a hidden form, moves it on without showing; a
// hidden image is no image area.
TEST_F(TextDevice, HiddenLayersCountTheirBytesAndShowNothing) {
    const std::string image = "/Type /XObject /Subtype /Image /Width 2 /Height 2 /ColorSpace /DeviceGray "
                              "/BitsPerComponent 8";
    auto ws = show(HiddenLayerPage(
        "[0 0 200 100]",
        "/OC /Off BDC BT /F1 10 Tf 10 80 Td (Hidden) Tj [(a) -50 (b)] TJ ET q 60 0 0 40 0 0 cm /Im Do Q EMC\n"
        "/Fm Do\nq 60 0 0 40 70 0 cm /Hid Do Q\nBT /F1 10 Tf 10 20 Td (Shown) Tj ET\nq 40 0 0 40 150 50 cm /Im Do Q",
        "/XObject << /Fm 7 0 R /Hid 8 0 R /Im 9 0 R >>", [&](PdfBuilder &b) {
            b.addStreamAt(7, 0,
                          "/Type /XObject /Subtype /Form /OC 6 0 R /BBox [0 0 200 100] /Resources << /Font << /F1 5 "
                          "0 R >> >>",
                          "BT /F1 10 Tf 10 50 Td (Form) Tj ET");
            b.addStreamAt(8, 0, image + " /OC 6 0 R", "abcd");
            b.addStreamAt(9, 0, image, "abcd");
        }));
    ASSERT_EQ(texts(ws), (std::vector<std::u32string>{U"Shown"}));
    // "Hidden", "a", "b" and the form's "Form" come first.
    EXPECT_EQ(ws[0].rec->charPos, (std::vector<int32_t>{12, 13, 14, 15, 16, 17}));
    const auto &rects = layout->getImageRects();
    ASSERT_EQ(rects.size(), 1u) << "only the image of no hidden layer";
    EXPECT_EQ(rects[0]->xMin, 150);
}
