#pragma once
// The cipher and digest primitives of the standard security: RC4, MD5,
// SHA-256/384/512 and the two AES steps of the password checks, over
// Crypto++. Lengths are signed byte counts (0 or less digests nothing);
// digest input and output may overlap.
#include <cstdint>

// RC4 key schedule into a 256-byte permutation; the key is used cyclically.
void Rc4Init(const uint8_t *key, int keyLength, uint8_t *state);
// c XOR the next keystream byte; the caller keeps x and y (both start at 0).
uint8_t Rc4CryptByte(uint8_t *state, uint8_t *x, uint8_t *y, uint8_t c);

namespace tavro {

// The permutation followed by the two indices.
struct Rc4State {
    uint8_t perm[256];
    uint8_t x;
    uint8_t y;
};

}  // namespace tavro

// count bytes through the keystream; out may equal in; x and y are stored
// back so that calls continue one keystream.
void Rc4CryptBuffer(tavro::Rc4State *state, uint8_t *out, const uint8_t *in, int count);

void MD5Digest(const uint8_t *data, int length, uint8_t *out);      // 16 bytes
void ComputeSHA256(const uint8_t *data, int length, uint8_t *out);  // 32 bytes
void ComputeSHA384(const uint8_t *data, int length, uint8_t *out);  // 48 bytes
void ComputeSHA512(const uint8_t *data, int length, uint8_t *out);  // 64 bytes

namespace tavro {

// CBC over the whole 16-byte blocks of in, without padding: AES-128
// encryption and AES-256 decryption. chain is the 16-byte chaining value
// (the vector at first) and receives the next one; out may equal in.
// Gives the bytes written.
int Aes128CbcEncrypt(const uint8_t *key, uint8_t *chain, const uint8_t *in, int length, uint8_t *out);
int Aes256CbcDecrypt(const uint8_t *key, uint8_t *chain, const uint8_t *in, int length, uint8_t *out);

}  // namespace tavro
