// Symbol and pattern dictionaries, text and halftone regions, each stream
// checked against the expected page and against jbig2dec.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/decode/jbig2/JBIG2PatternDict.h"
#include "core/decode/jbig2/JBIG2Stream.h"
#include "core/decode/jbig2/JBIG2SymbolDict.h"
#include "support/Fixtures.h"
#include "support/Require.h"
#include "support/engine/EngineMessages.h"
#include "support/engine/JBIG2DictTestEncoder.h"
#include "support/engine/JBIG2TestDecode.h"
#include "support/engine/StreamTestSupport.h"

using namespace tavro::test;
using namespace tavro::test::jbig2;

namespace {

// Our page and jbig2dec's both equal the expected one, and decoding it
// reports nothing.
void ExpectCleanPage(const std::string &page, const std::string &globals, const TestBitmap &expected,
                     bool withJbig2dec = true) {
    EngineMessages log;
    ExpectPage(page, globals, expected, "page", withJbig2dec);
    EXPECT_TRUE(log.all().empty()) << log.all()[0].text;
}

std::string PageSeg(uint32_t w, uint32_t h, int defPixel = 0) { return Segment(0, 48, PageInfo(w, h, defPixel)); }

// Small glyph-like symbols of distinct shapes; heights increase with i so
// that they form several height classes.
std::vector<TestBitmap> Glyphs(int n, uint32_t seed) {
    std::vector<TestBitmap> syms;
    for (int i = 0; i < n; ++i) {
        const int w = 3 + (i * 5 + 2) % 9, h = 4 + i / 2 * 3;
        TestBitmap b(w, h);
        uint32_t r = seed + 977u * i;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                r = r * 1103515245u + 12345u;
                b.set(x, y, x == 0 || y == h - 1 || ((r >> 16) % 3 == 0));
            }
        syms.push_back(b);
    }
    return syms;
}

// A refinement target: sym with a few pixels changed and resized.
TestBitmap Refined(const TestBitmap &sym, int rdw, int rdh, uint32_t seed) {
    TestBitmap b(sym.w + rdw, sym.h + rdh);
    for (int y = 0; y < b.h; ++y)
        for (int x = 0; x < b.w; ++x) {
            seed = seed * 1103515245u + 12345u;
            b.set(x, y, sym.at(x, y) ^ ((seed >> 16) % 7 == 0));
        }
    return b;
}

// Instances over two strips (and offsets within strips when strips > 1).
std::vector<TextInstance> Instances(int numSyms, int strips) {
    std::vector<TextInstance> v;
    const int stripTs[] = {8 * strips, 24 * strips};
    int k = 0;
    for (int st : stripTs) {
        int s = 3;
        for (int i = 0; i < 4; ++i, ++k) {
            TextInstance in;
            in.stripT = st;
            in.tOff = (k * 3) % strips;
            in.s = s;
            in.id = static_cast<uint32_t>((k * 5 + 1) % numSyms);
            v.push_back(in);
            s += 16 + (k % 3) * 3;
        }
    }
    return v;
}

// --------------------------------------------------------- symbols + text

TEST(JBIG2DictionariesReferenceTest, GlobalSymbolDictionaryUsedByPageText) {
    REQUIRE_TOOL("jbig2dec");
    const std::vector<TestBitmap> syms = Glyphs(6, 5);
    for (bool huff : {false, true}) {
        SCOPED_TRACE(huff ? "Huffman" : "arithmetic");
        DictOptions d;
        d.huff = huff;
        const std::string globals = Segment(1, 0, SymbolDictData(syms, 0, d));
        TextOptions o;
        o.huff = huff;
        const std::vector<TextInstance> inst = Instances(6, 1);
        const TestBitmap region = ExpectedText(90, 70, syms, inst, o);
        const std::string page =
            PageSeg(100, 80) + Segment(2, 6, TextRegionData(90, 70, 4, 5, 0, syms, 6, inst, o), {1});
        TestBitmap expected(100, 80);
        for (int y = 0; y < region.h; ++y)
            for (int x = 0; x < region.w; ++x) expected.set(x + 4, y + 5, region.at(x, y));
        ExpectCleanPage(page, globals, expected);
        DecodeOurs(page, globals, [](JBIG2Stream *j) {
            JBIG2Segment *seg = j->lookupSegment(1);
            ASSERT_NE(seg, nullptr);
            ASSERT_EQ(seg->getKind(), jbig2SegSymbolDict);
            EXPECT_EQ(static_cast<JBIG2SymbolDict *>(seg)->getSize(), 6u);
        });
    }
}

