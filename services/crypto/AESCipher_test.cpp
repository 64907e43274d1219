#include "crypto/AESCipher.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/Hex.h"

namespace {

using tavro::test::FromHex;
using Bytes = std::vector<uint8_t>;

Bytes Seq(int n, int start = 0) {
    Bytes out(n);
    for (int i = 0; i < n; ++i) out[i] = uint8_t(start + i);
    return out;
}

int KeyTypeFor(size_t keyBytes) { return keyBytes == 16 ? 0 : keyBytes == 24 ? 1 : 2; }

// NIST SP 800-38A, F.1 and F.2: the four-block example message.
const char *kSp800Plain = "6bc1bee22e409f96e93d7e117393172a"
                          "ae2d8a571e03ac9c9eb76fac45af8e51"
                          "30c81c46a35ce411e5fbc1191a0a52ef"
                          "f69f2445df4f9b17ad2b417be66c3710";
const char *kSp800Iv = "000102030405060708090a0b0c0d0e0f";

struct Vector {
    const char *name;
    int mode;
    const char *key;
    const char *iv;
    const char *plain;
    const char *cipher;
};

const Vector kVectors[] = {
    // FIPS 197, appendix C
    {"fips197-c1", 0, "000102030405060708090a0b0c0d0e0f", nullptr, "00112233445566778899aabbccddeeff",
     "69c4e0d86a7b0430d8cdb78070b4c55a"},
    {"fips197-c2", 0, "000102030405060708090a0b0c0d0e0f1011121314151617", nullptr, "00112233445566778899aabbccddeeff",
     "dda97ca4864cdfe06eaf70a0ec0d7191"},
    {"fips197-c3", 0, "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f", nullptr,
     "00112233445566778899aabbccddeeff", "8ea2b7ca516745bfeafc49904b496089"},
    // SP 800-38A F.1.1, F.2.1, F.2.5
    {"sp800-ecb128", 0, "2b7e151628aed2a6abf7158809cf4f3c", nullptr, kSp800Plain,
     "3ad77bb40d7a3660a89ecaf32466ef97f5d3d58503b9699de785895a96fdbaaf"
     "43b1cd7f598ece23881b00e3ed0306887b0c785e27e8ad3f8223207104725dd4"},
    {"sp800-cbc128", 1, "2b7e151628aed2a6abf7158809cf4f3c", kSp800Iv, kSp800Plain,
     "7649abac8119b246cee98e9b12e9197d5086cb9b507219ee95db113a917678b2"
     "73bed6b8e3c1743b7116e69e222295163ff1caa1681fac09120eca307586e1a7"},
    {"sp800-cbc256", 1, "603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4", kSp800Iv, kSp800Plain,
     "f58c4c04d6e5f1ba779eabfb5f7bfbd69cfc4e967edb808d679f777bc6702c7d"
     "39f23369a9d9bacfa530e26304231461b2eb05e2c39be9fcda6c19078c6a9d1b"},
};

TEST(AESCipher, KnownAnswersBothDirections) {
    for (const Vector &v : kVectors) {
        SCOPED_TRACE(v.name);
        Bytes key = FromHex(v.key), plain = FromHex(v.plain), cipher = FromHex(v.cipher);
        Bytes iv = v.iv ? FromHex(v.iv) : Bytes();
        const uint8_t *ivp = v.iv ? iv.data() : nullptr;
        const int n = int(plain.size());

        CAESCipher enc;
        ASSERT_EQ(0, enc.Init(v.mode, 0, key.data(), KeyTypeFor(key.size()), ivp));
        Bytes out(n);
        EXPECT_EQ(n, enc.EncryptBlocks(plain.data(), n, out.data()));
        EXPECT_EQ(cipher, out);

        CAESCipher dec;
        ASSERT_EQ(0, dec.Init(v.mode, 1, key.data(), KeyTypeFor(key.size()), ivp));
        EXPECT_EQ(n, dec.DecryptBlocks(cipher.data(), n, out.data()));
        EXPECT_EQ(plain, out);

        // In place, and split into single blocks: the chain carries over.
        ASSERT_EQ(0, dec.Init(v.mode, 1, key.data(), KeyTypeFor(key.size()), ivp));
        Bytes buf = cipher;
        for (int off = 0; off < n; off += 16) EXPECT_EQ(16, dec.DecryptBlocks(buf.data() + off, 16, buf.data() + off));
        EXPECT_EQ(plain, buf);

        ASSERT_EQ(0, enc.Init(v.mode, 0, key.data(), KeyTypeFor(key.size()), ivp));
        buf = plain;
        EXPECT_EQ(n, enc.EncryptBlocks(buf.data(), n, buf.data()));
        EXPECT_EQ(cipher, buf);
    }
}

TEST(AESCipher, CbcChainsAcrossCalls) {
    Bytes key = Seq(32, 7), iv = Seq(16, 99), plain = Seq(64 * 20, 3);
    for (int keyType = 0; keyType < 3; ++keyType) {
        SCOPED_TRACE(keyType);
        CAESCipher whole, split;
        ASSERT_EQ(0, whole.Init(1, 0, key.data(), keyType, iv.data()));
        ASSERT_EQ(0, split.Init(1, 0, key.data(), keyType, iv.data()));
        Bytes a(plain.size()), b(plain.size());
        whole.EncryptBlocks(plain.data(), int(plain.size()), a.data());
        for (size_t off = 0; off < plain.size(); off += 32) split.EncryptBlocks(plain.data() + off, 32, b.data() + off);
        EXPECT_EQ(a, b);

        // Many blocks at once in place (the parallel path) against split calls.
        CAESCipher dw, ds;
        ASSERT_EQ(0, dw.Init(1, 1, key.data(), keyType, iv.data()));
        ASSERT_EQ(0, ds.Init(1, 1, key.data(), keyType, iv.data()));
        Bytes c = a, d(a.size());
        EXPECT_EQ(int(c.size()), dw.DecryptBlocks(c.data(), int(c.size()), c.data()));
        for (size_t off = 0; off < a.size(); off += 32) ds.DecryptBlocks(a.data() + off, 32, d.data() + off);
        EXPECT_EQ(plain, c);
        EXPECT_EQ(plain, d);
    }
}

TEST(AESCipher, ResultCodes) {
    const Bytes key = Seq(32), iv = Seq(16);
    uint8_t in[32] = {}, out[48];

    CAESCipher fresh;  // never initialised
    EXPECT_EQ(-5, fresh.EncryptBlocks(in, 16, out));
    EXPECT_EQ(-5, fresh.DecryptBlocks(in, 16, out));
    EXPECT_EQ(-5, fresh.EncryptPadded(in, 16, out));
    EXPECT_EQ(-5, fresh.DecryptPadded(in, 16, out));

    struct InitCase {
        int mode, direction, keyType;
        bool key;
        int expect;
    } inits[] = {
        {2, 0, 0, true, -1}, {-1, 0, 0, true, -1}, {0, 2, 0, true, -2},  {1, -1, 0, true, -2},
        {0, 0, 3, true, -3}, {0, 0, -1, true, -3}, {0, 0, 0, false, -4}, {1, 1, 2, false, -4},
    };
    for (const InitCase &c : inits) {
        SCOPED_TRACE(testing::Message() << c.mode << "," << c.direction << "," << c.keyType);
        CAESCipher aes;
        ASSERT_EQ(0, aes.Init(0, 0, key.data(), 0, nullptr));
        EXPECT_EQ(c.expect, aes.Init(c.mode, c.direction, c.key ? key.data() : nullptr, c.keyType, iv.data()));
        // A failed set-up leaves the cipher unusable, even after a good one.
        EXPECT_EQ(-5, aes.EncryptBlocks(in, 16, out));
        EXPECT_EQ(-5, aes.DecryptBlocks(in, 16, out));
    }

    CAESCipher enc, dec;
    ASSERT_EQ(0, enc.Init(1, 0, key.data(), 0, iv.data()));
    ASSERT_EQ(0, dec.Init(1, 1, key.data(), 0, iv.data()));
    EXPECT_EQ(-6, enc.DecryptBlocks(in, 16, out));
    EXPECT_EQ(-6, enc.DecryptPadded(in, 16, out));
    EXPECT_EQ(-6, dec.EncryptBlocks(in, 16, out));
    EXPECT_EQ(-5, dec.EncryptPadded(in, 16, out));
    EXPECT_EQ(-7, dec.DecryptPadded(in, 20, out));
    EXPECT_EQ(-7, dec.DecryptPadded(in, 15, out));

    // Nothing to do.
    EXPECT_EQ(0, enc.EncryptBlocks(nullptr, 16, out));
    EXPECT_EQ(0, enc.EncryptBlocks(in, 0, out));
    EXPECT_EQ(0, enc.EncryptBlocks(in, -16, out));
    EXPECT_EQ(0, enc.EncryptBlocks(in, 15, out));
    EXPECT_EQ(0, enc.EncryptPadded(in, -1, out));
    EXPECT_EQ(0, enc.EncryptPadded(nullptr, 5, out));
    EXPECT_EQ(0, dec.DecryptBlocks(nullptr, 16, out));
    EXPECT_EQ(0, dec.DecryptBlocks(in, -1, out));
    EXPECT_EQ(0, dec.DecryptPadded(nullptr, 16, out));
    EXPECT_EQ(0, dec.DecryptPadded(in, 0, out));
}

TEST(AESCipher, BlocksIgnoreTrailingBytes) {
    const Bytes key = Seq(16);
    CAESCipher enc;
    ASSERT_EQ(0, enc.Init(0, 0, key.data(), 0, nullptr));
    Bytes in = Seq(20), out(20, 0xEE);
    EXPECT_EQ(16, enc.EncryptBlocks(in.data(), 20, out.data()));
    for (int i = 16; i < 20; ++i) EXPECT_EQ(0xEE, out[i]);
}

TEST(AESCipher, PaddedRoundTrip) {
    const Bytes key = Seq(32, 40), iv = Seq(16, 200);
    for (int mode = 0; mode < 2; ++mode) {
        for (int keyType = 0; keyType < 3; ++keyType) {
            for (int len = 0; len <= 49; ++len) {
                SCOPED_TRACE(testing::Message() << "mode " << mode << " key " << keyType << " len " << len);
                Bytes plain = Seq(len, 5), sealed(len / 16 * 16 + 16);
                CAESCipher enc, dec;
                ASSERT_EQ(0, enc.Init(mode, 0, key.data(), keyType, iv.data()));
                ASSERT_EQ(0, dec.Init(mode, 1, key.data(), keyType, iv.data()));
                ASSERT_EQ(len / 16 * 16 + 16, enc.EncryptPadded(len ? plain.data() : nullptr, len, sealed.data()));
                Bytes opened(sealed.size());
                ASSERT_EQ(len, dec.DecryptPadded(sealed.data(), int(sealed.size()), opened.data()));
                opened.resize(len);
                EXPECT_EQ(plain, opened);
                // In place too.
                ASSERT_EQ(len, dec.DecryptPadded(sealed.data(), int(sealed.size()), sealed.data()));
                sealed.resize(len);
                EXPECT_EQ(plain, sealed);
            }
        }
    }
}

TEST(AESCipher, PaddedLeavesTheChainAlone) {
    const Bytes key = Seq(16), iv = Seq(16, 50), plain = Seq(32);
    CAESCipher a, b;
    ASSERT_EQ(0, a.Init(1, 0, key.data(), 0, iv.data()));
    ASSERT_EQ(0, b.Init(1, 0, key.data(), 0, iv.data()));
    Bytes scratch(48), x(32), y(32);
    EXPECT_EQ(48, a.EncryptPadded(plain.data(), 32, scratch.data()));
    a.EncryptBlocks(plain.data(), 32, x.data());
    b.EncryptBlocks(plain.data(), 32, y.data());
    EXPECT_EQ(x, y);

    // A whole block of pad value 16 after 16 bytes of data.
    CAESCipher e, d;
    ASSERT_EQ(0, e.Init(0, 0, key.data(), 0, nullptr));
    ASSERT_EQ(0, d.Init(0, 1, key.data(), 0, nullptr));
    Bytes sealed(32), block(16);
    ASSERT_EQ(32, e.EncryptPadded(plain.data(), 16, sealed.data()));
    ASSERT_EQ(16, d.DecryptBlocks(sealed.data() + 16, 16, block.data()));
    EXPECT_EQ(Bytes(16, 16), block);
}

// Final blocks whose plain text carries bad pad bytes.
TEST(AESCipher, BadPaddingIsRejected) {
    const Bytes key = Seq(16), iv = Seq(16, 9);
    struct Case {
        const char *name;
        Bytes last;
    };
    Bytes differ(16, 4);
    differ[13] = 5;
    Bytes seventeen(16, 17);
    Bytes zero = Seq(16);
    zero[15] = 0;
    const Case cases[] = {{"zero", zero}, {"seventeen", seventeen}, {"differ", differ}};
    for (int mode = 0; mode < 2; ++mode) {
        for (const Case &c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << " mode " << mode);
            Bytes plain = Seq(16, 100);
            plain.insert(plain.end(), c.last.begin(), c.last.end());
            CAESCipher enc, dec;
            ASSERT_EQ(0, enc.Init(mode, 0, key.data(), 0, iv.data()));
            ASSERT_EQ(0, dec.Init(mode, 1, key.data(), 0, iv.data()));
            Bytes sealed(32), out(32, 0xEE);
            ASSERT_EQ(32, enc.EncryptBlocks(plain.data(), 32, sealed.data()));
            EXPECT_EQ(-7, dec.DecryptPadded(sealed.data(), 32, out.data()));
            // The blocks before the last are written anyway; the last is not.
            EXPECT_EQ(Bytes(plain.begin(), plain.begin() + 16), Bytes(out.begin(), out.begin() + 16));
            EXPECT_EQ(Bytes(16, 0xEE), Bytes(out.begin() + 16, out.end()));
            // The chain was not moved, so the blocks themselves still decipher.
            EXPECT_EQ(32, dec.DecryptBlocks(sealed.data(), 32, out.data()));
            EXPECT_EQ(plain, out);
        }
    }
}

}  // namespace
