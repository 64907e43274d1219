#pragma once
// The crypto utility functions: RC4 and random identifiers. Callers own
// every state record.
#include <cstddef>
#include <cstdint>

struct EncRc4State {
    int32_t x;
    int32_t y;
    uint8_t s[256];
};

// RC4 key schedule; the key is used cyclically, at most its first 256 bytes.
void EncRc4SetKey(EncRc4State *state, const uint8_t *key, int32_t keyLength);
// XORs count bytes with the keystream, continuing from the stored indices;
// out may equal in.
void EncRc4Crypt(EncRc4State *state, uint8_t *out, const uint8_t *in, int32_t count);

// 16 bytes from the system's random source; always 0.
int EncRandomId(uint8_t *out);

namespace tavro {

// The RC4 engine that the state records above and the engine's decryption
// share, over Crypto++'s ARC4. A key of length 0 or less (or none) leaves
// the identity permutation.
void Rc4Schedule(const uint8_t *key, int32_t keyLength, uint8_t perm[256]);
void Rc4Process(uint8_t perm[256], uint8_t &x, uint8_t &y, uint8_t *out, const uint8_t *in, size_t count);

}  // namespace tavro
