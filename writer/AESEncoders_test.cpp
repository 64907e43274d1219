#include "writer/AESEncoders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/DecryptStream.h"
#include "crypto/AESCipher.h"
#include "support/Hex.h"
#include "support/engine/StreamTestSupport.h"

using tavro::test::FromHex;
using tavro::test::Hex;
using tavro::test::MakeMemStream;
using tavro::test::ReadAll;

namespace {

// The end of a chain: keeps what it is given and the size of every put,
// and takes nothing once `refuseAfter` puts have been taken.
class RecordingSink : public CEncoder {
public:
    explicit RecordingSink(int refuseAfterA = -1) : CEncoder(nullptr), refuseAfter(refuseAfterA) {}
    int Put(const uint8_t *bytes, int count) override {
        if (refuseAfter >= 0 && int(puts.size()) >= refuseAfter) return count / 2;
        data.append(reinterpret_cast<const char *>(bytes), size_t(count));
        puts.push_back(count);
        return count;
    }
    int End() override {
        ++ends;
        return 1;
    }
    int refuseAfter;
    std::string data;
    std::vector<int> puts;
    int ends = 0;
};

std::string Bytes(const std::vector<uint8_t> &v) { return std::string(v.begin(), v.end()); }

std::string Pattern(size_t n) {
    std::string s(n, 0);
    for (size_t i = 0; i < n; ++i) s[i] = char((i * 131 + 7) >> 3);
    return s;
}

// Runs data through the link in pieces; gives what reached the sink and
// End's result.
struct ChainRun {
    std::string out;
    int endResult = 0;
    std::vector<int> puts;
};

template <class Link>
ChainRun Feed(Link *link, RecordingSink *sink, const std::string &data, size_t piece) {
    EXPECT_EQ(link->Begin(), 1);
    for (size_t at = 0; at < data.size(); at += piece) {
        const size_t n = std::min(piece, data.size() - at);
        EXPECT_EQ(link->Put(reinterpret_cast<const uint8_t *>(data.data() + at), int(n)), int(n));
    }
    ChainRun r;
    r.endResult = link->End();
    r.out = sink->data;
    r.puts = sink->puts;
    return r;
}

std::string Encrypt(int mode, const std::vector<uint8_t> &key, const uint8_t *iv, const std::string &data,
                    size_t piece) {
    auto sinkOwner = std::make_unique<RecordingSink>();
    RecordingSink *sink = sinkOwner.get();
    CAESEncrypter enc(std::move(sinkOwner), mode, key.data(), int(key.size()), iv);
    ChainRun r = Feed(&enc, sink, data, piece);
    EXPECT_EQ(r.endResult, 1);
    return r.out;
}

const std::vector<uint8_t> kKey128 = FromHex("2b7e151628aed2a6abf7158809cf4f3c");

// The four plaintext blocks of the NIST SP 800-38A examples.
const std::string kPlain = Bytes(FromHex("6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51"
                                         "30c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710"));

}  // namespace

