#include "crypto/SeedCipher.h"

#include <cryptopp/seed.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

Bytes Hex(const std::string &s) {
    Bytes out;
    for (size_t i = 0; i + 1 < s.size(); i += 2) out.push_back(uint8_t(std::stoi(s.substr(i, 2), nullptr, 16)));
    return out;
}

Bytes Random(size_t n, std::mt19937 &rng) {
    Bytes b(n);
    for (auto &v : b) v = uint8_t(rng());
    return b;
}

// The round function and the S-box tables through the 128-bit schedule:
// RFC 4269's vectors, then random keys and blocks against Crypto++'s SEED.
TEST(Seed, RoundFunctionMatchesSeed128) {
    const struct {
        const char *key, *plain, *cipher;
    } vectors[] = {
        {"00000000000000000000000000000000", "000102030405060708090A0B0C0D0E0F", "5EBAC6E0054E166819AFF1CC6D346CDB"},
        {"000102030405060708090A0B0C0D0E0F", "00000000000000000000000000000000", "C11F22F20140505084483597E4370F43"},
        {"4706480851E61BE85D74BFB3FD956185", "83A2F8A288641FB9A4E9A5CC2F131C7D", "EE54D13EBCAE706D226BC3142CD40D4A"},
        {"28DBC3BC49FFD87DCFA509B11D422BE7", "B41E6BE2EBA84A148E2EED84593C5EC7", "9B9B7BFCD1813CB95D0B3618F40F5122"},
    };
    for (const auto &v : vectors) {
        uint32_t rk[2 * tavro::kSeed128Rounds];
        tavro::SeedKeySchedule128(rk, Hex(v.key).data());
        Bytes block = Hex(v.plain);
        tavro::SeedCryptBlock(block.data(), rk, tavro::kSeed128Rounds, false);
        EXPECT_EQ(Hex(v.cipher), block) << v.key;
        tavro::SeedCryptBlock(block.data(), rk, tavro::kSeed128Rounds, true);
        EXPECT_EQ(Hex(v.plain), block);
    }
    std::mt19937 rng(7);
    for (int i = 0; i < 200; ++i) {
        const Bytes key = Random(16, rng), plain = Random(16, rng);
        CryptoPP::SEED::Encryption reference(key.data(), key.size());
        Bytes expect(16);
        reference.ProcessBlock(plain.data(), expect.data());
        uint32_t rk[2 * tavro::kSeed128Rounds];
        tavro::SeedKeySchedule128(rk, key.data());
        Bytes block = plain;
        tavro::SeedCryptBlock(block.data(), rk, tavro::kSeed128Rounds, false);
        ASSERT_EQ(expect, block) << i;
    }
}

TEST(Seed, Seed256BlocksRoundTripAndDependOnEveryKeyWord) {
    std::mt19937 rng(11);
    const Bytes key = Random(32, rng), plain = Random(16, rng);
    uint32_t rk[tavro::kSeed256RoundKeyWords];
    EncSeedKeySchedule(rk, key.data());
    Bytes block = plain;
    EncSeedEncryptBlock(block.data(), rk);
    const Bytes sealed = block;
    EXPECT_NE(plain, sealed);
    EncSeedDecryptBlock(block.data(), rk);
    EXPECT_EQ(plain, block);
    // Each of the eight key words reaches the result.
    for (int w = 0; w < 8; ++w) {
        Bytes other = key;
        other[4 * w + 3] ^= 1;
        uint32_t rk2[tavro::kSeed256RoundKeyWords];
        EncSeedKeySchedule(rk2, other.data());
        Bytes b = plain;
        EncSeedEncryptBlock(b.data(), rk2);
        EXPECT_NE(sealed, b) << w;
    }
    // Pinned: the result of this build for key 00..1F and block 00..0F, so
    // stored blocks stay readable across changes.
    Bytes seq(32);
    for (int i = 0; i < 32; ++i) seq[i] = uint8_t(i);
    EncSeedKeySchedule(rk, seq.data());
    Bytes pinned(seq.begin(), seq.begin() + 16);
    EncSeedEncryptBlock(pinned.data(), rk);
    EXPECT_EQ(Hex("ADCF6E430B7D93A502CB7E32D70A812A"), pinned);
}

struct CbcContext {
    explicit CbcContext(const uint32_t *rk, const uint8_t *iv) : ctx(EncSeedCbcInit(rk, iv)) {}
    ~CbcContext() { std::free(ctx); }
    EncSeedCbcContext *ctx;
};

TEST(Seed, CbcChainsAcrossCallsAndWorksInPlace) {
    std::mt19937 rng(3);
    const Bytes key = Random(32, rng), iv = Random(16, rng), plain = Random(64, rng);
    uint32_t rk[tavro::kSeed256RoundKeyWords];
    EncSeedKeySchedule(rk, key.data());

    CbcContext one(rk, iv.data()), split(rk, iv.data());
    Bytes whole(64), parts(64, 0xEE);
    EXPECT_EQ(64, EncSeedCbcEncrypt(one.ctx, plain.data(), 64, whole.data()));
    EXPECT_EQ(16, EncSeedCbcEncrypt(split.ctx, plain.data(), 16, parts.data()));
    EXPECT_EQ(16, EncSeedCbcEncrypt(split.ctx, plain.data() + 16, 20, parts.data() + 16));  // 4 bytes left alone
    EXPECT_EQ(Bytes(4, 0xEE), Bytes(parts.begin() + 32, parts.begin() + 36));
    EXPECT_EQ(32, EncSeedCbcEncrypt(split.ctx, plain.data() + 32, 32, parts.data() + 32));
    EXPECT_EQ(whole, parts);

    // The first block is the block cipher of plain XOR the vector.
    Bytes first(plain.begin(), plain.begin() + 16);
    for (int i = 0; i < 16; ++i) first[i] ^= iv[i];
    EncSeedEncryptBlock(first.data(), rk);
    EXPECT_EQ(first, Bytes(whole.begin(), whole.begin() + 16));

    CbcContext dec(rk, iv.data());
    Bytes inPlace = whole;
    EXPECT_EQ(32, EncSeedCbcDecrypt(dec.ctx, inPlace.data(), 32, inPlace.data()));
    EXPECT_EQ(32, EncSeedCbcDecrypt(dec.ctx, inPlace.data() + 32, 32, inPlace.data() + 32));
    EXPECT_EQ(plain, inPlace);

    Bytes out(16);
    EXPECT_EQ(0, EncSeedCbcEncrypt(nullptr, plain.data(), 16, out.data()));
    EXPECT_EQ(0, EncSeedCbcEncrypt(one.ctx, nullptr, 16, out.data()));
    EXPECT_EQ(0, EncSeedCbcDecrypt(one.ctx, plain.data(), 0, out.data()));
    EXPECT_EQ(0, EncSeedCbcDecrypt(one.ctx, plain.data(), 15, out.data()));
}

}  // namespace
