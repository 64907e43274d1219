#include "core/CryptPrimitives.h"

#define CRYPTOPP_ENABLE_NAMESPACE_WEAK 1
#include <cryptopp/aes.h>
#include <cryptopp/md5.h>
#include <cryptopp/modes.h>
#include <cryptopp/sha.h>

#include <cstring>

#include "crypto/CryptoUtil.h"

void Rc4Init(const uint8_t *key, int keyLength, uint8_t *state) { tavro::Rc4Schedule(key, keyLength, state); }

uint8_t Rc4CryptByte(uint8_t *state, uint8_t *x, uint8_t *y, uint8_t c) {
    uint8_t out;
    tavro::Rc4Process(state, *x, *y, &out, &c, 1);
    return out;
}

void Rc4CryptBuffer(tavro::Rc4State *state, uint8_t *out, const uint8_t *in, int count) {
    if (count <= 0) return;
    tavro::Rc4Process(state->perm, state->x, state->y, out, in, size_t(count));
}

namespace {

// Update reads all of the input before Final writes the digest, so the two
// may overlap.
template <class Hash>
void Digest(const uint8_t *data, int length, uint8_t *out) {
    Hash hash;
    if (data && length > 0) hash.Update(data, size_t(length));
    hash.Final(out);
}

}  // namespace

void MD5Digest(const uint8_t *data, int length, uint8_t *out) { Digest<CryptoPP::Weak::MD5>(data, length, out); }
void ComputeSHA256(const uint8_t *data, int length, uint8_t *out) { Digest<CryptoPP::SHA256>(data, length, out); }
void ComputeSHA384(const uint8_t *data, int length, uint8_t *out) { Digest<CryptoPP::SHA384>(data, length, out); }
void ComputeSHA512(const uint8_t *data, int length, uint8_t *out) { Digest<CryptoPP::SHA512>(data, length, out); }

namespace tavro {

int Aes128CbcEncrypt(const uint8_t *key, uint8_t *chain, const uint8_t *in, int length, uint8_t *out) {
    if (!in || length < 16) return 0;
    const size_t n = size_t(length) / 16 * 16;
    CryptoPP::CBC_Mode<CryptoPP::AES>::Encryption cbc(key, 16, chain);
    cbc.ProcessData(out, in, n);
    std::memcpy(chain, out + n - 16, 16);
    return int(n);
}

int Aes256CbcDecrypt(const uint8_t *key, uint8_t *chain, const uint8_t *in, int length, uint8_t *out) {
    if (!in || length < 16) return 0;
    const size_t n = size_t(length) / 16 * 16;
    uint8_t next[16];
    std::memcpy(next, in + n - 16, 16);
    CryptoPP::CBC_Mode<CryptoPP::AES>::Decryption cbc(key, 32, chain);
    cbc.ProcessData(out, in, n);
    std::memcpy(chain, next, 16);
    return int(n);
}

}  // namespace tavro
