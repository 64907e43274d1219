// The plain text writer's content streams, compared by tokens, for the
// layouts it makes: alignments, combs, wrapping and CJK breaks, fitting,
// line heights, rotations, right-to-left text, line ends, simulated styles,
// glyph groups and zero-width marks. Each is drawn by mutool without a
// warning.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "core/DynString.h"
#include "core/MemStream.h"
#include "core/XRefTable.h"
#include "support/Fixtures.h"
#include "support/Require.h"
#include "support/writer/ContentTokens.h"
#include "support/writer/FontSession.h"
#include "writer/XPDObj.h"
#include "writer/XTavroIncrementalWriter.h"
#include "writer/fonts/FontManager.h"

using namespace tavro::test;

namespace {

struct Layout {
    const char *name;
    std::u16string text;
    int flags;
    int comb;
    double box[4];
    double size;
    std::function<void(tavro::FontManager &)> setUp;
    const char *expected;
};

const int kSingle = CFontManager::TextSingleLine;

std::string PagesPdf(int pages) {
    PdfBuilder b;
    b.addObject("<< /Type /Catalog /Pages 2 0 R >>");
    std::string kids;
    for (int i = 0; i < pages; ++i) kids += std::to_string(3 + i) + " 0 R ";
    b.addObject("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>");
    for (int i = 0; i < pages; ++i) b.addObject("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 200] >>");
    b.setTrailer("Root", "1 0 R");
    return b.build();
}

// The page (object num) draws the content with the fonts used.
void SetPageContent(FontSession &s, int32_t num, const std::string &content, const PDFValue &used) {
    XTavroIncrementalWriter &w = *s.session->writer;
    XPDObj *page = w.EditObject(num, 0);
    PDFValue dict, stream, res;
    dict.initDict(s.xref());
    dict.getDict()->set("Length", tavro::IntValue(int32_t(content.size())));
    char *bytes = static_cast<char *>(malloc(content.size() + 1));
    memcpy(bytes, content.data(), content.size());
    stream.initStream(new MemStream(bytes, 0, int(content.size()), dict, true));
    PDFValue ref;
    ref.initXPDObj(w.NewObjectFrom(&stream));
    page->value.getDict()->set("Contents", ref);
    res.initDict(s.xref());
    res.getDict()->set("Font", used);
    page->value.getDict()->set("Resources", res);
}

// Writes each layout onto a page of its own and checks the tokens; then
// mutool draws every page without a message.
void CheckLayouts(const std::string &config, const char *font, const std::vector<Layout> &layouts) {
    FontSession s(config, PagesPdf(int(layouts.size())));
    ASSERT_TRUE(s.fonts);
    for (size_t i = 0; i < layouts.size(); ++i) {
        const Layout &l = layouts[i];
        tavro::FontManager probe(nullptr);
        tavro::FontManager &f = *s.fonts;
        f.fontSize = l.size;
        f.horizontalScale = 100;
        f.charSpacing = f.wordSpacing = 0;
        f.lineSpacing = 120;
        f.simulatedBold = f.simulatedItalic = false;
        f.renderMode = 0;
        f.SetFontMode(1);
        if (l.setUp) l.setUp(f);
        f.SelectFontByResourceName(nullptr, font, true);
        PDFValue used;
        used.initDict(s.xref());
        DynString out;
        tavro::TextLayoutCall call = tavro::TextInBox(&used, l.text, l.flags, l.box);
        call.comb = l.comb;
        if (f.renderMode == -90 || f.renderMode == -180 || f.renderMode == -270) {
            call.rotation = -f.renderMode;
            f.renderMode = 0;
            f.WriteRotatedTextAppearance(call, &out);
        } else {
            f.WriteTextAppearance(call, &out);
        }
        const std::string content = out.toStdString();
        EXPECT_EQ(ContentTokens(content), ContentTokens(l.expected)) << l.name << "\n" << content;
        SetPageContent(s, int32_t(3 + i), content, used);
    }
    s.fonts->FinishFonts();
    const std::string saved = s.dir.file("layouts.pdf");
    ASSERT_TRUE(s.editor()->Save(saved.c_str(), false));
    EXPECT_EQ(MutoolDrawMessages(saved), "");
    std::string check;
    EXPECT_EQ(RunTool("qpdf --check " + saved + " 2>&1", &check), 0) << check;
}

}  // namespace

