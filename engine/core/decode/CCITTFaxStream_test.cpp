#include "core/decode/CCITTFaxStream.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/DynString.h"
#include "support/Fixtures.h"
#include "support/Require.h"
#include "support/TempDir.h"
#include "support/engine/EngineMessages.h"
#include "support/engine/FilterTestEncoders.h"
#include "support/engine/StreamTestSupport.h"

using namespace tavro::test;

namespace {

// Rows of runs with varied lengths, long ones among them (make-up and
// extended codes), and rows that repeat the row above (vertical modes).
std::string TestImage(int width, int height, uint32_t seed) {
    const int rowBytes = (width + 7) / 8;
    std::string rows(static_cast<size_t>(rowBytes) * height, '\0');
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) & 0xffff;
    };
    for (int y = 0; y < height; ++y) {
        char *row = &rows[static_cast<size_t>(y) * rowBytes];
        if (y > 0 && next() % 3 == 0) {
            // The row above, shifted by a pixel or so at a few places.
            memcpy(row, row - rowBytes, static_cast<size_t>(rowBytes));
            row[next() % rowBytes] ^= static_cast<char>(1 << (next() % 8));
            continue;
        }
        int x = 0;
        bool black = next() % 2;
        while (x < width) {
            int kind = next() % 10;
            int run = kind < 6 ? 1 + next() % 12 : kind < 9 ? 1 + next() % 200 : 1 + next() % 3000;
            for (int i = 0; i < run && x < width; ++i, ++x)
                if (black) row[x / 8] |= static_cast<char>(0x80 >> (x % 8));
            black = !black;
        }
    }
    return rows;
}

// What the filter gives for the source rows: white is 1 unless BlackIs1;
// row padding is 0 before the output mask.
std::string Expected(const std::string &rows, int width, bool blackIs1) {
    const int rowBytes = (width + 7) / 8;
    const int padBits = rowBytes * 8 - width;
    std::string out = rows;
    for (size_t i = 0; i < out.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(out[i]);
        if (!blackIs1) c = static_cast<unsigned char>(~c);
        if ((i + 1) % rowBytes == 0 && padBits > 0) {
            unsigned char pad = static_cast<unsigned char>((1 << padBits) - 1);
            c = blackIs1 ? (c | pad) : (c & ~pad);
        }
        out[i] = static_cast<char>(c);
    }
    return out;
}

struct FaxParams {
    int k = 0;
    bool endOfLine = false;
    bool byteAlign = false;
    int columns = 1728;
    int rows = 0;
    bool endOfBlock = true;
    bool blackIs1 = false;
};

std::unique_ptr<Stream> MakeFax(const std::string &data, const FaxParams &p) {
    return std::unique_ptr<Stream>(new CCITTFaxStream(MakeMemStream(data), p.k, p.endOfLine, p.byteAlign, p.columns,
                                                      p.rows, p.endOfBlock, p.blackIs1));
}

std::string Bits(const char *bits) {
    std::string out;
    int n = 0, acc = 0;
    for (const char *p = bits; *p; ++p) {
        if (*p != '0' && *p != '1') continue;
        acc = (acc << 1) | (*p - '0');
        if (++n == 8) {
            out.push_back(static_cast<char>(acc));
            n = acc = 0;
        }
    }
    if (n > 0) out.push_back(static_cast<char>(acc << (8 - n)));
    return out;
}

struct EncodingCase {
    const char *compression;
    int k;
    bool byteAlign;
};

class CCITTFaxLibtiffReference : public ::testing::TestWithParam<EncodingCase> {};

