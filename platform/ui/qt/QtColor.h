#pragma once
// A COLORREF (0x00BBGGRR, red in the low byte) as a toolkit colour and
// back: the one conversion every window uses.
#include <QColor>
#include <cstdint>

namespace plat {

inline QColor ToQColor(uint32_t colorRef) {
    return QColor(int(colorRef & 0xFF), int((colorRef >> 8) & 0xFF), int((colorRef >> 16) & 0xFF));
}

// Alpha is dropped: a COLORREF has none.
inline uint32_t ToColorRef(const QColor &color) {
    return uint32_t(color.red()) | uint32_t(color.green()) << 8 | uint32_t(color.blue()) << 16;
}

}  // namespace plat
