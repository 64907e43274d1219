#pragma once
// Image drawing shared by the raster's image routes: the row source the
// device hands over, the analysis of an image matrix, and the resamplers
// that reduce an image (or the visible band of it) to device resolution.
#include <cstdint>
#include <memory>
#include <vector>

#include "raster/RasterPaintPipe.h"

class Function;
class RasterImageCacheEntry;
struct opj_image;
class PDFValue;
class Stream;
class XRefTable;
namespace tavro {
class ImageCacheStream;
}

// Writes the next image row (colours in red-green-blue order, one or three
// bytes a pixel) and, for images with alpha, one alpha byte a pixel; false
// when the rows are exhausted (the buffers are then left alone).
typedef bool (*ImageRowSource)(void *data, uint8_t *colors, uint8_t *alpha);

// How an image matrix lays the image on the device.
struct ImageGeometry {
    int swap;  // image columns run along device y
    double scaleX, scaleY;
    double shearX, shearY;
    int originX, originY;  // device pixel of image column 0 and row 0
    int scaledWidth, scaledHeight;
    int xDir, yDir;
    int x0, x1, y0, y1;  // device box, x1 and y1 exclusive
    int clipResult;
    bool sheared() const { return shearX != 0 || shearY != 0; }
};

// A decoded rectangle [rx0, rx1) x [ry0, ry1) of an image reduced to a
// target size: colour rows (components bytes a pixel) and, with alpha, the
// alpha rows after them.
struct ImageBand {
    uint8_t *data = nullptr;
    int components = 0;
    bool hasAlpha = false;
    int rx0 = 0, ry0 = 0, rx1 = 0, ry1 = 0;
    int width() const { return rx1 - rx0; }
    int height() const { return ry1 - ry0; }
    const uint8_t *colorRow(int r) const { return data + static_cast<int64_t>(r) * width() * components; }
    const uint8_t *alphaRow(int r) const {
        return data + static_cast<int64_t>(width()) * height() * components + static_cast<int64_t>(r) * width();
    }
};

// Receives the device rows of a drawn band: columns x0..x1 of row y, with
// colours (the band's components a pixel) and alpha (or null) from x0 on.
struct ImageBandSink {
    virtual ~ImageBandSink() = default;
    virtual void row(int y, int x0, int x1, const uint8_t *colors, const uint8_t *alpha) = 0;
};

// Asks the raster's abort callback; also the type of the resamplers' one.
typedef int (*ImageAbortCheck)(void *data);

namespace tavro {
// The first pixel and the end (exclusive) of the pixels an image edge at
// device coordinate v reaches: a pixel counts when the image covers part of
// it, so an edge on a pixel boundary (within the rounding noise) adds no
// column.
inline int64_t ImageEdgeStart(double v) { return RasterEdgeFloor(v); }
inline int64_t ImageEdgeEnd(double v) { return RasterEdgeCeil(v); }

// Largest reduced copy (bytes of samples) kept of one image, and the side
// above which copies are reduced until they fit it.
constexpr int64_t kImageCopyLimit = 0xC00000;
constexpr int kImageCopySide = 2048;
// Images with both sides below this are drawn without the cache.
constexpr int kImageCacheMinSide = 32;
// Work units (pixels) between two questions to the abort callback.
constexpr int kImageAbortInterval = 1000;

// Shrinks (w, h) by their truncated fortieths while a side exceeds
// kImageCopySide and w x h x bytesPerPixel exceeds kImageCopyLimit.
void ReduceImageCopySize(int64_t &w, int64_t &h, int bytesPerPixel);
// The JPEG 2000 resolution reduction for a width x height image shown tw
// wide: each level halves both sides, the decoded width stays at least tw.
int ChooseJPXReduction(int width, int height, int tw);
// Writes a decoded JPEG 2000 image of `comps` components (4: CMYK) as RGB
// rows, components smaller than the first upsampled to its size; false when
// a component is missing or the stream fails.
bool WriteJPXRows(opj_image *image, int comps, ImageCacheStream *out, int *width, int *height);

struct JPXImageDeleter {
    void operator()(opj_image *image) const;
};
using JPXImagePtr = std::unique_ptr<opj_image, JPXImageDeleter>;
// The JPEG 2000 data beneath a JPXDecode stream decoded with OpenJPEG at
// resolution reduction `reduce` (palette, component-mapping and channel
// boxes ignored; the decoder's messages dropped); null on failure, reported
// unless quiet. maxSamples above 0 refuses, before decoding, an image whose
// header gives more samples over all components.
JPXImagePtr DecodeJPXSource(Stream *jpx, int reduce, bool quiet, int64_t maxSamples);

// Rows of a decoded image whose components hold 8-bit values, the first
// `comps` interleaved on component 0's grid (smaller components upsampled
// to it, nearest sample).
class JPXRowAssembler {
public:
    // False when a component is missing or a size is unusable.
    bool init(const opj_image *image, int comps);
    int getWidth() const { return width; }
    int getHeight() const { return height; }
    // Row y, width x comps bytes.
    void row(int y, uint8_t *out) const;

private:
    struct Plane {
        const int32_t *data = nullptr;
        int64_t width = 0;
        std::vector<int> cols, rows;
    };
    std::vector<Plane> planes;
    int comps = 0, width = 0, height = 0;
};
}  // namespace tavro

