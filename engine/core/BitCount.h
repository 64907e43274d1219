#pragma once
// Set bits of packed one-bit rows (most significant bit first), counted a
// byte at a time: a huge one-bit image averaged down costs its bytes, not
// its samples.
#include <cstdint>

namespace tavro {

class BitCounter {
public:
    BitCounter() {
        for (int b = 0; b < 256; ++b) ones[b] = static_cast<uint8_t>(__builtin_popcount(static_cast<unsigned>(b)));
    }
    // Set bits of row in [first, first + count); count is at least 1.
    uint32_t count(const uint8_t *row, int64_t first, int count) const {
        const int64_t last = first + count - 1;
        const int64_t b0 = first >> 3, b1 = last >> 3;
        const uint8_t head = static_cast<uint8_t>(0xff >> (first & 7)),
                      tail = static_cast<uint8_t>(0xff << (7 - (last & 7)));
        if (b0 == b1) return ones[row[b0] & head & tail];
        uint32_t n = ones[row[b0] & head] + ones[row[b1] & tail];
        for (int64_t b = b0 + 1; b < b1; ++b) n += ones[row[b]];
        return n;
    }

private:
    uint8_t ones[256];
};

}  // namespace tavro