TEST(JBIG2DictionariesReferenceTest, HuffmanDictionaryClassesUncompressedAndMMR) {
    REQUIRE_TOOL("tiffcp", "jbig2dec");
    const std::vector<TestBitmap> syms = Glyphs(7, 9);
    DictOptions d;
    d.huff = true;
    d.mmrClasses = true;
    // Input symbols from the first dictionary; only some are exported.
    const std::string first = Segment(1, 0, SymbolDictData({syms.begin(), syms.begin() + 3}, 0, DictOptions()));
    d.exportFlags = {false, true, false, true, true, false, true};
    const std::string second = Segment(2, 0, SymbolDictData({syms.begin() + 3, syms.end()}, 3, d), {1});
    const std::vector<TestBitmap> exported = {syms[1], syms[3], syms[4], syms[6]};
    TextOptions o;
    o.huff = true;
    const std::vector<TextInstance> inst = Instances(4, 1);
    const TestBitmap expected = ExpectedText(90, 70, exported, inst, o);
    const std::string page =
        PageSeg(90, 70) + first + second + Segment(3, 6, TextRegionData(90, 70, 0, 0, 0, exported, 4, inst, o), {2});
    ExpectCleanPage(page, {}, expected);
}

TEST(JBIG2DictionariesReferenceTest, TextRegionCornersTranspositionAndStrips) {
    REQUIRE_TOOL("jbig2dec");
    const std::vector<TestBitmap> syms = Glyphs(5, 21);
    const std::string dict = Segment(1, 0, SymbolDictData(syms, 0, DictOptions()));
    struct Case {
        int corner;
        bool transposed;
        int logStrips, sOffset, combOp, defPixel;
        bool huff;
    } cases[] = {
        {0, false, 0, 0, 0, 0, false}, {1, false, 1, 2, 0, 0, false}, {2, false, 2, -3, 2, 0, false},
        {3, false, 0, 0, 0, 1, false}, {0, true, 0, 1, 0, 0, false},  {1, true, 2, 0, 3, 0, false},
        {2, true, 1, 0, 0, 0, false},  {3, true, 0, -2, 1, 1, false}, {2, false, 2, 1, 0, 0, true},
        {3, true, 1, -1, 2, 0, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE("corner " + std::to_string(c.corner) + (c.transposed ? " transposed" : "") + " strips " +
                     std::to_string(1 << c.logStrips) + (c.huff ? " Huffman" : ""));
        TextOptions o;
        o.refCorner = c.corner;
        o.transposed = c.transposed;
        o.logStrips = c.logStrips;
        o.sOffset = c.sOffset;
        o.combOp = c.combOp;
        o.defPixel = c.defPixel;
        o.huff = c.huff;
        std::vector<TextInstance> inst = Instances(5, 1 << c.logStrips);
        // Bottom and right corners place symbols up or left of T.
        if (c.corner != 1)
            for (TextInstance &in : inst) in.stripT += 16 << c.logStrips;
        const int w = 120, h = 140;
        const TestBitmap region = ExpectedText(w, h, syms, inst, o);
        const std::string page =
            PageSeg(w, h) + dict + Segment(2, 6, TextRegionData(w, h, 0, 0, 0, syms, 5, inst, o), {1});
        ExpectCleanPage(page, {}, region);
    }
}

TEST(JBIG2DictionariesReferenceTest, TextRegionRefinementOfInstances) {
    REQUIRE_TOOL("jbig2dec");
    const std::vector<TestBitmap> syms = Glyphs(4, 33);
    const std::string dict = Segment(1, 0, SymbolDictData(syms, 0, DictOptions()));
    for (bool huff : {false, true})
        for (int templ : {0, 1}) {
            SCOPED_TRACE(std::string(huff ? "Huffman" : "arithmetic") + " template " + std::to_string(templ));
            TextOptions o;
            o.huff = huff;
            o.refine = true;
            o.rTempl = templ;
            std::vector<TextInstance> inst = Instances(4, 1);
            // Instance, then width, height, x and y differences: the last
            // two lie a byte or more off their symbols.
            const int rd[][5] = {
                {1, 2, 1, 0, -1}, {3, -1, 0, 1, 0}, {5, 0, 3, -1, 1}, {7, 3, 2, -10, 2}, {6, 0, -1, 9, 0}};
            for (const auto &d : rd) {
                TextInstance &in = inst[size_t(d[0])];
                in.refine = true;
                in.rdw = d[1];
                in.rdh = d[2];
                in.rdx = d[3];
                in.rdy = d[4];
                in.refined = Refined(syms[in.id], in.rdw, in.rdh, 77u + static_cast<uint32_t>(d[0]));
            }
            const TestBitmap region = ExpectedText(100, 80, syms, inst, o);
            const std::string page =
                PageSeg(100, 80) + dict + Segment(2, 6, TextRegionData(100, 80, 0, 0, 0, syms, 4, inst, o), {1});
            // jbig2dec reads Huffman refinements differently (it skips the
            // refinement AT pairs); ours is checked against the encoder.
            ExpectCleanPage(page, {}, region, !huff);
        }
}

TEST(JBIG2DictionariesReferenceTest, HuffmanSymbolCodeLengthsWithRunCodes) {
    REQUIRE_TOOL("jbig2dec");
    // 20 symbols from two dictionaries; unused ones get no code (zero
    // runs), equal lengths repeat.
    std::vector<TestBitmap> syms = Glyphs(20, 41);
    const std::string d1 = Segment(1, 0, SymbolDictData({syms.begin(), syms.begin() + 12}, 0, DictOptions()));
    const std::string d2 = Segment(2, 0, SymbolDictData({syms.begin() + 12, syms.end()}, 0, DictOptions()));
    TextOptions o;
    o.huff = true;
    o.codeLengths = {2, 3, 3, 3, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 4, 4};
    std::vector<TextInstance> inst = Instances(5, 1);
    const uint32_t used[] = {0, 1, 2, 3, 4, 17, 18, 19};
    for (size_t k = 0; k < inst.size(); ++k) inst[k].id = used[k % 8];
    const TestBitmap region = ExpectedText(100, 80, syms, inst, o);
    const std::string page =
        PageSeg(100, 80) + d1 + d2 + Segment(3, 6, TextRegionData(100, 80, 0, 0, 0, syms, 20, inst, o), {1, 2});
    ExpectCleanPage(page, {}, region);
}

TEST(JBIG2DictionariesTest, InvalidSymbolNumbersPlaceNothing) {
    const std::vector<TestBitmap> syms = Glyphs(3, 3);
    const std::string dict = Segment(1, 0, SymbolDictData(syms, 0, DictOptions()));
    TextOptions o;
    std::vector<TextInstance> inst = Instances(3, 1);
    inst[2].id = 3;  // past the three symbols (the code length is 2 bits)
    inst[5].id = 3;
    const TestBitmap region = ExpectedText(100, 80, syms, inst, o);
    const std::string page =
        PageSeg(100, 80) + dict + Segment(2, 6, TextRegionData(100, 80, 0, 0, 0, syms, 3, inst, o), {1});
    EngineMessages log;
    DecodedPage r = DecodeOurs(page);
    ASSERT_TRUE(r.page);
    EXPECT_TRUE(r.bitmap == region) << FirstDifference(r.bitmap, region);
    EXPECT_EQ(log.count("Invalid symbol number in JBIG2 text region"), 2u);
}

TEST(JBIG2DictionariesReferenceTest, IntermediateTextRegionRefinedOntoThePage) {
    REQUIRE_TOOL("jbig2dec");
    const std::vector<TestBitmap> syms = Glyphs(4, 13);
    TextOptions o;
    const std::vector<TextInstance> inst = Instances(4, 1);
    const TestBitmap text = ExpectedText(60, 50, syms, inst, o);
    const TestBitmap target = Refined(text, 0, 0, 5);
    const std::string page = PageSeg(70, 60) + Segment(1, 0, SymbolDictData(syms, 0, DictOptions())) +
                             Segment(2, 4, TextRegionData(60, 50, 0, 0, 0, syms, 4, inst, o), {1}) +
                             Segment(3, 42, RefinementData(target, text, 5, 6, 0, 0, false, DefaultAT(0)), {2});
    TestBitmap expected(70, 60);
    for (int y = 0; y < target.h; ++y)
        for (int x = 0; x < target.w; ++x) expected.set(x + 5, y + 6, target.at(x, y));
    ExpectCleanPage(page, {}, expected);
}

// ----------------------------------------------------- dictionary failures

TEST(JBIG2DictionariesTest, SymbolDictionaryFailuresStopParsing) {
    const std::vector<TestBitmap> syms = Glyphs(3, 17);
    const TestBitmap img = MakeTestImage(20, 10, 3);
    const std::string later = Segment(9, 38, GenericData(img, 0, 0, 0, 0, false, DefaultAT(0)));
    struct Case {
        const char *message;
        std::string dict;
    };
    std::vector<Case> cases;
    {
        // Exported count 3, but only two are exported.
        DictOptions d;
        d.exportFlags = {true, false, true};
        std::string data = SymbolDictData(syms, 0, d);
        data[2 + 8 + 3] = 3;
        cases.push_back({"Too few symbols in JBIG2 symbol dictionary", Segment(1, 0, data)});
    }
    {
        DictOptions d;
        d.exportFlags = {true, true, true};
        std::string data = SymbolDictData(syms, 0, d);
        data[2 + 8 + 3] = 2;  // announces 2, exports 3
        cases.push_back({"Too many exported symbols in JBIG2 symbol dictionary", Segment(1, 0, data)});
    }
    {
        // Huffman with a user height-difference table that is not there.
        DictOptions d;
        d.huff = true;
        std::string data = SymbolDictData(syms, 0, d);
        data[1] |= 0x0c;
        cases.push_back({"Missing code table in JBIG2 symbol dictionary", Segment(1, 0, data)});
    }
    {
        // Counts that no table can hold.
        std::string data = SymbolDictData(syms, 0, DictOptions());
        for (int i = 0; i < 4; ++i) data[2 + 8 + 4 + i] = static_cast<char>(0xff);
        cases.push_back({"Too many input symbols in JBIG2 symbol dictionary", Segment(1, 0, data)});
        for (int i = 0; i < 4; ++i) data[2 + 8 + 4 + i] = static_cast<char>(i == 0 ? 0x20 : 0);
        cases.push_back({"Too many input symbols in JBIG2 symbol dictionary", Segment(1, 0, data)});
    }
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message);
        EngineMessages log;
        DecodedPage r = DecodeOurs(PageSeg(20, 10) + c.dict + later);
        ASSERT_TRUE(r.page);
        EXPECT_EQ(log.count(c.message), 1u) << (log.all().empty() ? "" : log.all()[0].text);
        EXPECT_TRUE(r.bitmap == TestBitmap(20, 10)) << "a later segment was decoded";
    }
    // Huffman data ending inside a height class, before its symbols are
    // cut from the collective bitmap: those symbols are not yet there.
    DictOptions d;
    d.huff = true;
    const std::string data = SymbolDictData(syms, 0, d);
    for (size_t cut = 11; cut < data.size(); ++cut) {
        SCOPED_TRACE(cut);
        EngineMessages log;
        DecodedPage r = DecodeOurs(PageSeg(20, 10) + Segment(1, 0, data.substr(0, cut)));
        ASSERT_TRUE(r.page);
        EXPECT_TRUE(r.bitmap == TestBitmap(20, 10));
    }
}

