#include "crypto/AESCipher.h"

#include <cryptopp/aes.h>

#include <cstring>

namespace {

void XorBlock(uint8_t *dst, const uint8_t *a, const uint8_t *b) {
    for (int i = 0; i < 16; ++i) dst[i] = a[i] ^ b[i];
}

}  // namespace

CAESCipher::CAESCipher() = default;
CAESCipher::~CAESCipher() = default;

int CAESCipher::Init(int mode, int direction, const uint8_t *key, int keyType, const uint8_t *iv) {
    state_ = 1;
    if (mode != ModeECB && mode != ModeCBC) return ErrMode;
    mode_ = mode;
    if (direction != DirEncrypt && direction != DirDecrypt) return ErrDirection;
    direction_ = direction;
    if (iv)
        std::memcpy(iv_, iv, 16);
    else
        std::memset(iv_, 0, 16);
    size_t keyLength;
    switch (keyType) {
        case Key128: keyLength = 16; break;  // 10 rounds
        case Key192: keyLength = 24; break;  // 12 rounds
        case Key256: keyLength = 32; break;  // 14 rounds
        default: return ErrKeyType;
    }
    if (!key) return ErrNoKey;
    if (direction == DirEncrypt)
        cipher_ = std::make_unique<CryptoPP::AES::Encryption>(key, keyLength);
    else
        cipher_ = std::make_unique<CryptoPP::AES::Decryption>(key, keyLength);
    state_ = 0;
    return 0;
}

// ECB, or CBC chained from *chain, which receives the last output block.
void CAESCipher::encryptRun(const uint8_t *in, int blocks, uint8_t *out, uint8_t *chain) {
    if (blocks <= 0) return;
    if (mode_ == ModeECB) {
        cipher_->AdvancedProcessBlocks(in, nullptr, out, size_t(blocks) * 16,
                                       CryptoPP::BlockTransformation::BT_AllowParallel);
        return;
    }
    uint8_t tmp[16];
    for (int i = 0; i < blocks; ++i) {
        XorBlock(tmp, in + 16 * i, chain);
        cipher_->ProcessBlock(tmp, out + 16 * i);
        std::memcpy(chain, out + 16 * i, 16);
    }
}

// ECB, or CBC chained from *chain, which receives the last input block.
// Later blocks are done first so that in == out works.
void CAESCipher::decryptRun(const uint8_t *in, int blocks, uint8_t *out, uint8_t *chain) {
    if (blocks <= 0) return;
    const size_t length = size_t(blocks) * 16;
    if (mode_ == ModeECB) {
        cipher_->AdvancedProcessBlocks(in, nullptr, out, length, CryptoPP::BlockTransformation::BT_AllowParallel);
        return;
    }
    uint8_t lastIn[16];
    std::memcpy(lastIn, in + length - 16, 16);
    if (blocks > 1)
        cipher_->AdvancedProcessBlocks(in + 16, in, out + 16, length - 16,
                                       CryptoPP::BlockTransformation::BT_ReverseDirection |
                                           CryptoPP::BlockTransformation::BT_AllowParallel);
    cipher_->ProcessAndXorBlock(in, chain, out);
    std::memcpy(chain, lastIn, 16);
}

int CAESCipher::EncryptBlocks(const uint8_t *in, int length, uint8_t *out) {
    if (state_ != 0) return ErrNotInitialised;
    if (direction_ != DirEncrypt) return ErrWrongDirection;
    if (!in || length <= 0) return 0;
    const int blocks = length / 16;
    encryptRun(in, blocks, out, iv_);
    return blocks * 16;
}

int CAESCipher::DecryptBlocks(const uint8_t *in, int length, uint8_t *out) {
    if (state_ != 0) return ErrNotInitialised;
    if (direction_ != DirDecrypt) return ErrWrongDirection;
    if (!in || length <= 0) return 0;
    const int blocks = length / 16;
    decryptRun(in, blocks, out, iv_);
    return blocks * 16;
}

int CAESCipher::EncryptPadded(const uint8_t *in, int length, uint8_t *out) {
    if (state_ != 0 || direction_ != DirEncrypt) return ErrNotInitialised;
    if (length < 0 || (length > 0 && !in)) return 0;
    const int blocks = length / 16;
    const int rest = length - blocks * 16;
    uint8_t last[16];
    if (rest > 0) std::memcpy(last, in + blocks * 16, rest);
    std::memset(last + rest, 16 - rest, 16 - rest);
    uint8_t chain[16];
    std::memcpy(chain, iv_, 16);
    encryptRun(in, blocks, out, chain);
    encryptRun(last, 1, out + blocks * 16, chain);
    return blocks * 16 + 16;
}

int CAESCipher::DecryptPadded(const uint8_t *in, int length, uint8_t *out) {
    if (state_ != 0) return ErrNotInitialised;
    if (direction_ != DirDecrypt) return ErrWrongDirection;
    if (!in || length <= 0) return 0;
    if (length % 16 != 0) return ErrLength;
    const int blocks = length / 16;
    const uint8_t *lastIn = in + length - 16;
    // The last block first, while its chaining block is still intact when
    // in == out.
    uint8_t chain[16];
    std::memcpy(chain, blocks > 1 ? lastIn - 16 : iv_, 16);
    uint8_t scratch[16];
    decryptRun(lastIn, 1, scratch, chain);
    std::memcpy(chain, iv_, 16);
    decryptRun(in, blocks - 1, out, chain);
    const int pad = scratch[15];
    if (pad < 1 || pad > 16) return ErrLength;
    for (int i = 16 - pad; i < 16; ++i)
        if (scratch[i] != pad) return ErrLength;
    std::memcpy(out + length - 16, scratch, 16 - pad);
    return length - pad;
}
