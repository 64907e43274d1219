#pragma once
// Character classes and word helpers shared by the text service's files.
#include <cstdint>
#include <string>

#include "text/TextWordRec.h"

constexpr uint32_t kSoftHyphenChar = 0x00AD;

inline void AppendUtf16(std::u16string &out, uint32_t v) {
    if (v >= 0x10000 && v <= 0x10FFFF) {
        out += char16_t(0xD800 + ((v - 0x10000) >> 10));
        out += char16_t(0xDC00 + ((v - 0x10000) & 0x3FF));
    } else if (v < 0x10000) {
        out += char16_t(v);
    }
}

inline bool IsRightToLeftChar(uint32_t v) {
    v &= 0xFFFF;
    return (v >= 0x0590 && v <= 0x05FF) || (v >= 0xFB1D && v <= 0xFB4F) || (v >= 0x0600 && v <= 0x06FF) ||
           (v >= 0x0750 && v <= 0x077F) || (v >= 0x08A0 && v <= 0x08FF) || (v >= 0xFB50 && v <= 0xFDFF) ||
           (v >= 0xFE70 && v <= 0xFEFF);
}

// Letters of the scripts written left to right (Latin, Greek, Cyrillic,
// the Indic and South-East Asian scripts, CJK and Hangul).
inline bool IsLeftToRightLetter(uint32_t v) {
    return (v >= 'A' && v <= 'Z') || (v >= 'a' && v <= 'z') || (v >= 0x00C0 && v <= 0x024F && v != 0xD7 && v != 0xF7) ||
           (v >= 0x0370 && v <= 0x058F) || (v >= 0x0900 && v <= 0x1FFF) || (v >= 0x3040 && v <= 0xD7AF);
}

inline bool IsHangulChar(uint32_t v) {
    v &= 0xFFFF;
    return (v >= 0xAC00 && v <= 0xD7AF) || (v >= 0x1100 && v <= 0x11FF) || (v >= 0x3130 && v <= 0x318F);
}

// A word's first and last caret points along its baseline.
inline double StartXOf(const TextWordRec &w) { return w.xs[0]; }
inline double StartYOf(const TextWordRec &w) { return w.ys[0]; }
inline double EndXOf(const TextWordRec &w) { return w.xs[size_t(w.count)]; }
inline double EndYOf(const TextWordRec &w) { return w.ys[size_t(w.count)]; }

// The characters [from, to) of w as copied text: a final soft hyphen, and a
// final hyphen between letters at a line end, are dropped.
std::u16string WordPortionText(const TextWordRec &w, int from, int to, const TextWordRec *next);