TEST(JBIG2DictionariesTest, TextRegionHeaderFailures) {
    const std::vector<TestBitmap> syms = Glyphs(3, 19);
    const std::string dict = Segment(1, 0, SymbolDictData(syms, 0, DictOptions()));
    TextOptions o;
    const std::vector<TextInstance> inst = Instances(3, 1);
    const std::string good = TextRegionData(60, 50, 0, 0, 0, syms, 3, inst, o);
    TextOptions h;
    h.huff = true;
    std::string userTables = TextRegionData(60, 50, 0, 0, 0, syms, 3, inst, h);
    userTables[17 + 2 + 1] |= 0x03;  // first S from a user table
    struct Case {
        const char *message;
        std::string segs;
    } cases[] = {
        {"Invalid segment reference in JBIG2 text region", dict + Segment(2, 6, good, {7})},
        {"Missing code table in JBIG2 text region", dict + Segment(2, 6, userTables, {1})},
        {"Bad size in JBIG2 text region segment",
         dict + Segment(2, 6, RegionInfo(0, 5, 0, 0, 0) + good.substr(17), {1})},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message);
        EngineMessages log;
        DecodedPage r = DecodeOurs(PageSeg(60, 50) + c.segs);
        ASSERT_TRUE(r.page);
        EXPECT_EQ(log.count(c.message), 1u);
        EXPECT_TRUE(r.bitmap == TestBitmap(60, 50));
    }
}

