#pragma once
// Character classes the text layouts decide by: right-to-left scripts
// (Hebrew and Arabic), CJK characters and the whitespace that takes no font.
#include <cstdint>
#include <vector>

namespace tavro {

inline bool IsRightToLeftChar(uint32_t c) {
    return (c >= 0x0590 && c <= 0x05FF) || (c >= 0xFB1D && c <= 0xFB4F) || (c >= 0x0600 && c <= 0x06FF) ||
           (c >= 0x0750 && c <= 0x077F) || (c >= 0x08A0 && c <= 0x08FF) || (c >= 0xFB50 && c <= 0xFDFF) ||
           (c >= 0xFE70 && c <= 0xFEFF);
}

inline bool IsCJKChar(uint32_t c) {
    return (c >= 0x1100 && c <= 0x11FF) || (c >= 0x2E80 && c <= 0x2FDF) || (c >= 0x2FF0 && c <= 0x2FFF) ||
           (c >= 0x3040 && c <= 0x319F) || (c >= 0x31A0 && c <= 0x31FF) || (c >= 0x3400 && c <= 0x4DBF) ||
           (c >= 0x4E00 && c <= 0x9FCF) || (c >= 0xA000 && c <= 0xA4CF) || (c >= 0xAC00 && c <= 0xD7AF) ||
           (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF00 && c <= 0xFFEF);
}

// TAB, LF, CR, space and the ideographic space.
inline bool IsLayoutWhitespace(uint32_t c) { return c == 9 || c == 10 || c == 13 || c == 32 || c == 0x3000; }

// The display order of a line's positions first..last of text; a
// position of a right-to-left run is marked with kRtlMark.
constexpr int kRtlMark = 1 << 30;
std::vector<int> DisplayOrder(const char16_t *text, int first, int last);

}  // namespace tavro
