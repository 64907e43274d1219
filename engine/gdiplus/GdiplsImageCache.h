#pragma once
#include <climits>
// Converted image bitmaps of one GDI+ device, kept by name so that an image
// drawn on many pages or repaints is decoded once, and the converters that
// make them from PDF image streams.
//
// Keys, n being the image number (GdiplsOutputDev::imageNumber):
//   "img-%d"    the image alone, or composed with its mask through the
//               colour lookup;
//   "imgm-%d"   the mask that belongs to image n;
//   "imgm-%dX"  image n composed with its mask from the raw samples or
//               from the cached mask, and images converted by the drawing
//               side itself.
// The 20 most recently used listed entries stay. No bitmap holds more than
// 8 MiB of pixels: larger images become a grid of tiles, each its own entry
// held by the grid entry.
//
// Every operation takes the cache lock itself (re-entrant); an entry that
// lookup gives may only be used while the caller holds getLock().
#include <atomic>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "gdiplus/GpBitmap.h"

#include "content/GfxColorSpace.h"

class ImageColorLookup;
class ImageSampleReader;
class Stream;

class GdiplsImageCacheEntry {
public:
    static constexpr int kNameSize = 32;

    GdiplsImageCacheEntry() = default;
    virtual ~GdiplsImageCacheEntry();
    GdiplsImageCacheEntry(const GdiplsImageCacheEntry &) = delete;
    GdiplsImageCacheEntry &operator=(const GdiplsImageCacheEntry &) = delete;

    // Null for a tile grid (and for a tile whose rows the stream never
    // reached: nothing to draw there).
    std::unique_ptr<plat::Bitmap> bitmap;
    // The palette given to the bitmap (indexed images), or null. Masks have
    // none: the drawing side sets one at each use.
    std::unique_ptr<plat::ColorPalette> palette;
    char name[kNameSize] = {};
    // Of the whole image (of the tile, for a tile).
    int width = 0, height = 0;
    // 1, 4, 8, 24 or 32.
    int bitsPerPixel = 0;
    int tileRows = 0, tileColumns = 0;
    // Row by row: the tile of row r and column c is tiles[r * tileColumns + c].
    std::vector<std::unique_ptr<GdiplsImageCacheEntry>> tiles;

    void setName(const std::string &key);
};

// One image as a drawing operation hands it to the converters; built on
// the caller's stack for one call, nothing owned.
struct GdiplsImageSource {
    // Over the image stream (width, components, bits of the lookup),
    // rewound.
    ImageSampleReader *reader = nullptr;
    ImageColorLookup *colorLookup = nullptr;
    // One-component images: the BuildIndexColorTable result; else null.
    const uint8_t *indexTable = nullptr;
    // Colour-key mask ranges, two values per component, or null.
    const int32_t *colorKey = nullptr;
    // 0 and 1 gray, 2 RGB, 3 BGR; always 2 on this device.
    int colorMode = 2;
    int width = 0, height = 0;
    int rowsRead = 0;
    // The stream itself for reading packed bytes; null for inline images.
    Stream *rawStream = nullptr;
    // Red, green and blue transfer tables the colours go through, or null.
    const uint8_t (*transfer)[256] = nullptr;

    // One row of colour: per pixel one byte (modes 0 and 1) or three
    // (mode 2 red, green, blue; mode 3 blue, green, red); false when every
    // row is read or the data ends.
    bool readRGBRow(uint8_t *out);
};

class GdiplsImageCache {
public:
    static constexpr int kCapacity = 20;
    // Pixel bytes of one bitmap (by the converters' estimates) above which
    // an image becomes a tile grid.
    static constexpr int64_t kMaxBitmapBytes = int64_t(8) << 20;
    static constexpr const char *kImagePrefix = "img-";
    static constexpr const char *kMaskPrefix = "imgm-";
    static constexpr const char *kComposedSuffix = "X";

    GdiplsImageCache();
    ~GdiplsImageCache();
    GdiplsImageCache(const GdiplsImageCache &) = delete;
    GdiplsImageCache &operator=(const GdiplsImageCache &) = delete;

    // "img-%d", "imgm-%d" and "imgm-%dX" of image n.
    static std::string imageKey(intptr_t n);
    static std::string maskKey(intptr_t n);
    static std::string composedKey(intptr_t n);

    std::recursive_mutex &getLock() { return lock; }

    // The entry of name or null; an entry holding a bitmap becomes the
    // newest listed, tile grids keep their place.
    GdiplsImageCacheEntry *lookup(const std::string &name);
    // A new entry over bitmap and palette (size and bits per pixel from the
    // bitmap), listed, then evict; null (nothing stored) for a null bitmap.
    GdiplsImageCacheEntry *addImage(const std::string &name, std::unique_ptr<plat::Bitmap> bitmap,
                                    std::unique_ptr<plat::ColorPalette> palette);
    // Stores a prepared entry (a tile grid) under name; listed only when it
    // holds a bitmap or a tile, then evict.
    GdiplsImageCacheEntry *addEntry(const std::string &name, std::unique_ptr<GdiplsImageCacheEntry> entry);
    // Drops the oldest listed entries beyond the capacity; the count removed.
    int evict();
    // "img-%d" of image n when cached, else empty.
    std::string findImage(intptr_t n);

