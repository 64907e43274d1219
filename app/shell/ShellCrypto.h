#pragma once
// The string encryption the content service stores its token with. The key
// is built into the program, so it hides nothing from local programs: the
// token's protection is the profile file's mode 0600.
#include <cstdint>
#include <string>
#include <vector>

// AES-128 (16-byte key) or AES-256 (32-byte key) in ECB mode with pad
// bytes, as upper-case hexadecimal; empty for any other key length.
std::string EncryptStringToText(const std::vector<uint8_t> &key, const std::vector<uint8_t> &data);
// The bytes EncryptStringToText enciphered; empty for a wrong key length,
// text that is not hexadecimal, bad pad bytes or an empty result.
std::vector<uint8_t> DecryptStringFromText(const std::vector<uint8_t> &key, const std::string &text);