TEST(TextAppearanceReference, LatinLayouts) {
    REQUIRE_TOOL("mutool", "qpdf");
    const std::vector<Layout> layouts = {
        {"left",
         u"Hello",
         kSingle,
         0,
         {10, 10, 210, 30},
         12,
         nullptr,
         "q 10 10 200 20 re W n 0 0 0 rg 0 Tr BT 100 Tz 0 Tc /Helv 12 Tf 1 0 0 1 10 18.84 Tm <48656C6C6F>Tj ET Q"},
        {"centre",
         u"Hello",
         kSingle | CFontManager::TextCenter,
         0,
         {10, 10, 210, 30},
         12,
         nullptr,
         "q 10 10 200 20 re W n 0 0 0 rg 0 Tr BT 100 Tz 0 Tc /Helv 12 Tf 1 0 0 1 96.34 18.84 Tm <48656C6C6F>Tj ET Q"},
        {"right",
         u"Hello",
         kSingle | CFontManager::TextRight,
         0,
         {10, 10, 210, 30},
         12,
         nullptr,
         "q 10 10 200 20 re W n 0 0 0 rg 0 Tr BT 100 Tz 0 Tc /Helv 12 Tf 1 0 0 1 182.68 18.84 Tm <48656C6C6F>Tj ET Q"},
        {"comb 3 in 5",
         u"abc",
         kSingle | CFontManager::TextRight,
         5,
         {0, 0, 100, 20},
         12,
         nullptr,
         "q 0 0 100 20 re W n 0 0 0 rg 0 Tr BT 100 Tz 0 Tc /Helv 12 Tf 1 0 0 1 46.665 8.84 Tm <61>Tj 1 0 0 1 66.665 "
         "8.84 Tm <62>Tj 1 0 0 1 87 8.84 Tm <63>Tj ET Q"},
        {"wrap after the space",
         u"abc def",
         0,
         0,
         {0, 0, 33, 100},
         12,
         nullptr,
         "q 0 0 33 100 re W n 0 0 0 rg 0 Tr BT 100 Tz 0 Tc /Helv 12 Tf 1 0 0 1 0 88.83 Tm <616263>Tj 1 0 0 1 0 72.45 "
         "Tm <646566>Tj ET Q"},
        {"12 + 10 line heights",
         u"a\nb",
         CFontManager::TextBottom,
         0,
         {0, 0, 100, 100},
         10,
         nullptr,
         "q 0 0 100 100 re W n 0 0 0 rg 0 Tr BT 100 Tz 0 Tc /Helv 10 Tf 1 0 0 1 0 15.72 Tm <61>Tj 1 0 0 1 0 2.07 Tm "
         "<62>Tj ET Q"},
        {"shrinks to 1 point",
         u"many words that cannot fit in this box",
         CFontManager::TextFitSize,
         0,
         {0, 0, 10, 1},
         12,
         nullptr,
         "q 0 0 10 1 re W n 0 0 0 rg 0 Tr BT 100 Tz 0 Tc /Helv 1 Tf 1 0 0 1 0 0.07 Tm <6D616E79>Tj 2.7 0 Td "
         "<776F726473>Tj 2.92 0 Td <74686174>Tj 1 0 0 1 0 -1.28 Tm <63616E6E6F74>Tj 3.24 0 Td <666974>Tj 1.03 0 Td "
         "<696E>Tj 1.04 0 Td <74686973>Tj 1.81 0 Td <626F78>Tj ET Q"},
        {"fits the height",
         u"Hi",
         kSingle | CFontManager::TextFitSize,
         0,
         {0, 0, 100, 6},
         12,
         nullptr,
         "q 0 0 100 6 re W n 0 0 0 rg 0 Tr BT 100 Tz 0 Tc /Helv 5.27 Tf 1 0 0 1 0 1.1 Tm <4869>Tj ET Q"},
        {"width only keeps its size",
         u"Hi",
         kSingle | CFontManager::TextFitSize | CFontManager::TextFitWidthOnly,
         0,
         {0, 0, 100, 6},
         12,
         nullptr,
         "q 0 0 100 6 re W n 0 0 0 rg 0 Tr BT 100 Tz 0 Tc /Helv 12 Tf 1 0 0 1 0 -5.16 Tm <4869>Tj ET Q"},
        {"line ends",
         u"a\rb\n\rc",
         0,
         0,
         {0, 0, 100, 100},
         10,
         nullptr,
         "q 0 0 100 100 re W n 0 0 0 rg 0 Tr BT 100 Tz 0 Tc /Helv 10 Tf 1 0 0 1 0 90.69 Tm <61>Tj 1 0 0 1 0 77.04 Tm "
         "<62>Tj 1 0 0 1 0 63.39 Tm <63>Tj ET Q"},
        {"glyph groups",
         u"AB C",
         kSingle | CFontManager::TextNoClip,
         0,
         {0, 0, 100, 20},
         12,
         nullptr,
         "q 0 0 0 rg 0 Tr BT 100 Tz 0 Tc /Helv 12 Tf 1 0 0 1 0 8.84 Tm <4142>Tj 19.33 0 Td <43>Tj ET Q"},
        {"simulated bold and italic",
         u"Hi",
         kSingle,
         0,
         {0, 0, 100, 20},
         12,
         [](tavro::FontManager &f) { f.simulatedBold = f.simulatedItalic = true; },
         "q 0 0 100 20 re W n 0 0 0 rg 0 Tr BT 100 Tz 0 Tc /Helv 12 Tf 1 0 0.3 1 0 8.84 Tm 0.5 w 2 Tr <4869>Tj 0 Tr ET "
         "Q"},
        {"rotated 90",
         u"Up",
         kSingle,
         0,
         {10, 10, 30, 110},
         12,
         [](tavro::FontManager &f) { f.renderMode = -90; },
         "q 0 1 -1 0 10 10 cm q 0 -20 100 20 re W n 0 0 0 rg 0 Tr BT 100 Tz 0 Tc /Helv 12 Tf 1 0 0 1 0 -11.16 Tm "
         "<5570>Tj ET Q Q"},
        {"rotated 180",
         u"Up",
         kSingle,
         0,
         {10, 10, 110, 30},
         12,
         [](tavro::FontManager &f) { f.renderMode = -180; },
         "q -1 0 0 -1 110 10 cm q 0 -20 100 20 re W n 0 0 0 rg 0 Tr BT 100 Tz 0 Tc /Helv 12 Tf 1 0 0 1 0 -11.16 Tm "
         "<5570>Tj ET Q Q"},
        {"rotated 270",
         u"Up",
         kSingle,
         0,
         {10, 10, 30, 110},
         12,
         [](tavro::FontManager &f) { f.renderMode = -270; },
         "q 0 -1 1 0 30 110 cm q 0 -20 100 20 re W n 0 0 0 rg 0 Tr BT 100 Tz 0 Tc /Helv 12 Tf 1 0 0 1 0 -11.16 Tm "
         "<5570>Tj ET Q Q"},
    };
    CheckLayouts("", "Helvetica", layouts);
}

