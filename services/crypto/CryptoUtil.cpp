#include "crypto/CryptoUtil.h"

#define CRYPTOPP_ENABLE_NAMESPACE_WEAK 1
#include <cryptopp/arc4.h>
#include <sys/random.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "crypto/AESCipher.h"

namespace {

// Crypto++ keeps the RC4 state inside the cipher object; this moves it in
// and out of the callers' records. Crypto++ stores x already advanced by one.
class Rc4Engine : public CryptoPP::Weak::ARC4 {
public:
    void load(const uint8_t *perm, uint8_t x, uint8_t y) {
        std::memcpy(m_state.data(), perm, 256);
        m_x = uint8_t(x + 1);
        m_y = y;
    }
    void store(uint8_t *perm, uint8_t &x, uint8_t &y) const {
        std::memcpy(perm, m_state.data(), 256);
        x = uint8_t(m_x - 1);
        y = m_y;
    }
};

// The default pad of the private-data key derivation. Data written by
// earlier builds was keyed with it, so these bytes never change.
constexpr uint8_t kDefaultKeyPad[tavro::kKeyPadSize] = {
    0x54, 0x61, 0x76, 0x72, 0x6f, 0x2d, 0x6b, 0x65, 0x79, 0x2d, 0x70, 0x61, 0x64, 0x1f, 0x8b, 0x3c,
    0xd2, 0x07, 0x96, 0x4e, 0xa1, 0x5b, 0x33, 0xc8, 0x0e, 0x7d, 0xe9, 0x42, 0x18, 0xb6, 0x65, 0xf0,
};

std::mutex &KeyPadLock() {
    static std::mutex lock;
    return lock;
}

uint8_t *KeyPadStore() {
    struct Pad {
        uint8_t bytes[tavro::kKeyPadSize];
    };
    static Pad pad = [] {
        Pad p;
        std::memcpy(p.bytes, kDefaultKeyPad, sizeof p.bytes);
        return p;
    }();
    return pad.bytes;
}

void Md5Once(const uint8_t *data, int32_t count, uint8_t *digest) {
    EncMd5Context ctx = {{0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476}, 0, {}, 0};
    EncMd5Update(&ctx, data, count);
    EncMd5Final(digest, &ctx);
}

using AesBufferOp = int (CAESCipher::*)(const uint8_t *, int, uint8_t *);

uint8_t *AesBuffer(const uint8_t *key, int keyType, int direction, const uint8_t *data, int32_t count, int64_t outSize,
                   int32_t *length) {
    uint8_t *out = static_cast<uint8_t *>(tavro::CryptoAlloc(outSize));
    CAESCipher cipher;
    // A null key leaves the cipher unset, so the operation gives its code.
    cipher.Init(CAESCipher::ModeECB, direction, key, keyType, nullptr);
    const AesBufferOp op =
        direction == CAESCipher::DirEncrypt ? &CAESCipher::EncryptPadded : &CAESCipher::DecryptPadded;
    const int result = (cipher.*op)(data, out ? count : 0, out);
    if (length) *length = result;
    return out;
}

}  // namespace

namespace tavro {

void SetKeyDerivationPad(const uint8_t *pad) {
    std::lock_guard<std::mutex> hold(KeyPadLock());
    std::memcpy(KeyPadStore(), pad ? pad : kDefaultKeyPad, kKeyPadSize);
}

void GetKeyDerivationPad(uint8_t *pad) {
    std::lock_guard<std::mutex> hold(KeyPadLock());
    std::memcpy(pad, KeyPadStore(), kKeyPadSize);
}

void CryptoFatalMemError(const char *text) {
    std::fprintf(stderr, "%s\n", text);
    std::exit(1);
}

void *CryptoAlloc(int64_t count) {
    if (count < 0) CryptoFatalMemError("Invalid memory allocation size");
    if (count == 0) return nullptr;
    void *p = std::malloc(size_t(count));
    if (!p) CryptoFatalMemError("Out of memory");
    return p;
}

void Rc4Schedule(const uint8_t *key, int32_t keyLength, uint8_t perm[256]) {
    if (!key || keyLength <= 0) {
        for (int i = 0; i < 256; ++i) perm[i] = uint8_t(i);
        return;
    }
    Rc4Engine engine;
    engine.SetKey(key, keyLength > 256 ? 256 : size_t(keyLength));
    uint8_t x, y;
    engine.store(perm, x, y);
}

void Rc4Process(uint8_t perm[256], uint8_t &x, uint8_t &y, uint8_t *out, const uint8_t *in, size_t count) {
    if (count == 0) return;
    Rc4Engine engine;
    engine.load(perm, x, y);
    engine.ProcessData(out, in, count);
    engine.store(perm, x, y);
}

}  // namespace tavro

