#pragma once
// SEED with a 256-bit key (24 rounds) and a CBC layer over it. Words of
// keys and blocks are big-endian, so equal keys and blocks give the
// standard results.
#include <cstdint>

namespace tavro {

constexpr int kSeedBlockSize = 16;
constexpr int kSeed256Rounds = 24;
constexpr int kSeed128Rounds = 16;
constexpr int kSeed256RoundKeyWords = 2 * kSeed256Rounds;

// One block in place under `rounds` rounds of round keys (two words a
// round); decryption takes them in reverse order.
void SeedCryptBlock(uint8_t *block, const uint32_t *roundKeys, int rounds, bool decrypt);
// The 128-bit key schedule (32 words), which checks the round function
// against other SEED implementations; the library offers only SEED-256.
void SeedKeySchedule128(uint32_t *roundKeys, const uint8_t *key);

}  // namespace tavro

// The CBC state: the chaining block (the vector at first, then the last
// cipher block) and a copy of the round keys. From EncSeedCbcInit, released
// with free().
struct EncSeedCbcContext {
    uint8_t chain[tavro::kSeedBlockSize];
    uint32_t roundKeys[tavro::kSeed256RoundKeyWords];
};

// 48 round-key words from a 32-byte key, two per round in round order.
void EncSeedKeySchedule(uint32_t *roundKeys, const uint8_t *key);
void EncSeedEncryptBlock(uint8_t *block, const uint32_t *roundKeys);
void EncSeedDecryptBlock(uint8_t *block, const uint32_t *roundKeys);

// Null when memory is short.
EncSeedCbcContext *EncSeedCbcInit(const uint32_t *roundKeys, const uint8_t *iv);
// The whole 16-byte blocks of count bytes; later bytes are neither read nor
// written. Successive calls continue one chain; out may equal in. Gives the
// bytes processed, 0 for a null context or input or a count of 0 or less.
int32_t EncSeedCbcEncrypt(EncSeedCbcContext *ctx, const uint8_t *in, int32_t count, uint8_t *out);
int32_t EncSeedCbcDecrypt(EncSeedCbcContext *ctx, const uint8_t *in, int32_t count, uint8_t *out);
