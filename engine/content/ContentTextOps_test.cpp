#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "content/ContentInterpreter.h"
#include "content/EngineConfig.h"
#include "content/GfxDrawState.h"
#include "core/DynString.h"
#include "document/DocPage.h"
#include "document/EngineDocument.h"
#include "support/PdfBuilder.h"
#include "support/engine/DocumentTestUtil.h"
#include "support/engine/EngineMessages.h"
#include "support/engine/RecordingOutputDev.h"

using namespace tavro::test;

namespace {

constexpr double kDPI = 72;
constexpr double kHelveticaSpace = 0.278;

// Records glyphs and strings with their geometry on top of the call names.
class GlyphDev : public RecordingOutputDev {
public:
    struct Glyph {
        double x, y, dx, dy, ox, oy;
        uint32_t code;
        int bytes;
    };
    bool glyphCalls = true;
    bool type3 = true;
    std::vector<Glyph> glyphs;
    std::vector<std::string> strings;
    std::vector<double> shifts;
    std::vector<int> hidden;
    // Glyph matrices seen by beginType3Glyph.
    std::vector<std::vector<double>> type3Matrices;
    // The current point after each showString.
    std::vector<std::pair<double, double>> afterString;
    int renderModeAtGlyph = -1;
    std::vector<int> renderModes;  // of every glyph

    bool wantsGlyphCalls() override { return glyphCalls; }
    bool interpretsType3Glyphs() override { return type3; }
    bool needsHiddenCharCount() override { return true; }
    void showGlyph(GfxDrawState *s, double x, double y, double dx, double dy, double ox, double oy, uint32_t code,
                   int bytes, const uint32_t *, int) override {
        glyphs.push_back({x, y, dx, dy, ox, oy, code, bytes});
        renderModeAtGlyph = s->renderMode;
        renderModes.push_back(s->renderMode);
    }
    void showString(GfxDrawState *, DynString *str) override {
        strings.push_back(std::string(str->getCString(), str->getLength()));
    }
    void endShowOperator(GfxDrawState *s) override {
        if (!glyphCalls) afterString.push_back({s->textX, s->textY});
    }
    void textShiftChanged(GfxDrawState *, double shift) override { shifts.push_back(shift); }
    void countHiddenChars(int n) override { hidden.push_back(n); }
    bool beginType3Glyph(GfxDrawState *s, double, double, double, double, uint32_t, const uint32_t *, int) override {
        const double *m = s->getCTM();
        type3Matrices.push_back({m[0], m[1], m[2], m[3], m[4], m[5]});
        return false;
    }
};

const char *const kHelvetica = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>";
// A Type 0 font over a CID font without a program; two-byte codes.
const char *const kCidFontH = "<< /Type /Font /Subtype /Type0 /BaseFont /Cid /Encoding /Identity-H "
                              "/DescendantFonts [<< /Type /Font /Subtype /CIDFontType2 /BaseFont /Cid "
                              "/CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> "
                              "/DW 500 >>] >>";

// One page 0 0 200 100 whose resources have /F1 (font) and /F2 (font2).
std::unique_ptr<EngineDocument> TextDoc(const std::string &content, const std::string &font = kHelvetica,
                                        const std::string &font2 = kHelvetica, const std::string &extra = "") {
    PdfBuilder b;
    b.addObject("<< /Type /Catalog /Pages 2 0 R " + extra + " >>");
    b.addObject("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    b.addObject("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] /Contents 4 0 R /Resources << /Font << "
                "/F1 5 0 R /F2 6 0 R >> /Properties << /Off 7 0 R >> >> >>");
    b.addStream("", content);
    b.addObject(font);
    b.addObject(font2);
    b.addObject("<< /Type /OCG /Name (off) >>");
    b.setTrailer("Root", "1 0 R");
    auto doc = OpenPdfBytes(b.build());
    EXPECT_TRUE(doc->isOk());
    return doc;
}

constexpr int kDirect = -1;
constexpr int kRecorded = 1;

void Show(const std::string &content, GlyphDev *dev, const std::string &font = kHelvetica,
          const std::string &extra = "", int listMode = kDirect) {
    auto doc = TextDoc(content, font, kHelvetica, extra);
    doc->getPage(1)->display(dev, 0, 0, false, 1, 0, listMode, nullptr, nullptr, kDPI, kDPI);
}

