#include "core/CryptPrimitives.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "support/Hex.h"

namespace {

using tavro::test::FromHex;
using tavro::test::Hex;
using Bytes = std::vector<uint8_t>;

typedef void (*DigestFn)(const uint8_t *, int, uint8_t *);

std::string DigestHex(DigestFn fn, size_t size, const std::string &msg) {
    uint8_t out[64];
    fn(reinterpret_cast<const uint8_t *>(msg.data()), int(msg.size()), out);
    return Hex(out, size);
}

struct DigestCase {
    const char *name;
    DigestFn fn;
    size_t size;
    std::string msg;
    const char *expect;
};

const std::string k448 = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq";
const std::string k896 =
    "abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrstnopqrstu";

TEST(Digests, PublishedVectorsAndPaddingBoundaries) {
    const DigestCase cases[] = {
        // RFC 1321, A.5
        {"md5", MD5Digest, 16, "", "d41d8cd98f00b204e9800998ecf8427e"},
        {"md5", MD5Digest, 16, "a", "0cc175b9c0f1b6a831c399e269772661"},
        {"md5", MD5Digest, 16, "abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"md5", MD5Digest, 16, "message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"md5", MD5Digest, 16, "abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"md5", MD5Digest, 16, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"md5", MD5Digest, 16, "12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
        // FIPS 180-4 examples (one block, two blocks, empty)
        {"sha256", ComputeSHA256, 32, "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"sha256", ComputeSHA256, 32, k448, "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {"sha256", ComputeSHA256, 32, "", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"sha384", ComputeSHA384, 48, "abc",
         "cb00753f45a35e8bb5a03d699ac65007272c32ab0eded1631a8b605a43ff5bed8086072ba1e7cc2358baeca134c825a7"},
        {"sha384", ComputeSHA384, 48, k896,
         "09330c33f71147e83d192fc782cd1b4753111b173b3b05d22fa08086e3b0f712fcc7c71a557e2db966c3e9fa91746039"},
        {"sha384", ComputeSHA384, 48, "",
         "38b060a751ac96384cd9327eb1b1e36a21fdb71114be07434c0cc7bf63f6e1da274edebfe76f65fbd51ad2f14898b95b"},
        {"sha512", ComputeSHA512, 64, "abc",
         "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a2192992a274fc1a836ba3c23a3feebbd"
         "454d4423643ce80e2a9ac94fa54ca49f"},
        {"sha512", ComputeSHA512, 64, k896,
         "8e959b75dae313da8cf4f72814fc143f8f7779c6eb9f7fa17299aeadb6889018501d289e4900f7e4331b99dec4b5433a"
         "c7d329eeb6dd26545e96e55b874be909"},
        {"sha512", ComputeSHA512, 64, "",
         "cf83e1357eefb8bdf1542850d66d8007d620e4050b5715dc83f4a921d36ce9ce47d0d13c5d85f2b0ff8318d2877eec2f"
         "63b931bd47417a81a538327af927da3e"},
        // Around the padding boundaries: 55, 56 and 64 bytes of "a" (and 111, 112, 128 for the
        // 128-byte blocks of SHA-384/512).
        {"md5", MD5Digest, 16, std::string(55, 'a'), "ef1772b6dff9a122358552954ad0df65"},
        {"md5", MD5Digest, 16, std::string(56, 'a'), "3b0c8ac703f828b04c6c197006d17218"},
        {"md5", MD5Digest, 16, std::string(64, 'a'), "014842d480b571495a4a0363793f7367"},
        {"sha256", ComputeSHA256, 32, std::string(55, 'a'),
         "9f4390f8d30c2dd92ec9f095b65e2b9ae9b0a925a5258e241c9f1e910f734318"},
        {"sha256", ComputeSHA256, 32, std::string(56, 'a'),
         "b35439a4ac6f0948b6d6f9e3c6af0f5f590ce20f1bde7090ef7970686ec6738a"},
        {"sha256", ComputeSHA256, 32, std::string(64, 'a'),
         "ffe054fe7ae0cb6dc65c3af9b61d5209f439851db43d0ba5997337df154668eb"},
        {"sha384", ComputeSHA384, 48, std::string(111, 'a'),
         "3c37955051cb5c3026f94d551d5b5e2ac38d572ae4e07172085fed81f8466b8f90dc23a8ffcdea0b8d8e58e8fdacc80a"},
        {"sha384", ComputeSHA384, 48, std::string(112, 'a'),
         "187d4e07cb306103c69967bf544d0dfbe9042577599c73c330abc0cb64c61236d5ed565ee19119d8c31779a38f791fcd"},
        {"sha512", ComputeSHA512, 64, std::string(128, 'a'),
         "b73d1929aa615934e61a871596b3f3b33359f42b8175602e89f7e06e5f658a243667807ed300314b95cacdd579f3e33a"
         "bdfbe351909519a846d465c59582f321"},
        // FIPS 180-2 appendix B.3: one million "a"
        {"sha256", ComputeSHA256, 32, std::string(1000000, 'a'),
         "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const DigestCase &c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << " of " << c.msg.size() << " bytes");
        EXPECT_EQ(c.expect, DigestHex(c.fn, c.size, c.msg));
    }
}

TEST(Digests, OutputMayOverlapInputAndBadLengthsDigestNothing) {
    struct {
        DigestFn fn;
        size_t size;
    } fns[] = {{MD5Digest, 16}, {ComputeSHA256, 32}, {ComputeSHA384, 48}, {ComputeSHA512, 64}};
    for (auto &f : fns) {
        std::string msg(100, 'q');
        const std::string expect = DigestHex(f.fn, f.size, msg);
        Bytes buf(msg.begin(), msg.end());
        f.fn(buf.data(), int(buf.size()), buf.data());
        EXPECT_EQ(expect, Hex(buf.data(), f.size));

        uint8_t a[64], b[64];
        f.fn(buf.data(), -5, a);
        f.fn(nullptr, 0, b);
        EXPECT_EQ(DigestHex(f.fn, f.size, ""), Hex(a, f.size));
        EXPECT_EQ(DigestHex(f.fn, f.size, ""), Hex(b, f.size));
    }
}

TEST(Rc4Primitives, ByteAndBufferFormsAgree) {
    const uint8_t key[] = {1, 2, 3, 4, 5};
    // RFC 6229, 40-bit key, keystream at offset 0
    const Bytes expect = FromHex("b2396305f03dc027ccc3524a0a1118a8");

    uint8_t perm[256];
    Rc4Init(key, 5, perm);
    uint8_t x = 0, y = 0;
    Bytes bytewise;
    for (int i = 0; i < 16; ++i) bytewise.push_back(Rc4CryptByte(perm, &x, &y, 0));
    EXPECT_EQ(expect, bytewise);

    tavro::Rc4State st;
    Rc4Init(key, 5, st.perm);
    st.x = st.y = 0;
    Bytes buf(16, 0);
    Rc4CryptBuffer(&st, buf.data(), buf.data(), 7);
    Rc4CryptBuffer(&st, buf.data() + 7, buf.data() + 7, 9);
    EXPECT_EQ(expect, buf);
    // The two forms leave the same state behind.
    EXPECT_EQ(x, st.x);
    EXPECT_EQ(y, st.y);
    EXPECT_EQ(0, std::memcmp(perm, st.perm, 256));
}

const char *kSp800Plain = "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51"
                          "30c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710";

TEST(AesSteps, MatchSp800Vectors) {
    // NIST SP 800-38A F.2.1, in two calls chained through the caller's value.
    const Bytes key128 = FromHex("2b7e151628aed2a6abf7158809cf4f3c"), plain = FromHex(kSp800Plain);
    const Bytes cipher128 = FromHex("7649abac8119b246cee98e9b12e9197d5086cb9b507219ee95db113a917678b2"
                                    "73bed6b8e3c1743b7116e69e222295163ff1caa1681fac09120eca307586e1a7");
    Bytes chain = FromHex("000102030405060708090a0b0c0d0e0f"), out(64);
    EXPECT_EQ(16, tavro::Aes128CbcEncrypt(key128.data(), chain.data(), plain.data(), 16, out.data()));
    EXPECT_EQ(48, tavro::Aes128CbcEncrypt(key128.data(), chain.data(), plain.data() + 16, 50, out.data() + 16));
    EXPECT_EQ(cipher128, out);
    EXPECT_EQ(Bytes(cipher128.end() - 16, cipher128.end()), chain);

    // F.2.6, in place.
    const Bytes key256 = FromHex("603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4");
    Bytes buf = FromHex("f58c4c04d6e5f1ba779eabfb5f7bfbd69cfc4e967edb808d679f777bc6702c7d"
                        "39f23369a9d9bacfa530e26304231461b2eb05e2c39be9fcda6c19078c6a9d1b");
    const Bytes lastIn(buf.end() - 16, buf.end());
    chain = FromHex("000102030405060708090a0b0c0d0e0f");
    EXPECT_EQ(32, tavro::Aes256CbcDecrypt(key256.data(), chain.data(), buf.data(), 32, buf.data()));
    EXPECT_EQ(32, tavro::Aes256CbcDecrypt(key256.data(), chain.data(), buf.data() + 32, 32, buf.data() + 32));
    EXPECT_EQ(plain, buf);
    EXPECT_EQ(lastIn, chain);
    EXPECT_EQ(0, tavro::Aes256CbcDecrypt(key256.data(), chain.data(), buf.data(), 15, buf.data()));
}

}  // namespace
