#pragma once
// The byte reader of the raster fuzz targets: small numbers, and
// coordinates that are mostly ordinary and sometimes huge, tiny, NaN or
// infinite.
#include <cstddef>
#include <cstdint>
#include <limits>

namespace tavro::fuzz {

struct Input {
    const uint8_t *p;
    size_t n;
    uint8_t byte() {
        if (!n) return 0;
        --n;
        return *p++;
    }
    bool more() const { return n > 0; }
    int small(int limit) { return byte() % limit; }
    // Mostly ordinary coordinates, sometimes extreme ones.
    double coord() {
        const uint8_t k = byte();
        switch (k & 15) {
            case 0: return std::numeric_limits<double>::quiet_NaN();
            case 1: return (k & 16) ? 1e9 : -1e9;
            case 2: return std::numeric_limits<double>::infinity();
            case 3: return (k >> 4) * 1e-4;
            default: return static_cast<int16_t>(byte() | (byte() << 8)) / 256.0;
        }
    }
    // A matrix of six such coordinates.
    void matrix(double *m) {
        for (int i = 0; i < 6; ++i) m[i] = coord();
    }
};

}  // namespace tavro::fuzz
