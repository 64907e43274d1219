#pragma once
// Bytes as hexadecimal text and back, for test vectors and expected output.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tavro::test {

// Lower-case digits, two a byte (what ASCIIHexDecode reads, without ">").
inline std::string Hex(std::string_view bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (unsigned char c : bytes) {
        out.push_back(digits[c >> 4]);
        out.push_back(digits[c & 15]);
    }
    return out;
}

inline std::string Hex(const uint8_t *bytes, size_t n) {
    return Hex(std::string_view(reinterpret_cast<const char *>(bytes), n));
}

// The bytes of pairs of hexadecimal digits (either case); an odd last
// digit is ignored.
inline std::vector<uint8_t> FromHex(std::string_view hex) {
    auto value = [](char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; };
    std::vector<uint8_t> out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(static_cast<uint8_t>(value(hex[i]) << 4 | value(hex[i + 1])));
    return out;
}

}  // namespace tavro::test
