#include "forms/pen/CInkData.h"

#include <cstring>

namespace {

// "TINK", then the stroke count, then per stroke its point count and its
// points (x, y, pressure), all 32-bit little-endian words.
constexpr uint32_t kInkMagic = 0x4B4E4954;
constexpr size_t kWord = 4;
constexpr size_t kPointWords = 3;
// A drawing bigger than this is not kept (about 80 MB of points).
constexpr size_t kMaxInkBytes = size_t(80) << 20;

void PutWord(std::vector<uint8_t> &out, uint32_t w) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(w >> (8 * i)));
}

uint32_t Word(const uint8_t *p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

}  // namespace

void CInkData::SetData(const uint8_t *bytes, uint32_t size) {
    m_data.reset();
    m_size = 0;
    if (!bytes) return;
    m_data = std::make_unique<uint8_t[]>(size ? size : 1);
    if (size) std::memcpy(m_data.get(), bytes, size);
    m_size = size;
}

namespace tavro {

bool SaveInkStrokes(const InkStrokes &strokes, CInkData *data) {
    data->SetData(nullptr, 0);
    if (strokes.empty()) return false;
    std::vector<uint8_t> out;
    PutWord(out, kInkMagic);
    PutWord(out, uint32_t(strokes.size()));
    for (const InkStroke &stroke : strokes) {
        PutWord(out, uint32_t(stroke.size()));
        for (const InkPoint &p : stroke) {
            PutWord(out, uint32_t(p.x));
            PutWord(out, uint32_t(p.y));
            uint32_t pressure;
            std::memcpy(&pressure, &p.pressure, kWord);
            PutWord(out, pressure);
        }
        if (out.size() > kMaxInkBytes) return false;
    }
    data->SetData(out.data(), uint32_t(out.size()));
    return true;
}

bool LoadInkStrokes(const CInkData &data, InkStrokes *strokes) {
    strokes->clear();
    const uint8_t *p = data.GetData();
    size_t left = data.GetSize();
    if (!p || left < 2 * kWord || Word(p) != kInkMagic) return false;
    uint32_t count = Word(p + kWord);
    p += 2 * kWord;
    left -= 2 * kWord;
    // Every stroke needs at least its count word: the bytes bound the loop.
    if (count > left / kWord) return false;
    for (; count > 0; --count) {
        if (left < kWord) return false;
        const uint32_t points = Word(p);
        p += kWord;
        left -= kWord;
        if (points > left / (kPointWords * kWord)) return false;
        InkStroke stroke(points);
        for (InkPoint &point : stroke) {
            point.x = int32_t(Word(p));
            point.y = int32_t(Word(p + kWord));
            const uint32_t pressure = Word(p + 2 * kWord);
            std::memcpy(&point.pressure, &pressure, kWord);
            p += kPointWords * kWord;
            left -= kPointWords * kWord;
        }
        strokes->push_back(std::move(stroke));
    }
    return left == 0;
}

}  // namespace tavro
