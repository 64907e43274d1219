#include "core/decode/JPXStream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/DynString.h"
#include "support/Fixtures.h"
#include "support/Require.h"
#include "support/TempDir.h"
#include "support/engine/EngineMessages.h"
#include "support/engine/JPXTestEncoder.h"
#include "support/engine/StreamTestSupport.h"

using namespace tavro::test;

namespace {

int Normalize(int v, int bits, bool isSigned) {
    int64_t s = v;
    if (isSigned) s += int64_t(1) << (bits - 1);
    if (bits > 8)
        s = (s >> (bits - 8)) + ((s >> (bits - 9)) & 1);
    else if (bits < 8)
        s = s * 255 / ((int64_t(1) << bits) - 1);
    return static_cast<int>(s > 255 ? 255 : s);
}

// Pixel-interleaved 8-bit samples, each component sampled on its own grid.
std::string Expected(const JpxCase &c, const std::vector<std::vector<int>> &planes) {
    std::string out;
    for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x)
            for (int i = 0; i < c.comps; ++i) {
                int w = CompWidth(c, i), h = CompHeight(c, i);
                int cx = static_cast<int>(int64_t(x) * w / c.width);
                int cy = static_cast<int>(int64_t(y) * h / c.height);
                out.push_back(static_cast<char>(Normalize(planes[i][cy * w + cx], c.bits, c.isSigned)));
            }
    return out;
}

class JPXDecodeReference : public ::testing::TestWithParam<JpxCase> {};

