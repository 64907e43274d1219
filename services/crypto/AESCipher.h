#pragma once
// AES (128-, 192- and 256-bit keys) in ECB or CBC mode for one direction,
// over Crypto++'s block cipher. Results are byte counts or the negative
// codes below; nothing throws.
#include <cstdint>
#include <memory>

namespace CryptoPP {
class BlockTransformation;
}

class CAESCipher {
public:
    enum { ModeECB = 0, ModeCBC = 1 };
    enum { DirEncrypt = 0, DirDecrypt = 1 };
    enum { Key128 = 0, Key192 = 1, Key256 = 2 };
    enum {
        ErrMode = -1,
        ErrDirection = -2,
        ErrKeyType = -3,
        ErrNoKey = -4,
        ErrNotInitialised = -5,
        ErrWrongDirection = -6,
        ErrLength = -7,  // also bad pad bytes
    };

    CAESCipher();
    ~CAESCipher();
    CAESCipher(const CAESCipher &) = delete;
    CAESCipher &operator=(const CAESCipher &) = delete;

    // key holds 16, 24 or 32 bytes as keyType says; iv is 16 bytes or null
    // for a zero vector.
    int Init(int mode, int direction, const uint8_t *key, int keyType, const uint8_t *iv);

    // The block operations work on the whole 16-byte blocks of the input and
    // carry the CBC chaining value from call to call; in and out may be the
    // same buffer.
    int EncryptBlocks(const uint8_t *in, int length, uint8_t *out);
    int DecryptBlocks(const uint8_t *in, int length, uint8_t *out);

    // The padded operations neither use nor change the chaining value beyond
    // the stored vector. EncryptPadded writes up to length rounded down to 16
    // plus 16 bytes; DecryptPadded up to length bytes.
    int EncryptPadded(const uint8_t *in, int length, uint8_t *out);
    int DecryptPadded(const uint8_t *in, int length, uint8_t *out);

private:
    void encryptRun(const uint8_t *in, int blocks, uint8_t *out, uint8_t *chain);
    void decryptRun(const uint8_t *in, int blocks, uint8_t *out, uint8_t *chain);

    int state_ = 1;
    int mode_ = ModeECB;
    int direction_ = DirEncrypt;
    uint8_t iv_[16] = {};
    std::unique_ptr<CryptoPP::BlockTransformation> cipher_;
};
