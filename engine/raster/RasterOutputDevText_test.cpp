// Text on the raster device: pages of text against the reference renderer,
// render modes and colours at exact pixels, and Type 3 glyphs through the
// shared caches.
#include <gtest/gtest.h>

#include <unistd.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_CID_H

#include <atomic>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "content/EngineConfig.h"
#include "content/GfxDrawState.h"
#include "document/DocCatalog.h"
#include "document/DocPage.h"
#include "document/EngineDocument.h"
#include "raster/RasterOutputDev.h"
#include "raster/RasterPixmap.h"
#include "raster/SharedFontEngine.h"
#include "raster/T3GlyphCache.h"
#include "support/Fixtures.h"
#include "support/ImageCompare.h"
#include "support/PdfBuilder.h"
#include "support/Require.h"
#include "support/TempDir.h"
#include "support/engine/DocumentTestUtil.h"
#include "support/engine/PageRender.h"
#include "support/engine/ReferencePages.h"
#include "support/engine/SystemFontsTest.h"
#include "support/engine/TextFixtures.h"

using namespace tavro;
using namespace tavro::test;

namespace {

std::string ReadBytes(const char *path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class RasterText : public SystemFontsTest {};

}  // namespace

using RasterTextReference = RasterText;

TEST_F(RasterTextReference, TextPagesMatchReference) {
    REQUIRE_TOOL("mutool");
    if (access(kDejaVuMono, R_OK) != 0) GTEST_SKIP() << "fonts-dejavu not installed";
    ExpectPagesMatchReference(
        TextPages(), {72, 144}, [](EngineDocument *d, int dpi) { return RenderPageRgb(d, 1, dpi); }, TextTolerance(),
        "");
}

namespace {

// Counts the Type 3 glyph procedures that ran (d0 and d1 reach the device).
class CountingDevice : public RasterOutputDev {
public:
    CountingDevice() : RasterOutputDev(kRasterRGB8, kPaper, true, true) {}
    void glyphWidthSet(GfxDrawState *s, double wx, double wy) override {
        ++widthSets;
        RasterOutputDev::glyphWidthSet(s, wx, wy);
    }
    void glyphBoxSet(GfxDrawState *s, double wx, double wy, double a, double b, double c, double d) override {
        ++boxSets;
        RasterOutputDev::glyphBoxSet(s, wx, wy, a, b, c, d);
    }
    static constexpr uint8_t kPaper[3] = {255, 255, 255};
    int widthSets = 0, boxSets = 0;
};

// Pixels of the bitmap that are not paper white.
int Painted(const RasterPixmap &bitmap) {
    int n = 0;
    for (int y = 0; y < bitmap.getHeight(); ++y) {
        const uint8_t *row = bitmap.getRow(y);
        for (int x = 0; x < bitmap.getWidth() * 3; x += 3) n += row[x] != 255 || row[x + 1] != 255 || row[x + 2] != 255;
    }
    return n;
}

std::unique_ptr<RasterPixmap> Draw(EngineDocument *d, RasterOutputDev *dev, double dpi = 72) {
    dev->startDocument(d->getXRef(), nullptr, nullptr);
    d->getCatalog()->getPage(1)->display(dev, 0, 0, false, 1, 1, 0, nullptr, nullptr, dpi, dpi);
    return dev->takeBitmap();
}

}  // namespace

TEST_F(RasterText, SizeLimitAndInvisibleText) {
    struct Case {
        const char *content;
        bool painted;
    } cases[] = {
        // 1440 device pixels at 72 dpi is the largest size drawn.
        {"BT /F3 1400 Tf 0 0 Td (M) Tj ET", true},
        {"BT /F3 1500 Tf 0 0 Td (M) Tj ET", false},
        {"BT 3 Tr /F1 20 Tf 10 50 Td (invisible) Tj ET", false},
        // Clip-only text paints nothing itself.
        {"BT 7 Tr /F1 20 Tf 10 50 Td (clip) Tj ET", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.content);
        CountingDevice dev;
        auto bitmap = Draw(open(TextPage(c.content)), &dev);
        EXPECT_EQ(Painted(*bitmap) > 0, c.painted);
    }
}

TEST_F(RasterText, ColourOverrideOnlyForBlack) {
    EngineDocument *d = open(TextPage("BT /F1 40 Tf 1 0 0 rg 5 30 Td (red) Tj 0 g (black) Tj ET"));
    for (bool onlyBlack : {true, false}) {
        SCOPED_TRACE(onlyBlack);
        CountingDevice dev;
        const uint8_t blue[3] = {0, 0, 255};
        dev.setTextColorOverride(blue, onlyBlack);
        auto bitmap = Draw(d, &dev);
        // Pixels by their colour: mostly red, mostly blue, dark.
        int red = 0, bluish = 0, dark = 0;
        for (int y = 0; y < bitmap->getHeight(); ++y) {
            const uint8_t *row = bitmap->getRow(y);
            for (int x = 0; x < bitmap->getWidth(); ++x) {
                const uint8_t *p = row + 3 * x;
                red += p[0] > 200 && p[1] < 60 && p[2] < 60;
                bluish += p[0] < 60 && p[1] < 60 && p[2] > 200;
                dark += p[0] < 60 && p[1] < 60 && p[2] < 60;
            }
        }
        EXPECT_EQ(red > 0, onlyBlack);
        EXPECT_GT(bluish, 0);
        EXPECT_EQ(dark, 0);
    }
}

TEST_F(RasterText, Type3GlyphsAreCachedPerMatrix) {
    struct Case {
        const char *name;
        std::string content;
        std::string glyphA;
        int boxSets, widthSets;
    } cases[] = {
        // "a" (d1) runs once per size, "b" (d0) every time.
        {"sizes", "BT /T3 20 Tf 10 60 Td (abab) Tj /T3 40 Tf 0 -50 Td (aba) Tj ET",
         "1000 0 0 0 800 800 d1 0 0 800 800 re f", 2, 3},
        // A cell over 100 kilobytes is drawn each time and not kept.
        {"large", "BT /T3 100 Tf 0 0 Td [(a) 1000 (a)] TJ ET", "1000 0 0 0 1000 1000 d1 0 0 1000 1000 re f", 2, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EngineDocument *d = open(TextPage(c.content, c.glyphA));
        CountingDevice dev;
        // At 300 dpi the large glyph's cell is 420 pixels square.
        auto bitmap = Draw(d, &dev, 300);
        EXPECT_EQ(dev.boxSets, c.boxSets);
        EXPECT_EQ(dev.widthSets, c.widthSets);
        EXPECT_GT(Painted(*bitmap), 0);
    }
}

TEST_F(RasterText, SkippedType3GlyphsLeaveTheCacheLockFree) {
    // The glyph lies far off the page, so it is skipped.
    EngineDocument *d = open(TextPage("BT /T3 20 Tf 1000 1000 Td (a) Tj ET"));
    CountingDevice dev;
    T3CacheList *caches = nullptr;
    dev.startDocument(d->getXRef(), nullptr, nullptr);
    caches = dev.getT3Caches();
    d->getCatalog()->getPage(1)->display(&dev, 0, 0, false, 1, 1, 0, nullptr, nullptr, 72, 72);
    EXPECT_EQ(dev.boxSets, 0);
    bool free = false;
    std::thread other([&] {
        free = caches->getLock().try_lock();
        if (free) caches->getLock().unlock();
    });
    other.join();
    EXPECT_TRUE(free);
}

// Render threads of one document share its font engine and Type 3 caches;
// every thread's page equals the page drawn alone.
TEST_F(RasterText, ThreadsShareTheFontEngineAndType3Caches) {
    if (access(kDejaVuMono, R_OK) != 0) GTEST_SKIP() << "fonts-dejavu not installed";
    EngineDocument *d =
        open(TextPage("BT /F1 12 Tf 5 80 Td (Shared engine) Tj /F4 10 Tf 0 -15 Td (mono {text}) Tj /F2 11 Tf "
                      "0 -15 Td (Times) Tj /T3 12 Tf 0 -20 Td (abba) Tj ET"));
    const RgbImage alone = RenderPageRgb(d, 1, 100);
    auto *engine = new SharedFontEngine(true, true);
    auto *caches = new T3CacheList();
    constexpr int kThreads = 4, kRounds = 3;
    std::vector<RgbImage> images(kThreads * kRounds);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int r = 0; r < kRounds; ++r) {
                const uint8_t white[3] = {255, 255, 255};
                RasterOutputDev dev(kRasterRGB8, white, true, true);
                dev.startDocument(d->getXRef(), engine, caches);
                // Different sizes every round give every thread new fonts
                // and new Type 3 caches to make.
                const double dpi = r == 1 ? 100 : 72 + 20 * t;
                d->getCatalog()->getPage(1)->display(&dev, 0, 0, false, 1, 1, 0, nullptr, nullptr, dpi, dpi);
                std::unique_ptr<RasterPixmap> bitmap = dev.takeBitmap();
                images[t * kRounds + r] = ToRgbImage(*bitmap);
            }
        });
    }
    for (std::thread &t : threads) t.join();
    for (int t = 0; t < kThreads; ++t) EXPECT_EQ(images[t * kRounds + 1].pixels, alone.pixels) << t;
    caches->release();
    engine->release();
}