TEST_P(JPXDecodeReference, CodestreamAndJP2DecodeToEightBits) {
    REQUIRE_TOOL("opj_compress");
    const JpxCase &c = GetParam();
    auto planes = MakeSamples(c, static_cast<uint32_t>(c.width * 31 + c.bits));
    const std::string expected = Expected(c, planes);
    for (const char *ext : {"j2k", "jp2"}) {
        std::string data = Encode(c, planes, ext);
        ASSERT_FALSE(data.empty()) << c.name << " " << ext;
        for (bool filtered : {false, true}) {
            EngineMessages log;
            // Through another filter the data is collected before decoding;
            // raw data is read in place.
            const std::string body = filtered ? Hex(data) : data;
            // Made once: a PDFValue assigned over is not freed.
            PDFValue filter =
                filtered ? Arr({Name("ASCIIHexDecode"), Name("JPXDecode")}) : Name("JPXDecode");
            std::unique_ptr<Stream> s(MakeChain(body, Dict({{"Filter", filter}})));
            ASSERT_EQ(s->getKind(), StreamKind::JPX);
            int bpc = -1, mode = 0;
            s->queryImageParams(&bpc, &mode);
            EXPECT_EQ(bpc, c.bits) << c.name << " " << ext;
            EXPECT_EQ(mode, c.comps == 1 ? 1 : 2) << c.name << " " << ext;
            for (int blockSize : {4096, 0}) {
                std::string got = ReadAll(s.get(), blockSize);
                EXPECT_TRUE(got == expected) << c.name << " " << ext << " filtered " << filtered << " size "
                                             << got.size() << " of " << expected.size();
            }
            EXPECT_TRUE(log.all().empty()) << log.joined();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Images, JPXDecodeReference,
    ::testing::Values(JpxCase{"gray8", 17, 11, 1, 8, false, {}, {}}, JpxCase{"rgb8", 13, 9, 3, 8, false, {}, {}},
                      JpxCase{"gray8signed", 9, 7, 1, 8, true, {}, {}}, JpxCase{"gray16", 15, 6, 1, 16, false, {}, {}},
                      JpxCase{"rgb16signed", 7, 5, 3, 16, true, {}, {}},
                      JpxCase{"gray12", 10, 10, 1, 12, false, {}, {}}, JpxCase{"gray1", 8, 3, 1, 1, false, {}, {}},
                      JpxCase{"gray4", 6, 5, 1, 4, false, {}, {}},
                      JpxCase{"ycc420", 17, 11, 3, 8, false, {1, 2, 2}, {1, 2, 2}},
                      JpxCase{"ycc422_16", 9, 6, 3, 16, false, {1, 2, 2}, {1, 1, 1}}),
    [](const ::testing::TestParamInfo<JpxCase> &caseInfo) { return std::string(caseInfo.param.name); });

TEST(JPXStreamReference, InterleavedReadAndPeekAtTheEnd) {
    REQUIRE_TOOL("opj_compress");
    JpxCase c{"rgb2x1", 2, 1, 3, 8, false, {}, {}};
    std::vector<std::vector<int>> planes = {{10, 11}, {20, 21}, {30, 31}};
    std::string data = Encode(c, planes, "j2k");
    ASSERT_FALSE(data.empty());
    JPXStream s(MakeMemStream(data));
    s.rewind();
    EXPECT_EQ(s.getWidth(), 2);
    EXPECT_EQ(s.getComponentCount(), 3);
    std::vector<int> got;
    for (int i = 0; i < 5; ++i) got.push_back(s.readByte());
    EXPECT_EQ(got, (std::vector<int>{10, 20, 30, 11, 21}));
    EXPECT_EQ(s.peekByte(), 31);
    // A second rewind keeps the decoded image and starts over.
    s.rewind();
    EXPECT_EQ(s.readByte(), 10);
    char buf[8];
    EXPECT_EQ(s.readBlock(buf, 8), 5);
    EXPECT_EQ(s.readByte(), -1);
    EXPECT_EQ(s.peekByte(), -1);
    s.close();
    std::unique_ptr<DynString> ps(s.makePSFilterText(3, ""));
    EXPECT_FALSE(ps);
}

TEST(JPXStreamReference, AlphaChannelAfterTheColoursIsLeftOut) {
    REQUIRE_TOOL("opj_compress");
    // An RGB image with alpha (a JP2 file naming sRGB over four components):
    // the samples read are red, green and blue only.
    TempDir dir;
    const std::string in = dir.writeFile(
        "in.pam", std::string("P7\nWIDTH 2\nHEIGHT 1\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n") +
                      std::string("\x0a\x14\x1e\xc8\x0b\x15\x1f\xc9", 8));
    const std::string out = dir.file("out.jp2");
    std::string log, data;
    ASSERT_EQ(RunTool(CommandLine({"opj_compress", "-i", in, "-o", out, "-n", "1"}) + " 2>&1", &log), 0) << log;
    ASSERT_TRUE(ReadFileBytes(out, &data));
    JPXStream s(MakeMemStream(data));
    s.rewind();
    EXPECT_EQ(s.getComponentCount(), 3);
    std::vector<int> got;
    for (int i = 0; i < 7; ++i) got.push_back(s.readByte());
    EXPECT_EQ(got, (std::vector<int>{10, 20, 30, 11, 21, 31, -1}));
    s.close();
}

TEST(JPXStream, DetectFormat) {
    struct Case {
        std::string head;
        int format;
    } cases[] = {
        {std::string("\x00\x00\x00\x0C\x6A\x50\x20\x20\x0D\x0A\x87\x0A", 12), 2},
        {std::string("\x0D\x0A\x87\x0A", 4), 2},
        {std::string("\xFF\x4F\xFF\x51\x00\x2F", 6), 0},
        {std::string("\xFF\x4F\xFF\x52", 4), -1},
        {"", -1},
        {"%PDF-1.7", -1},
    };
    for (const Case &c : cases) {
        std::unique_ptr<Stream> s(MakeMemStream(c.head));
        EXPECT_EQ(JPXStream::detectFormat(s.get()), c.format) << c.head.size();
    }
}

TEST(JPXStream, OtherDataReadsEmptyWithoutReport) {
    EngineMessages log;
    JPXStream s(MakeMemStream("not a JPEG 2000 image"));
    EXPECT_EQ(ReadAll(&s), "");
    EXPECT_TRUE(log.all().empty()) << log.joined();
}

TEST(JPXStream, DamagedCodestreamReportsAndReadsEmpty) {
    EngineMessages log;
    // SOC and the start of a SIZ segment that claims a huge image and ends.
    std::string data("\xFF\x4F\xFF\x51\x00\x29\x00\x00\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF", 16);
    JPXStream s(MakeMemStream(data));
    EXPECT_EQ(ReadAll(&s), "");
    EXPECT_EQ(log.count("JPXStream: failed to read the header"), 1u) << log.joined();
}

TEST(JPXStreamReference, TruncatedImageNeverReadsOutOfBounds) {
    REQUIRE_TOOL("opj_compress");
    JpxCase c{"ycc", 33, 21, 3, 8, false, {1, 2, 2}, {1, 2, 2}};
    std::string data = Encode(c, MakeSamples(c, 5), "jp2");
    ASSERT_FALSE(data.empty());
    for (size_t cut : {data.size() / 2, data.size() - 10, size_t(60)}) {
        EngineMessages log;
        JPXStream s(MakeMemStream(data.substr(0, cut)));
        std::string got = ReadAll(&s);
        EXPECT_TRUE(got.empty() || got.size() == size_t(33 * 21 * 3)) << cut;
    }
}

// Hand-made JP2 header boxes: what queryImageParams reads without decoding.
std::string Box(const char *type, const std::string &body) {
    std::string b;
    uint32_t len = static_cast<uint32_t>(body.size() + 8);
    for (int i = 3; i >= 0; --i) b.push_back(static_cast<char>((len >> (8 * i)) & 0xff));
    return b + type + body;
}

std::string Colr(int method, int precedence, uint32_t space) {
    std::string b;
    b.push_back(static_cast<char>(method));
    b.push_back(static_cast<char>(precedence));
    b.push_back(0);
    if (method == 1)
        for (int i = 3; i >= 0; --i) b.push_back(static_cast<char>((space >> (8 * i)) & 0xff));
    else
        b += "ICCPROFILE";
    return Box("colr", b);
}

const std::string kSignature("\x00\x00\x00\x0C\x6A\x50\x20\x20\x0D\x0A\x87\x0A", 12);
const std::string kIhdr7 = Box("ihdr", std::string("\x00\x00\x00\x10\x00\x00\x00\x10\x00\x03\x07\x07\x00\x00", 14));
const std::string kSizFourComps =
    std::string("\xFF\x4F\xFF\x51\x00\x2F\x00\x00", 8) + std::string(32, '\x01') + std::string("\x00\x04\x0B", 3);

TEST(JPXStream, QueryImageParamsFromHeaderBoxes) {
    struct Case {
        const char *what;
        std::string data;
        int bpc, mode;
    } cases[] = {
        {"ihdr and enumerated sRGB", kSignature + Box("jp2h", kIhdr7 + Colr(1, 0, 16)), 8, 2},
        {"gray", kSignature + Box("jp2h", kIhdr7 + Colr(1, 0, 17)), 8, 1},
        {"CMYK", kSignature + Box("jp2h", kIhdr7 + Colr(1, 0, 12)), 8, 3},
        {"later colr of higher precedence", kSignature + Box("jp2h", kIhdr7 + Colr(1, 0, 17) + Colr(1, 2, 16)), 8, 2},
        {"later colr of equal precedence", kSignature + Box("jp2h", kIhdr7 + Colr(1, 0, 17) + Colr(1, 0, 16)), 8, 1},
        {"ICC profile leaves the codestream's count",
         kSignature + Box("jp2h", kIhdr7 + Colr(2, 0, 0)) + Box("jp2c", kSizFourComps), 8, 3},
        {"bare codestream", kSizFourComps, 12, 3},
        {"no boxes", "garbage!", -1, 0},
    };
    for (const Case &c : cases) {
        EngineMessages log;
        JPXStream s(MakeMemStream(c.data));
        int bpc = -1, mode = 0;
        s.queryImageParams(&bpc, &mode);
        EXPECT_EQ(bpc, c.bpc) << c.what;
        EXPECT_EQ(mode, c.mode) << c.what;
        EXPECT_TRUE(log.all().empty()) << log.joined();
    }
    // A 64-bit box length above 2^32 stops the scan with a report.
    EngineMessages log;
    std::string big = kSignature + std::string("\x00\x00\x00\x01jp2h\x00\x00\x00\x01\x00\x00\x00\x00", 16) + kIhdr7;
    JPXStream s(MakeMemStream(big));
    int bpc = -1, mode = 0;
    s.queryImageParams(&bpc, &mode);
    EXPECT_EQ(bpc, -1);
    EXPECT_EQ(log.count("JPX stream contains a box larger than 2^32 bytes"), 1u) << log.joined();
}

}  // namespace
