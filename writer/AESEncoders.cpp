#include "writer/AESEncoders.h"

#include <cstring>

#include "crypto/AESCipher.h"

namespace tavro {

AESLink::AESLink(std::unique_ptr<CEncoder> nextA, int inputSize, int outputSize)
    : CEncoder(std::move(nextA)), cipher(std::make_unique<CAESCipher>()),
      input(std::make_unique<uint8_t[]>(size_t(inputSize))), output(std::make_unique<uint8_t[]>(size_t(outputSize))) {}

AESLink::~AESLink() = default;

int AESLink::Begin() {
    if (started) return 0;
    started = true;
    if (next) next->Begin();
    return 1;
}

void AESLink::offer(int count, int errorCode) {
    if (error || count <= 0) return;
    if (!next || next->Put(output.get(), count) < count) error = errorCode;
}

int AESLink::finish() {
    input.reset();
    output.reset();
    held = 0;
    started = false;
    if (!next) return 0;
    const int result = next->End();
    return error ? 0 : result;
}

}  // namespace tavro

// ---------------------------------------------------------------------------
// Encrypter

namespace {

constexpr int kKey128 = 16;
constexpr int kKey192 = 24;
constexpr int kKey256 = 32;

// The key type for a key length, or -1 when the key holds too few bytes
// for the type its length would choose.
int KeyTypeFor(int keyLength) {
    switch (keyLength) {
        case kKey128: return CAESCipher::Key128;
        case kKey192: return CAESCipher::Key192;
        case kKey256: return CAESCipher::Key256;
        default: return keyLength > kKey256 ? CAESCipher::Key128 : -1;
    }
}

}  // namespace

CAESEncrypter::CAESEncrypter(std::unique_ptr<CEncoder> nextA, int mode, const uint8_t *key, int keyLength,
                             const uint8_t *iv)
    : AESLink(std::move(nextA), kChunk, kChunk + kBlock) {
    const int keyType = KeyTypeFor(keyLength);
    // A refused key leaves the cipher uninitialised: it then answers every
    // chunk with an error code, which fails the Put or End that needs it.
    if (keyType >= 0)
        cipher->Init(mode == CAESCipher::ModeCBC ? CAESCipher::ModeCBC : CAESCipher::ModeECB, CAESCipher::DirEncrypt,
                     key, keyType, iv);
}

void CAESEncrypter::encipherChunk(const uint8_t *source, int errorCode) {
    if (cipher->EncryptBlocks(source, kChunk, output.get()) != kChunk) {
        if (!error) error = errorCode;
        return;
    }
    offer(kChunk, errorCode);
}

int CAESEncrypter::Put(const uint8_t *bytes, int count) {
    if (!started || error || !input) return 0;
    if (count <= 0 || !bytes) return 0;
    const int given = count;
    if (held + count >= kChunk) {
        const int take = kChunk - held;
        std::memcpy(input.get() + held, bytes, size_t(take));
        bytes += take;
        count -= take;
        held = 0;
        encipherChunk(input.get(), ErrShortBuffered);
    }
    // Whole chunks straight from the caller's data.
    for (; count >= kChunk; bytes += kChunk, count -= kChunk) encipherChunk(bytes, ErrShortDirect);
    std::memcpy(input.get() + held, bytes, size_t(count));
    held += count;
    return error ? 0 : given;
}

int CAESEncrypter::End() {
    if (!started) return 0;
    if (!error && input) {
        // held rounded down to blocks plus one block: at most kChunk.
        const int n = cipher->EncryptPadded(input.get(), held, output.get());
        if (n > 0)
            offer(n, ErrShortEnd);
        else
            error = ErrShortEnd;
    }
    return finish();
}

// ---------------------------------------------------------------------------
// Decrypter

CAESDecrypter::CAESDecrypter(std::unique_ptr<CEncoder> nextA, const uint8_t *key)
    : AESLink(std::move(nextA), kChunk + kBlock, kChunk) {
    cipher->Init(CAESCipher::ModeECB, CAESCipher::DirDecrypt, key, CAESCipher::Key128, nullptr);
}

int CAESDecrypter::Put(const uint8_t *bytes, int count) {
    if (!started || error || !input) return 0;
    if (count <= 0 || !bytes) return 0;
    const int given = count;
    int errorCode = ErrShortFirst;
    // A chunk is deciphered only while a block more than it is there, so
    // the pad block always stays for End.
    while (held + count >= kChunk + kBlock) {
        const uint8_t *source;
        if (held == 0) {
            source = bytes;
            bytes += kChunk;
            count -= kChunk;
        } else {
            if (held < kChunk) {
                const int take = kChunk - held;
                std::memcpy(input.get() + held, bytes, size_t(take));
                bytes += take;
                count -= take;
                held = kChunk;
            }
            source = input.get();
        }
        if (cipher->DecryptBlocks(source, kChunk, output.get()) != kChunk) {
            if (!error) error = errorCode;
        } else {
            offer(kChunk, errorCode);
        }
        if (source == input.get()) {
            held -= kChunk;
            std::memmove(input.get(), input.get() + kChunk, size_t(held));
        }
        errorCode = ErrShortLater;
    }
    // held + count < kChunk + kBlock: the input buffer takes it.
    std::memcpy(input.get() + held, bytes, size_t(count));
    held += count;
    return error ? 0 : given;
}

int CAESDecrypter::End() {
    if (!started) return 0;
    if (!error && input && held > 0) {
        // Deciphered in place: the plain bytes are fewer than those held.
        const int n = cipher->DecryptPadded(input.get(), held, input.get());
        if (n < 0) {
            error = ErrBadEnd;
        } else if (n > 0) {
            if (!next || next->Put(input.get(), n) < n) error = ErrBadEnd;
        }
    }
    return finish();
}