TEST(TextAppearanceReference, ScriptLayouts) {
    REQUIRE_TOOL("mutool", "qpdf");
    auto identity = [](tavro::FontManager &f) { f.SetFontMode(2); };
    const std::vector<Layout> korean = {
        {"CJK breaks",
         u"\uAC00\uB098\uB2E4\uB77C,\uB9C8\uBC14",
         0,
         0,
         {0, 0, 38, 100},
         10,
         identity,
         "q 0 0 38 100 re W n 0 0 0 rg 0 Tr BT 100 Tz 0 Tc /NanumGothic-Identity-H 10 Tf 1 0 0 1 0 90.8 Tm "
         "<043E056105EE>Tj 1 0 0 1 0 77 Tm <06C4000D074307C4>Tj ET Q"},
        {"Korean and Latin",
         u"\uC548\uB155 Hi",
         kSingle,
         0,
         {0, 0, 200, 20},
         12,
         identity,
         "q 0 0 200 20 re W n 0 0 0 rg 0 Tr BT 100 Tz 0 Tc /NanumGothic-Identity-H 12 Tf 1 0 0 1 0 8.96 Tm "
         "<0989059E>Tj 25.92 0 Td <0029004A>Tj ET Q"},
    };
    CheckLayouts(std::string("fontFile NanumGothic ") + kNanumGothicPath + "\n", "NanumGothic", korean);
    const std::vector<Layout> dejavu = {
        {"right-to-left digits and parentheses",
         u"\u05E9\u05DC\u05D5\u05DD (123)",
         kSingle | CFontManager::TextCenter,
         0,
         {0, 0, 200, 20},
         12,
         identity,
         "q 0 0 200 20 re W n 0 0 0 rg 0 Tr BT 100 Tz 0 Tc /DejaVuSans-Identity-H 12 Tf 1 0 0 1 137.44 5.22 Tm "
         "<000B001400150016000C>Tj 36.05 0 Td <0534052C05330540>Tj ET Q"},
        {"comma between Latin letters",
         u"a,b \u05E9\u05DC",
         kSingle,
         0,
         {0, 0, 200, 20},
         12,
         identity,
         "q 0 0 200 20 re W n 0 0 0 rg 0 Tr BT 100 Tz 0 Tc /DejaVuSans-Identity-H 12 Tf 1 0 0 1 162.16 5.22 Tm "
         "<05330540>Tj 19.1 0 Td <0044000F0045>Tj ET Q"},
        {"zero-width mark",
         u"e\u0301x",
         kSingle,
         0,
         {0, 0, 200, 20},
         12,
         identity,
         "q 0 0 200 20 re W n 0 0 0 rg 0 Tr BT 100 Tz 0 Tc /DejaVuSans-Identity-H 12 Tf 1 0 0 1 0 5.22 Tm <0048>Tj "
         "7.38 0 Td <02B2>Tj 0 0 Td <005B>Tj ET Q"},
    };
    CheckLayouts(std::string("fontFile DejaVuSans ") + kDejaVuSansPath + "\n", "DejaVuSans", dejavu);
}