// ---------------------------------------------------------------- halftones

std::vector<TestBitmap> GrayPatterns(int n, int pw, int ph) {
    std::vector<TestBitmap> pats;
    for (int k = 0; k < n; ++k) {
        TestBitmap p(pw, ph);
        int on = 0;
        for (int y = 0; y < ph; ++y)
            for (int x = 0; x < pw; ++x)
                p.set(x, y, ((x * 7 + y * 3) % (pw * ph)) < k * pw * ph / (n - 1) || (k && x == y % pw && on++ < k));
        pats.push_back(p);
    }
    return pats;
}

TEST(JBIG2DictionariesReferenceTest, HalftoneGridVectorsAndSkip) {
    REQUIRE_TOOL("jbig2dec");
    struct Case {
        int numPats, pw, ph, templ;
        int32_t gx, gy;
        int stepX, stepY;
        bool skip;
        int combOp, defPixel;
        bool beyond;    // gray values past the last pattern
        bool oursOnly;  // jbig2dec differs from the standard's result
    } cases[] = {
        {4, 4, 4, 0, 0, 0, 4 << 8, 0, false, 0, 0, false, false},
        // A rotated grid starting outside the region: cells wholly outside
        // are skipped.
        {8, 6, 5, 1, -(12 << 8), 3 << 7, 0x380, 0x120, true, 0, 0, false, false},
        {5, 3, 3, 2, 2 << 8, -(4 << 8), 0x2c0, 0x0a0, true, 2, 0, false, false},
        // A default pixel of 1 (jbig2dec leaves the region at 0).
        {3, 3, 3, 2, 0, 0, 3 << 8, 0, false, 0, 1, false, true},
        {2, 5, 4, 3, -(7 << 8), 0, 0x500, 0, true, 4, 0, false, false},
        {1, 4, 4, 0, 0, 0, 4 << 8, 0, false, 0, 0, false, false},
        // Such values place nothing (jbig2dec takes the last pattern).
        {5, 4, 4, 0, 0, 0, 4 << 8, 0, false, 0, 0, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE("patterns " + std::to_string(c.numPats) + " template " + std::to_string(c.templ));
        const std::vector<TestBitmap> pats = GrayPatterns(c.numPats < 2 ? 2 : c.numPats, c.pw, c.ph);
        const std::vector<TestBitmap> used(pats.begin(), pats.begin() + c.numPats);
        HalftoneGrid g;
        g.gw = 17;
        g.gh = 13;
        g.gx = c.gx;
        g.gy = c.gy;
        g.stepX = c.stepX;
        g.stepY = c.stepY;
        g.templ = c.templ;
        g.skip = c.skip;
        g.combOp = c.combOp;
        g.defPixel = c.defPixel;
        int bpp = 0;
        while ((1 << bpp) < c.numPats) ++bpp;
        const int w = 64, h = 48;
        const TestBitmap skip = HalftoneSkip(w, h, c.pw, c.ph, g);
        for (int m = 0; m < g.gh; ++m)
            for (int n = 0; n < g.gw; ++n)
                g.gray.push_back(c.skip && skip.at(n, m)
                                     ? 0
                                     : static_cast<uint32_t>((n * 3 + m * 5) % (c.beyond ? 1 << bpp : c.numPats)));
        const TestBitmap region = ExpectedHalftone(w, h, used, g);
        const std::string page = PageSeg(80, 60) + Segment(1, 16, PatternDictData(used, 0)) +
                                 Segment(2, 22, HalftoneData(w, h, 3, 4, 0, used.size(), c.pw, c.ph, g), {1});
        TestBitmap expected(80, 60);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) expected.set(x + 3, y + 4, region.at(x, y));
        ExpectCleanPage(page, {}, expected, !c.oursOnly);
        DecodeOurs(page, {}, [&](JBIG2Stream *j) {
            JBIG2Segment *seg = j->lookupSegment(1);
            ASSERT_NE(seg, nullptr);
            ASSERT_EQ(seg->getKind(), jbig2SegPatternDict);
            EXPECT_EQ(static_cast<JBIG2PatternDict *>(seg)->getSize(), static_cast<uint32_t>(c.numPats));
        });
    }
}