TEST_P(CCITTFaxLibtiffReference, DecodesBitExactly) {
    REQUIRE_TOOL("tiffcp");
    const EncodingCase &c = GetParam();
    struct Size {
        int width, height;
    };
    for (Size size : {Size{2700, 24}, Size{37, 41}, Size{1, 5}}) {
        std::string rows = TestImage(size.width, size.height, static_cast<uint32_t>(size.width * 7 + c.k));
        std::string data = EncodeFax(size.width, size.height, rows, c.compression);
        ASSERT_FALSE(data.empty()) << c.compression;
        for (bool blackIs1 : {false, true}) {
            for (int blockSize : {4096, 0, 7}) {
                EngineMessages log;
                FaxParams p;
                p.k = c.k;
                p.byteAlign = c.byteAlign;
                p.columns = size.width;
                p.blackIs1 = blackIs1;
                auto s = MakeFax(data, p);
                EXPECT_TRUE(ReadAll(s.get(), blockSize) == Expected(rows, size.width, blackIs1))
                    << c.compression << " " << size.width << "x" << size.height << " BlackIs1 " << blackIs1;
                EXPECT_TRUE(log.all().empty()) << log.joined();
            }
        }
        // The row count ends data without an end-of-block marker.
        EngineMessages log;
        FaxParams p;
        p.k = c.k;
        p.byteAlign = c.byteAlign;
        p.columns = size.width;
        p.endOfBlock = false;
        p.rows = size.height;
        auto s = MakeFax(data, p);
        EXPECT_TRUE(ReadAll(s.get()) == Expected(rows, size.width, false)) << c.compression << " EndOfBlock false";
        EXPECT_TRUE(log.all().empty()) << log.joined();
    }
}

INSTANTIATE_TEST_SUITE_P(Encodings, CCITTFaxLibtiffReference,
                         ::testing::Values(EncodingCase{"g3:1d", 0, false}, EncodingCase{"g3:2d", 4, false},
                                           EncodingCase{"g3:1d:fill", 0, true}, EncodingCase{"g3:2d:fill", 4, true},
                                           EncodingCase{"g4", -1, false}));

TEST(CCITTFaxStreamReference, RowsStopTheDataWithoutEndOfBlock) {
    REQUIRE_TOOL("tiffcp");
    std::string rows = TestImage(64, 10, 99);
    std::string data = EncodeFax(64, 10, rows, "g4");
    ASSERT_FALSE(data.empty());
    FaxParams p;
    p.k = -1;
    p.columns = 64;
    p.endOfBlock = false;
    p.rows = 2;
    auto s = MakeFax(data, p);
    EXPECT_EQ(Hex(ReadAll(s.get())), Hex(Expected(rows.substr(0, 16), 64, false)));
}

TEST(CCITTFaxStream, ByteAlignedRowsWithoutEOL) {
    // 10 columns: a white row of 10 (00111), then 3 white and 7 black
    // (1000 00011), each row padded to a byte.
    std::string data = Bits("00111000 10000001 10000000");
    for (bool endOfBlock : {false, true}) {
        for (bool blackIs1 : {false, true}) {
            FaxParams p;
            p.byteAlign = true;
            p.columns = 10;
            p.rows = 2;
            p.endOfBlock = endOfBlock;
            p.blackIs1 = blackIs1;
            EngineMessages log;
            auto s = MakeFax(data, p);
            EXPECT_EQ(Hex(ReadAll(s.get())), blackIs1 ? "003f1fff" : "ffc0e000") << endOfBlock;
            EXPECT_TRUE(log.all().empty()) << log.joined();
        }
    }
}

TEST(CCITTFaxStream, ZeroColumnsGiveOnePixelRows) {
    // Three rows of one white pixel (000111 each).
    FaxParams p;
    p.columns = 0;
    p.endOfBlock = false;
    p.rows = 3;
    auto s = MakeFax(Bits("000111 000111 000111"), p);
    EXPECT_EQ(Hex(ReadAll(s.get(), 0)), "808080");
    EXPECT_EQ(static_cast<CCITTFaxStream *>(s.get())->getColumns(), 1);
}

TEST(CCITTFaxStream, LeadingEOLSwitchesEndOfLineOn) {
    FaxParams p;
    p.k = -1;
    p.columns = 8;
    // EOL, then a Group 4 row: V0 against the empty reference line.
    auto s = MakeFax(Bits("000000000001 1"), p);
    EXPECT_EQ(Hex(ReadAll(s.get())), "ff");
    EXPECT_TRUE(static_cast<CCITTFaxStream *>(s.get())->getEndOfLine());
    std::unique_ptr<DynString> ps(s->makePSFilterText(2, " "));
    ASSERT_TRUE(ps);
    EXPECT_EQ(ps->toStdString(), " << /K -1 /EndOfLine true /Columns 8 >> /CCITTFaxDecode filter\n");
    std::unique_ptr<Stream> dup(s->duplicate());
    EXPECT_TRUE(static_cast<CCITTFaxStream *>(dup.get())->getEndOfLine());
    std::unique_ptr<DynString> level1(s->makePSFilterText(1, " "));
    EXPECT_FALSE(level1);
}

