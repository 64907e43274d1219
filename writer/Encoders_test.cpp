#include "writer/AESEncoders.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "core/CachedBlockStream.h"
#include "crypto/AESCipher.h"
#include "support/Fixtures.h"
#include "support/PdfBuilder.h"
#include "support/Require.h"
#include "support/TempDir.h"
#include "support/engine/StreamTestSupport.h"
#include "writer/XBuffer.h"

using namespace tavro::test;

namespace {

// Runs bytes through a chain ending in a memory buffer, putting them in
// pieces of the given size.
template <class MakeChain>
std::string Encode(const std::string &input, size_t piece, MakeChain make) {
    XBuffer out;
    out.InitMemory(0, 0);
    std::unique_ptr<CEncoder> chain = make(std::make_unique<CXBufferWriter>(&out));
    EXPECT_EQ(chain->Begin(), 1);
    for (size_t at = 0; at < input.size(); at += piece) {
        const size_t n = std::min(piece, input.size() - at);
        EXPECT_EQ(chain->Put(reinterpret_cast<const uint8_t *>(input.data() + at), int(n)), int(n));
    }
    EXPECT_NE(chain->End(), 0);
    return out.getLength() ? std::string(reinterpret_cast<const char *>(out.getData()), size_t(out.getLength()))
                           : std::string();
}

std::string Decode(const std::string &data, PDFValue dict) {
    std::unique_ptr<Stream> s(MakeChain(data, dict));
    return ReadAll(s.get());
}

PDFValue Bool(bool b) {
    PDFValue v;
    v.initBool(b);
    return v;
}

std::string Pattern(size_t n, unsigned seed) {
    std::string s(n, 0);
    for (size_t i = 0; i < n; ++i) s[i] = char((i * 7 + seed) % 251 < 128 ? 'a' + i % 13 : i % 256);
    return s;
}

TEST(Encoders, FlateChainsRoundTrip) {
    auto flate = [](int level) {
        return [level](std::unique_ptr<CEncoder> next) -> std::unique_ptr<CEncoder> {
            return std::make_unique<CFlateEncoder>(std::move(next), level);
        };
    };
    // Nothing put still makes a valid stream.
    std::string empty = Encode("", 1, flate(9)), inflated = "x";
    ASSERT_TRUE(Inflate(empty, &inflated));
    EXPECT_EQ(inflated, "");
    const std::string text = Pattern(50000, 3);
    // Pieces of any size give the same stream; level 5 is the default.
    const std::string whole = Encode(text, text.size(), flate(-1));
    EXPECT_EQ(Encode(text, 7, flate(5)), whole);
    EXPECT_EQ(Decode(whole, Dict({{"Filter", Name("FlateDecode")}})), text);
    EXPECT_NE(Encode(text, 4096, flate(1)), whole);
}

TEST(Encoders, DCTRowsSplitAnywhereAndDecode) {
    const int w = 24, h = 10;
    for (int components : {1, 2, 3, 4}) {
        const int used = components == 2 ? 3 : components;
        std::string pixels(size_t(w * h * used), 0);
        for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = char((i / size_t(used)) % size_t(w) * 10);
        auto dct = [&](std::unique_ptr<CEncoder> next) -> std::unique_ptr<CEncoder> {
            return std::make_unique<CDCTEncoder>(std::move(next), w, h, 95, components);
        };
        const std::string jpeg = Encode(pixels, pixels.size(), dct);
        EXPECT_EQ(Encode(pixels, 5, dct), jpeg) << components;
        const std::string decoded = Decode(jpeg, Dict({{"Filter", Name("DCTDecode")}}));
        ASSERT_EQ(decoded.size(), pixels.size()) << components;
        int worst = 0;
        for (size_t i = 0; i < pixels.size(); ++i)
            worst = std::max(worst, std::abs(int(uint8_t(decoded[i])) - int(uint8_t(pixels[i]))));
        // Inverted CMYK is how the decoder reads Adobe-less CMYK JPEGs.
        if (components != 4) {
            EXPECT_LE(worst, 12) << components;
        }
    }
}

TEST(Encoders, CCITTGroup4RoundTrips) {
    const int w = 61, h = 17;
    const int rowBytes = (w + 7) / 8;
    std::string bits(size_t(rowBytes * h), 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if ((x / 5 + y / 3) % 2 || x == y) bits[size_t(y * rowBytes + x / 8)] |= char(0x80 >> (x % 8));
    auto g4 = [&](std::unique_ptr<CEncoder> next) -> std::unique_ptr<CEncoder> {
        return std::make_unique<CCITT4Encoder>(std::move(next), w, h);
    };
    const std::string coded = Encode(bits, bits.size(), g4);
    EXPECT_EQ(Encode(bits, 3, g4), coded);
    // The stream is the strip alone: it ends with the end-of-block code (two
    // EOLs, then zero bits to the byte), with nothing of the TIFF file after it.
    ASSERT_GE(coded.size(), 4u);
    uint32_t tail = 0;
    for (size_t i = coded.size() - 4; i < coded.size(); ++i) tail = tail << 8 | uint8_t(coded[i]);
    while (tail && !(tail & 1)) tail >>= 1;
    const uint32_t kEndOfBlock = 0x001001;
    EXPECT_EQ(tail & 0xffffff, kEndOfBlock);
    PDFValue dict = Dict(
        {{"Filter", Name("CCITTFaxDecode")},
         {"DecodeParms", Dict({{"K", Int(-1)}, {"Columns", Int(w)}, {"Rows", Int(h)}, {"BlackIs1", Bool(true)}})}});
    std::string decoded = Decode(coded, dict);
    ASSERT_EQ(decoded.size(), bits.size());
    // The bits after the last column of a row are not part of the image.
    const uint8_t lastByteMask = uint8_t(0xff << (rowBytes * 8 - w));
    for (int y = 0; y < h; ++y) decoded[size_t(y * rowBytes + rowBytes - 1)] &= char(lastByteMask);
    EXPECT_EQ(decoded, bits);
}

TEST(Encoders, AESAndSinks) {
    const uint8_t key[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    const uint8_t iv[16] = {9};
    for (size_t n : {0u, 5u, 16u, 33u, 1000u}) {
        const std::string data = Pattern(n, 1);
        const std::string enc = Encode(data, 7, [&](std::unique_ptr<CEncoder> next) -> std::unique_ptr<CEncoder> {
            return std::make_unique<CAESEncrypter>(std::move(next), CAESCipher::ModeCBC, key, 16, iv);
        });
        EXPECT_EQ(enc.size(), n / 16 * 16 + 16);
        CAESCipher reference;
        reference.Init(CAESCipher::ModeCBC, CAESCipher::DirEncrypt, key, CAESCipher::Key128, iv);
        std::string expected(n / 16 * 16 + 16, 0);
        reference.EncryptPadded(reinterpret_cast<const uint8_t *>(data.data()), int(n),
                                reinterpret_cast<uint8_t *>(expected.data()));
        EXPECT_EQ(enc, expected) << n;
    }
    // Deleting a chain leaves the stream at its end.
    TempDir dir;
    PDFValue none;
    none.initNull();
    auto *stream = new CachedBlockStream(nullptr, 0, nullptr, none, 0, 4, 1024);
    {
        auto chain = std::make_unique<CFlateEncoder>(std::make_unique<CBlockCacheWriter>(stream), 9);
        chain->Begin();
        const std::string data = Pattern(20000, 5);
        chain->Put(reinterpret_cast<const uint8_t *>(data.data()), int(data.size()));
        chain->End();
    }
    std::string inflated;
    ASSERT_TRUE(Inflate(ReadAll(stream), &inflated));
    EXPECT_EQ(inflated, Pattern(20000, 5));
    delete stream;
}

// Images made by the encoders, drawn by mutool: gray JPEG, 1-bit G4.
TEST(EncodersReference, OutsideRendererReadsTheImages) {
    REQUIRE_TOOL("mutool");
    TempDir dir;
    const int w = 32, h = 32;
    std::string gray(size_t(w * h), 0);
    for (int i = 0; i < w * h; ++i) gray[size_t(i)] = char((i % w) < 16 ? 0 : 255);
    const std::string jpeg = Encode(gray, gray.size(), [&](std::unique_ptr<CEncoder> n) -> std::unique_ptr<CEncoder> {
        return std::make_unique<CDCTEncoder>(std::move(n), w, h, 100, 1);
    });
    std::string bits(size_t(w / 8 * h), 0);
    // Black runs in the left 8 columns; decoded with BlackIs1 false they
    // come out as 0 samples, black in DeviceGray.
    for (int y = 0; y < h; ++y) bits[size_t(y * 4)] = char(0xff);
    const std::string g4 = Encode(bits, bits.size(), [&](std::unique_ptr<CEncoder> n) -> std::unique_ptr<CEncoder> {
        return std::make_unique<CCITT4Encoder>(std::move(n), w, h);
    });
    for (int which = 0; which < 2; ++which) {
        PdfBuilder b;
        b.addObjectAt(1, 0, "<< /Type /Catalog /Pages 2 0 R >>");
        b.addObjectAt(2, 0, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
        b.addObjectAt(3, 0,
                      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 32 32] /Contents 4 0 R "
                      "/Resources << /XObject << /I 5 0 R >> >> >>");
        b.addStreamAt(4, 0, "", "q 32 0 0 32 0 0 cm /I Do Q");
        if (which == 0) {
            b.addStreamAt(5, 0,
                          "/Type /XObject /Subtype /Image /Width 32 /Height 32 /ColorSpace /DeviceGray "
                          "/BitsPerComponent 8 /Filter /DCTDecode",
                          jpeg);
        } else {
            b.addStreamAt(5, 0,
                          "/Type /XObject /Subtype /Image /Width 32 /Height 32 /ImageMask false /ColorSpace "
                          "/DeviceGray /BitsPerComponent 1 /Filter /CCITTFaxDecode /DecodeParms << /K -1 "
                          "/Columns 32 /Rows 32 >>",
                          g4);
        }
        b.setTrailer("Root", "1 0 R");
        const std::string pdf = dir.writeFile("img.pdf", b.build());
        std::string out;
        ASSERT_EQ(
            RunTool(CommandLine({"mutool", "draw", "-q", "-r", "72", "-c", "gray", "-o", dir.file("img.pgm"), pdf}) +
                        " 2>&1",
                    &out),
            0)
            << out;
        std::string pgm;
        ASSERT_TRUE(dir.readFile("img.pgm", &pgm));
        const std::string pixels = pgm.substr(pgm.size() - size_t(w * h));
        const int leftEdge = which == 0 ? 15 : 7;
        for (int y = 0; y < h; ++y) {
            EXPECT_LT(uint8_t(pixels[size_t(y * w + 2)]), 40) << which << " row " << y;
            EXPECT_GT(uint8_t(pixels[size_t(y * w + leftEdge + 3)]), 215) << which << " row " << y;
        }
    }
}

}  // namespace