// A character no font of the list has (Hebrew beside a Korean face) is
// written in an installed face that has it, embedded, and reads back.
TEST(TextAppearanceReference, CharactersNoListedFontHasComeFromAnInstalledFace) {
    REQUIRE_TOOL("mutool", "qpdf");
    FontSession s(std::string("fontFile NanumGothic ") + kNanumGothicPath + "\n", PagesPdf(1));
    ASSERT_TRUE(s.fonts);
    tavro::FontManager &f = *s.fonts;
    f.fontSize = 12;
    f.SetFontMode(2);
    f.SelectFontByResourceName(nullptr, "NanumGothic", true);
    const std::u16string text = u"\uAC00 \u05D0\u05D1";
    for (int i = 0; i < f.GetFontCount(); ++i)
        if (f.HasGlyph(i, 0x05D0)) GTEST_SKIP() << "a listed font has Hebrew here";
    PDFValue used;
    used.initDict(s.xref());
    DynString out;
    const double box[4] = {0, 0, 200, 20};
    tavro::TextLayoutCall call = tavro::TextInBox(&used, text, kSingle, box);
    ASSERT_EQ(f.WriteTextAppearance(call, &out), 1);
    EXPECT_EQ(used.getDict()->getLength(), 2) << out.toStdString();
    SetPageContent(s, 3, out.toStdString(), used);
    f.FinishFonts();
    const std::string saved = s.dir.file("fallback.pdf");
    ASSERT_TRUE(s.editor()->Save(saved.c_str(), false));
    std::string drawn, check;
    ASSERT_EQ(RunTool("mutool draw -q -F txt -o - " + saved + " 2>/dev/null", &drawn), 0);
    EXPECT_NE(drawn.find("\xEA\xB0\x80"), std::string::npos) << drawn;
    EXPECT_NE(drawn.find("\xD7\x90"), std::string::npos) << drawn;
    EXPECT_EQ(RunTool("qpdf --check " + saved + " 2>&1", &check), 0) << check;
}

TEST(TextAppearance, LineBreakOpportunities) {
    struct Case {
        char16_t a, b;
        bool breaks;
    } cases[] = {
        {u'a', u'(', true},      {u'(', u'a', false},          {u'a', u'.', false},
        {u'a', u'b', false},     {u'\u4E00', u'\u4E8C', true}, {u'\u4E00', u',', false},
        {u'-', u'a', true},      {u'a', u' ', true},           {u'\u05D0', u'\u05D1', false},
        {u'\u05D0', u'a', true}, {u'\u3000', u'a', true},      {u'"', u'\u4E00', false},
    };
    for (const Case &c : cases) EXPECT_EQ(IsLineBreakBetween(c.a, c.b), c.breaks) << int(c.a) << " " << int(c.b);
}