// Bytes of an image read in order: a stream of the image cache (from the
// position it was left at) or a PDF image stream.
class ImageByteInput {
public:
    explicit ImageByteInput(tavro::ImageCacheStream *cacheStream) : cache(cacheStream) {}
    explicit ImageByteInput(Stream *imageStream) : pdf(imageStream) {}
    // Bytes read, short at the end.
    int64_t read(uint8_t *buffer, int64_t count);
    // Skips count bytes (seeks where the stream can).
    void skip(int64_t count);

private:
    tavro::ImageCacheStream *cache = nullptr;
    Stream *pdf = nullptr;
    int64_t position = 0;  // of the cache stream, which reading starts at 0
};

// The stream of an image object, rewound, closed at the end. A stream value
// itself (an inline image) is read in place, so its data is consumed; a
// reference gives a fresh stream that is freed afterwards.
class OpenImageStream {
public:
    OpenImageStream(XRefTable *xref, const PDFValue *object);
    ~OpenImageStream();
    OpenImageStream(const OpenImageStream &) = delete;
    OpenImageStream &operator=(const OpenImageStream &) = delete;
    Stream *get() const { return str; }
    // No stream, or it reports an error.
    bool failed() const;

private:
    std::unique_ptr<PDFValue> value;  // the resolved copy, when one was made
    Stream *str = nullptr;
};

// The stream lock of a cache entry for one scope; the stream starts at 0.
class ImageEntryLock {
public:
    explicit ImageEntryLock(RasterImageCacheEntry *entry);
    ~ImageEntryLock() { unlock(); }
    ImageEntryLock(const ImageEntryLock &) = delete;
    ImageEntryLock &operator=(const ImageEntryLock &) = delete;
    void unlock();
    tavro::ImageCacheStream *get() const { return stream; }
    // No stream, or it reports an error.
    bool failed() const;

private:
    RasterImageCacheEntry *entry;
    tavro::ImageCacheStream *stream;
};

// After a band was read under the lock: -1 to go on, else what the route
// returns (5 when the cache's stream failed, 0 when asked to stop), with the
// band freed.
int BandReadOutcome(const ImageEntryLock &lock, ImageBand &band, ImageAbortCheck abortCheck, void *abortData);

// Entry i of n: the index of m (floor of i m / n, or rounded), last m - 1.
int IndexTableEntry(int64_t i, int n, int m, bool rounded);
// All n entries of IndexTableEntry.
int *MakeIndexTable(int n, int m, bool rounded);
// Entry i of n: i m / n, the last m - 1.
double PositionTableEntry(int64_t i, int n, int m);
// Reads `bytes` packed bytes and unpacks `count` samples of `bits` bits into
// output (room for count rounded up to 8); null when the stream ends early.
uint8_t *ReadUnpackedLine(ImageByteInput &input, uint8_t *packed, int bytes, int bits, int count, uint8_t *output);

// The region resamplers. Each reduces a width x height image to tw x th
// (never larger), keeps the rectangle rx0..rx1 x ry0..ry1 of the result
// (the whole of it when empty) and returns it as a band, or appends its rows
// to `out` (colour part, then alpha part of each) and returns an empty band.
// A failed band has a null data pointer; free the data with free().
ImageBand DecodeImageRegion(ImageRowSource source, void *data, int width, int height, int tw, int th, int components,
                            int rx0, int ry0, int rx1, int ry1, bool hasAlpha, tavro::ImageCacheStream *out,
                            ImageAbortCheck abortCheck, void *abortData, bool smooth);
// Rows of a stream (components 1, 3, or 4 converted to RGB);
// transfer holds four functions or null.
ImageBand ReadCachedImageRegion(ImageByteInput &input, int width, int height, int tw, int th, int components,
                                Function *const *transfer, int rx0, int ry0, int rx1, int ry1, bool hasAlpha,
                                tavro::ImageCacheStream *out, ImageAbortCheck abortCheck, void *abortData, bool smooth);
// What DecodeImageBand reads and makes: packed rows of bits-per-sample
// samples of a width x height image, each mapped through lookup
// (outComponents bytes a sample) when given, reduced to tw x th.
struct ImageBandRequest {
    int width = 0, height = 0;
    int tw = 0, th = 0;
    int outComponents = 1;  // 1, or 3 with a lookup
    int bits = 8;           // 1 to 8
    const uint8_t *lookup = nullptr;
    int rx0 = 0, ry0 = 0, rx1 = 0, ry1 = 0;  // the band kept; empty: all of it
    tavro::ImageCacheStream *out = nullptr;  // null: a band in memory
    ImageAbortCheck abortCheck = nullptr;
    void *abortData = nullptr;
    bool smooth = false;
};
ImageBand DecodeImageBand(ImageByteInput &input, const ImageBandRequest &request);
