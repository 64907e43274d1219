#pragma once
// The crypto utility functions: digests, RC4, Base64 and hex text, derived
// keys, random identifiers and the one-call AES buffer functions. Callers
// own every state record; every buffer a function returns comes from
// malloc and is released by the caller with free().
#include <cstddef>
#include <cstdint>

// The caller sets the chaining words to the digest's initial values and
// both counts to 0 before the first update (and again before reuse).
struct EncMd5Context {
    uint32_t state[4];
    uint32_t blocks;  // 64-byte blocks compressed so far
    uint8_t buffer[64];
    int32_t fill;  // 0 to 64: a full buffer waits for the next call
};

struct EncSha1Context {
    uint32_t state[5];
    uint32_t blocks;
    uint8_t buffer[64];
    int32_t fill;
};

struct EncRc4State {
    int32_t x;
    int32_t y;
    uint8_t s[256];
};

constexpr int kEncMd5Size = 16;
constexpr int kEncSha1Size = 20;
constexpr int kEncKeySize = 16;
constexpr int kEncRandomIdHexSize = 33;  // 32 digits and a NUL

void EncMd5Transform(EncMd5Context *ctx, const uint8_t *block);
// Null data only compresses a full buffer.
void EncMd5Update(EncMd5Context *ctx, const uint8_t *data, int32_t count);
void EncMd5Final(uint8_t *digest, EncMd5Context *ctx);
void EncSha1Transform(EncSha1Context *ctx, const uint8_t *block);
void EncSha1Update(EncSha1Context *ctx, const uint8_t *data, int32_t count);
void EncSha1Final(uint8_t *digest, EncSha1Context *ctx);

// RC4 key schedule; the key is used cyclically, at most its first 256 bytes.
void EncRc4SetKey(EncRc4State *state, const uint8_t *key, int32_t keyLength);
// XORs count bytes with the keystream, continuing from the stored indices;
// out may equal in.
void EncRc4Crypt(EncRc4State *state, uint8_t *out, const uint8_t *in, int32_t count);

// Base64 without line breaks; a new NUL-terminated text.
char *EncBase64Encode(const uint8_t *data, int32_t count);
// Skips every byte outside the alphabet; writes at most capacity bytes and
// gives the number written. Never fails.
int32_t EncBase64DecodeTo(const char *text, uint8_t *out, int32_t capacity);
uint8_t *EncBase64Decode(const char *text, int32_t *length);

// Upper-case digits, high nibble first.
char *EncBytesToHex(const uint8_t *data, int32_t count);
// Null on bad input, with *length -1 (not a digit or white space) or -2 (odd
// number of digits); null with 0 when there are no digits.
uint8_t *EncHexToBytes(const char *text, int32_t *length);

// The private-data key: MD5 over the secret padded to 32 bytes with the
// key-derivation pad (see below), then 50 more rounds of MD5. The pad only
// obscures; anyone with the program can derive the key again.
void EncDeriveKeyPadded(const uint8_t *secret, int32_t secretLength, uint8_t *key);
// MD5 of the data, then 5 more rounds.
void EncDeriveKey(const uint8_t *data, int32_t count, uint8_t *key);

// 16 bytes from the system's random source; always 0.
int EncRandomId(uint8_t *out);
int EncRandomIdHex(char *out);

// Null for 0; a negative count or a failed allocation stops the process.
void *EncAlloc(int32_t count);

// One-call AES in ECB mode with pad bytes into a new buffer (count + 16
// bytes for encryption, count bytes for decryption). *length receives the
// result length or the cipher's code: -5 for a null key, -7 for a bad
// length or bad pad bytes. The buffer, when there is one, is the caller's
// to free whatever the result.
uint8_t *EncAes256Encrypt(const uint8_t *key, const uint8_t *data, int32_t count, int32_t *length);
uint8_t *EncAes256Decrypt(const uint8_t *key, const uint8_t *data, int32_t count, int32_t *length);
uint8_t *EncAes128Encrypt(const uint8_t *key, const uint8_t *data, int32_t count, int32_t *length);
uint8_t *EncAes128Decrypt(const uint8_t *key, const uint8_t *data, int32_t count, int32_t *length);

namespace tavro {

// The RC4 engine that the state records above and the engine's decryption
// share, over Crypto++'s ARC4. A key of length 0 or less (or none) leaves
// the identity permutation.
void Rc4Schedule(const uint8_t *key, int32_t keyLength, uint8_t perm[256]);
void Rc4Process(uint8_t perm[256], uint8_t &x, uint8_t &y, uint8_t *out, const uint8_t *in, size_t count);

// The 32-byte pad of EncDeriveKeyPadded. Stored private data depends on it,
// so it is a setting whose default never changes; installing another pad
// (from the profile at start-up) makes data written under the default
// unreadable. Thread-safe.
constexpr int kKeyPadSize = 32;
void SetKeyDerivationPad(const uint8_t *pad);
void GetKeyDerivationPad(uint8_t *pad);

// The library's fatal allocation error: the text on standard error, then
// exit status 1.
[[noreturn]] void CryptoFatalMemError(const char *text);
// malloc with the library's fatal errors: negative is invalid, 0 gives null.
void *CryptoAlloc(int64_t count);

// The hex reading shared by EncHexToBytes and HexToBytes: skips leading
// white space and a 0x prefix, then takes digit pairs with white space
// between digits. Returns a malloc'ed buffer or null with *length as
// EncHexToBytes describes.
uint8_t *DecodeHexText(const char *text, int32_t *length);

}  // namespace tavro
