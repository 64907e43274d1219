#pragma once
// The segments a JBIG2 page is built from, and the bi-level bitmap that the
// region decoders fill and the page assembly combines.
#include <cstdint>
#include <memory>

// Kinds of stored segments.
enum JBIG2SegmentKind {
    jbig2SegBitmap = 0,
    jbig2SegSymbolDict = 1,
    jbig2SegPatternDict = 2,
    jbig2SegCodeTable = 3,
};

class JBIG2Segment {
public:
    explicit JBIG2Segment(uint32_t segNumA) : segNum(segNumA) {}
    virtual ~JBIG2Segment() {}
    virtual int getKind() = 0;
    uint32_t getSegNum() const { return segNum; }
    void setSegNum(uint32_t n) { segNum = n; }

private:
    uint32_t segNum;
};

// Combination operators of regions and pages.
enum JBIG2CombOp {
    jbig2CombOr = 0,
    jbig2CombAnd = 1,
    jbig2CombXor = 2,
    jbig2CombXnor = 3,
    jbig2CombReplace = 4,
};

namespace tavro {

// Reads one row of a bitmap pixel by pixel, left to right; columns outside
// the row (or a row outside the bitmap) read as 0.
class JBIG2PixelCursor {
public:
    JBIG2PixelCursor() = default;
    JBIG2PixelCursor(const uint8_t *rowA, int widthA, int64_t x) : row(rowA), width(widthA), pos(x) {}
    int next() {
        int64_t x = pos++;
        if (!row || x < 0 || x >= width) return 0;
        return (row[x >> 3] >> (7 - (x & 7))) & 1;
    }

private:
    const uint8_t *row = nullptr;
    int width = 0;
    int64_t pos = 0;
};

// True when a bitmap of that size is within the limits and its data can be
// sized from file data.
bool JBIG2BitmapSizeOK(int64_t width, int64_t height);

}  // namespace tavro

// One bit per pixel, rows top to bottom, most significant bit leftmost,
// 1 = black; a guard byte follows the rows. The padding bits after the last
// column of a row are kept 0.
class JBIG2Bitmap : public JBIG2Segment {
public:
    // The data starts all 0. A size outside the limits, or one that cannot
    // be allocated, gives a bitmap with no data (isOk false) that is 0 by 0.
    JBIG2Bitmap(uint32_t segNumA, int widthA, int heightA);
    // The copy has no data when it cannot be allocated.
    JBIG2Bitmap(const JBIG2Bitmap &other);
    JBIG2Bitmap &operator=(const JBIG2Bitmap &) = delete;
    ~JBIG2Bitmap() override;
    int getKind() override { return jbig2SegBitmap; }

    bool isOk() const { return data != nullptr; }
    int getWidth() const { return w; }
    int getHeight() const { return h; }
    int getLineSize() const { return line; }
    uint8_t *getDataPtr() { return data; }
    const uint8_t *getDataPtr() const { return data; }
    uint8_t *getRow(int y) { return data + static_cast<int64_t>(y) * line; }
    const uint8_t *getRow(int y) const { return data + static_cast<int64_t>(y) * line; }
    int64_t getDataSize() const { return static_cast<int64_t>(h) * line; }

    int pixelAt(int64_t x, int64_t y) const {
        if (x < 0 || x >= w || y < 0 || y >= h) return 0;
        return (data[y * line + (x >> 3)] >> (7 - (x & 7))) & 1;
    }
    void setPixel(int x, int y) { data[static_cast<int64_t>(y) * line + (x >> 3)] |= 0x80 >> (x & 7); }

    // A new bitmap of the rectangle; pixels outside this one read 0. Null
    // when the size is outside the limits.
    std::unique_ptr<JBIG2Bitmap> copyRect(int64_t x, int64_t y, int width, int height) const;
    // Grows to newHeight (never shrinks), new rows 1 bits when pixel is 1;
    // false (and unchanged) when the new size is outside the limits.
    bool growHeight(int64_t newHeight, int pixel);
    void fillZero();
    void fillOne();
    // Places other with its top-left corner at (x, y), clipped to this
    // bitmap, combined by op (JBIG2CombOp).
    void merge(const JBIG2Bitmap *other, int64_t x, int64_t y, int op);

    // The bitmap's own cursor.
    void beginRowScan(int64_t x, int64_t y);
    int nextPixel() { return cursor.next(); }
    tavro::JBIG2PixelCursor rowCursor(int64_t x, int64_t y) const {
        if (y < 0 || y >= h) return tavro::JBIG2PixelCursor();
        return tavro::JBIG2PixelCursor(getRow(static_cast<int>(y)), w, x);
    }

    // The 8 pixels of row y from column x on, as one byte; outside reads 0.
    // Inline: the region decoders read their reference rows through it.
    uint8_t getByteAt(const uint8_t *row, int64_t x) const {
        if (x <= -8 || x >= w) return 0;
        const int64_t k = x >> 3;  // floor, also for x < 0
        const int sh = static_cast<int>(x & 7);
        const unsigned hi = k >= 0 ? row[k] : 0;
        const unsigned lo = k + 1 < line ? row[k + 1] : 0;
        unsigned v = (((hi << 8) | lo) << sh) >> 8;
        const int64_t left = w - x;  // valid columns from x on
        if (left < 8) v &= 0xffu << (8 - left);
        return static_cast<uint8_t>(v);
    }

private:
    bool allocate(int widthA, int heightA);
    void clearPadding(uint8_t *row);

    int w = 0;
    int h = 0;
    int line = 0;
    uint8_t *data = nullptr;
    tavro::JBIG2PixelCursor cursor;
};