// Published ciphertexts (SP 800-38A F.1.1, F.1.5, F.2.1) followed by one
// pad block; the decrypter gives the plaintext back from the ECB stream.
TEST(AESEncoders, KnownVectors) {
    const uint8_t iv[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    struct Case {
        int mode;
        std::vector<uint8_t> key;
        const uint8_t *iv;
        const char *cipher;
    } cases[] = {
        {CAESCipher::ModeECB, kKey128, nullptr,
         "3ad77bb40d7a3660a89ecaf32466ef97f5d3d58503b9699de785895a96fdbaaf"
         "43b1cd7f598ece23881b00e3ed0306887b0c785e27e8ad3f8223207104725dd4"},
        {CAESCipher::ModeECB, FromHex("603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4"), nullptr,
         "f3eed1bdb5d2a03c064b5a7e3db181f8591ccb10d410ed26dc5ba74a31362870"
         "b6ed21b99ca6f4f9f153e7b1beafed1d23304b7a39f9f3ff067d8d8f9e24ecc7"},
        {CAESCipher::ModeCBC, kKey128, iv,
         "7649abac8119b246cee98e9b12e9197d5086cb9b507219ee95db113a917678b2"
         "73bed6b8e3c1743b7116e69e222295163ff1caa1681fac09120eca307586e1a7"},
    };
    for (const Case &c : cases) {
        const std::string enc = Encrypt(c.mode, c.key, c.iv, kPlain, kPlain.size());
        ASSERT_EQ(enc.size(), kPlain.size() + 16);
        EXPECT_EQ(Hex(enc.substr(0, kPlain.size())), c.cipher);
    }
    auto sinkOwner = std::make_unique<RecordingSink>();
    RecordingSink *sink = sinkOwner.get();
    CAESDecrypter dec(std::move(sinkOwner), kKey128.data());
    const std::string ecb = Encrypt(CAESCipher::ModeECB, kKey128, nullptr, kPlain, 64);
    ChainRun r = Feed(&dec, sink, ecb, ecb.size());
    EXPECT_EQ(r.endResult, 1);
    EXPECT_EQ(r.out, kPlain);
}

// The stream in any pieces is one chain over the whole data, as the
// cipher's padded operation on all of it at once; the decrypter undoes it
// in any pieces too.
TEST(AESEncoders, PiecesAndRoundTrips) {
    const uint8_t iv[16] = {9, 8, 7};
    for (size_t n : {0u, 1u, 15u, 16u, 17u, 4095u, 4096u, 4097u, 4111u, 4112u, 4113u, 8208u, 10000u}) {
        const std::string data = Pattern(n);
        for (int mode : {CAESCipher::ModeECB, CAESCipher::ModeCBC}) {
            CAESCipher reference;
            reference.Init(mode, CAESCipher::DirEncrypt, kKey128.data(), CAESCipher::Key128, iv);
            std::string expected(n / 16 * 16 + 16, 0);
            reference.EncryptPadded(reinterpret_cast<const uint8_t *>(data.data()), int(n),
                                    reinterpret_cast<uint8_t *>(expected.data()));
            for (size_t piece : {size_t(1), size_t(13), size_t(4096), n + 1})
                EXPECT_EQ(Encrypt(mode, kKey128, iv, data, piece), expected) << n << " " << piece;
            if (mode != CAESCipher::ModeECB) continue;
            for (size_t piece : {size_t(1), size_t(13), size_t(4112), expected.size() + 1}) {
                auto sinkOwner = std::make_unique<RecordingSink>();
                RecordingSink *sink = sinkOwner.get();
                CAESDecrypter dec(std::move(sinkOwner), kKey128.data());
                ChainRun r = Feed(&dec, sink, expected, piece);
                EXPECT_EQ(r.endResult, 1);
                EXPECT_EQ(r.out, data) << n << " " << piece;
            }
        }
    }
}

// 4096 bytes put at once are enciphered in Put and End adds a whole pad
// block; the decrypter given 4112 bytes passes 4096 on at once and keeps
// the last block for End.
TEST(AESEncoders, ChunksAndHeldBlock) {
    const std::string data = Pattern(4096);
    auto sinkOwner = std::make_unique<RecordingSink>();
    RecordingSink *sink = sinkOwner.get();
    CAESEncrypter enc(std::move(sinkOwner), CAESCipher::ModeECB, kKey128.data(), 16, nullptr);
    ChainRun r = Feed(&enc, sink, data, data.size());
    EXPECT_EQ(r.puts, (std::vector<int>{4096, 16}));

    auto plainOwner = std::make_unique<RecordingSink>();
    RecordingSink *plain = plainOwner.get();
    CAESDecrypter dec(std::move(plainOwner), kKey128.data());
    ASSERT_EQ(dec.Begin(), 1);
    EXPECT_EQ(dec.Begin(), 0);
    ASSERT_EQ(dec.Put(reinterpret_cast<const uint8_t *>(r.out.data()), 4112), 4112);
    EXPECT_EQ(plain->puts, (std::vector<int>{4096}));
    EXPECT_EQ(dec.End(), 1);
    EXPECT_EQ(plain->data, data);
    EXPECT_EQ(plain->ends, 1);

    // Nothing put: one pad block.
    auto emptyOwner = std::make_unique<RecordingSink>();
    RecordingSink *empty = emptyOwner.get();
    CAESEncrypter none(std::move(emptyOwner), CAESCipher::ModeCBC, kKey128.data(), 16, nullptr);
    EXPECT_EQ(Feed(&none, empty, "", 1).out.size(), 16u);
}

// A stream that is not whole blocks, or whose last block holds no valid
// pad, fails at End and passes none of its last bytes on; short takes of
// the next encoder and refused keys fail Put and End, and the state stays.
TEST(AESEncoders, Failures) {
    const std::string good = Encrypt(CAESCipher::ModeECB, kKey128, nullptr, Pattern(5000), 5000);
    CAESCipher raw;
    raw.Init(CAESCipher::ModeECB, CAESCipher::DirEncrypt, kKey128.data(), CAESCipher::Key128, nullptr);
    auto badPad = [&](uint8_t last) {
        std::string block(16, 'x');
        block[15] = char(last);
        raw.EncryptBlocks(reinterpret_cast<const uint8_t *>(block.data()), 16,
                          reinterpret_cast<uint8_t *>(block.data()));
        return good.substr(0, good.size() - 16) + block;
    };
    for (const std::string &stream : {good.substr(0, good.size() - 1), good.substr(0, 33), badPad(0), badPad(17),
                                      badPad(4) /* "x" before the 4 */}) {
        auto sinkOwner = std::make_unique<RecordingSink>();
        RecordingSink *sink = sinkOwner.get();
        CAESDecrypter dec(std::move(sinkOwner), kKey128.data());
        ChainRun r = Feed(&dec, sink, stream, 7);
        EXPECT_EQ(r.endResult, 0) << stream.size();
        EXPECT_EQ(dec.getError(), CAESDecrypter::ErrBadEnd);
        EXPECT_EQ(r.out.size(), stream.size() >= 4112 ? 4096u : 0u);
    }

    const std::string data = Pattern(3 * 4096);
    const auto *bytes = reinterpret_cast<const uint8_t *>(data.data());
    {  // The chunk completed from held bytes.
        CAESEncrypter enc(std::make_unique<RecordingSink>(0), CAESCipher::ModeCBC, kKey128.data(), 16, nullptr);
        enc.Begin();
        EXPECT_EQ(enc.Put(bytes, 10), 10);
        EXPECT_EQ(enc.Put(bytes, 8192), 0);
        EXPECT_EQ(enc.getError(), CAESEncrypter::ErrShortBuffered);
        EXPECT_EQ(enc.Put(bytes, 1), 0);
        EXPECT_EQ(enc.End(), 0);
    }
    {  // A chunk straight from the caller's data.
        CAESEncrypter enc(std::make_unique<RecordingSink>(1), CAESCipher::ModeCBC, kKey128.data(), 16, nullptr);
        enc.Begin();
        EXPECT_EQ(enc.Put(bytes, 10), 10);
        EXPECT_EQ(enc.Put(bytes, 8192), 0);
        EXPECT_EQ(enc.getError(), CAESEncrypter::ErrShortDirect);
    }
    {  // The pad block.
        CAESEncrypter enc(std::make_unique<RecordingSink>(0), CAESCipher::ModeECB, kKey128.data(), 16, nullptr);
        enc.Begin();
        EXPECT_EQ(enc.Put(bytes, 10), 10);
        EXPECT_EQ(enc.End(), 0);
        EXPECT_EQ(enc.getError(), CAESEncrypter::ErrShortEnd);
    }
    {  // Decrypter: the first chunk of a call, then a later one.
        const std::string cipher = Encrypt(CAESCipher::ModeECB, kKey128, nullptr, data, data.size());
        const auto *c = reinterpret_cast<const uint8_t *>(cipher.data());
        CAESDecrypter first(std::make_unique<RecordingSink>(0), kKey128.data());
        first.Begin();
        EXPECT_EQ(first.Put(c, int(cipher.size())), 0);
        EXPECT_EQ(first.getError(), CAESDecrypter::ErrShortFirst);
        CAESDecrypter later(std::make_unique<RecordingSink>(1), kKey128.data());
        later.Begin();
        EXPECT_EQ(later.Put(c, int(cipher.size())), 0);
        EXPECT_EQ(later.getError(), CAESDecrypter::ErrShortLater);
        EXPECT_EQ(later.End(), 0);
    }
    {  // A key the cipher cannot take: every chunk and End fail.
        const uint8_t shortKey[20] = {};
        CAESEncrypter enc(std::make_unique<RecordingSink>(), CAESCipher::ModeCBC, shortKey, 20, nullptr);
        enc.Begin();
        EXPECT_EQ(enc.Put(bytes, 10), 10);
        EXPECT_EQ(enc.Put(bytes, 4096), 0);
        EXPECT_EQ(enc.End(), 0);
        CAESEncrypter padOnly(std::make_unique<RecordingSink>(), CAESCipher::ModeECB, shortKey, 20, nullptr);
        padOnly.Begin();
        EXPECT_EQ(padOnly.End(), 0);
    }
    {  // Not started, no next encoder.
        CAESDecrypter dec(nullptr, kKey128.data());
        EXPECT_EQ(dec.Put(bytes, 16), 0);
        EXPECT_EQ(dec.End(), 0);
        dec.Begin();
        EXPECT_EQ(dec.End(), 0);
    }
}

// The writer's layout of an encrypted stream, the vector and then the CBC
// stream of the encrypter, is what the engine's decrypting reader takes.
TEST(AESEncoders, CbcStreamsReadBackThroughTheEngine) {
    const std::vector<uint8_t> key = FromHex("603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4");
    const uint8_t iv[16] = {0xA5, 1, 2, 3};
    for (size_t n : {0u, 15u, 4095u, 4096u, 4112u, 20000u}) {
        const std::string data = Pattern(n);
        const std::string stored =
            std::string(reinterpret_cast<const char *>(iv), 16) + Encrypt(CAESCipher::ModeCBC, key, iv, data, 1000);
        // AES-256 objects use the file key itself.
        std::unique_ptr<Stream> reader(
            new DecryptStream(MakeMemStream(stored), key.data(), DecryptStream::AlgAES256, 32, 7, 0));
        reader->rewind();
        EXPECT_EQ(ReadAll(reader.get()), data) << n;
    }
}
