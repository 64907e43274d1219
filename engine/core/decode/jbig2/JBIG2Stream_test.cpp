#include "core/decode/jbig2/JBIG2Stream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "support/Fixtures.h"
#include "support/Require.h"
#include "support/engine/EngineMessages.h"
#include "support/engine/JBIG2TestDecode.h"
#include "support/engine/JBIG2TestEncoder.h"
#include "support/engine/StreamTestSupport.h"

using namespace tavro::test;
using namespace tavro::test::jbig2;

namespace {

TestBitmap Place(TestBitmap page, const TestBitmap &r, int x0, int y0, int op) {
    for (int y = 0; y < r.h; ++y)
        for (int x = 0; x < r.w; ++x) {
            const int d = page.at(x0 + x, y0 + y), s = r.at(x, y);
            const int v = op == 0 ? d | s : op == 1 ? d & s : op == 2 ? d ^ s : op == 3 ? !(d ^ s) : s;
            page.set(x0 + x, y0 + y, v);
        }
    return page;
}

std::string Page(uint32_t w, uint32_t h, int defPixel = 0, int maxStripe = 0) {
    return Segment(0, 48, PageInfo(w, h, defPixel, 0, maxStripe));
}

// ------------------------------------------------------- generic regions

TEST(JBIG2StreamReferenceTest, GenericRegionsAllTemplates) {
    REQUIRE_TOOL("jbig2dec");
    const TestBitmap img = MakeTestImage(67, 45, 11);
    const AT custom[4] = {{{-6, 0, 4, -1, -3, -2, 3, -2}},
                          {{-5, 0, 0, 0, 0, 0, 0, 0}},
                          {{0, -3, 0, 0, 0, 0, 0, 0}},
                          {{-9, -1, 0, 0, 0, 0, 0, 0}}};
    for (int templ = 0; templ < 4; ++templ)
        for (int tpgd = 0; tpgd < 2; ++tpgd)
            for (int atKind = 0; atKind < 2; ++atKind) {
                const AT at = atKind ? custom[templ] : DefaultAT(templ);
                std::string s = Page(80, 50) + Segment(1, 38, GenericData(img, 5, 3, 0, templ, tpgd, at));
                ExpectPage(s, {}, Place(TestBitmap(80, 50), img, 5, 3, 0),
                           "template " + std::to_string(templ) + " tpgd " + std::to_string(tpgd) + " at " +
                               std::to_string(atKind));
            }
}

TEST(JBIG2StreamReferenceTest, GenericRegionsOfWidthsAroundWholeBytes) {
    REQUIRE_TOOL("jbig2dec");
    // Rows are decoded a byte at a time: widths within, at and past whole
    // bytes, placed off the page's byte grid.
    for (int w : {1, 5, 8, 9, 16, 23, 33})
        for (int templ = 0; templ < 4; ++templ) {
            const TestBitmap img = MakeTestImage(w, 19, 60 + w + templ);
            std::string s =
                Page(w + 12, 24) + Segment(1, 38, GenericData(img, 3, 2, 0, templ, templ & 1, DefaultAT(templ)));
            ExpectPage(s, {}, Place(TestBitmap(w + 12, 24), img, 3, 2, 0),
                       "width " + std::to_string(w) + " template " + std::to_string(templ));
        }
}

TEST(JBIG2StreamReferenceTest, GenericRegionMMR) {
    REQUIRE_TOOL("tiffcp", "jbig2dec");
    for (int w : {67, 200, 1}) {
        const TestBitmap img = MakeTestImage(w, 37, 3 + w);
        std::string data = GenericMMRData(img, 2, 4, 0);
        ASSERT_FALSE(data.empty());
        std::string s = Page(w + 10, 45) + Segment(1, 38, data) + Segment(2, 49, "");
        ExpectPage(s, {}, Place(TestBitmap(w + 10, 45), img, 2, 4, 0), "MMR width " + std::to_string(w));
    }
}

TEST(JBIG2StreamReferenceTest, ImmediateLosslessAndIntermediateRegions) {
    REQUIRE_TOOL("jbig2dec");
    const TestBitmap a = MakeTestImage(30, 20, 1), b = MakeTestImage(30, 20, 2);
    // Type 39 decodes like 38; an intermediate region (36) stays off the
    // page and is kept as a bitmap segment.
    std::string s = Page(40, 30) + Segment(1, 39, GenericData(a, 0, 0, 0, 0, false, DefaultAT(0))) +
                    Segment(2, 36, GenericData(b, 10, 10, 0, 1, false, DefaultAT(1)));
    ExpectPage(s, {}, Place(TestBitmap(40, 30), a, 0, 0, 0), "immediate lossless and intermediate");
    DecodeOurs(s, {}, [&](JBIG2Stream *j) {
        JBIG2Segment *seg = j->lookupSegment(2);
        ASSERT_NE(seg, nullptr);
        ASSERT_EQ(seg->getKind(), jbig2SegBitmap);
        auto *bm = static_cast<JBIG2Bitmap *>(seg);
        EXPECT_EQ(bm->getWidth(), 30);
        EXPECT_TRUE(TestBitmap::fromPacked(
                        30, 20,
                        std::string(reinterpret_cast<char *>(bm->getDataPtr()), static_cast<size_t>(bm->getDataSize())),
                        false) == b);
    });
}

TEST(JBIG2StreamReferenceTest, CombinationOperators) {
    REQUIRE_TOOL("jbig2dec");
    const TestBitmap base = MakeTestImage(40, 30, 21), top = MakeTestImage(25, 20, 22);
    for (int op = 0; op <= 4; ++op) {
        std::string s = Page(40, 30) + Segment(1, 38, GenericData(base, 0, 0, 0, 2, false, DefaultAT(2))) +
                        Segment(2, 38, GenericData(top, 7, 5, op, 0, true, DefaultAT(0)));
        ExpectPage(s, {}, Place(Place(TestBitmap(40, 30), base, 0, 0, 0), top, 7, 5, op),
                   "operator " + std::to_string(op));
    }
    // XOR over a page whose default pixel is 1 inverts it under the black
    // pixels.
    std::string s = Page(40, 30, 1) + Segment(1, 38, GenericData(top, 3, 2, 2, 0, false, DefaultAT(0)));
    ExpectPage(s, {}, Place(TestBitmap(40, 30, 1), top, 3, 2, 2), "xor over white page");
}

TEST(JBIG2StreamReferenceTest, RegionsPartlyOutsideThePage) {
    REQUIRE_TOOL("jbig2dec");
    const TestBitmap img = MakeTestImage(25, 20, 31);
    std::string s = Page(40, 30) + Segment(1, 38, GenericData(img, 30, 20, 0, 0, false, DefaultAT(0))) +
                    Segment(2, 38, GenericData(img, 0xfffffff6u, 0xfffffffbu, 0, 0, false, DefaultAT(0)));
    // Region positions are unsigned: 0xFFFFFFF6 lies far right of the page.
    TestBitmap expected = Place(TestBitmap(40, 30), img, 30, 20, 0);
    ExpectPage(s, {}, expected, "clipped regions");
}

// ----------------------------------------------------- refinement regions

TEST(JBIG2StreamReferenceTest, RefinementOfThePageArea) {
    REQUIRE_TOOL("jbig2dec");
    const TestBitmap base = MakeTestImage(50, 40, 41);
    const AT ats[2] = {{{-1, -1, -1, -1, 0, 0, 0, 0}}, {{-2, 0, 1, 2, 0, 0, 0, 0}}};
    // jbig2dec refines with the whole page as the reference (no offset,
    // pixels beyond the region visible): only a region covering the page
    // is compared with it. jbig2dec (0.19) reads template 1's typical
    // prediction bit in the context of r(1, 0) instead of r(0, 0), so it
    // turns those regions to noise: they are checked against the bitmap
    // encoded alone.
    for (int pos : {0, 1}) {
        const int x0 = pos ? 12 : 0, y0 = pos ? 6 : 0;
        TestBitmap ref(pos ? 30 : 50, pos ? 25 : 40), target(ref.w, ref.h);
        for (int y = 0; y < ref.h; ++y)
            for (int x = 0; x < ref.w; ++x) {
                ref.set(x, y, base.at(x + x0, y + y0));
                target.set(x, y, ref.at(x, y) ^ ((x * 7 + y * 3) % 23 == 0));
            }
        for (int templ = 0; templ < 2; ++templ)
            for (int tpgr = 0; tpgr < 2; ++tpgr)
                for (int k = 0; k < (templ == 0 ? 2 : 1); ++k) {
                    std::string s = Page(50, 40) + Segment(1, 38, GenericData(base, 0, 0, 0, 0, false, DefaultAT(0))) +
                                    Segment(2, 42, RefinementData(target, ref, x0, y0, 4, templ, tpgr, ats[k]));
                    ExpectPage(s, {}, Place(base, target, x0, y0, 4),
                               "refinement at " + std::to_string(x0) + " template " + std::to_string(templ) + " tpgr " +
                                   std::to_string(tpgr) + " at " + std::to_string(k),
                               pos == 0 && !(templ == 1 && tpgr));
                }
    }
}

TEST(JBIG2StreamTest, RefinementOfAnIntermediateRegion) {
    const TestBitmap first = MakeTestImage(33, 21, 51);
    TestBitmap refined = first;
    for (int x = 0; x < refined.w; ++x) refined.set(x, 10, 1);
    std::string s = Page(50, 40) + Segment(1, 36, GenericData(first, 4, 9, 0, 1, false, DefaultAT(1))) +
                    Segment(2, 42, RefinementData(refined, first, 4, 9, 0, 0, true, {{-1, -1, -1, -1}}), {1});
    // jbig2dec has no intermediate generic regions.
    ExpectPage(s, {}, Place(TestBitmap(50, 40), refined, 4, 9, 0), "refined intermediate region", false);
    DecodeOurs(s, {}, [](JBIG2Stream *j) { EXPECT_EQ(j->lookupSegment(1), nullptr); });

    // An intermediate refinement is kept; a reference that is no bitmap
    // or more than one reference ignores the segment.
    EngineMessages log;
    std::string t = Page(50, 40) + Segment(1, 36, GenericData(first, 4, 9, 0, 1, false, DefaultAT(1))) +
                    Segment(2, 40, RefinementData(refined, first, 4, 9, 0, 1, false, {}), {1}) +
                    Segment(3, 42, RefinementData(refined, first, 4, 9, 0, 1, false, {}), {7}) +
                    Segment(4, 42, RefinementData(refined, first, 4, 9, 0, 1, false, {}), {1, 2});
    DecodedPage r = DecodeOurs(t, {}, [&](JBIG2Stream *j) {
        EXPECT_EQ(j->lookupSegment(1), nullptr);
        ASSERT_NE(j->lookupSegment(2), nullptr);
        EXPECT_EQ(j->lookupSegment(2)->getKind(), jbig2SegBitmap);
    });
    EXPECT_TRUE(r.bitmap == TestBitmap(50, 40));
    EXPECT_EQ(log.count("Bad bitmap reference in JBIG2 generic refinement segment"), 1u) << log.joined();
    EXPECT_EQ(log.count("Bad reference in JBIG2 generic refinement segment"), 1u) << log.joined();
}

// ----------------------------------------------------------- page rules

TEST(JBIG2StreamReferenceTest, StripedPageGrowsToItsRealHeight) {
    REQUIRE_TOOL("jbig2dec");
    const TestBitmap a = MakeTestImage(48, 40, 61), b = MakeTestImage(48, 100, 62);
    for (int def = 0; def < 2; ++def) {
        std::string s =
            Page(48, 0xffffffffu, def, 64) + Segment(1, 38, GenericData(a, 0, 0, 2, 0, true, DefaultAT(0))) +
            Segment(2, 50, EndOfStripe(63)) + Segment(3, 38, GenericData(b, 0, 60, 2, 3, false, DefaultAT(3))) +
            Segment(4, 50, EndOfStripe(159)) + Segment(5, 49, "");
        TestBitmap expected = Place(Place(TestBitmap(48, 160, def), a, 0, 0, 2), b, 0, 60, 2);
        ExpectPage(s, {}, expected, "striped page, default pixel " + std::to_string(def));
    }
    // A region far below asks for more than a bitmap may have: the page
    // keeps its height.
    std::string s =
        Page(48, 0xffffffffu, 0, 64) + Segment(1, 38, GenericData(a, 0, 0x7fff0000, 0, 0, false, DefaultAT(0)));
    EngineMessages log;
    DecodedPage r = DecodeOurs(s);
    ASSERT_TRUE(r.page);
    EXPECT_EQ(r.bitmap.h, 64);
}

TEST(JBIG2StreamReferenceTest, GlobalsStreamSegments) {
    REQUIRE_TOOL("jbig2dec");
    // A code table of the globals is found from the page's stream; the
    // globals are parsed first, so their regions have no page yet.
    std::string table;
    table.push_back(0x15);
    PutBE(table, 0, 4);
    PutBE(table, 8, 4);
    table += std::string("\x32\x9c\x80", 3);
    const TestBitmap first = MakeTestImage(20, 12, 71);
    std::string globals = Segment(9, 53, table);
    const std::string page = Page(20, 12) + Segment(10, 38, GenericData(first, 0, 0, 0, 0, false, DefaultAT(0)));
    ExpectPage(page, globals, first, "page with globals");
    DecodeOurs(page, globals, [](JBIG2Stream *j) {
        JBIG2Segment *seg = j->lookupSegment(9);
        ASSERT_NE(seg, nullptr);
        EXPECT_EQ(seg->getKind(), jbig2SegCodeTable);
        std::unique_ptr<JBIG2Segment> dropped = j->dropSegment(9);
        EXPECT_EQ(dropped.get(), seg);  // dropping hands the segment to the caller
        EXPECT_EQ(j->lookupSegment(9), nullptr);
    });
    EngineMessages log;
    DecodeOurs(page, Segment(9, 36, GenericData(first, 0, 0, 0, 0, false, DefaultAT(0))));
    EXPECT_EQ(log.count("First JBIG2 segment associated with a page must be a page information segment"), 1u);
}

TEST(JBIG2StreamTest, StreamStartingWithARegion) {
    EngineMessages log;
    const TestBitmap img = MakeTestImage(20, 10, 81);
    DecodedPage r = DecodeOurs(Segment(1, 38, GenericData(img, 0, 0, 0, 0, false, DefaultAT(0))) + Page(20, 10));
    EXPECT_FALSE(r.page);
    EXPECT_TRUE(r.bytes.empty());
    EXPECT_EQ(log.count("First JBIG2 segment associated with a page must be a page information segment"), 1u);
    // No page information at all reads as empty too.
    EXPECT_TRUE(DecodeOurs(Segment(1, 62, "abc")).bytes.empty());
}

TEST(JBIG2StreamTest, UnknownSegmentsAreSkipped) {
    const TestBitmap img = MakeTestImage(20, 10, 91);
    EngineMessages log;
    // Type 33 (unused, with seven referred-to segments in the long form),
    // end of page (49) and the unused type 1 are skipped; the region after
    // them is decoded.
    std::string s = Page(24, 12) + Segment(1, 33, "xyz", {0, 0, 0, 0, 0, 0, 0}) + Segment(2, 1, "abcdef") +
                    Segment(3, 38, GenericData(img, 2, 1, 0, 0, false, DefaultAT(0))) + Segment(4, 49, "");
    DecodedPage r = DecodeOurs(s);
    EXPECT_EQ(log.count("Unknown segment type in JBIG2 stream"), 3u) << log.joined();
    EXPECT_TRUE(r.bitmap == Place(TestBitmap(24, 12), img, 2, 1, 0));
    // An unknown segment cut short ends the parsing.
    log.clear();
    r = DecodeOurs(Page(24, 12) + Segment(1, 33, "xyz", {}, 10));
    EXPECT_EQ(log.count("Unexpected EOF in JBIG2 stream"), 1u) << log.joined();
    EXPECT_TRUE(r.page);
}

TEST(JBIG2StreamTest, SegmentLengthRules) {
    const TestBitmap img = MakeTestImage(20, 10, 101);
    const std::string region = GenericData(img, 0, 0, 0, 0, false, DefaultAT(0));
    const std::string next = Segment(3, 38, GenericData(img, 0, 0, 2, 0, false, DefaultAT(0)));
    struct Case {
        size_t leftOver;
        bool nextDecoded;
    } cases[] = {{100, true}, {65536, true}, {70000, false}};
    for (const Case &c : cases) {
        EngineMessages log;
        std::string s = Page(20, 10) + Segment(2, 38, region + std::string(c.leftOver, '\x55')) + next;
        DecodedPage r = DecodeOurs(s);
        // Decoded twice with XOR the region cancels out.
        TestBitmap once = Place(TestBitmap(20, 10), img, 0, 0, 0);
        EXPECT_TRUE(r.bitmap == (c.nextDecoded ? TestBitmap(20, 10) : once)) << c.leftOver;
        EXPECT_EQ(log.count("Invalid segment length in JBIG2 stream"), c.nextDecoded ? 0u : 1u) << c.leftOver;
    }
    // A segment that claims less than its header uses stops the parsing.
    EngineMessages log;
    DecodeOurs(Page(20, 10) + Segment(2, 38, region, {}, 10) + next);
    EXPECT_EQ(log.count("Invalid segment length in JBIG2 stream"), 1u) << log.joined();
}

TEST(JBIG2StreamTest, HostileSizes) {
    EngineMessages log;
    // Page too large for a bitmap.
    DecodedPage r = DecodeOurs(Segment(0, 48, PageInfo(0x7ffffff0u, 0x7ffffff0u)));
    EXPECT_FALSE(r.page);
    EXPECT_EQ(log.count("Bad page size in JBIG2 stream"), 1u);
    EXPECT_FALSE(DecodeOurs(Segment(0, 48, PageInfo(0, 10))).page);
    // Region sizes out of bounds or zero: the region is ignored, the page
    // and later regions are delivered.
    const TestBitmap img = MakeTestImage(20, 10, 111);
    std::string bad = RegionInfo(0x7fffffffu, 0x7fffffffu, 0, 0, 0) + std::string(9, '\0');
    std::string zero = RegionInfo(0, 10, 0, 0, 0) + std::string(9, '\0');
    std::string refine = RegionInfo(0x40000000u, 0x40000000u, 0, 0, 0) + std::string(5, '\0');
    log.clear();
    r = DecodeOurs(Page(20, 10) + Segment(1, 38, bad) + Segment(2, 38, zero) + Segment(3, 42, refine) +
                   Segment(4, 38, GenericData(img, 0, 0, 0, 0, false, DefaultAT(0))));
    EXPECT_EQ(log.count("Bad bitmap size in JBIG2 generic region segment"), 2u) << log.joined();
    EXPECT_EQ(log.count("Bad size in JBIG2 generic refinement region segment"), 1u) << log.joined();
    EXPECT_TRUE(r.bitmap == img);
    // A short header.
    log.clear();
    DecodeOurs(Page(20, 10) + std::string("\0\0\0\1\x26", 5));
    EXPECT_EQ(log.count("Unexpected EOF in JBIG2 stream"), 1u) << log.joined();
}

// Arithmetic data of an all-white region with typical prediction: every
// row is typical, so a page of any size takes a few bytes.
std::string WhiteTpgdData(uint32_t w, uint32_t h, int op) {
    MQEncoder enc(size_t(1) << 16);
    enc.encode(0x0195, 1);
    for (uint32_t y = 1; y < h; ++y) enc.encode(0x0195, 0);
    std::string d = RegionInfo(w, h, 0, 0, op);
    d.push_back(static_cast<char>((3 << 1) | 8));
    d += std::string("\x02\xff", 2);  // template 3's one AT pixel
    return d + enc.finish();
}

TEST(JBIG2StreamTest, DecodingWorkIsBoundedByTheData) {
    struct Case {
        const char *what;
        uint32_t pageW, pageH;
        std::string region;
        int type;
        bool cut;
    } cases[] = {
        // Blank pages of real sizes decode whole from a few bytes; rows
        // copied by typical prediction cost only their bytes.
        {"blank letter page at 600 dpi", 5100, 6600, WhiteTpgdData(5100, 6600, 0), 38, false},
        {"blank large page", 12000, 12000, WhiteTpgdData(12000, 12000, 0), 38, false},
        // 810 million pixels from a few dozen bytes is beyond what the
        // bytes pay for, even when every row is a copy.
        {"810 million copied pixels", 100, 100, WhiteTpgdData(30000, 27000, 0), 38, true},
        {"810 million blank MMR pixels", 100, 100, RegionInfo(30000, 27000, 0, 0, 0) + std::string("\x01\xff\xff", 3),
         38, true},
        // 810 million pixels to decode, declared by a few bytes of data.
        {"generic", 100, 100, RegionInfo(30000, 27000, 0, 0, 0) + std::string("\x06\x02\xff\x12\x34", 5), 38, true},
        // Rows cost more than their pixels.
        {"tall and narrow", 100, 100, RegionInfo(2, 1u << 25, 0, 0, 0) + std::string("\x06\x02\xff\x12\x34", 5), 38,
         true},
        {"refinement of the page", 100, 100, RegionInfo(30000, 27000, 0, 0, 0) + std::string("\x01\x12\x34", 3), 42,
         true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EngineMessages log;
        // A region after the cut is not reached.
        const std::string page =
            Page(c.pageW, c.pageH) + Segment(1, c.type, c.region) + Segment(2, 38, WhiteTpgdData(1, 1, 0));
        std::unique_ptr<Stream> s(Stream::makeFilter("JBIG2Decode", MakeMemStream(page), nullptr));
        auto *j = dynamic_cast<JBIG2Stream *>(s.get());
        ASSERT_TRUE(j);
        s->rewind();
        const JBIG2Bitmap *bm = j->getPageBitmap();
        ASSERT_TRUE(bm);
        EXPECT_EQ(bm->getWidth(), static_cast<int>(c.pageW));
        EXPECT_EQ(log.count("Unexpected EOF in JBIG2 stream"), c.cut ? 1u : 0u) << log.joined();
        if (c.cut)
            EXPECT_EQ(log.all().size(), 1u) << log.joined();
        else
            EXPECT_TRUE(log.all().empty()) << log.joined();
        if (!c.cut) {
            const uint8_t *p = bm->getDataPtr();
            EXPECT_EQ(std::count(p, p + static_cast<int64_t>(bm->getLineSize()) * bm->getHeight(), 0),
                      static_cast<int64_t>(bm->getLineSize()) * bm->getHeight());
        }
        s->close();
    }
}

TEST(JBIG2StreamTest, MMRDataErrorsKeepDecoding) {
    // A row of "bad" codes, a change beyond the width, and data that ends
    // early: reported, and the bitmap is still placed.
    std::string d = RegionInfo(16, 3, 0, 0, 0) + std::string(1, '\x01');
    // Row 1: horizontal, white 3, black 20 (past the width of 16).
    // Row 2: seven 0 bits (no mode code).
    d += std::string("\x30\x1a\x00\x00", 4);
    EngineMessages log;
    DecodedPage r = DecodeOurs(Page(16, 3) + Segment(1, 38, d));
    ASSERT_TRUE(r.page);
    EXPECT_GE(log.count("JBIG2 MMR row is wrong length (23)"), 1u) << log.joined();
    EXPECT_GE(log.count("Bad two dim code in JBIG2 MMR stream"), 1u) << log.joined();
    for (int x = 3; x < 16; ++x) EXPECT_EQ(r.bitmap.at(x, 0), 1) << x;
    EXPECT_EQ(r.bitmap.at(2, 0), 0);
}

TEST(JBIG2StreamTest, CodeTableSegment) {
    // Prefix lengths in 3 bits, range lengths in 2 bits, out-of-band line;
    // values 0..3 (1, 2), 4..7 (2, 2), lower 3, upper 4, out-of-band 4.
    std::string d;
    d.push_back(0x15);
    PutBE(d, 0, 4);
    PutBE(d, 8, 4);
    // 001 10 010 10 011 100 100 -> 0011 0010 1001 1100 100(0 0000)
    d += std::string("\x32\x9c\x80", 3);
    std::string s = Page(8, 8) + Segment(5, 53, d);
    DecodeOurs(s, {}, [](JBIG2Stream *j) {
        JBIG2Segment *seg = j->lookupSegment(5);
        ASSERT_NE(seg, nullptr);
        ASSERT_EQ(seg->getKind(), jbig2SegCodeTable);
        const JBIG2HuffLine *t = static_cast<JBIG2CodeTable *>(seg)->getLines();
        // 0 11 | 10 01 | 110 +32 bits (2) | 1110 +32 bits (7) | 1111
        std::string bits = "011"
                           "1001"
                           "110" +
                           std::string(30, '0') + "10" + "1110" + std::string(29, '0') + "111" + "1111";
        std::string bytes((bits.size() + 7) / 8, '\0');
        for (size_t i = 0; i < bits.size(); ++i)
            if (bits[i] == '1') bytes[i / 8] |= static_cast<char>(0x80 >> (i % 8));
        std::unique_ptr<MemStream> m(MakeMemStream(bytes));
        m->rewind();
        JBIG2HuffReader r;
        r.setStream(m.get());
        int32_t v = 0;
        ASSERT_TRUE(r.readInt(t, &v));
        EXPECT_EQ(v, 3);
        ASSERT_TRUE(r.readInt(t, &v));
        EXPECT_EQ(v, 5);
        ASSERT_TRUE(r.readInt(t, &v));
        EXPECT_EQ(v, -3);
        ASSERT_TRUE(r.readInt(t, &v));
        EXPECT_EQ(v, 15);
        EXPECT_FALSE(r.readInt(t, &v));
    });
    // A table cut short adds nothing.
    EngineMessages log;
    DecodeOurs(Page(8, 8) + Segment(5, 53, d.substr(0, 5)), {},
               [](JBIG2Stream *j) { EXPECT_EQ(j->lookupSegment(5), nullptr); });
    EXPECT_EQ(log.count("Unexpected EOF in JBIG2 stream"), 1u) << log.joined();
}

TEST(JBIG2StreamTest, DuplicateAndRewindDecodeAgain) {
    const TestBitmap img = MakeTestImage(30, 20, 121);
    std::string page = Page(30, 20) + Segment(1, 38, GenericData(img, 0, 0, 0, 1, true, DefaultAT(1)));
    PDFValue parms = Null();
    std::unique_ptr<Stream> s(Stream::makeFilter("JBIG2Decode", MakeMemStream(page), &parms));
    EXPECT_EQ(s->getKind(), StreamKind::JBIG2);
    EXPECT_EQ(s->makePSFilterText(3, ""), nullptr);
    const std::string first = ReadAll(s.get());
    EXPECT_EQ(first.size(), size_t(4 * 20));
    EXPECT_EQ(ReadAll(s.get(), 7), first);
    std::unique_ptr<Stream> d(s->duplicate());
    EXPECT_EQ(ReadAll(d.get(), 0), first);
    EXPECT_TRUE(TestBitmap::fromPacked(30, 20, first, true) == img);
}

}  // namespace
