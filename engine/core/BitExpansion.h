#pragma once
// One-bit samples to bytes, a packed byte's eight at once: each bit (most
// significant first) becomes one of two byte values.
#include <cstdint>
#include <cstring>

namespace tavro {

class BitExpansion {
public:
    BitExpansion(uint8_t zero, uint8_t one) {
        for (int b = 0; b < 256; ++b)
            for (int k = 0; k < 8; ++k) bytes[b][k] = (b >> (7 - k)) & 1 ? one : zero;
    }
    // The eight bytes of packed byte b.
    void expand(uint8_t b, uint8_t *out) const { std::memcpy(out, bytes[b], 8); }
    // count bytes from the bits of packed (the last byte partly).
    void expandRow(const uint8_t *packed, int count, uint8_t *out) const {
        int i = 0;
        for (; i + 8 <= count; i += 8) expand(packed[i / 8], out + i);
        if (i < count) std::memcpy(out + i, bytes[packed[i / 8]], static_cast<size_t>(count - i));
    }

private:
    uint8_t bytes[256][8];
};

}  // namespace tavro