// The standard fonts' widths come with the engine's configuration.
class ContentTextOps : public ::testing::Test {
protected:
    void SetUp() override {
        config = new EngineConfig(nullptr);
        tavro::SetEngineConfig(config);
    }
    void TearDown() override {
        tavro::SetEngineConfig(nullptr);
        delete config;
    }
    EngineConfig *config = nullptr;
};

}  // namespace

TEST_F(ContentTextOps, GlyphAdvancesFromTheTextState) {
    struct Case {
        const char *name;
        std::string content;
        std::string font;
        double dx;  // advance of the first glyph in user space
    } cases[] = {
        // (0.278 x 12 + Tc 1 + Tw 3) x Tz 50%
        {"one-byte space", "BT /F1 12 Tf 1 Tc 3 Tw 50 Tz ( ) Tj ET", kHelvetica, (kHelveticaSpace * 12 + 1 + 3) * 0.5},
        // A two-byte code 32 gets no word spacing: (0.5 x 12 + 1) x 0.5
        {"two-byte space", "BT /F1 12 Tf 1 Tc 3 Tw 50 Tz <0020> Tj ET", kCidFontH, (0.5 * 12 + 1) * 0.5},
        // The text matrix scales the advance.
        {"text matrix", "BT /F1 10 Tf 2 0 0 2 5 5 Tm ( ) Tj ET", kHelvetica, kHelveticaSpace * 10 * 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        GlyphDev dev;
        Show(c.content, &dev, c.font);
        ASSERT_EQ(dev.glyphs.size(), 1u);
        EXPECT_NEAR(dev.glyphs[0].dx, c.dx, 1e-9);
        EXPECT_NEAR(dev.glyphs[0].dy, 0, 1e-9);
    }
}

TEST_F(ContentTextOps, PositionsMovesAndRise) {
    GlyphDev dev;
    // Td, TD (sets leading 14), T*, ' and " all move from the line start.
    Show("BT /F1 10 Tf 10 20 Td (a) Tj 0 -14 TD (b) Tj T* (c) Tj (d) ' 1 2 (e) \" 3 Ts (f) Tj ET", &dev);
    ASSERT_EQ(dev.glyphs.size(), 6u);
    const double wantY[] = {20, 6, -8, -22, -36};
    for (int i = 0; i < 5; ++i) {
        EXPECT_NEAR(dev.glyphs[i].x, 10, 1e-9) << i;
        EXPECT_NEAR(dev.glyphs[i].y, wantY[i], 1e-9) << i;
    }
    // Rise lifts the glyph after "e" off the line; " set Tc 2 into e's advance.
    EXPECT_NEAR(dev.glyphs[4].dx, 0.556 * 10 + 2, 1e-9);
    EXPECT_NEAR(dev.glyphs[5].x, dev.glyphs[4].x + dev.glyphs[4].dx, 1e-9);
    EXPECT_NEAR(dev.glyphs[5].y, -36 + 3, 1e-9);
}

TEST_F(ContentTextOps, ShowSpaceTextShifts) {
    struct Case {
        const char *name;
        std::string font;
        const char *content;
        double shiftX, shiftY;
    } cases[] = {
        {"horizontal", kHelvetica, "BT /F1 10 Tf [(A) 500 (A)] TJ ET", -5, 0},
        {"vertical",
         "<< /Type /Font /Subtype /Type0 /BaseFont /Cid /Encoding /Identity-V /DescendantFonts [<< /Type /Font "
         "/Subtype /CIDFontType2 /BaseFont /Cid /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) "
         "/Supplement 0 >> >>] >>",
         "BT /F1 10 Tf [<0041> 500 <0041>] TJ ET", 0, -5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        GlyphDev dev;
        Show(c.content, &dev, c.font);
        ASSERT_EQ(dev.glyphs.size(), 2u);
        ASSERT_EQ(dev.shifts.size(), 1u);
        EXPECT_EQ(dev.shifts[0], 500);
        const GlyphDev::Glyph &g0 = dev.glyphs[0], &g1 = dev.glyphs[1];
        EXPECT_NEAR(g1.x - (g0.x + g0.dx), c.shiftX, 1e-9);
        EXPECT_NEAR(g1.y - (g0.y + g0.dy), c.shiftY, 1e-9);
    }
}

TEST_F(ContentTextOps, MissingFontAndBadArrayElements) {
    struct Case {
        const char *content;
        std::vector<std::string> messages;
        size_t glyphs;
    } cases[] = {
        {"BT /Nope 12 Tf (a) Tj ET", {"Unknown font tag 'Nope'", "No font in show"}, 0},
        {"BT (a) ' ET", {"No font in move/show"}, 0},
        {"BT 1 2 (a) \" ET", {"No font in move/set/show"}, 0},
        {"BT [(a)] TJ ET", {"No font in show/space"}, 0},
        {"BT /F1 12 Tf [(a) /N (b)] TJ ET", {"Element of show/space array must be number or string"}, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.content);
        EngineMessages log;
        GlyphDev dev;
        Show(c.content, &dev);
        std::vector<std::string> got;
        for (const auto &m : log.all()) got.push_back(m.text);
        EXPECT_EQ(got, c.messages);
        EXPECT_EQ(dev.glyphs.size(), c.glyphs);
    }
}

TEST_F(ContentTextOps, FontChangeIsReportedOnceBeforeTheNextShow) {
    GlyphDev dev;
    Show("BT /F1 10 Tf /F2 11 Tf /F1 12 Tf 1 0 0 1 5 5 Tm (a) Tj (b) Tj ET", &dev);
    // allStateChanged reports one; after it only the first Tj adds one.
    EXPECT_EQ(dev.count("fontChanged"), 2);
    ASSERT_EQ(dev.glyphs.size(), 2u);
}

TEST_F(ContentTextOps, HiddenTextOnlyMovesAndCounts) {
    const std::string catalog = "/OCProperties << /OCGs [7 0 R] /D << /OFF [7 0 R] >> >>";
    GlyphDev dev;
    Show("BT /F1 10 Tf 12 TL 0 50 Td /OC /Off BDC (abc) ' [(de) 5 (f)] TJ EMC (g) Tj ET", &dev, kHelvetica, catalog);
    EXPECT_EQ(dev.hidden, (std::vector<int>{3, 2, 1}));
    ASSERT_EQ(dev.glyphs.size(), 1u);
    // The ' inside still moved to the next line.
    EXPECT_NEAR(dev.glyphs[0].y, 38, 1e-9);
}

TEST_F(ContentTextOps, StringDeviceGetsWholeStringsAndTheSameAdvance) {
    const std::string content = "BT /F1 12 Tf 2 Tc 3 Tw 80 Tz (a b c) Tj ET";
    GlyphDev glyphDev;
    Show(content, &glyphDev);
    GlyphDev stringDev;
    stringDev.glyphCalls = false;
    Show(content, &stringDev);
    EXPECT_EQ(stringDev.strings, (std::vector<std::string>{"a b c"}));
    EXPECT_TRUE(stringDev.glyphs.empty());
    ASSERT_EQ(stringDev.afterString.size(), 1u);
    double endX = glyphDev.glyphs.front().x;
    for (const auto &g : glyphDev.glyphs) endX += g.dx;
    EXPECT_NEAR(stringDev.afterString[0].first, endX, 1e-9);
}

TEST_F(ContentTextOps, Type3GlyphsRunTheirProceduresUnderTheGlyphMatrix) {
    // Glyph "a" fills a square; glyph "b" shows the font itself again, which
    // must end at the nesting limit.
    const std::string type3 =
        "<< /Type /Font /Subtype /Type3 /FontMatrix [0.001 0 0 0.001 0 0] /FontBBox [0 0 1000 1000] "
        "/FirstChar 97 /LastChar 98 /Widths [1000 1000] /Encoding << /Differences [97 /a /b] >> "
        "/CharProcs << /a 8 0 R /b 9 0 R >> /Resources << /Font << /T3 6 0 R >> >> >>";
    PdfBuilder b;
    b.addObject("<< /Type /Catalog /Pages 2 0 R >>");
    b.addObject("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    b.addObject("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] /Contents 4 0 R /Resources << /Font << "
                "/T3 6 0 R >> >> >>");
    b.addStream("", "BT /T3 10 Tf 20 30 Td (aa) Tj ET BT /T3 10 Tf (b) Tj ET");
    b.addObject("null");
    b.addObject(type3);
    b.addObject("null");
    b.addStream("", "1000 0 0 0 1000 1000 d1 0 0 1000 1000 re f");
    b.addStream("", "1000 0 d0 BT /T3 1 Tf (b) Tj ET");
    b.setTrailer("Root", "1 0 R");
    auto doc = OpenPdfBytes(b.build());
    ASSERT_TRUE(doc->isOk());
    // A replayed page still runs the glyph procedures directly.
    for (int mode : {kDirect, kRecorded}) {
        SCOPED_TRACE(mode);
        GlyphDev dev;
        doc->getPage(1)->display(&dev, 0, 0, false, 1, 0, mode, nullptr, nullptr, kDPI, kDPI);
        ASSERT_GE(dev.type3Matrices.size(), 3u);
        // The default matrix of a 72 dpi top-down page flips y.
        const double *m0 = dev.getDefaultMatrix();
        const std::vector<double> first = {0.01 * m0[0],
                                           0.01 * m0[1],
                                           0.01 * m0[2],
                                           0.01 * m0[3],
                                           m0[0] * 20 + m0[2] * 30 + m0[4],
                                           m0[1] * 20 + m0[3] * 30 + m0[5]};
        for (int i = 0; i < 6; ++i) EXPECT_NEAR(dev.type3Matrices[0][i], first[i], 1e-9) << i;
        // The second glyph is one em (10 units) further.
        EXPECT_NEAR(dev.type3Matrices[1][4] - dev.type3Matrices[0][4], 10 * m0[0], 1e-9);
        EXPECT_EQ(dev.count("fillPath 0,0 1000,0 1000,1000 0,1000 0,0"), 2);
        // The self-showing glyph is cut off; pushes and pops still match.
        EXPECT_LT(dev.type3Matrices.size(), 200u);
        EXPECT_EQ(dev.count("pushState"), dev.count("popState"));
    }
}

// Two Type 3 fonts whose glyphs show three glyphs of the other: without
// loop detection the nesting limit alone would allow 3^100 procedures.
TEST_F(ContentTextOps, Type3GlyphsShowingEachOtherReportTheLoop) {
    auto font = [](const char *other, int proc) {
        return "<< /Type /Font /Subtype /Type3 /FontMatrix [0.001 0 0 0.001 0 0] /FontBBox [0 0 1000 1000] "
               "/FirstChar 97 /LastChar 97 /Widths [1000] /Encoding << /Differences [97 /a] >> "
               "/CharProcs << /a " +
               std::to_string(proc) + " 0 R >> /Resources << /Font << /O " + other + " >> >> >>";
    };
    PdfBuilder b;
    b.addObject("<< /Type /Catalog /Pages 2 0 R >>");
    b.addObject("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    b.addObject("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] /Contents 4 0 R /Resources << /Font << "
                "/T 5 0 R >> >> >>");
    b.addStream("", "BT /T 10 Tf 20 30 Td (a) Tj ET");
    b.addObject(font("6 0 R", 7));
    b.addObject(font("5 0 R", 8));
    b.addStream("", "1000 0 d0 0 0 10 10 re f BT /O 1 Tf (aaa) Tj ET");
    b.addStream("", "1000 0 d0 0 0 20 20 re f BT /O 1 Tf (aaa) Tj ET");
    b.setTrailer("Root", "1 0 R");
    auto doc = OpenPdfBytes(b.build());
    ASSERT_TRUE(doc->isOk());
    EngineMessages log;
    GlyphDev dev;
    doc->getPage(1)->display(&dev, 0, 0, false, 1, 0, kDirect, nullptr, nullptr, kDPI, kDPI);
    // The outer glyph and the three of the other font; theirs loop back.
    EXPECT_EQ(dev.count("fillPath 0,0 10,0 10,10 0,10 0,0"), 1);
    EXPECT_EQ(dev.count("fillPath 0,0 20,0 20,20 0,20 0,0"), 3);
    EXPECT_TRUE(log.has("Loop in content streams")) << log.joined();
    EXPECT_EQ(dev.count("pushState"), dev.count("popState"));
}

