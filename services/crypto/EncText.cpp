// Base64 and hex text of bytes, over Crypto++'s encoders and decoders.
#include <cryptopp/base64.h>
#include <cryptopp/filters.h>
#include <cryptopp/hex.h>

#include <cstdlib>
#include <cstring>

#include "crypto/CryptoUtil.h"

namespace {

// Counts of 2^30 bytes or more cannot be given as text here.
constexpr int64_t kMaxEncodeCount = int64_t(1) << 30;

bool IsHexSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

}  // namespace

char *EncBase64Encode(const uint8_t *data, int32_t count) {
    if (count < 0 || count >= kMaxEncodeCount) tavro::CryptoFatalMemError("Invalid memory allocation size");
    const int64_t size = int64_t(count) * 4 / 3 + 10;  // room for the pad characters and the NUL
    char *out = static_cast<char *>(tavro::CryptoAlloc(size));
    std::memset(out, 0, size_t(size));
    if (count > 0 && data) {
        // Without an attached sink the encoder keeps its output to be taken.
        CryptoPP::Base64Encoder encoder(nullptr, false);
        encoder.Put(data, size_t(count));
        encoder.MessageEnd();
        encoder.Get(reinterpret_cast<uint8_t *>(out), size_t(size - 1));
    }
    return out;
}

int32_t EncBase64DecodeTo(const char *text, uint8_t *out, int32_t capacity) {
    if (!text || !out || capacity <= 0) return 0;
    CryptoPP::Base64Decoder decoder;
    decoder.Put(reinterpret_cast<const uint8_t *>(text), std::strlen(text));
    decoder.MessageEnd();
    // What does not fit is left behind.
    return int32_t(decoder.Get(out, size_t(capacity)));
}

uint8_t *EncBase64Decode(const char *text, int32_t *length) {
    const size_t textLength = text ? std::strlen(text) : 0;
    if (int64_t(textLength) >= kMaxEncodeCount) tavro::CryptoFatalMemError("Invalid memory allocation size");
    const int64_t size = (int64_t(textLength) / 4 + 1) * 3;
    uint8_t *out = static_cast<uint8_t *>(tavro::CryptoAlloc(size));
    std::memset(out, 0, size_t(size));
    const int32_t n = EncBase64DecodeTo(text, out, int32_t(size));
    if (length) *length = n;
    return out;
}

char *EncBytesToHex(const uint8_t *data, int32_t count) {
    if (count < 0 || count >= kMaxEncodeCount) tavro::CryptoFatalMemError("Invalid memory allocation size");
    const int64_t size = int64_t(count) * 2 + 1;
    char *out = static_cast<char *>(tavro::CryptoAlloc(size));
    if (count > 0 && data) {
        CryptoPP::HexEncoder encoder(nullptr, true);
        encoder.Put(data, size_t(count));
        encoder.MessageEnd();
        encoder.Get(reinterpret_cast<uint8_t *>(out), size_t(size - 1));
    } else {
        std::memset(out, '0', size_t(size - 1));
    }
    out[size - 1] = 0;
    return out;
}

uint8_t *EncHexToBytes(const char *text, int32_t *length) { return tavro::DecodeHexText(text, length); }

namespace tavro {

uint8_t *DecodeHexText(const char *text, int32_t *length) {
    int32_t dummy;
    if (!length) length = &dummy;
    *length = 0;
    if (!text) return nullptr;
    const size_t textLength = std::strlen(text);
    if (int64_t(textLength) >= 2 * kMaxEncodeCount) CryptoFatalMemError("Invalid memory allocation size");
    const char *p = text;
    while (IsHexSpace(*p)) ++p;
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) p += 2;
    uint8_t *out = textLength / 2 ? static_cast<uint8_t *>(CryptoAlloc(int64_t(textLength / 2))) : nullptr;
    int32_t count = 0;
    int high = -1;
    for (; *p; ++p) {
        if (IsHexSpace(*p)) continue;
        const int v = HexValue(*p);
        if (v < 0) {
            std::free(out);
            *length = -1;
            return nullptr;
        }
        if (high < 0) {
            high = v;
        } else {
            out[count++] = uint8_t(high << 4 | v);
            high = -1;
        }
    }
    if (high >= 0) {
        std::free(out);
        *length = -2;
        return nullptr;
    }
    if (count == 0) {
        std::free(out);
        return nullptr;
    }
    *length = count;
    void *shrunk = std::realloc(out, size_t(count));
    return static_cast<uint8_t *>(shrunk ? shrunk : out);
}

}  // namespace tavro
