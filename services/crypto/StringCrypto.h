#pragma once
// Crypto++ behind calls on C strings and byte buffers: Base64 text, hex
// text, triple-DES under a pass phrase and RSA encryption under a public
// key given as hex. Returned buffers come from malloc and are the caller's
// to free; text results are empty on any failure; nothing throws.
#include <cstdint>
#include <string>

// Base64 with a line feed after every 72 characters, trailing white space
// removed. Empty for none or on error.
std::string Base64EncodeString(const char *text);
// 2 x count upper-case hex digits and a NUL.
char *BytesToHex(const uint8_t *data, int32_t count);
// The bytes, or null with *count -1 (not a hex digit or white space) or -2
// (odd number of digits); null with 0 for no digits.
uint8_t *HexToBytes(const char *text, int32_t *count);
// SHA-256 of the pass phrase into 32 bytes; the triple-DES functions use the
// first 24. Gives out, or null when either is missing.
uint8_t *DeriveTripleDesKey(uint8_t *out, const char *passPhrase);
// DES-EDE3 in ECB mode over the data extended with zero bytes to a multiple
// of 8; *outCount receives the extended count.
uint8_t *TripleDesEncrypt(const uint8_t *data, int32_t count, const uint8_t *key, int32_t *outCount);
// The deciphered bytes and a NUL after them.
uint8_t *TripleDesDecrypt(const uint8_t *data, int32_t count, const uint8_t *key, int32_t *outCount);
std::string EncryptToHexString(const char *text, const char *passPhrase);
// The deciphered text up to its first NUL.
std::string DecryptHexString(const char *hexText, const char *passPhrase);
// RSAES-PKCS1-v1_5 under an X.509 SubjectPublicKeyInfo given as hex, the
// seed text (when given) mixed into the system-seeded generator; the
// ciphertext as upper-case hex.
std::string RsaEncryptToHex(const char *text, const char *publicKeyHex, const char *seed);
