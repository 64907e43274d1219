#pragma once
// Small pieces of image drawing shared by the canvas and its callers:
// printer bands, the bounding box of image corners, the opacity colour
// matrix, and the rows of an image mask read from its stream.
#include <cstdint>
#include <memory>

#include "gdiplus/GpGraphics.h"
#include "gdiplus/GpImageAttributes.h"

class ImageSampleReader;
class Stream;

// The bounding rectangle (x, y, width, height) of four points.
plat::Rect PointsBoundingRect(const plat::Point *points);

namespace tavro {

// Printers take bitmaps in bands of at most this many bytes of pixel rows.
constexpr int64_t kMaxImageBandBytes = 524288;

// The four corners (top-left, top-right, bottom-left, bottom-right) of
// cell (row j, column k) of a grid of columns x rows cells laid over the
// parallelogram P (top-left, top-right, bottom-left corners), each
// coordinate divided with integer division.
void GridCellCorners(const plat::Point *P, int j, int k, int columns, int rows, plat::Point *corners);

// The band grid of a bitmap: columns so that a row of a band keeps within
// the band limit, then rows so that the whole band does.
void ImageBandGrid(int bitsPerPixel, int width, int height, int *columns, int *rows);

}  // namespace tavro

// Draws bitmap into the parallelogram P (top-left, top-right, bottom-left)
// band by band, each band only when its corners' box is visible; the
// status of the last draw.
plat::Status DrawImageBanded(plat::Graphics *graphics, plat::Bitmap *bitmap, const plat::Point *P,
                             const plat::ImageAttributes *attributes);

// Keeps red, green and blue and multiplies alpha by alpha when bitmaps are
// drawn with the attributes.
void SetAlphaColorMatrix(plat::ImageAttributes *attributes, float alpha);

// The rows of a 1-bit stencil mask, one byte a pixel: the sample XOR the
// value, so that the pixels that paint read 1.
class MaskRowSource {
public:
    // The stream, rewound by the caller, is not owned; value is 1 when the
    // mask is not inverted, 0 when it is.
    MaskRowSource(Stream *stream, int width, int height, uint8_t value);
    ~MaskRowSource();
    MaskRowSource(const MaskRowSource &) = delete;
    MaskRowSource &operator=(const MaskRowSource &) = delete;

    // False after the last row (or when the data ends); otherwise width
    // bytes into out.
    bool readRow(uint8_t *out);
    // Reads and drops the rows left (inline data is consumed to its end).
    void skipRest();
    int getWidth() const { return width; }
    int getHeight() const { return height; }

private:
    std::unique_ptr<ImageSampleReader> reader;
    uint8_t value;
    int width, height;
    int rowsRead = 0;
};
