#pragma once
// AES links of the encoder chains. The encrypter takes a stream of any
// length in ECB or CBC mode and ends it with one block of pad bytes; the
// decrypter reads such a stream made under a 16-byte key in ECB mode and
// strips the pad. Data pass in chunks of kChunk bytes.
#include <cstdint>
#include <memory>

#include "writer/Encoders.h"

class CAESCipher;

namespace tavro {

// What the two AES links share: the cipher, the held input and the chunk
// buffers, Begin and the end of End.
class AESLink : public CEncoder {
public:
    static constexpr int kChunk = 4096;
    static constexpr int kBlock = 16;

    // 1 when started now, 0 when already started.
    int Begin() override;

protected:
    AESLink(std::unique_ptr<CEncoder> next, int inputSize, int outputSize);
    ~AESLink() override;
    // Offers count bytes of the output buffer to the next encoder; a short
    // take sets errorCode.
    void offer(int count, int errorCode);
    // Releases the buffers and gives the next encoder's End, or 0 without
    // one or in an error state.
    int finish();

    std::unique_ptr<CAESCipher> cipher;
    int held = 0;
    std::unique_ptr<uint8_t[]> input;
    std::unique_ptr<uint8_t[]> output;
};

}  // namespace tavro

class CAESEncrypter : public tavro::AESLink {
public:
    // Error states (0 none); once set they stay.
    enum { ErrShortBuffered = 1, ErrShortDirect = 2, ErrShortEnd = 3 };

    // mode 1 is CBC, any other value ECB. keyLength 16, 24 or 32 gives a
    // 128-, 192- or 256-bit key; a longer key is used as 128 bits from its
    // first 16 bytes; any other length sets up no cipher, so every chunk
    // and End fail. iv: 16 bytes, or null for zeros.
    CAESEncrypter(std::unique_ptr<CEncoder> next, int mode, const uint8_t *key, int keyLength, const uint8_t *iv);
    // The count, or 0 when not started or in an error state.
    int Put(const uint8_t *bytes, int count) override;
    // Enciphers what is held with the pad block; the next encoder's End, or
    // 0 when not started, without a next encoder or in an error state.
    int End() override;

private:
    // Enciphers one chunk into the output buffer and offers it.
    void encipherChunk(const uint8_t *source, int errorCode);
};

class CAESDecrypter : public tavro::AESLink {
public:
    enum { ErrShortFirst = 1, ErrShortLater = 2, ErrBadEnd = 3 };
    static constexpr int kKeyLength = 16;

    // key: kKeyLength bytes.
    CAESDecrypter(std::unique_ptr<CEncoder> next, const uint8_t *key);
    // Deciphers and passes on whole chunks, always holding back at least
    // the last block for End. The count, or 0 when not started or in an
    // error state.
    int Put(const uint8_t *bytes, int count) override;
    // Deciphers what is held and strips the pad; a length that is not a
    // whole number of blocks, or bad pad bytes, set ErrBadEnd and pass on
    // nothing. Results as CAESEncrypter::End.
    int End() override;
};