TEST_F(ContentTextOps, Type3TextOnADeviceWithoutProceduresReachesShowGlyph) {
    const std::string type3 =
        "<< /Type /Font /Subtype /Type3 /FontMatrix [0.001 0 0 0.001 0 0] /FontBBox [0 0 1000 1000] "
        "/FirstChar 97 /LastChar 97 /Widths [500] /Encoding << /Differences [97 /a] >> /CharProcs << >> >>";
    GlyphDev dev;
    dev.type3 = false;
    Show("BT /F1 10 Tf (aa) Tj ET", &dev, type3);
    ASSERT_EQ(dev.glyphs.size(), 2u);
    EXPECT_NEAR(dev.glyphs[0].dx, 5, 1e-9);
    EXPECT_TRUE(dev.type3Matrices.empty());
}

// Text drawn from a recorded list reaches the device exactly as text drawn
// directly, messages included.
TEST_F(ContentTextOps, RecordedTextReplaysTheDirectCalls) {
    const std::string catalog = "/OCProperties << /OCGs [7 0 R] /D << /OFF [7 0 R] >> >>";
    for (const char *content : {
             "BT /F1 12 Tf 1 Tc 3 Tw 50 Tz 2 Tr 4 Ts 14 TL 10 20 Td (a b) Tj 0 -5 TD (c) ' 1 2 (d) \" T* ET",
             "BT /F2 9 Tf 2 0 0 2 5 5 Tm [(ab) -250 (c) /N 3] TJ /Nope 3 Tf (x) Tj ET",
             "BT /F1 10 Tf /OC /Off BDC (hidden) Tj [(a) 1 (b)] TJ EMC ET",
         }) {
        SCOPED_TRACE(content);
        EngineMessages directLog;
        GlyphDev direct;
        Show(content, &direct, kHelvetica, catalog, kDirect);
        const std::string directMessages = directLog.joined();
        EngineMessages replayLog;
        GlyphDev replayed;
        Show(content, &replayed, kHelvetica, catalog, kRecorded);
        EXPECT_EQ(replayed.calls, direct.calls);
        EXPECT_EQ(replayLog.joined(), directMessages);
        ASSERT_EQ(replayed.glyphs.size(), direct.glyphs.size());
        for (size_t i = 0; i < direct.glyphs.size(); ++i) {
            EXPECT_EQ(replayed.glyphs[i].x, direct.glyphs[i].x);
            EXPECT_EQ(replayed.glyphs[i].dx, direct.glyphs[i].dx);
        }
        EXPECT_EQ(replayed.shifts, direct.shifts);
        EXPECT_EQ(replayed.hidden, direct.hidden);
    }
}

