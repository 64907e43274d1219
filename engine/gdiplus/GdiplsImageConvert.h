#pragma once
// What the image converters of the GDI+ cache share: sizing, raw reads,
// colour rows and mask rows.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "gdiplus/GdiplsImageTiles.h"
#include "gdiplus/GpBitmap.h"

class ImageColorLookup;
class ImageSampleReader;
class Stream;

namespace tavro {

// Pixel bytes one conversion may make in all (its tiles together): the
// largest buffer the engine sizes from file data. Larger images are left
// to the drawing side.
int64_t MaxConvertedBytes();

// The tile grid of a width x height conversion estimated at `estimate`
// bytes, in a format of bitsPerPixel; byteColumns applies the rule for
// packed formats. False when the estimate overflows or passes
// MaxConvertedBytes.
bool GridForEstimate(int64_t estimate, int width, int height, int bitsPerPixel, bool byteColumns, ImageTileGrid *grid);

// The indexed bitmap format that holds samples of 1, 4 or 8 bits as they
// stand; 24-bit RGB for other depths.
plat::PixelFormat PackedSampleFormat(int bits);

// Reads exactly count bytes unless the stream ends; the count read.
int ReadFully(Stream *stream, uint8_t *out, int count);

// Undoes the matte pre-blending of a colour byte c towards matte byte m
// at alpha a (not 0).
uint8_t Unmatte(int c, int m, int a);

// Writes blue, green, red for each of width red, green, blue pixels of
// in, outStep bytes apart; out may be in itself (outStep 3).
void RGBToBGR(const uint8_t *in, int width, uint8_t *out, int outStep);

// Writes blue, green, red for each of width unpacked pixels of line
// (components of the lookup), outStep bytes apart: through the index table
// (entries of tableMode's layout) for one-component images, else the
// lookup. The 8-bit RGB fast case copies without the lookup.
void ImageRowToBGR(ImageColorLookup *lookup, const uint8_t *table, int tableMode, const uint8_t *line, int width,
                   uint8_t *out, int outStep);

// Whether samples are 8-bit DeviceRGB or CalRGB with the default Decode,
// read as raw bytes.
bool IsRawRGB(ImageColorLookup *lookup);

// Rows of a mask stream read in order: packed as stored (1 bit, and 8 bit,
// XOR the polarity byte) or as one alpha byte a pixel (2, 4 and 16-bit
// samples scaled to 0..255, then XOR the polarity byte). Set bits and large
// bytes are visible.
class MaskRows {
public:
    // Rewinds the stream; closes it when done.
    MaskRows(Stream *stream, int width, int bits, bool polarity);
    ~MaskRows();
    MaskRows(const MaskRows &) = delete;
    MaskRows &operator=(const MaskRows &) = delete;

    // The next row as stored (bits 1 and 8), (width + 7) / 8 or width
    // bytes; other depths give their alpha row. Null at the end.
    const uint8_t *readRaw();
    // The next row as width alpha bytes (1-bit: 0 or 255); null at the end.
    const uint8_t *readAlpha();
    // Whether readRaw gives packed one-bit rows.
    bool packed() const { return bits == 1 && !reader; }

private:
    Stream *stream;
    int width, bits;
    uint8_t flip;
    std::unique_ptr<ImageSampleReader> reader;  // depths other than 1 and 8
    std::vector<uint8_t> raw, alpha;
    int maxSample = 1;
};

// Sample i of outSize positions mapped onto size samples.
int NearestSample(int size, int outSize, int i);
// A nearest-sample map from outSize positions onto size samples:
// map[i] = min(i x size / outSize, size - 1).
std::vector<int> NearestSampleMap(int size, int outSize);

}  // namespace tavro
