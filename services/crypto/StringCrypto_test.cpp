#include "crypto/StringCrypto.h"

#include <cryptopp/des.h>
#include <cryptopp/filters.h>
#include <cryptopp/hex.h>
#include <cryptopp/modes.h>
#include <cryptopp/osrng.h>
#include <cryptopp/queue.h>
#include <cryptopp/rsa.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

struct Freer {
    void operator()(void *p) const { std::free(p); }
};
using OwnedBytes = std::unique_ptr<uint8_t, Freer>;

TEST(StringCrypto, Base64LinesOf72) {
    EXPECT_EQ("", Base64EncodeString(""));
    EXPECT_EQ("", Base64EncodeString(nullptr));
    EXPECT_EQ("YWJj", Base64EncodeString("abc"));
    const std::string b54 = Base64EncodeString(std::string(54, 'x').c_str());
    EXPECT_EQ(72u, b54.size());
    EXPECT_EQ(std::string::npos, b54.find('\n'));
    const std::string b55 = Base64EncodeString(std::string(55, 'x').c_str());
    ASSERT_GT(b55.size(), 73u);
    EXPECT_EQ('\n', b55[72]);
    EXPECT_EQ(std::string::npos, b55.find('\n', 73));
    EXPECT_NE('\n', b55.back());
}

TEST(StringCrypto, HexBothWays) {
    const struct {
        const char *text;
        int32_t count;
        Bytes bytes;
    } cases[] = {{"0x0A0b", 2, {0x0A, 0x0B}}, {"AB CD", 2, {0xAB, 0xCD}}, {"ABC", -2, {}}, {"AG", -1, {}}, {"", 0, {}}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        int32_t count = 99;
        OwnedBytes p(HexToBytes(c.text, &count));
        EXPECT_EQ(c.count, count);
        EXPECT_EQ(c.bytes, c.count > 0 ? Bytes(p.get(), p.get() + count) : Bytes());
    }
    const Bytes all = {0x00, 0x7F, 0x80, 0xFF, 0x12};
    std::unique_ptr<char, Freer> hex(BytesToHex(all.data(), int32_t(all.size())));
    EXPECT_STREQ("007F80FF12", hex.get());
    int32_t count = 0;
    OwnedBytes back(HexToBytes(hex.get(), &count));
    EXPECT_EQ(all, Bytes(back.get(), back.get() + count));
}

TEST(StringCrypto, TripleDesUnderAPassPhrase) {
    uint8_t key[32];
    ASSERT_EQ(key, DeriveTripleDesKey(key, "phrase"));
    EXPECT_EQ(nullptr, DeriveTripleDesKey(key, nullptr));

    // The buffer functions are DES-EDE3 in ECB mode with zero fill.
    const char text[] = "eleven char";
    int32_t sealedCount = 0;
    OwnedBytes sealed(TripleDesEncrypt(reinterpret_cast<const uint8_t *>(text), 11, key, &sealedCount));
    ASSERT_EQ(16, sealedCount);
    uint8_t padded[16] = {};
    std::memcpy(padded, text, 11);
    Bytes expect(16);
    CryptoPP::ECB_Mode<CryptoPP::DES_EDE3>::Encryption reference(key, 24);
    reference.ProcessData(expect.data(), padded, 16);
    EXPECT_EQ(expect, Bytes(sealed.get(), sealed.get() + 16));
    int32_t plainCount = 0;
    OwnedBytes plain(TripleDesDecrypt(sealed.get(), 16, key, &plainCount));
    EXPECT_EQ(16, plainCount);
    EXPECT_STREQ(text, reinterpret_cast<const char *>(plain.get()));
    EXPECT_EQ(nullptr, TripleDesEncrypt(padded, 0, key, &plainCount));
    EXPECT_EQ(nullptr, TripleDesDecrypt(padded, 16, nullptr, &plainCount));

    EXPECT_EQ(16u, EncryptToHexString("12345678", "pw").size());
    const std::string hex = EncryptToHexString("123456789", "pw");
    EXPECT_EQ(32u, hex.size());
    EXPECT_EQ("123456789", DecryptHexString(hex.c_str(), "pw"));
    EXPECT_NE("123456789", DecryptHexString(hex.c_str(), "other"));
    EXPECT_EQ("", DecryptHexString("not hex", "pw"));
    EXPECT_EQ("", DecryptHexString(hex.c_str(), nullptr));
}

TEST(StringCrypto, RsaToHexUnderAnX509Key) {
    CryptoPP::AutoSeededRandomPool rng;
    CryptoPP::RSA::PrivateKey priv;
    priv.GenerateRandomWithKeySize(rng, 1024);
    CryptoPP::RSA::PublicKey pub(priv);
    std::string keyHex;
    CryptoPP::HexEncoder encoder(new CryptoPP::StringSink(keyHex));
    pub.DEREncode(encoder);
    encoder.MessageEnd();

    const std::string a = RsaEncryptToHex("secret text", keyHex.c_str(), nullptr);
    const std::string b = RsaEncryptToHex("secret text", keyHex.c_str(), "extra seed");
    ASSERT_EQ(256u, a.size());  // twice the 128-byte modulus
    EXPECT_EQ(a.size(), b.size());
    EXPECT_NE(a, b);
    CryptoPP::RSAES_PKCS1v15_Decryptor decryptor(priv);
    for (const std::string &hex : {a, b}) {
        int32_t count = 0;
        OwnedBytes cipher(HexToBytes(hex.c_str(), &count));
        std::string plain(decryptor.MaxPlaintextLength(size_t(count)), '\0');
        const auto result = decryptor.Decrypt(rng, cipher.get(), size_t(count), reinterpret_cast<uint8_t *>(&plain[0]));
        ASSERT_TRUE(result.isValidCoding);
        plain.resize(result.messageLength);
        EXPECT_EQ("secret text", plain);
    }
    EXPECT_EQ("", RsaEncryptToHex("x", "zz", nullptr));
    EXPECT_EQ("", RsaEncryptToHex("x", "3000", nullptr));
    EXPECT_EQ("", RsaEncryptToHex("x", nullptr, nullptr));
    EXPECT_EQ("", RsaEncryptToHex(std::string(118, 'a').c_str(), keyHex.c_str(), nullptr));  // over 128 - 11
    EXPECT_EQ(256u, RsaEncryptToHex(std::string(117, 'a').c_str(), keyHex.c_str(), nullptr).size());
}

}  // namespace
