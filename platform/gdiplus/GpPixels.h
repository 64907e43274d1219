#pragma once
// Pixel word helpers of the layer (internal): 32-bit words in memory order
// and conversions between straight and premultiplied alpha.
#include <cstdint>
#include <cstring>

#include "gdiplus/GpTypes.h"

namespace plat {

inline ARGB LoadWord(const uint8_t *p) {
    ARGB v;
    memcpy(&v, p, 4);
    return v;
}
inline void StoreWord(uint8_t *p, ARGB v) { memcpy(p, &v, 4); }

inline uint8_t MulDiv255(unsigned a, unsigned b) { return uint8_t((a * b + 127) / 255); }

inline ARGB Premultiply(ARGB c) {
    const unsigned a = AlphaOf(c);
    if (a == 255) return c;
    if (a == 0) return 0;
    return MakeARGB(uint8_t(a), MulDiv255(RedOf(c), a), MulDiv255(GreenOf(c), a), MulDiv255(BlueOf(c), a));
}

inline ARGB Unpremultiply(ARGB c) {
    const unsigned a = AlphaOf(c);
    if (a == 255) return c;
    if (a == 0) return 0;
    auto un = [a](unsigned v) { return uint8_t(v >= a ? 255 : (v * 255 + a / 2) / a); };
    return MakeARGB(uint8_t(a), un(RedOf(c)), un(GreenOf(c)), un(BlueOf(c)));
}

}  // namespace plat
