#include "core/decode/DCTStream.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "core/DynStringPtr.h"
#include "support/engine/EngineMessages.h"
#include "support/engine/FilterTestEncoders.h"
#include "support/engine/StreamTestSupport.h"

using namespace tavro::test;

namespace {

std::vector<unsigned char> Solid(const JpegSpec &spec, std::vector<unsigned char> color) {
    std::vector<unsigned char> px;
    for (int i = 0; i < spec.width * spec.height; ++i) px.insert(px.end(), color.begin(), color.end());
    return px;
}

std::unique_ptr<Stream> Dct(const std::string &jpeg, int colorTransform = -1) {
    PDFValue dict = Dict({{"Filter", Name("DCTDecode")}});
    if (colorTransform >= 0) dict.getDict()->set("DecodeParms", Dict({{"ColorTransform", Int(colorTransform)}}));
    return MakeChain(jpeg, dict);
}

// Largest difference between the decoded pixels and the expected ones.
int MaxDiff(const std::string &got, const std::vector<unsigned char> &want) {
    if (got.size() != want.size()) return 1000;
    int d = 0;
    for (size_t i = 0; i < want.size(); ++i) d = std::max(d, abs(static_cast<unsigned char>(got[i]) - want[i]));
    return d;
}

constexpr int kTolerance = 6;

}  // namespace

TEST(DCTStream, GrayGradientRowsInOrder) {
    EngineMessages log;
    JpegSpec spec;
    spec.width = 40;
    spec.height = 24;
    spec.comps = 1;
    spec.input = spec.stored = JCS_GRAYSCALE;
    std::vector<unsigned char> px;
    for (int y = 0; y < spec.height; ++y)
        for (int x = 0; x < spec.width; ++x) px.push_back(static_cast<unsigned char>(y * 10));
    std::unique_ptr<Stream> s(Dct(EncodeJpeg(spec, px)));
    for (int block : {0, 1, 40, 40 * 3 + 7, 1 << 16})
        EXPECT_LE(MaxDiff(ReadAll(s.get(), block), px), kTolerance) << block;
    EXPECT_EQ(s->getErrorCode(), 0);
    EXPECT_EQ(s->getKind(), StreamKind::DCT);
    EXPECT_TRUE(log.all().empty()) << log.joined();
}

TEST(DCTStream, ColorTransformRules) {
    const std::vector<unsigned char> rgb = {200, 30, 90};
    const std::vector<unsigned char> cmyk = {20, 200, 60, 120};
    struct Case {
        const char *what;
        int comps;
        J_COLOR_SPACE input, stored;
        bool adobe;
        int colorTransform;  // -1: no parameter
        bool right;          // decodes to the colour put in
    };
    const Case cases[] = {
        {"YCbCr, no parameter", 3, JCS_RGB, JCS_YCbCr, false, -1, true},
        {"RGB data read as YCbCr", 3, JCS_RGB, JCS_RGB, false, 1, false},
        {"RGB data, ColorTransform 0", 3, JCS_RGB, JCS_RGB, false, 0, true},
        {"Adobe transform 0 wins over ColorTransform 1", 3, JCS_RGB, JCS_RGB, true, 1, true},
        {"Adobe transform 1 wins over ColorTransform 0", 3, JCS_RGB, JCS_YCbCr, true, 0, true},
        {"CMYK, no parameter", 4, JCS_CMYK, JCS_CMYK, false, -1, true},
        {"CMYK data read as YCCK", 4, JCS_CMYK, JCS_CMYK, false, 1, false},
        {"YCCK with ColorTransform 1", 4, JCS_CMYK, JCS_YCCK, false, 1, true},
        {"YCCK, Adobe transform 2", 4, JCS_CMYK, JCS_YCCK, true, 0, true},
        {"CMYK, Adobe transform 0", 4, JCS_CMYK, JCS_CMYK, true, 1, true},
    };
    EngineMessages log;
    for (const Case &c : cases) {
        JpegSpec spec;
        spec.comps = c.comps;
        spec.input = c.input;
        spec.stored = c.stored;
        spec.adobe = c.adobe;
        const std::vector<unsigned char> px = Solid(spec, c.comps == 3 ? rgb : cmyk);
        std::unique_ptr<Stream> s(Dct(EncodeJpeg(spec, px), c.colorTransform));
        const std::string got = ReadAll(s.get());
        ASSERT_EQ(got.size(), px.size()) << c.what;
        if (c.right)
            EXPECT_LE(MaxDiff(got, px), kTolerance) << c.what;
        else
            EXPECT_GT(MaxDiff(got, px), 40) << c.what;
    }
    EXPECT_TRUE(log.all().empty()) << log.joined();
}

