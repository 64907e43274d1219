#include "crypto/StringCrypto.h"

#include <cryptopp/base64.h>
#include <cryptopp/des.h>
#include <cryptopp/filters.h>
#include <cryptopp/hex.h>
#include <cryptopp/modes.h>
#include <cryptopp/osrng.h>
#include <cryptopp/queue.h>
#include <cryptopp/rsa.h>
#include <cryptopp/sha.h>

#include <cstdlib>
#include <cstring>

#include "crypto/CryptoUtil.h"

namespace {

constexpr int kBase64LineLength = 72;
constexpr int kDesBlock = 8;
constexpr int kTripleDesKeyBytes = 24;

// Sizes the buffers below: at most 2^30 bytes.
constexpr int64_t kMaxBufferCount = int64_t(1) << 30;

// DES-EDE3 in ECB mode from in to out over count bytes (a multiple of 8).
template <class Mode>
bool TripleDesRun(const uint8_t *key, const uint8_t *in, size_t count, uint8_t *out) {
    try {
        Mode mode(key, kTripleDesKeyBytes);
        mode.ProcessData(out, in, count);
        return true;
    } catch (const CryptoPP::Exception &) {
        return false;
    }
}

}  // namespace

std::string Base64EncodeString(const char *text) {
    if (!text) return std::string();
    std::string out;
    try {
        // Without an attached sink the encoder keeps its output to be taken.
        CryptoPP::Base64Encoder encoder(nullptr, true, kBase64LineLength);
        encoder.Put(reinterpret_cast<const uint8_t *>(text), std::strlen(text));
        encoder.MessageEnd();
        out.resize(size_t(encoder.MaxRetrievable()));
        encoder.Get(reinterpret_cast<uint8_t *>(out.data()), out.size());
    } catch (const CryptoPP::Exception &) {
        return std::string();
    }
    while (!out.empty() && std::strchr(" \t\n\v", out.back())) out.pop_back();
    return out;
}

char *BytesToHex(const uint8_t *data, int32_t count) { return EncBytesToHex(data, count); }

uint8_t *HexToBytes(const char *text, int32_t *count) { return tavro::DecodeHexText(text, count); }

uint8_t *DeriveTripleDesKey(uint8_t *out, const char *passPhrase) {
    if (!out || !passPhrase) return nullptr;
    CryptoPP::SHA256().CalculateDigest(out, reinterpret_cast<const uint8_t *>(passPhrase), std::strlen(passPhrase));
    return out;
}

uint8_t *TripleDesEncrypt(const uint8_t *data, int32_t count, const uint8_t *key, int32_t *outCount) {
    if (!data || !key || !outCount || count <= 0 || count > kMaxBufferCount) return nullptr;
    const int32_t padded = (count + kDesBlock - 1) / kDesBlock * kDesBlock;
    uint8_t *buf = static_cast<uint8_t *>(tavro::CryptoAlloc(padded));
    std::memcpy(buf, data, size_t(count));
    std::memset(buf + count, 0, size_t(padded - count));
    if (!TripleDesRun<CryptoPP::ECB_Mode<CryptoPP::DES_EDE3>::Encryption>(key, buf, size_t(padded), buf)) {
        std::free(buf);
        *outCount = 0;
        return nullptr;
    }
    *outCount = padded;
    return buf;
}

uint8_t *TripleDesDecrypt(const uint8_t *data, int32_t count, const uint8_t *key, int32_t *outCount) {
    if (!data || !key || !outCount || count <= 0 || count > kMaxBufferCount) return nullptr;
    uint8_t *buf = static_cast<uint8_t *>(tavro::CryptoAlloc(int64_t(count) + 1));
    // ECB works on whole blocks; a ragged tail is refused like any cipher error.
    if (count % kDesBlock != 0 ||
        !TripleDesRun<CryptoPP::ECB_Mode<CryptoPP::DES_EDE3>::Decryption>(key, data, size_t(count), buf)) {
        std::free(buf);
        *outCount = 0;
        return nullptr;
    }
    buf[count] = 0;
    *outCount = count;
    return buf;
}

std::string EncryptToHexString(const char *text, const char *passPhrase) {
    uint8_t key[CryptoPP::SHA256::DIGESTSIZE];
    if (!text || !DeriveTripleDesKey(key, passPhrase)) return std::string();
    int32_t count = 0;
    uint8_t *sealed =
        TripleDesEncrypt(reinterpret_cast<const uint8_t *>(text), int32_t(std::strlen(text)), key, &count);
    if (!sealed) return std::string();
    char *hex = BytesToHex(sealed, count);
    std::string out(hex);
    std::free(hex);
    std::free(sealed);
    return out;
}

std::string DecryptHexString(const char *hexText, const char *passPhrase) {
    uint8_t key[CryptoPP::SHA256::DIGESTSIZE];
    if (!hexText || !DeriveTripleDesKey(key, passPhrase)) return std::string();
    int32_t count = 0;
    uint8_t *bytes = HexToBytes(hexText, &count);
    if (!bytes) return std::string();
    int32_t plainCount = 0;
    uint8_t *plain = TripleDesDecrypt(bytes, count, key, &plainCount);
    std::free(bytes);
    if (!plain) return std::string();
    std::string out(reinterpret_cast<const char *>(plain));
    std::free(plain);
    return out;
}

std::string RsaEncryptToHex(const char *text, const char *publicKeyHex, const char *seed) {
    if (!text || !publicKeyHex) return std::string();
    int32_t keyCount = 0;
    uint8_t *keyBytes = HexToBytes(publicKeyHex, &keyCount);
    if (!keyBytes) return std::string();
    std::string out;
    try {
        CryptoPP::ByteQueue queue;
        queue.Put(keyBytes, size_t(keyCount));
        queue.MessageEnd();
        CryptoPP::RSA::PublicKey key;
        key.BERDecode(queue);
        CryptoPP::RSAES_PKCS1v15_Encryptor encryptor(key);
        const size_t length = std::strlen(text);
        if (length > encryptor.FixedMaxPlaintextLength())
            throw CryptoPP::Exception(CryptoPP::Exception::OTHER_ERROR, "too long");
        CryptoPP::AutoSeededRandomPool rng;
        if (seed) rng.IncorporateEntropy(reinterpret_cast<const uint8_t *>(seed), std::strlen(seed));
        std::string cipher(encryptor.CiphertextLength(length), '\0');
        encryptor.Encrypt(rng, reinterpret_cast<const uint8_t *>(text), length,
                          reinterpret_cast<uint8_t *>(&cipher[0]));
        char *hex = BytesToHex(reinterpret_cast<const uint8_t *>(cipher.data()), int32_t(cipher.size()));
        out = hex;
        std::free(hex);
    } catch (const CryptoPP::Exception &) {
        out.clear();
    }
    std::free(keyBytes);
    return out;
}
