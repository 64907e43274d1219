#include "core/decode/jbig2/JBIG2Bitmap.h"

#include <cstdlib>
#include <cstring>

#include "core/Memory.h"

namespace tavro {

bool JBIG2BitmapSizeOK(int64_t width, int64_t height) {
    if (width <= 0 || height <= 0 || width > 0x7ffffff8) return false;
    int64_t line = (width + 7) >> 3;
    if (height >= 0x7ffffffe / line) return false;
    return SizeFits(line * height + 1, 1);
}

}  // namespace tavro

JBIG2Bitmap::JBIG2Bitmap(uint32_t segNumA, int widthA, int heightA) : JBIG2Segment(segNumA) {
    allocate(widthA, heightA);
}

JBIG2Bitmap::JBIG2Bitmap(const JBIG2Bitmap &other) : JBIG2Segment(other.getSegNum()) {
    if (other.data && allocate(other.w, other.h)) memcpy(data, other.data, static_cast<size_t>(getDataSize()));
}

JBIG2Bitmap::~JBIG2Bitmap() { free(data); }

bool JBIG2Bitmap::allocate(int widthA, int heightA) {
    if (!tavro::JBIG2BitmapSizeOK(widthA, heightA)) return false;
    int lineA = (widthA + 7) >> 3;
    // Zeroed by calloc: fresh pages are only touched (and paid for) when
    // rows are written, so a region that its data cuts short costs little.
    data = static_cast<uint8_t *>(calloc(static_cast<size_t>(static_cast<int64_t>(lineA) * heightA + 1), 1));
    if (!data) return false;
    w = widthA;
    h = heightA;
    line = lineA;
    data[getDataSize()] = 0;
    return true;
}

void JBIG2Bitmap::clearPadding(uint8_t *row) {
    if (w & 7) row[line - 1] &= static_cast<uint8_t>(0xff << (8 - (w & 7)));
}

void JBIG2Bitmap::fillZero() {
    if (data) memset(data, 0, static_cast<size_t>(getDataSize()));
}

void JBIG2Bitmap::fillOne() {
    if (!data) return;
    memset(data, 0xff, static_cast<size_t>(getDataSize()));
    for (int y = 0; y < h; ++y) clearPadding(getRow(y));
}

bool JBIG2Bitmap::growHeight(int64_t newHeight, int pixel) {
    if (!data || newHeight <= h) return true;
    if (!tavro::JBIG2BitmapSizeOK(w, newHeight)) return false;
    const int64_t oldSize = getDataSize();
    const int64_t newSize = static_cast<int64_t>(line) * newHeight;
    auto *grown = static_cast<uint8_t *>(tavro::TryAllocArray(newSize + 1, 1));
    if (!grown) return false;
    memcpy(grown, data, static_cast<size_t>(oldSize));
    memset(grown + oldSize, pixel ? 0xff : 0, static_cast<size_t>(newSize - oldSize));
    grown[newSize] = 0;
    free(data);
    data = grown;
    const int oldH = h;
    h = static_cast<int>(newHeight);
    if (pixel)
        for (int y = oldH; y < h; ++y) clearPadding(getRow(y));
    return true;
}

std::unique_ptr<JBIG2Bitmap> JBIG2Bitmap::copyRect(int64_t x, int64_t y, int width, int height) const {
    auto bm = std::make_unique<JBIG2Bitmap>(0, width, height);
    if (!bm->isOk()) return nullptr;
    for (int dy = 0; dy < height; ++dy) {
        uint8_t *out = bm->getRow(dy);
        const int64_t sy = y + dy;
        if (!data || sy < 0 || sy >= h) {
            memset(out, 0, static_cast<size_t>(bm->line));
            continue;
        }
        const uint8_t *src = getRow(static_cast<int>(sy));
        for (int i = 0; i < bm->line; ++i) out[i] = getByteAt(src, x + 8 * static_cast<int64_t>(i));
        bm->clearPadding(out);
    }
    return bm;
}

void JBIG2Bitmap::merge(const JBIG2Bitmap *other, int64_t x, int64_t y, int op) {
    if (!data || !other || !other->data) return;
    const int64_t x0 = x > 0 ? x : 0;
    const int64_t x1 = x + other->w < w ? x + other->w : w;
    if (x0 >= x1) return;
    const int64_t b0 = x0 >> 3, b1 = (x1 - 1) >> 3;
    for (int sy = 0; sy < other->h; ++sy) {
        const int64_t dy = y + sy;
        if (dy < 0) continue;
        if (dy >= h) break;
        const uint8_t *src = other->getRow(sy);
        uint8_t *dst = getRow(static_cast<int>(dy));
        for (int64_t b = b0; b <= b1; ++b) {
            // Destination pixels of this byte that the source covers.
            unsigned m = 0xff;
            if (b == b0) m &= 0xffu >> (x0 & 7);
            if (b == b1 && (x1 & 7)) m &= 0xffu << (8 - (x1 & 7));
            const unsigned v = other->getByteAt(src, 8 * b - x);
            const unsigned d = dst[b];
            unsigned r;
            switch (op) {
                case jbig2CombOr: r = d | (v & m); break;
                case jbig2CombAnd: r = (d & ~m) | (d & v & m); break;
                case jbig2CombXor: r = d ^ (v & m); break;
                case jbig2CombXnor: r = (d & ~m) | (~(d ^ v) & m); break;
                default:  // replace; the operator field has no other values
                    r = (d & ~m) | (v & m);
                    break;
            }
            dst[b] = static_cast<uint8_t>(r);
        }
    }
}

void JBIG2Bitmap::beginRowScan(int64_t x, int64_t y) { cursor = rowCursor(x, y); }
