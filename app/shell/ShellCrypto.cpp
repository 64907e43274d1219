#include "shell/ShellCrypto.h"

#include <cstdlib>
#include <limits>
#include <memory>

#include "base/Malloced.h"
#include "crypto/CryptoUtil.h"

namespace {

constexpr size_t kAes128KeySize = 16;
constexpr size_t kAes256KeySize = 32;

using plat::Malloced;

typedef uint8_t *(*AesCall)(const uint8_t *, const uint8_t *, int32_t, int32_t *);

AesCall PickCipher(size_t keySize, bool encrypt) {
    if (keySize == kAes128KeySize) return encrypt ? EncAes128Encrypt : EncAes128Decrypt;
    if (keySize == kAes256KeySize) return encrypt ? EncAes256Encrypt : EncAes256Decrypt;
    return nullptr;
}

// The cipher keeps its counts in 32 bits; room is left for the pad block.
constexpr size_t kMaxData = size_t(std::numeric_limits<int32_t>::max()) - 32;

}  // namespace

std::string EncryptStringToText(const std::vector<uint8_t> &key, const std::vector<uint8_t> &data) {
    AesCall cipher = PickCipher(key.size(), true);
    if (!cipher || data.size() > kMaxData) return {};
    int32_t length = 0;
    Malloced<uint8_t> out(cipher(key.data(), data.data(), int32_t(data.size()), &length));
    if (!out || length <= 0) return {};
    Malloced<char> hex(EncBytesToHex(out.get(), length));
    return hex ? std::string(hex.get()) : std::string();
}

std::vector<uint8_t> DecryptStringFromText(const std::vector<uint8_t> &key, const std::string &text) {
    AesCall cipher = PickCipher(key.size(), false);
    if (!cipher) return {};
    int32_t count = 0;
    Malloced<uint8_t> bytes(EncHexToBytes(text.c_str(), &count));
    if (!bytes || count <= 0) return {};
    int32_t length = 0;
    Malloced<uint8_t> out(cipher(key.data(), bytes.get(), count, &length));
    if (!out || length <= 0) return {};
    return std::vector<uint8_t>(out.get(), out.get() + length);
}