TEST(JBIG2DictionariesReferenceTest, HalftoneMMRPlanesAndIntermediate) {
    REQUIRE_TOOL("tiffcp", "jbig2dec");
    const std::vector<TestBitmap> pats = GrayPatterns(4, 4, 4);
    HalftoneGrid g;
    g.gw = 12;
    g.gh = 9;
    g.mmr = true;
    g.stepX = 4 << 8;
    for (int m = 0; m < g.gh; ++m)
        for (int n = 0; n < g.gw; ++n) g.gray.push_back(static_cast<uint32_t>((n + 2 * m) % 4));
    const TestBitmap region = ExpectedHalftone(48, 36, pats, g);
    // Stored, then refined onto the page.
    const std::string page = PageSeg(48, 36) + Segment(1, 16, PatternDictData(pats, 0)) +
                             Segment(2, 20, HalftoneData(48, 36, 0, 0, 0, 4, 4, 4, g), {1}) +
                             Segment(3, 42, RefinementData(region, region, 0, 0, 0, 1, false, DefaultAT(1)), {2});
    ExpectCleanPage(page, {}, region);
}

TEST(JBIG2DictionariesTest, PatternAndHalftoneFailures) {
    const std::vector<TestBitmap> pats = GrayPatterns(4, 4, 4);
    HalftoneGrid g;
    g.gw = 4;
    g.gh = 4;
    g.stepX = 4 << 8;
    g.gray.assign(16, 1);
    const std::string ht = HalftoneData(16, 16, 0, 0, 0, 4, 4, 4, g);
    std::string hugeGray = PatternDictData(pats, 0);
    for (int i = 3; i < 7; ++i) hugeGray[i] = static_cast<char>(0xff);
    std::string zeroWidth = PatternDictData(pats, 0);
    zeroWidth[1] = 0;
    std::string badGrid = ht;
    for (int i = 18; i < 26; ++i) badGrid[i] = static_cast<char>(0x7f);
    struct Case {
        const char *message;
        std::string segs;
    } cases[] = {
        {"Bad size in JBIG2 pattern dictionary segment", Segment(1, 16, hugeGray)},
        {"Bad size in JBIG2 pattern dictionary segment", Segment(1, 16, zeroWidth)},
        {"Bad symbol dictionary reference in JBIG2 halftone segment",
         Segment(1, 16, PatternDictData(pats, 0)) + Segment(2, 22, ht, {})},
        {"Bad symbol dictionary reference in JBIG2 halftone segment",
         Segment(1, 0, SymbolDictData(Glyphs(2, 1), 0, DictOptions())) + Segment(2, 22, ht, {1})},
        {"Bad grid size in JBIG2 halftone segment",
         Segment(1, 16, PatternDictData(pats, 0)) + Segment(2, 22, badGrid, {1})},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message);
        EngineMessages log;
        DecodedPage r = DecodeOurs(PageSeg(16, 16) + c.segs);
        ASSERT_TRUE(r.page);
        EXPECT_EQ(log.count(c.message), 1u) << (log.all().empty() ? "" : log.all()[0].text);
        EXPECT_TRUE(r.bitmap == TestBitmap(16, 16));
    }
}

}  // namespace
