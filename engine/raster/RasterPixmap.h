#pragma once
// The rasterizer's pixel buffer: page bitmaps, group and soft-mask bitmaps,
// tiling cells and cached glyphs all use it.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "base/LargeBuffer.h"

namespace tavro {
// Colour modes of a pixmap.
enum : int {
    kRasterMono1 = 0,  // 1 bit per pixel, most significant bit first
    kRasterMono8 = 1,  // one byte per pixel
    kRasterRGB8 = 2,   // R, G, B
    kRasterBGR8 = 3,   // B, G, R
};
// Components of a pixel per colour mode (modes outside 0..3 give 0).
inline int RasterComponents(int mode) {
    return mode == kRasterRGB8 || mode == kRasterBGR8 ? 3 : (mode == kRasterMono1 || mode == kRasterMono8 ? 1 : 0);
}
}  // namespace tavro

class RasterPixmap {
public:
    // A size that cannot be allocated (bad width, too many bytes, no memory)
    // never ends the process: the pixmap is then refused (isValid() false)
    // with width, height and data 0, so loops over it do nothing.
    RasterPixmap(int width, int height, int rowAlign, int mode, bool withAlpha, bool topDown);
    ~RasterPixmap();
    RasterPixmap(const RasterPixmap &) = delete;
    RasterPixmap &operator=(const RasterPixmap &) = delete;

    // For sizes taken from input: null (after an engine error) when refused.
    static std::unique_ptr<RasterPixmap> create(int width, int height, int rowAlign, int mode, bool withAlpha,
                                                bool topDown);

    // Row size the constructor would use; -1 for an impossible width or mode.
    static int computeRowSize(int width, int rowAlign, int mode);

    bool isValid() const { return !refused; }
    int getWidth() const { return width; }
    int getHeight() const { return height; }
    int getRowSize() const { return rowSize; }
    int getMode() const { return mode; }
    uint8_t *getData() const { return data; }
    uint8_t *getAlpha() const { return alpha; }
    uint8_t *getRow(int y) const { return data + static_cast<ptrdiff_t>(y) * rowSize; }
    uint8_t *getAlphaRow(int y) const { return alpha + static_cast<ptrdiff_t>(y) * width; }

    // Colour of pixel (x, y): one byte for mono modes (0xFF/0x00 for 1-bit),
    // R, G, B for colour modes. Nothing is written outside the buffer.
    void getPixel(int x, int y, uint8_t *out) const;

    int width;
    int height;
    int rowSize;  // negative for a bottom-up buffer
    int mode;
    uint8_t *data;   // row 0 (the last row in memory when bottom-up)
    uint8_t *alpha;  // width x height bytes, or null

private:
    plat::LargeBuffer dataBuffer, alphaBuffer;
    bool refused;
};
