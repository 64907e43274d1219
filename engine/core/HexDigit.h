#pragma once

#include <array>
#include <cstdint>

namespace tavro {

namespace detail {
constexpr std::array<int8_t, 256> MakeHexDigitTable() {
    std::array<int8_t, 256> table{};
    for (int c = 0; c < 256; ++c)
        table[size_t(c)] = int8_t(c >= '0' && c <= '9'   ? c - '0'
                                  : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                  : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                                         : -1);
    return table;
}
inline constexpr std::array<int8_t, 256> kHexDigitTable = MakeHexDigitTable();
}  // namespace detail

// The value of one hexadecimal digit (either case), or -1 (also for a
// value outside 0..255, such as the end of a stream or a negative char).
inline int HexDigitValue(int c) { return static_cast<unsigned>(c) < 256u ? detail::kHexDigitTable[size_t(c)] : -1; }

}  // namespace tavro