// The boxes the in-place editors read: characters (with the caret after
// each line that ends a paragraph), line ranges and line boxes, in a
// single line, two paragraphs, comb cells and a turned box. Helvetica
// gives ascent 931 and descent -207 for layout, A, B and C are 6.67
// points wide at size 10.
TEST(TextAppearance, BoxListsOfTheEditors) {
    using Box = tavro::FontManager::Box;
    using LineBox = tavro::FontManager::LineBox;
    using Range = tavro::FontManager::LineRange;
    struct Case {
        const char *name;
        std::u16string text;
        int flags, comb;
        double box[4];
        std::vector<Box> chars;
        std::vector<Range> ranges;
        std::vector<LineBox> lines;
    };
    const int kCentre = CFontManager::TextCenter;
    auto ExpectNear = [](std::array<double, 4> got, std::array<double, 4> want, size_t record) {
        for (size_t k = 0; k < 4; ++k) EXPECT_NEAR(got[k], want[k], 1e-6) << "record " << record << ", value " << k;
    };
    const std::vector<Case> cases = {
        {"one line",
         u"AB",
         kSingle,
         0,
         {0, 0, 100, 20},
         {{0, 8.62, 6.67, 20}, {6.67, 8.62, 13.34, 20}, {13.34, 8.62, 13.34, 20}},
         {{0, 2}},
         {{0, 10.69, -2.07, 9.31}}},
        // The first line's range ends on its line feed; its caret stands
        // after B, the second line's after A. The line height is 113.8 %
        // of the size, times 120 % for the first line.
        {"two paragraphs",
         u"AB\nA",
         0,
         0,
         {0, 0, 100, 50},
         {{0, 38.62, 6.67, 50},
          {6.67, 38.62, 13.34, 50},
          {13.34, 38.62, 13.34, 50},
          {0, 24.97, 6.67, 36.35},
          {6.67, 24.97, 6.67, 36.35}},
         {{0, 2}, {3, 4}},
         {{0, 40.69, -2.07, 9.31}, {0, 27.04, -2.07, 9.31}}},
        // Three characters centred in five cells of 20 points.
        {"comb",
         u"ABC",
         kSingle | kCentre,
         5,
         {0, 0, 100, 20},
         {{20, 0, 40, 20}, {40, 0, 60, 20}, {60, 0, 80, 20}, {80, 0, 100, 20}},
         {{0, 3}},
         {{0, 10.69, -10.69, 9.31}}},
    };
    FontSession s("");
    ASSERT_TRUE(s.fonts);
    tavro::FontManager &f = *s.fonts;
    f.fontSize = 10;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        f.SelectFontByResourceName(nullptr, "Helvetica", true);
        f.charBoxes = std::make_unique<std::vector<Box>>();
        f.lineRanges = std::make_unique<std::vector<Range>>();
        f.lineBoxes = std::make_unique<std::vector<LineBox>>();
        std::u16string text = c.text;
        DynString out;
        tavro::TextLayoutCall call = tavro::TextInBox(nullptr, text, c.flags, c.box);
        call.comb = c.comb;
        ASSERT_EQ(f.WriteTextAppearance(call, &out), 1);
        ASSERT_GE(f.charBoxes->size(), c.chars.size());
        for (size_t i = 0; i < c.chars.size(); ++i) {
            const Box &got = (*f.charBoxes)[i], &want = c.chars[i];
            ExpectNear({got.left, got.bottom, got.right, got.top}, {want.left, want.bottom, want.right, want.top}, i);
        }
        ASSERT_EQ(f.lineRanges->size(), c.ranges.size());
        for (size_t i = 0; i < c.ranges.size(); ++i) {
            EXPECT_EQ((*f.lineRanges)[i].first, c.ranges[i].first) << i;
            EXPECT_EQ((*f.lineRanges)[i].last, c.ranges[i].last) << i;
        }
        ASSERT_EQ(f.lineBoxes->size(), c.lines.size());
        for (size_t i = 0; i < c.lines.size(); ++i) {
            const LineBox &got = (*f.lineBoxes)[i], &want = c.lines[i];
            ExpectNear({got.x, got.baseline, got.descent, got.ascent},
                       {want.x, want.baseline, want.descent, want.ascent}, i);
        }
    }
    // Measuring alone fills no list.
    f.charBoxes->clear();
    std::u16string text = u"AB";
    const double measured[4] = {0, 0, 100, 20};
    tavro::TextLayoutCall measuring = tavro::TextInBox(nullptr, text, kSingle, measured);
    f.WriteTextAppearance(measuring, static_cast<DynString *>(nullptr));
    EXPECT_TRUE(f.charBoxes->empty());
    f.charBoxes.reset();
    f.lineRanges.reset();
    f.lineBoxes.reset();

    // A turned box reports itself and the text's box in turned
    // coordinates: the box's width, or with 0x400 the text's.
    for (const int flags : {kSingle, kSingle | CFontManager::TextUsedWidth}) {
        f.bounds = std::make_unique<std::vector<Box>>();
        DynString out;
        const double turned[4] = {10, 20, 30, 120};
        tavro::TextLayoutCall call = tavro::TextInBox(nullptr, text, flags, turned);
        call.rotation = 90;
        f.WriteRotatedTextAppearance(call, &out);
        ASSERT_EQ(f.bounds->size(), 2u);
        const Box outer = (*f.bounds)[0], inner = (*f.bounds)[1];
        EXPECT_EQ(outer.left, 10);
        EXPECT_EQ(outer.top, 120);
        EXPECT_NEAR(inner.bottom, -11.38, 1e-6);
        EXPECT_NEAR(inner.right, flags & CFontManager::TextUsedWidth ? 13.34 : 20, 1e-6) << flags;
        f.bounds.reset();
    }
}