TEST(CCITTFaxStream, LongRowIsCutAndReportedOnce) {
    // 10 columns; the row holds white 8 (10011) and black 5 (0011).
    FaxParams p;
    p.columns = 10;
    p.endOfBlock = false;
    p.rows = 1;
    EngineMessages log;
    auto s = MakeFax(Bits("10011 0011"), p);
    EXPECT_EQ(Hex(ReadAll(s.get())), "ff00");
    EXPECT_EQ(log.count("CCITTFax row is wrong length (13)"), 1u) << log.joined();
    EXPECT_EQ(log.all().size(), 1u) << log.joined();
}

TEST(CCITTFaxStream, TruncatedCodeEndsWithoutOverreading) {
    // White 8 (10011), then the first bits of a black code.
    FaxParams p;
    p.columns = 16;
    p.endOfBlock = false;
    p.rows = 4;
    EngineMessages log;
    auto s = MakeFax(Bits("10011 00"), p);
    // The padding bits are no code (one run of 1 each, alternating); then
    // the end of the data gives runs of 1 and ends the stream after the row.
    EXPECT_EQ(Hex(ReadAll(s.get())), "ff55");
    EXPECT_EQ(log.count("CCITTFax row is wrong length (17)"), 0u) << log.joined();
}

TEST(CCITTFaxStream, HostileColumnsGiveAnErrorAndNoData) {
    EngineMessages log;
    FaxParams p;
    p.columns = 0x7fffffff;
    auto s = MakeFax(Bits("10011"), p);
    EXPECT_EQ(ReadAll(s.get()), "");
    EXPECT_EQ(log.all().size(), 1u) << log.joined();
    EXPECT_EQ(static_cast<CCITTFaxStream *>(s.get())->getColumns(), 0x7ffffffc);
}

TEST(CCITTFaxStream, ErrorLimitAbortsAndStaysAfterRewind) {
    // EOL codes inside rows are bad white and black codes, one error per
    // bit eaten.
    std::string data = "\xff";
    for (int i = 0; i < 2000; ++i) data += Bits("000000000001 000000000001");
    FaxParams p;
    p.columns = 200000;
    EngineMessages log;
    auto s = MakeFax(data, p);
    std::string first = ReadAll(s.get());
    // Damaged rows are delivered until the limit is passed at a row's end.
    EXPECT_EQ(first.size() % 25000, 0u);
    const std::string abort = "Too many errors in CCITTFaxStream - aborting decode";
    EXPECT_EQ(log.count(abort), 1u);
    EXPECT_EQ(log.all().back().text, abort);
    EXPECT_EQ(log.all().back().category, errSyntaxError);
    EXPECT_GT(log.all().size(), 1000u);
    EXPECT_EQ(ReadAll(s.get()).size(), 0u);
    EXPECT_EQ(log.count(abort), 2u);
}

TEST(CCITTFaxStream, FactoryReadsParameters) {
    // All-white 10-column row in one dimension: 00111.
    PDFValue dict = Dict({{"Filter", Name("CCITTFaxDecode")},
                          {"DecodeParms", Dict({{"Columns", Int(10)},
                                                {"BlackIs1",
                                                 [] {
                                                     PDFValue v;
                                                     v.initBool(true);
                                                     return v;
                                                 }()},
                                                {"Rows", Int(1)},
                                                {"EndOfBlock", [] {
                                                     PDFValue v;
                                                     v.initBool(false);
                                                     return v;
                                                 }()}})}});
    std::unique_ptr<Stream> s(MakeChain(Bits("00111 00111"), dict));
    EXPECT_EQ(s->getKind(), StreamKind::CCITTFax);
    EXPECT_EQ(Hex(ReadAll(s.get())), "003f");
    std::unique_ptr<DynString> ps(s->makePSFilterText(2, ""));
    ASSERT_TRUE(ps);
    EXPECT_EQ(ps->toStdString(), "<< /Columns 10 /Rows 1 /EndOfBlock false /BlackIs1 true >> /CCITTFaxDecode filter\n");
    std::unique_ptr<Stream> ccf(MakeChain(Bits("00111"), Dict({{"Filter", Name("CCF")}})));
    EXPECT_EQ(static_cast<CCITTFaxStream *>(ccf.get())->getColumns(), 1728);
}

}  // namespace