void EncRc4SetKey(EncRc4State *state, const uint8_t *key, int32_t keyLength) {
    tavro::Rc4Schedule(key, keyLength, state->s);
    state->x = 0;
    state->y = 0;
}

void EncRc4Crypt(EncRc4State *state, uint8_t *out, const uint8_t *in, int32_t count) {
    if (count <= 0) return;
    uint8_t x = uint8_t(state->x), y = uint8_t(state->y);
    tavro::Rc4Process(state->s, x, y, out, in, size_t(count));
    state->x = x;
    state->y = y;
}

// Only the kernel's random source: an identifier made from the clock would be
// predictable, so a source that fails for good stops the process instead.
int EncRandomId(uint8_t *out) {
    size_t done = 0;
    while (done < 16) {
        ssize_t got = getrandom(out + done, 16 - done, 0);
        if (got > 0) {
            done += size_t(got);
        } else if (got < 0 && errno != EINTR) {
            std::fprintf(stderr, "System random source unavailable: %s\n", std::strerror(errno));
            std::abort();
        }
    }
    return 0;
}

int EncRandomIdHex(char *out) {
    uint8_t id[kEncKeySize];
    EncRandomId(id);
    char *hex = EncBytesToHex(id, kEncKeySize);
    std::memcpy(out, hex, 2 * kEncKeySize);
    out[2 * kEncKeySize] = 0;
    std::free(hex);
    return 0;
}

void *EncAlloc(int32_t count) { return tavro::CryptoAlloc(count); }

void EncDeriveKeyPadded(const uint8_t *secret, int32_t secretLength, uint8_t *key) {
    constexpr int kRounds = 50;
    uint8_t padded[tavro::kKeyPadSize];
    // Compared as unsigned: a negative length counts as long.
    const uint32_t have = uint32_t(secretLength);
    const size_t take = have >= uint32_t(tavro::kKeyPadSize) ? size_t(tavro::kKeyPadSize) : size_t(have);
    if (take) std::memcpy(padded, secret, take);
    if (take < size_t(tavro::kKeyPadSize)) {
        uint8_t pad[tavro::kKeyPadSize];
        tavro::GetKeyDerivationPad(pad);
        std::memcpy(padded + take, pad, tavro::kKeyPadSize - take);
    }
    Md5Once(padded, tavro::kKeyPadSize, key);
    for (int i = 0; i < kRounds; ++i) Md5Once(key, kEncKeySize, key);
}

void EncDeriveKey(const uint8_t *data, int32_t count, uint8_t *key) {
    constexpr int kRounds = 5;
    Md5Once(data, count, key);
    for (int i = 0; i < kRounds; ++i) Md5Once(key, kEncKeySize, key);
}

uint8_t *EncAes256Encrypt(const uint8_t *key, const uint8_t *data, int32_t count, int32_t *length) {
    return AesBuffer(key, CAESCipher::Key256, CAESCipher::DirEncrypt, data, count, int64_t(count) + 16, length);
}

uint8_t *EncAes256Decrypt(const uint8_t *key, const uint8_t *data, int32_t count, int32_t *length) {
    return AesBuffer(key, CAESCipher::Key256, CAESCipher::DirDecrypt, data, count, count, length);
}

uint8_t *EncAes128Encrypt(const uint8_t *key, const uint8_t *data, int32_t count, int32_t *length) {
    return AesBuffer(key, CAESCipher::Key128, CAESCipher::DirEncrypt, data, count, int64_t(count) + 16, length);
}

uint8_t *EncAes128Decrypt(const uint8_t *key, const uint8_t *data, int32_t count, int32_t *length) {
    return AesBuffer(key, CAESCipher::Key128, CAESCipher::DirDecrypt, data, count, count, length);
}
