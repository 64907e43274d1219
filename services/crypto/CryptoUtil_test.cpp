#include "crypto/CryptoUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "support/Hex.h"

namespace {

using tavro::test::FromHex;
using Bytes = std::vector<uint8_t>;

Bytes Rc4(const Bytes &key, const Bytes &in) {
    EncRc4State st;
    EncRc4SetKey(&st, key.data(), int32_t(key.size()));
    Bytes out(in.size());
    EncRc4Crypt(&st, out.data(), in.data(), int32_t(in.size()));
    return out;
}

Bytes Text(const char *s) { return Bytes(s, s + std::strlen(s)); }

TEST(EncRc4, KnownVectors) {
    EXPECT_EQ(FromHex("bbf316e8d940af0ad3"), Rc4(Text("Key"), Text("Plaintext")));
    EXPECT_EQ(FromHex("1021bf0420"), Rc4(Text("Wiki"), Text("pedia")));
    EXPECT_EQ(FromHex("45a01f645fc35b383552544b9bf5"), Rc4(Text("Secret"), Text("Attack at dawn")));
    // RFC 6229, 40-bit key 0x0102030405: keystream at offsets 0 and 240.
    Bytes stream = Rc4(FromHex("0102030405"), Bytes(256, 0));
    EXPECT_EQ(FromHex("b2396305f03dc027ccc3524a0a1118a8"), Bytes(stream.begin(), stream.begin() + 16));
    EXPECT_EQ(FromHex("28cb1132c96ce286421dcaadb8b69eae"), Bytes(stream.begin() + 240, stream.end()));
}

TEST(EncRc4, SplitCallsAndInPlaceContinueOneKeystream) {
    const Bytes key = Text("split key"), plain(1000, 0x5A);
    const Bytes whole = Rc4(key, plain);
    EncRc4State st;
    EncRc4SetKey(&st, key.data(), int32_t(key.size()));
    EXPECT_EQ(0, st.x);
    EXPECT_EQ(0, st.y);
    Bytes buf = plain;
    EncRc4Crypt(&st, buf.data(), buf.data(), 1);
    EncRc4Crypt(&st, buf.data() + 1, buf.data() + 1, 0);
    EncRc4Crypt(&st, buf.data() + 1, buf.data() + 1, 600);
    EncRc4Crypt(&st, buf.data() + 601, buf.data() + 601, 399);
    EXPECT_EQ(whole, buf);
}

TEST(EncRc4, LongKeyUsesItsFirst256Bytes) {
    Bytes longKey(300);
    for (size_t i = 0; i < longKey.size(); ++i) longKey[i] = uint8_t(i * 7 + 1);
    const Bytes cut(longKey.begin(), longKey.begin() + 256), plain(64, 1);
    EXPECT_EQ(Rc4(cut, plain), Rc4(longKey, plain));
}

TEST(EncRandomId, FillsSixteenFreshBytes) {
    uint8_t a[17], b[17];
    a[16] = b[16] = 0xC3;
    EXPECT_EQ(0, EncRandomId(a));
    EXPECT_EQ(0, EncRandomId(b));
    EXPECT_NE(0, std::memcmp(a, b, 16));
    EXPECT_EQ(0xC3, a[16]);  // exactly 16 bytes
}

// Owns a buffer from malloc.
struct Freer {
    void operator()(void *p) const { std::free(p); }
};
template <class T>
using Owned = std::unique_ptr<T, Freer>;

EncMd5Context Md5Start() { return {{0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476}, 0, {}, 0}; }
EncSha1Context Sha1Start() { return {{0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0}, 0, {}, 0}; }

template <class Ctx, class Up, class Fin>
Bytes DigestIn(Ctx ctx, const Bytes &data, const std::vector<size_t> &pieces, Up up, Fin fin, size_t size) {
    size_t at = 0;
    for (size_t n : pieces) {
        n = std::min(n, data.size() - at);
        up(&ctx, data.data() + at, int32_t(n));
        at += n;
    }
    up(&ctx, data.data() + at, int32_t(data.size() - at));
    Bytes out(size);
    fin(out.data(), &ctx);
    return out;
}

Bytes Md5(const Bytes &data, const std::vector<size_t> &pieces = {}) {
    return DigestIn(Md5Start(), data, pieces, EncMd5Update, EncMd5Final, 16);
}
Bytes Sha1(const Bytes &data, const std::vector<size_t> &pieces = {}) {
    return DigestIn(Sha1Start(), data, pieces, EncSha1Update, EncSha1Final, 20);
}

TEST(EncDigests, KnownAnswersAndSplitUpdates) {
    EXPECT_EQ(FromHex("900150983cd24fb0d6963f7d28e17f72"), Md5(Text("abc")));
    EXPECT_EQ(FromHex("d41d8cd98f00b204e9800998ecf8427e"), Md5({}));
    EXPECT_EQ(FromHex("a9993e364706816aba3e25717850c26c9cd0d89d"), Sha1(Text("abc")));
    EXPECT_EQ(FromHex("84983e441c3bd26ebaae4aa1f95129e5e54670f1"),
              Sha1(Text("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq")));
    // Lengths around the padding boundary and the block size, fed whole and
    // in odd pieces (a full buffer waits for the next call).
    for (size_t len : {55, 56, 63, 64, 65, 128, 1000}) {
        SCOPED_TRACE(len);
        Bytes data(len);
        for (size_t i = 0; i < len; ++i) data[i] = uint8_t(i * 31 + 7);
        const Bytes md5 = Md5(data), sha1 = Sha1(data);
        EXPECT_EQ(md5, Md5(data, {1, 63, 64}));
        EXPECT_EQ(sha1, Sha1(data, {64, 0, 7}));
        EXPECT_EQ(md5, Md5(data, {std::min<size_t>(len, 64)}));
    }
    // 64 bytes leave the buffer full; null data only compresses it.
    EncMd5Context ctx = Md5Start();
    const Bytes block(64, 'a');
    EncMd5Update(&ctx, block.data(), 64);
    EXPECT_EQ(64, ctx.fill);
    EXPECT_EQ(0u, ctx.blocks);
    EncMd5Update(&ctx, nullptr, 5);
    EXPECT_EQ(0, ctx.fill);
    EXPECT_EQ(1u, ctx.blocks);
    Bytes d(16);
    EncMd5Final(d.data(), &ctx);
    EXPECT_EQ(Md5(block), d);
    EXPECT_EQ(FromHex("014842d480b571495a4a0363793f7367"), d);
}

std::string Base64(const Bytes &b) {
    Owned<char> t(EncBase64Encode(b.data(), int32_t(b.size())));
    return t.get();
}

Bytes Unbase64(const char *text) {
    int32_t n = -1;
    Owned<uint8_t> p(EncBase64Decode(text, &n));
    return Bytes(p.get(), p.get() + n);
}

TEST(EncBase64, EncodesAndDecodesLeniently) {
    const struct {
        const char *plain, *text;
    } cases[] = {{"", ""},        {"f", "Zg=="},        {"fo", "Zm8="},
                 {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {"foobar", "Zm9vYmFy"}};
    for (const auto &c : cases) {
        EXPECT_EQ(c.text, Base64(Text(c.plain)));
        EXPECT_EQ(Text(c.plain), Unbase64(c.text));
    }
    const Bytes all = [] {
        Bytes b(256);
        for (int i = 0; i < 256; ++i) b[i] = uint8_t(i);
        return b;
    }();
    const std::string text = Base64(all);
    EXPECT_EQ(std::string::npos, text.find('\n'));
    EXPECT_EQ(all, Unbase64(text.c_str()));
    // Missing pad, line breaks, high bytes and punctuation change nothing.
    EXPECT_EQ(Text("foob"), Unbase64("Zm9vYg"));
    EXPECT_EQ(Text("foobar"), Unbase64("Zm9v\r\nYm\xC3\xA9"
                                       "Fy"));
    EXPECT_EQ(Text("foob"), Unbase64("Zm9v.Yg=\x80="));
    EXPECT_EQ(Text("foo"), Unbase64("Zm9vY"));  // a dangling character writes nothing

    uint8_t out[4] = {0, 0, 0, 0xEE};
    EXPECT_EQ(3, EncBase64DecodeTo("Zm9vYmFy", out, 3));
    EXPECT_EQ(Text("foo"), Bytes(out, out + 3));
    EXPECT_EQ(0xEE, out[3]);
}

TEST(EncHex, EncodesAndDecodesWithTheErrorCodes) {
    Owned<char> hex(EncBytesToHex(FromHex("00ab7f10").data(), 4));
    EXPECT_STREQ("00AB7F10", hex.get());
    Owned<char> none(EncBytesToHex(nullptr, 0));
    EXPECT_STREQ("", none.get());

    const struct {
        const char *text;
        int32_t length;
        const char *bytes;
    } cases[] = {
        {"0x", 0, ""},
        {"", 0, ""},
        {"   ", 0, ""},
        {"abc", -2, ""},
        {"abg0", -1, ""},
        {" 0XaB", 1, "ab"},
        {"0a 0b\n0c", 3, "0a0b0c"},
        {"a b", 1, "ab"},
        {"\t0x0A0b", 2, "0a0b"},
        {"0x0x12", -1, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        int32_t length = 99;
        Owned<uint8_t> p(EncHexToBytes(c.text, &length));
        EXPECT_EQ(c.length, length);
        if (c.length > 0) {
            ASSERT_TRUE(p);
            EXPECT_EQ(FromHex(c.bytes), Bytes(p.get(), p.get() + length));
        } else {
            EXPECT_FALSE(p);
        }
    }
}

TEST(EncDeriveKey, PaddedAndPlainDerivations) {
    Bytes secret(40);
    for (size_t i = 0; i < secret.size(); ++i) secret[i] = uint8_t(i + 1);
    uint8_t a[16], b[16], c[16];
    EncDeriveKeyPadded(secret.data(), 40, a);
    EncDeriveKeyPadded(secret.data(), 32, b);
    EXPECT_EQ(0, std::memcmp(a, b, 16));
    EncDeriveKeyPadded(secret.data(), 31, c);
    EXPECT_NE(0, std::memcmp(a, c, 16));

    // The plain derivation: MD5, then five more rounds of it.
    uint8_t key[16];
    EncDeriveKey(Text("abc").data(), 3, key);
    Bytes expect = Md5(Text("abc"));
    for (int i = 0; i < 5; ++i) expect = Md5(expect);
    EXPECT_EQ(expect, Bytes(key, key + 16));

    // The padded derivation over a short secret: secret, then the pad.
    uint8_t pad[tavro::kKeyPadSize];
    tavro::GetKeyDerivationPad(pad);
    Bytes padded = Text("id");
    padded.insert(padded.end(), pad, pad + 30);
    expect = Md5(padded);
    for (int i = 0; i < 50; ++i) expect = Md5(expect);
    EncDeriveKeyPadded(Text("id").data(), 2, key);
    EXPECT_EQ(expect, Bytes(key, key + 16));

    // Another pad is a setting; putting the default back restores the key.
    uint8_t other[tavro::kKeyPadSize] = {1, 2, 3};
    tavro::SetKeyDerivationPad(other);
    EncDeriveKeyPadded(Text("id").data(), 2, c);
    EXPECT_NE(0, std::memcmp(key, c, 16));
    tavro::SetKeyDerivationPad(nullptr);
    EncDeriveKeyPadded(Text("id").data(), 2, c);
    EXPECT_EQ(0, std::memcmp(key, c, 16));
}

TEST(EncRandomId, HexFormAndAlloc) {
    char hex[kEncRandomIdHexSize + 1];
    hex[kEncRandomIdHexSize] = 'Z';
    EXPECT_EQ(0, EncRandomIdHex(hex));
    EXPECT_EQ(32u, std::strlen(hex));
    EXPECT_EQ(std::string::npos, std::string(hex).find_first_not_of("0123456789ABCDEF"));
    EXPECT_EQ('Z', hex[kEncRandomIdHexSize]);
    EXPECT_EQ(nullptr, EncAlloc(0));
    Owned<void> p(EncAlloc(10));
    EXPECT_TRUE(p);
    EXPECT_EXIT(EncAlloc(-1), testing::ExitedWithCode(1), "Invalid memory allocation size");
}

using AesFn = uint8_t *(*)(const uint8_t *, const uint8_t *, int32_t, int32_t *);

TEST(EncAesBuffers, PaddedRoundTripsAndCodes) {
    const Bytes key = FromHex("000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f");
    const struct {
        AesFn enc, dec;
    } pairs[] = {{EncAes128Encrypt, EncAes128Decrypt}, {EncAes256Encrypt, EncAes256Decrypt}};
    for (const auto &p : pairs) {
        for (int32_t len : {0, 1, 15, 16, 17, 100}) {
            SCOPED_TRACE(len);
            Bytes plain(size_t(len) + 1, 0x41);  // never an empty vector's null data
            int32_t sealedLength = 0;
            Owned<uint8_t> sealed(p.enc(key.data(), plain.data(), len, &sealedLength));
            EXPECT_EQ(len / 16 * 16 + 16, sealedLength);
            int32_t openedLength = 0;
            Owned<uint8_t> opened(p.dec(key.data(), sealed.get(), sealedLength, &openedLength));
            ASSERT_EQ(len, openedLength);
            EXPECT_EQ(0, std::memcmp(opened.get(), plain.data(), size_t(len)));
        }
        int32_t n = 0;
        Owned<uint8_t> a(p.enc(nullptr, key.data(), 16, &n));
        EXPECT_EQ(-5, n);
        Owned<uint8_t> b(p.dec(nullptr, key.data(), 16, &n));
        EXPECT_EQ(-5, n);
        Owned<uint8_t> c(p.dec(key.data(), key.data(), 20, &n));
        EXPECT_EQ(-7, n);
        Owned<uint8_t> d(p.dec(key.data(), key.data(), 0, &n));
        EXPECT_EQ(0, n);
        EXPECT_FALSE(d);
        Owned<uint8_t> e(p.enc(key.data(), nullptr, 5, &n));
        EXPECT_EQ(0, n);
    }
    // FIPS-197 C.1 through the one-call function: the first block is the
    // ECB cipher text, the second the full pad block.
    int32_t n = 0;
    Owned<uint8_t> known(EncAes128Encrypt(key.data(), FromHex("00112233445566778899aabbccddeeff").data(), 16, &n));
    ASSERT_EQ(32, n);
    EXPECT_EQ(FromHex("69c4e0d86a7b0430d8cdb78070b4c55a"), Bytes(known.get(), known.get() + 16));
    // A last block whose pad bytes are wrong.
    Bytes bad(16, 0);
    Owned<uint8_t> sealedBad(EncAes256Encrypt(key.data(), bad.data(), 16, &n));
    Bytes cut(sealedBad.get(), sealedBad.get() + 16);  // its last byte deciphers to 0
    Owned<uint8_t> opened(EncAes256Decrypt(key.data(), cut.data(), 16, &n));
    EXPECT_EQ(-7, n);
}

}  // namespace