TEST(DCTStream, ProgressiveAndDuplicate) {
    JpegSpec spec;
    spec.width = 33;
    spec.height = 17;
    spec.progressive = true;
    const std::vector<unsigned char> px = Solid(spec, {10, 240, 128});
    std::unique_ptr<Stream> s(Dct(EncodeJpeg(spec, px)));
    s->rewind();
    s->readByte();
    std::unique_ptr<Stream> dup(s->duplicate());
    EXPECT_LE(MaxDiff(ReadAll(dup.get()), px), kTolerance);
    EXPECT_LE(MaxDiff(ReadAll(s.get(), 0), px), kTolerance);
    const tavro::DynStringPtr t(s->makePSFilterText(2, " "));
    ASSERT_NE(t.get(), nullptr);
    EXPECT_EQ(t->toStdString(), " << >> /DCTDecode filter\n");
}

TEST(DCTStream, DataEndingEarlyCompletesTheImage) {
    EngineMessages log;
    JpegSpec spec;
    spec.width = 64;
    spec.height = 64;
    std::vector<unsigned char> px;
    for (int i = 0; i < 64 * 64 * 3; ++i) px.push_back(static_cast<unsigned char>(i * 7));
    const std::string jpeg = EncodeJpeg(spec, px);
    std::unique_ptr<Stream> s(Dct(jpeg.substr(0, jpeg.size() / 2)));
    EXPECT_EQ(ReadAll(s.get()).size(), px.size());
    EXPECT_EQ(s->getErrorCode(), 0);
    EXPECT_TRUE(log.all().empty()) << log.joined();
}

TEST(DCTStream, CorruptHeaderFailsForGood) {
    const std::string bad[] = {
        "", "not a jpeg at all",
        std::string("\xFF\xD8\xFF\xC0\x00\x0B\x08\x00\x00\x00\x00\x01\x01\x11\x00\xFF\xD9", 17),  // zero size
    };
    for (const std::string &data : bad) {
        EngineMessages log;
        std::unique_ptr<Stream> s(Dct(data));
        EXPECT_EQ(ReadAll(s.get()), "");
        ASSERT_EQ(log.all().size(), 1u) << log.joined();
        EXPECT_EQ(log.all()[0].text.rfind("libjpeg error:", 0), 0u);
        EXPECT_EQ(log.all()[0].category, errSyntaxError);
        EXPECT_EQ(s->getErrorCode(), DCTStream::kErrorNoDecoder);
        EXPECT_EQ(ReadAll(s.get()), "");
        EXPECT_EQ(s->getErrorCode(), DCTStream::kErrorNoDecoder);
        EXPECT_EQ(log.all().size(), 1u);
    }
}

TEST(DCTStream, InlineDataNeverReadsPastTheImage) {
    JpegSpec spec;
    const std::vector<unsigned char> px = Solid(spec, {1, 2, 3});
    const std::string jpeg = EncodeJpeg(spec, px);
    std::unique_ptr<Stream> content(MakeMemStream(jpeg + "EI Q"));
    content->rewind();
    DCTStream d(std::make_unique<EmbedStream>(content.get(), Null(), false, 0), -1);
    EXPECT_LE(MaxDiff(ReadAll(&d), px), kTolerance);
    EXPECT_LE(content->getPos(), static_cast<int>(jpeg.size()));
}

TEST(DCTStream, HugeProgressiveImageFailsWithoutExhaustingMemory) {
    // A progressive image needs its whole coefficient array at once: a
    // header claiming 60000 x 60000 pixels must fail cleanly.
    JpegSpec spec;
    spec.progressive = true;
    std::string jpeg = EncodeJpeg(spec, Solid(spec, {9, 9, 9}));
    size_t sof = jpeg.find("\xFF\xC2");
    ASSERT_NE(sof, std::string::npos);
    const char huge[4] = {'\xEA', '\x60', '\xEA', '\x60'};
    jpeg.replace(sof + 5, 4, huge, 4);
    EngineMessages log;
    std::unique_ptr<Stream> s(Dct(jpeg));
    EXPECT_EQ(ReadAll(s.get(), 4096, 1 << 20), "");
    EXPECT_EQ(s->getErrorCode(), DCTStream::kErrorNoDecoder);
    EXPECT_EQ(log.all().size(), 1u) << log.joined();
}
