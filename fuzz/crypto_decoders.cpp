// The crypto service's readers of stored data over arbitrary bytes: Base64
// and hex text, triple-DES text under a pass phrase, AES with its pad check
// (ECB one-call and CBC through the cipher) and SEED-CBC. Whatever decodes
// must encode back to the same bytes where the encoding is one to one.
//
// Input: a selector byte, a key of 32 bytes, then the data.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "crypto/AESCipher.h"
#include "crypto/CryptoUtil.h"
#include "crypto/SeedCipher.h"
#include "crypto/StringCrypto.h"

namespace {

constexpr size_t kKeyBytes = 32;
constexpr size_t kIvBytes = 16;
// Longer data only repeats the same block work.
constexpr size_t kMaxData = 1 << 16;

struct Freed {
    void operator()(void *p) const { std::free(p); }
};

void Check(bool ok) {
    if (!ok) __builtin_trap();
}

void Text(const std::string &text, const std::string &phrase) {
    int32_t n = 0;
    std::unique_ptr<uint8_t, Freed> hex(tavro::DecodeHexText(text.c_str(), &n));
    Check(hex ? n > 0 : n <= 0);
    if (hex) {
        std::unique_ptr<char, Freed> again(EncBytesToHex(hex.get(), n));
        int32_t m = 0;
        std::unique_ptr<uint8_t, Freed> back(EncHexToBytes(again.get(), &m));
        Check(back && m == n && std::memcmp(back.get(), hex.get(), size_t(n)) == 0);
    }
    std::unique_ptr<uint8_t, Freed>(HexToBytes(text.c_str(), &n));

    std::unique_ptr<uint8_t, Freed> b64(EncBase64Decode(text.c_str(), &n));
    if (b64 && n > 0) {
        std::unique_ptr<char, Freed> again(EncBase64Encode(b64.get(), n));
        int32_t m = 0;
        std::unique_ptr<uint8_t, Freed> back(EncBase64Decode(again.get(), &m));
        Check(back && m == n && std::memcmp(back.get(), b64.get(), size_t(n)) == 0);
    }
    uint8_t small[7];
    Check(EncBase64DecodeTo(text.c_str(), small, sizeof small) <= int32_t(sizeof small));

    DecryptHexString(text.c_str(), phrase.c_str());
}

void Blocks(const uint8_t *key, const uint8_t *data, int32_t count) {
    int32_t n = 0;
    std::unique_ptr<uint8_t, Freed>(TripleDesDecrypt(data, count, key, &n));
    std::unique_ptr<uint8_t, Freed>(EncAes256Decrypt(key, data, count, &n));
    std::unique_ptr<uint8_t, Freed>(EncAes128Decrypt(key, data, count, &n));

    std::vector<uint8_t> out(size_t(count) + kIvBytes);
    for (int keyType : {CAESCipher::Key128, CAESCipher::Key192, CAESCipher::Key256}) {
        CAESCipher cbc;
        if (cbc.Init(CAESCipher::ModeCBC, CAESCipher::DirDecrypt, key, keyType, key) != 0) __builtin_trap();
        const int padded = cbc.DecryptPadded(data, count, out.data());
        Check(padded <= count);
        const int whole = cbc.DecryptBlocks(data, count, out.data());
        Check(whole <= count);
    }

    uint32_t roundKeys[tavro::kSeed256RoundKeyWords];
    EncSeedKeySchedule(roundKeys, key);
    std::unique_ptr<EncSeedCbcContext, Freed> seed(EncSeedCbcInit(roundKeys, key));
    if (seed) Check(EncSeedCbcDecrypt(seed.get(), data, count, out.data()) <= count);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 1 + kKeyBytes || size > 1 + kKeyBytes + kMaxData) return 0;
    const uint8_t selector = data[0];
    const uint8_t *key = data + 1;
    const uint8_t *rest = key + kKeyBytes;
    const size_t count = size - 1 - kKeyBytes;
    if (selector & 1) {
        const std::string phrase(reinterpret_cast<const char *>(key),
                                 strnlen(reinterpret_cast<const char *>(key), kKeyBytes));
        Text(std::string(reinterpret_cast<const char *>(rest), count).c_str(), phrase);
    } else {
        Blocks(key, rest, int32_t(count));
    }
    return 0;
}