// Pattern-filled text: the glyphs become a clip, the text's box is filled
// with the pattern, and the state comes back as it was.
TEST_F(ContentTextOps, PatternFilledTextClipsThenFills) {
    PdfBuilder b;
    b.addObject("<< /Type /Catalog /Pages 2 0 R >>");
    b.addObject("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    b.addObject("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] /Contents 4 0 R /Resources << /Font << "
                "/F1 5 0 R >> /Pattern << /P0 6 0 R >> >> >>");
    b.addStream("", "/Pattern cs /P0 scn BT /F1 10 Tf 2 Tr 10 50 Td (ab) Tj 0 Tr (c) Tj 0 g 1 Tr (d) Tj ET");
    b.addObject(kHelvetica);
    b.addObject("<< /Type /Pattern /PatternType 2 /Shading << /ShadingType 2 /ColorSpace /DeviceGray /Coords [0 0 "
                "1 0] /Function << /FunctionType 2 /Domain [0 1] /C0 [0] /C1 [1] /N 1 >> >> >>");
    b.setTrailer("Root", "1 0 R");
    auto doc = OpenPdfBytes(b.build());
    ASSERT_TRUE(doc->isOk());
    GlyphDev dev;
    doc->getPage(1)->display(&dev, 0, 0, false, 1, 0, kDirect, nullptr, nullptr, kDPI, kDPI);
    // Stroked pattern text clips with stroking (5), filled clips only (7);
    // after the fill the state's own mode is back.
    EXPECT_EQ(dev.renderModes, (std::vector<int>{5, 5, 7, 1}));
    EXPECT_EQ(dev.count("pushState"), dev.count("popState"));
}