namespace {

// The bytes of one table of an sfnt font (empty when absent).
std::string SfntTable(const std::string &font, const char *tag) {
    auto u16 = [&](size_t at) { return (uint8_t(font[at]) << 8) | uint8_t(font[at + 1]); };
    auto u32 = [&](size_t at) { return uint32_t(u16(at)) << 16 | uint32_t(u16(at + 2)); };
    if (font.size() < 12) return {};
    const int tables = u16(4);
    for (int i = 0; i < tables && 12 + 16 * size_t(i) + 16 <= font.size(); ++i) {
        const size_t rec = 12 + 16 * size_t(i);
        if (font.compare(rec, 4, tag) == 0) return font.substr(u32(rec + 8), u32(rec + 12));
    }
    return {};
}

// The codes of the text's characters in a program: glyph indices, or CIDs
// for a CID-keyed face. Empty when FreeType cannot read it.
std::string Codes(const std::string &program, const std::u32string &text, bool cids) {
    FT_Library lib;
    if (FT_Init_FreeType(&lib)) return {};
    FT_Face face;
    std::string hex;
    if (!FT_New_Memory_Face(lib, reinterpret_cast<const FT_Byte *>(program.data()), FT_Long(program.size()), 0,
                            &face)) {
        for (char32_t ch : text) {
            FT_UInt code = FT_Get_Char_Index(face, ch);
            if (cids) FT_Get_CID_From_Glyph_Index(face, code, &code);
            char buf[8];
            snprintf(buf, sizeof buf, "%04X", code);
            hex += buf;
        }
        FT_Done_Face(face);
    }
    FT_Done_FreeType(lib);
    return hex;
}

// A page of 200 x 100 drawing content with font /C1 (object 5) and a
// stream object 6 (its dictionary entries and data) the font may use.
std::string OneFontPage(const std::string &content, const std::string &font, const std::string &streamEntries,
                        const std::string &streamData) {
    PdfBuilder b;
    b.addObjectAt(1, 0, "<< /Type /Catalog /Pages 2 0 R >>");
    b.addObjectAt(2, 0, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    b.addObjectAt(3, 0,
                  "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] /Contents 4 0 R /Resources << /Font << "
                  "/C1 5 0 R >> >> >>");
    b.addStreamAt(4, 0, "", content);
    b.addObjectAt(5, 0, font);
    b.addStreamAt(6, 0, streamEntries, streamData);
    b.setTrailer("Root", "1 0 R");
    return b.build();
}

// A page showing codes (hex) at 24 points in a Type 0 font over the given
// descendant, whose FontDescriptor embeds the program as fontFileEntry.
std::string CidPage(const std::string &hexCodes, const std::string &descendantType, const std::string &fontFileEntry,
                    const std::string &program, const std::string &ordering) {
    return OneFontPage(
        "BT /C1 24 Tf 10 40 Td <" + hexCodes + "> Tj ET",
        "<< /Type /Font /Subtype /Type0 /BaseFont /Sub /Encoding /Identity-H /DescendantFonts [<< /Type /Font "
        "/Subtype /" +
            descendantType + " /BaseFont /Sub /CIDSystemInfo << /Registry (Adobe) /Ordering (" + ordering +
            ") /Supplement 0 >> " + (descendantType == "CIDFontType2" ? "/CIDToGIDMap /Identity " : "") +
            "/FontDescriptor << /Type /FontDescriptor /FontName /Sub /Flags 4 /FontBBox [0 -200 1000 900] /Ascent "
            "880 /Descent -120 /ItalicAngle 0 /CapHeight 700 /StemV 80 " +
            fontFileEntry + " 6 0 R >> >>] >>",
        descendantType == "CIDFontType0" ? "/Subtype /CIDFontType0C" : "", program);
}

// A simple font named Helvetica (its widths) whose program is embedded.
std::string EmbeddedSimplePage(const std::string &fontFileEntry, const std::string &streamEntries,
                               const std::string &program) {
    return OneFontPage("BT /C1 20 Tf 10 60 Td (Embedded) Tj 0 -30 Td (Program 42!) Tj ET",
                       "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /FontDescriptor << /Type /FontDescriptor "
                       "/FontName /Helvetica /Flags 32 /FontBBox [-166 -225 1000 931] /Ascent 718 /Descent -207 "
                       "/ItalicAngle 0 /CapHeight 718 /StemV 88 " +
                           fontFileEntry + " 6 0 R >> >>",
                       streamEntries, program);
}

// The three lengths of a Type 1 program: clear text through eexec, the
// encrypted part, the zeros after it.
std::string Type1Lengths(const std::string &t1) {
    size_t clear = t1.find("eexec");
    if (clear == std::string::npos) return "";
    clear += 5;
    while (clear < t1.size() && (t1[clear] == '\r' || t1[clear] == '\n')) ++clear;
    size_t zeros = t1.rfind("cleartomark");
    if (zeros == std::string::npos) return "";
    // Back over the 512 zeros and the line ends among them.
    size_t tail = zeros;
    while (tail > clear && (t1[tail - 1] == '0' || t1[tail - 1] == '\r' || t1[tail - 1] == '\n')) --tail;
    return "/Length1 " + std::to_string(clear) + " /Length2 " + std::to_string(tail - clear) + " /Length3 " +
           std::to_string(t1.size() - tail);
}

}  // namespace

// Each kind of embedded program draws as the reference draws it. The small
// CJK and Korean programs are cut from the installed fonts by pyftsubset.
TEST_F(RasterTextReference, EmbeddedProgramsMatchReference) {
    REQUIRE_TOOL("mutool", "pyftsubset");
    const char *otf = "/usr/share/fonts/opentype/urw-base35/NimbusSans-Regular.otf";
    const char *t1 = "/usr/share/fonts/type1/urw-base35/NimbusSans-Regular.t1";
    if (access(otf, R_OK) != 0 || access(t1, R_OK) != 0) GTEST_SKIP() << "fonts-urw-base35 not installed";
    std::vector<RenderFixture> cases;
    const std::string otfBytes = ReadBytes(otf);
    cases.push_back({"bare-cff", EmbeddedSimplePage("/FontFile3", "/Subtype /Type1C", SfntTable(otfBytes, "CFF "))});
    cases.push_back({"opentype-cff", EmbeddedSimplePage("/FontFile3", "/Subtype /OpenType", otfBytes)});
    const std::string t1Bytes = ReadBytes(t1);
    cases.push_back({"type1", EmbeddedSimplePage("/FontFile", Type1Lengths(t1Bytes), t1Bytes)});
    const char *cjk = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";
    const char *korean = "/usr/share/fonts/truetype/nanum/NanumGothic.ttf";
    if (access(cjk, R_OK) == 0 && access(korean, R_OK) == 0) {
        const std::u32string cjkText = U"中文字体", koreanText = U"한국어 글꼴";
        const std::string cjkSub = dir.file("cjk.otf"), koreanSub = dir.file("ko.ttf");
        std::string out;
        ASSERT_EQ(
            RunTool(CommandLine({"pyftsubset", cjk, "--font-number=0", "--text=中文字体", "--output-file=" + cjkSub}) +
                        " 2>&1",
                    &out),
            0)
            << out;
        ASSERT_EQ(
            RunTool(CommandLine({"pyftsubset", korean, "--text=한국어 글꼴", "--output-file=" + koreanSub}) + " 2>&1",
                    &out),
            0)
            << out;
        const std::string cjkProgram = ReadBytes(cjkSub.c_str());
        const std::string koreanProgram = ReadBytes(koreanSub.c_str());
        cases.push_back({"cid-cff-cjk", CidPage(Codes(cjkProgram, cjkText, true), "CIDFontType0", "/FontFile3",
                                                SfntTable(cjkProgram, "CFF "), "Japan1")});
        cases.push_back({"cid-truetype-korean", CidPage(Codes(koreanProgram, koreanText, false), "CIDFontType2",
                                                        "/FontFile2", koreanProgram, "Korea1")});
    }
    const auto inked = [](EngineDocument *d, int dpi) {
        const RgbImage ours = RenderPageRgb(d, 1, dpi);
        // Something was drawn: a page left white would pass a loose tolerance.
        int ink = 0;
        for (uint8_t v : ours.pixels) ink += v < 128;
        EXPECT_GT(ink, 100);
        return ours;
    };
    ExpectPagesMatchReference(cases, {72, 144}, inked, TextTolerance(), "");
}

// A CID font without a program draws a glyph its substitute lacks from the
// configured fallback face, and leaves it out without one.
TEST_F(RasterText, MissingGlyphsComeFromTheFallbackFace) {
    const char *nanum = "/usr/share/fonts/truetype/nanum/NanumGothic.ttf";
    const char *dejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    if (access(nanum, R_OK) != 0 || access(dejaVu, R_OK) != 0) GTEST_SKIP() << "fonts-nanum or fonts-dejavu missing";
    // Code 1 is a Hangul syllable the substitute has, code 2 a snowman it
    // lacks, code 3 a space.
    const std::string cmap = "/CIDInit /ProcSet findresource begin 12 dict begin begincmap 1 begincodespacerange "
                             "<0000> <FFFF> endcodespacerange 3 beginbfchar <0001> <D55C> <0002> <2603> "
                             "<0003> <0020> endbfchar endcmap end end";
    auto page = [&](const std::string &codes) {
        return OneFontPage("BT /C1 40 Tf 10 30 Td <" + codes + "> Tj ET",
                           "<< /Type /Font /Subtype /Type0 /BaseFont /Sub /Encoding /Identity-H /ToUnicode 6 0 R "
                           "/DescendantFonts [<< /Type /Font /Subtype /CIDFontType2 /BaseFont /Sub /CIDSystemInfo << "
                           "/Registry (Adobe) /Ordering (Korea1) /Supplement 0 >> /FontDescriptor << /Type "
                           "/FontDescriptor /FontName /Sub /Flags 4 /FontBBox [0 -200 1000 900] /Ascent 880 "
                           "/Descent -120 /ItalicAngle 0 /CapHeight 700 /StemV 80 >> >>] >>",
                           "", cmap);
    };
    auto ink = [&](const std::string &codes, bool withFallback) {
        TempDir cfg;
        std::string text = "fontFile Sub \"" + std::string(nanum) + "\"\n";
        if (withFallback) text += "fontFile DroidSansFallback \"" + std::string(dejaVu) + "\"\n";
        SetEngineConfig(nullptr);
        delete config;
        config = new EngineConfig(cfg.writeFile("f.cfg", text).c_str());
        SetEngineConfig(config);
        CountingDevice dev;
        return Painted(*Draw(open(page(codes)), &dev));
    };
    const int hangul = ink("0001", true);
    ASSERT_GT(hangul, 0) << "the substitute face draws nothing";
    EXPECT_EQ(ink("0002", false), 0);
    EXPECT_GT(ink("0002", true), 0);
    // A space the font lacks is never taken from the fallback face.
    EXPECT_EQ(ink("00010003", true), hangul);
}

// A cached glyph whose procedure draws eight cached glyphs of its own set:
// the last of them takes over the outer glyph's way while the outer cell is
// still open, and the outer glyph must not write its cell into that way.
TEST_F(RasterText, NestedGlyphsTakingTheOpenWayOver) {
    // Codes 97 ('a') and 1, 9, ..., 57 share set 1 of the cache.
    const int inner[8] = {1, 9, 17, 25, 33, 41, 49, 57};
    PdfBuilder b;
    b.addObjectAt(1, 0, "<< /Type /Catalog /Pages 2 0 R >>");
    b.addObjectAt(2, 0, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    b.addObjectAt(3, 0,
                  "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] /Contents 4 0 R /Resources << /Font << "
                  "/T3 5 0 R >> >> >>");
    b.addStreamAt(4, 0, "", "0 0 1 rg BT /T3 40 Tf 10 30 Td (aa) Tj ET");
    std::string differences = "[97 /a", procs = "/a 6 0 R", shown;
    for (int i = 0; i < 8; ++i) {
        const std::string name = "g" + std::to_string(i);
        differences += " " + std::to_string(inner[i]) + " /" + name;
        procs += " /" + name + " " + std::to_string(7 + i) + " 0 R";
        char octal[8];
        snprintf(octal, sizeof octal, "\\%03o", inner[i]);
        shown += octal;
    }
    b.addObjectAt(5, 0,
                  "<< /Type /Font /Subtype /Type3 /FontMatrix [0.001 0 0 0.001 0 0] /FontBBox [0 0 1000 1000] "
                  "/FirstChar 0 /LastChar 97 /Widths [" +
                      std::string(97 * 2, ' ').replace(0, 0, "") + "] /Encoding << /Differences " + differences +
                      "] >> /CharProcs << " + procs + " >> /Resources << /Font << /T3 5 0 R >> >> >>");
    // The outer glyph: a large square, then the small inner glyphs in a row
    // at the outer glyph's own matrix (so in the same cache).
    b.addStreamAt(6, 0, "",
                  "1000 0 0 0 900 900 d1 0 0 900 900 re f 1 g BT /T3 1000 Tf 50 400 Td (" + shown + ") Tj ET");
    for (int i = 0; i < 8; ++i) b.addStreamAt(7 + i, 0, "", "100 0 0 0 80 80 d1 0 0 80 80 re f");
    b.setTrailer("Root", "1 0 R");
    std::string pdf = b.build();
    // Widths: 100 for the inner codes, 1000 for "a".
    std::string widths;
    for (int c = 0; c <= 97; ++c) widths += c == 97 ? "1000 " : "100 ";
    const size_t at = pdf.find("/Widths [");
    ASSERT_NE(at, std::string::npos);
    const size_t end = pdf.find(']', at);
    pdf.replace(at, end - at + 1, "/Widths [" + widths + "]");
    // The builder's offsets changed: the reader rebuilds them.
    EngineDocument *d = open(pdf);
    CountingDevice dev;
    auto bitmap = Draw(d, &dev);
    // Every procedure ran twice: the last inner glyph took the outer one's
    // way, and the second outer glyph then the first inner one's.
    EXPECT_EQ(dev.boxSets, 2 * (1 + 8));
    // Two squares of 36 pixels, the inner glyphs adding only coverage to
    // them (the reference renderer refuses a Type 3 font inside itself).
    EXPECT_NEAR(Painted(*bitmap), 2 * 36 * 36, 150);
}

// A cached glyph's procedure that leaves a state saved: the saves are
// undone on the glyph's own raster, and the page keeps its clip.
TEST_F(RasterText, UnbalancedSavesInAGlyphLeaveThePageStateAlone) {
    EngineDocument *d = open(TextPage("q 0 0 100 50 re W n BT /T3 20 Tf 10 10 Td (a) Tj ET 1 0 0 rg 0 0 200 100 re f Q",
                                      "1000 0 0 0 800 800 d1 q q 0 0 800 800 re f"));
    CountingDevice dev;
    auto bitmap = Draw(d, &dev);
    ASSERT_EQ(dev.boxSets, 1);
    // Inside the clip red, outside it paper (device y 20 is user y 80).
    const uint8_t *inside = bitmap->getRow(80) + 3 * 50;
    const uint8_t *outside = bitmap->getRow(20) + 3 * 150;
    EXPECT_EQ(std::vector<int>(inside, inside + 3), std::vector<int>({255, 0, 0}));
    EXPECT_EQ(std::vector<int>(outside, outside + 3), std::vector<int>({255, 255, 255}));
}

// Text filled with a pattern and stroked (modes 2 and 6) gets its stroke
// over the pattern's fill: with a pattern of solid red it draws as the same
// text filled with red.
TEST_F(RasterText, TheStrokeOfPatternFilledTextGoesOverTheFill) {
    for (const char *mode : {"2", "6"}) {
        auto page = [&](const std::string &fill) {
            PdfBuilder b;
            b.addObjectAt(1, 0, "<< /Type /Catalog /Pages 2 0 R >>");
            b.addObjectAt(2, 0, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
            b.addObjectAt(3, 0,
                          "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R /Resources << "
                          "/Font << /F1 5 0 R >> /Pattern << /P1 6 0 R >> >> >>");
            b.addStreamAt(4, 0, "", fill + " 0 0 1 RG 6 w BT " + mode + " Tr /F1 120 Tf 20 40 Td (HI) Tj ET");
            b.addObjectAt(5, 0, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
            b.addStreamAt(6, 0,
                          "/Type /Pattern /PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 10 10] /XStep 10 "
                          "/YStep 10 /Resources << >>",
                          "1 0 0 rg 0 0 10 10 re f");
            b.setTrailer("Root", "1 0 R");
            return OpenPdfBytes(b.build());
        };
        auto patterned = page("/Pattern cs /P1 scn"), plain = page("1 0 0 rg");
        const ImageDifference d =
            CompareImages(RenderPageRgb(patterned.get(), 1, 72), RenderPageRgb(plain.get(), 1, 72), 32);
        EXPECT_EQ(d.outliers, 0) << "mode " << mode << ", mean " << d.mean << ", max " << d.max;
    }
}