    // The converters give the key of the stored result (at once when it is
    // already cached), or empty when nothing was made. They read the
    // streams without holding the lock; the caller holds the document's
    // fetch lock.
    std::string convertImage(GdiplsImageSource *source, intptr_t n);
    // maskPolarity true: set bits and large bytes are visible as they
    // stand; false: they are inverted first. matte: red, green, blue bytes
    // or null. A mask larger than the image is averaged down to at most
    // maxWidth x maxHeight (the device size the image is drawn at; the key
    // then names the size).
    std::string convertMaskedImage(GdiplsImageSource *source, intptr_t n, Stream *maskStream, int maskWidth,
                                   int maskHeight, bool maskPolarity, int maskBits, const uint8_t *matte,
                                   int maxWidth = INT_MAX, int maxHeight = INT_MAX);
    // 8-bit gray (gray true) or RGB samples read as raw bytes.
    std::string convertMaskedImageRaw(Stream *imageStream, intptr_t n, int width, int height, bool gray,
                                      Stream *maskStream, int maskWidth, int maskHeight, bool maskPolarity,
                                      int maskBits, const uint8_t *matte, int maxWidth = INT_MAX,
                                      int maxHeight = INT_MAX);
    std::string convertMask(Stream *maskStream, intptr_t n, int width, int height, bool polarity, int bits);
    // Only when (gray ? width : 3 * width) * height fits one bitmap;
    // otherwise empty, and the caller decodes the ordinary way.
    std::string convertJPXImage(Stream *jpxStream, intptr_t n, int width, int height, bool gray);

    // Deletes every entry (the device binds another document, whose
    // object numbers name other images).
    void clear();

    int getCount();
    // Conversions that stored something, since the cache was made.
    int getConversionCount() const { return conversions.load(); }

    // Earlier interface: the bitmap of name (made the most recent), null
    // when absent or a tile grid; add keeps bitmap under name (as addImage)
    // and hands back a bitmap of more than kMaxBitmapBytes instead.
    plat::Bitmap *find(const std::string &name);
    std::unique_ptr<plat::Bitmap> add(const std::string &name, std::unique_ptr<plat::Bitmap> bitmap);

private:
    // Stores entry under name, replacing an entry of that name; lists it
    // when asked, then evicts.
    GdiplsImageCacheEntry *store(const std::string &name, std::unique_ptr<GdiplsImageCacheEntry> entry, bool listed);
    void unlist(const std::string &name);
    // Stores a converter's result and counts it; its key, or empty.
    std::string storeConversion(const std::string &name, std::unique_ptr<GdiplsImageCacheEntry> entry);
    // The same for a single bitmap (as addImage).
    std::string storeConversion(const std::string &name, std::unique_ptr<plat::Bitmap> bitmap,
                                std::unique_ptr<plat::ColorPalette> palette);

    std::recursive_mutex lock;
    std::unordered_map<std::string, std::unique_ptr<GdiplsImageCacheEntry>> entries;
    std::list<std::string> useList;   // names of the listed entries, oldest first
    std::atomic<int> conversions{0};  // read without the lock
};

// For one-component images: 2^bits entries (256 for deeper samples, read
// as their high byte), one per sample value: one gray byte for colour
// modes 0 and 1, red, green, blue for mode 2, blue, green, red for mode 3;
// null for other modes or lookups.
std::unique_ptr<uint8_t[]> BuildIndexColorTable(ImageColorLookup *lookup, int colorMode);

// The colour-key ranges as two packed colours (red in the low byte, then
// green, blue, alpha 0): the low ends of all components, then the high
// ends. False when an argument is null.
bool ColorKeyToRGBRange(const int32_t *colorKey, ImageColorLookup *lookup, uint32_t *out);

// A 1-bit mask too large for one bitmap reduced to an 8bpp coverage bitmap
// of ceil(width / f) x ceil(height / f) pixels, f the smallest multiple of
// 8 that fits it in 8 MiB; polarity as for the converters. Null when the
// bitmap cannot be made.
std::unique_ptr<plat::Bitmap> DownsampleMask(Stream *stream, int width, int height, bool polarity);

// The JPEG 2000 data beneath a JPXDecode stream decoded into a 24bpp RGB
// bitmap (three like components) or an 8bpp gray one (component 0); null
// on any failure.
std::unique_ptr<plat::Bitmap> DecodeJPXToBitmap(Stream *jpxStream);

namespace tavro {
// The kind of an image's colour space, an ICC-based space replaced by its
// alternate (csPattern for none).
ColorSpaceKind ImageBaseSpaceKind(const GfxColorSpace *space);
// DeviceGray or CalGray; DeviceRGB or CalRGB.
bool IsGrayKind(ColorSpaceKind kind);
bool IsRGBKind(ColorSpaceKind kind);
// Whether an image's samples are its colours as they stand: 8 bits, the
// default Decode, and DeviceGray or CalGray (gray set true) or DeviceRGB or
// CalRGB (gray set false); the raw converters take only such images.
bool HasRawColorSamples(ImageColorLookup *lookup, bool *gray);
}  // namespace tavro
