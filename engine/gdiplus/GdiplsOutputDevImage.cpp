// Images on the GDI+ device: each image goes to the first of the cached
// bitmap, the cache's converters (JPEG 2000, raw composites, the general
// ones) and the canvas's own conversion that gives something to draw;
// stencil masks are painted in the fill colour, large ones from a cached
// mask.
#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>
#include <string>

#include "content/GfxColorSpace.h"
#include "content/GfxDrawState.h"
#include "content/ImageColorLookup.h"
#include "core/ImageSampleReader.h"
#include "core/PDFValue.h"
#include "core/Stream.h"
#include "core/XRefTable.h"
#include "gdiplus/GdiplsImageDraw.h"
#include "gdiplus/GdiplsOutputDev.h"
#include "raster/RasterImage.h"

namespace {

// Masks from this side up are converted once and kept.
constexpr int kCachedMaskSide = 320;
constexpr int kStencilBits = 1;
constexpr int kByteShifts[3] = {0, 8, 16};
constexpr int kRedShift = 16;
constexpr double kFixedOne = 65536;

// Maps the unit square, (0, 0) at the top-left sample, to device space.
void ImageMatrixOf(const GfxDrawState *state, double *m) {
    const double *c = state->getCTM();
    const double im[6] = {c[0], c[1], -c[2], -c[3], c[2] + c[4], c[3] + c[5]};
    std::copy(im, im + 6, m);
}

// Device pixels along one edge of an image (the edge's vector), at least
// one; huge or broken matrices give the largest int.
int DrawnExtent(double dx, double dy) {
    const double d = std::ceil(std::hypot(dx, dy));
    if (!(d < double(INT_MAX))) return INT_MAX;
    return std::max(1, int(d));
}

bool HasTransfer(const GfxDrawState *state) {
    for (int i = 0; i < 4; ++i)
        if (state->getTransfer(i)) return true;
    return false;
}

// The stream's only filter is JPXDecode.
bool IsLoneJPX(Stream *str) {
    PDFDict *dict = str->getDict();
    if (!dict || str->getKind() != StreamKind::JPX) return false;
    PDFValue filter;
    dict->getResolved("Filter", &filter);
    bool lone = filter.isName("JPXDecode");
    if (filter.isArray() && filter.arrayGetLength() == 1) {
        PDFValue first;
        filter.arrayGetResolved(0, &first);
        lone = first.isName("JPXDecode");
        first.clear();
    }
    filter.clear();
    return lone;
}

// The colour-key ranges as two ARGB colours for the canvas, each channel's
// ends in order (an inverted Decode turns them around); null without
// ranges.
const plat::ARGB *KeyColours(const int32_t *ranges, ImageColorLookup *colors, plat::ARGB *out) {
    uint32_t packed[2];
    if (!ColorKeyToRGBRange(ranges, colors, packed)) return nullptr;
    out[0] = out[1] = 0;
    // Packed red sits in the low byte, ARGB's in the third.
    for (int shift : kByteShifts) {
        const uint32_t a = packed[0] >> shift & 0xFF, b = packed[1] >> shift & 0xFF;
        out[0] |= std::min(a, b) << (kRedShift - shift);
        out[1] |= std::max(a, b) << (kRedShift - shift);
    }
    return out;
}

// One image stream read for one call: the sample reader, the index colour
// table and the source the converters take.
class ImageSourceHolder {
public:
    ImageSourceHolder(Stream *streamA, int width, int height, ImageColorLookup *colors, const int32_t *key,
                      int colorMode, bool inlineImage)
        : stream(streamA) {
        source.colorLookup = colors;
        source.colorKey = key;
        source.colorMode = colorMode;
        source.width = width;
        source.height = height;
        source.rawStream = inlineImage ? nullptr : streamA;
        if (colors->getComponentCount() == 1) {
            table = BuildIndexColorTable(colors, colorMode);
            source.indexTable = table.get();
        }
        restart(false);
    }
    GdiplsImageSource *get() { return &source; }
    // From the first row again (after a converter read some), or the reader
    // made anew over the stream where it stands.
    void restart(bool rewind) {
        if (rewind && stream) stream->rewind();
        reader = std::make_unique<ImageSampleReader>(stream, source.width, source.colorLookup->getComponentCount(),
                                                     source.colorLookup->getBits());
        source.reader = reader.get();
        source.rowsRead = 0;
    }
    // Reads and drops the rows left.
    void skipRest() {
        while (source.rowsRead < source.height && reader->readLine()) ++source.rowsRead;
    }

private:
    Stream *stream;
    GdiplsImageSource source;
    std::unique_ptr<uint8_t[]> table;
    std::unique_ptr<ImageSampleReader> reader;
};

}  // namespace

void GdiplsOutputDev::paintImage(GfxDrawState *state, PDFValue *stream, int width, int height, ImageColorLookup *colors,
                                 const int32_t *maskColors, bool inlineImage) {
    if (!canvas || !colors || width <= 0 || height <= 0) return;
    if (!inlineImage && suppressDrawing) return;
    double m[6];
    ImageMatrixOf(state, m);
    const bool visible = !suppressDrawing && canvas->imageParallelogram(m, nullptr, nullptr);
    if (!inlineImage && !visible) return;
    // One object of a knockout group.
    GdiplsKnockoutObject object(visible ? canvas.get() : nullptr, false);
    plat::ARGB keyColours[2];
    const plat::ARGB *key = KeyColours(maskColors, colors, keyColours);
    GdiplsImageCache *cache = imageCache.get();
    const intptr_t n = inlineImage ? 0 : imageNumber(stream);
    // Colours through a transfer function are neither taken from the
    // image cache nor kept in it.
    const uint8_t(*transfer)[256] = canvas->getState()->imageTransfer();
    const bool cached = !inlineImage && !transfer;
    const std::string name = cached ? GdiplsImageCache::composedKey(n) : std::string();
    // Each step draws and ends the call, or leaves the next one to try.
    auto drawn = [&](const std::string &k) {
        return !k.empty() && canvas->drawCachedImage(cache, k, width, height, m, key, false) == 0;
    };
    if (drawn(name)) return;
    tavro::XRefLockHolder hold(xref);
    OpenImageStream opened(xref, stream);
    Stream *str = opened.get();
    if (!str) return;
    if (cached) {
        const ColorSpaceKind kind = tavro::ImageBaseSpaceKind(colors->getColorSpace());
        if (!HasTransfer(state) && IsLoneJPX(str) && (tavro::IsGrayKind(kind) || tavro::IsRGBKind(kind))) {
            if (drawn(cache->convertJPXImage(str, n, width, height, tavro::IsGrayKind(kind)))) return;
            str->rewind();
        }
        if (drawn(cache->findImage(n))) return;
    }
    ImageSourceHolder source(str, width, height, colors, maskColors, colorMode, inlineImage);
    source.get()->transfer = transfer;
    if (visible && cached) {
        if (drawn(cache->convertImage(source.get(), n))) return;
        source.restart(true);
    }
    if (visible) canvas->drawImageDirect(source.get(), width, height, m, key, cache, name);
    // The data of an inline image is read to its end all the same.
    if (inlineImage) source.skipRest();
}

void GdiplsOutputDev::paintImageMask(GfxDrawState *state, PDFValue *stream, int width, int height, bool invert,
                                     bool inlineImage) {
    if (!canvas || width <= 0 || height <= 0) return;
    if (!inlineImage && suppressDrawing) return;
    GfxColorSpace *cs = state->getFillColorSpace();
    if (cs && cs->isNonMarking()) return;
    double m[6];
    ImageMatrixOf(state, m);
    const bool visible = !suppressDrawing && canvas->imageParallelogram(m, nullptr, nullptr);
    canvas->setSoftwareMasks(softwareMasks);
    GdiplsKnockoutObject object(visible ? canvas.get() : nullptr, false);
    tavro::XRefLockHolder hold(xref);
    OpenImageStream opened(xref, stream);
    if (visible && !inlineImage && width >= kCachedMaskSide && height >= kCachedMaskSide && opened.get()) {
        const std::string key =
            imageCache->convertMask(opened.get(), imageNumber(stream), width, height, invert, kStencilBits);
        if (!key.empty() && canvas->drawCachedMask(imageCache.get(), key, width, height, m) == 0) return;
        opened.get()->rewind();
    }
    // Samples of 0 paint unless the mask is inverted.
    MaskRowSource rows(opened.get(), width, height, invert ? 0 : 1);
    if (visible) canvas->drawImageMask(&rows, width, height, m);
    if (inlineImage) rows.skipRest();
}

void GdiplsOutputDev::maskFromImageMask(GfxDrawState *state, PDFValue *stream, int width, int height, bool invert,
                                        bool inlineImage) {
    if (!canvas) return;
    double m[6];
    ImageMatrixOf(state, m);
    plat::Rect area;
    const bool visible = canvas->imageParallelogram(m, nullptr, &area) && area.Width > 0 && area.Height > 0;
    auto layer =
        std::make_unique<GdiplsBitmap>(visible ? area.Width : 1, visible ? area.Height : 1, GdiplsBitmap::kindARGB);
    // The stencil is painted onto a transparent bitmap of its area, whose
    // alpha becomes the mask.
    std::unique_ptr<GdiplsCanvas> page = std::move(canvas);
    canvas = std::make_unique<GdiplsCanvas>(std::move(layer), targetMode);
    const uint8_t white[4] = {255, 255, 255, 0};
    canvas->clear(white, 0);
    state->shiftPosition(-area.X, -area.Y);
    paintImageMask(state, stream, width, height, invert, inlineImage);
    state->shiftPosition(area.X, area.Y);
    std::unique_ptr<GdiplsBitmap> painted = canvas->takeBitmap();
    canvas = std::move(page);
    if (!visible || !painted || !painted->getImage()) return;
    auto mask = std::make_unique<GdiplsBitmap>(painted->width, painted->height, GdiplsBitmap::kindGrey);
    plat::Bitmap *maskImage = mask->getImage();
    plat::BitmapData out, in;
    if (!maskImage ||
        maskImage->LockBits(nullptr, plat::ImageLockModeWrite, plat::PixelFormat8bppIndexed, &out) != plat::Ok)
        return;
    if (painted->getImage()->LockBits(nullptr, plat::ImageLockModeRead, plat::PixelFormat32bppARGB, &in) == plat::Ok) {
        for (int y = 0; y < out.Height; ++y)
            for (int x = 0; x < out.Width; ++x)
                out.Scan0[size_t(y) * out.Stride + x] = in.Scan0[size_t(y) * in.Stride + 4 * size_t(x) + 3];
        painted->getImage()->UnlockBits(&in);
    }
    maskImage->UnlockBits(&out);
    canvas->setSoftMask(std::move(mask), area.X, area.Y);
}

void GdiplsOutputDev::paintMaskedImage(GfxDrawState *state, PDFValue *stream, int width, int height,
                                       ImageColorLookup *colors, PDFValue *maskStream, int maskWidth, int maskHeight,
                                       bool maskInvert) {
    paintComposedImage(state, stream, width, height, colors, maskStream, maskWidth, maskHeight, maskInvert, nullptr,
                       nullptr);
}

void GdiplsOutputDev::paintSoftMaskedImage(GfxDrawState *state, PDFValue *stream, int width, int height,
                                           ImageColorLookup *colors, PDFValue *maskStream, int maskWidth,
                                           int maskHeight, ImageColorLookup *maskColors, const double *matte) {
    paintComposedImage(state, stream, width, height, colors, maskStream, maskWidth, maskHeight, false, maskColors,
                       matte);
}

void GdiplsOutputDev::paintComposedImage(GfxDrawState *state, PDFValue *stream, int width, int height,
                                         ImageColorLookup *colors, PDFValue *maskStream, int maskWidth, int maskHeight,
                                         bool maskInvert, ImageColorLookup *maskColors, const double *matte) {
    if (!canvas || !colors || suppressDrawing || width <= 0 || height <= 0 || maskWidth <= 0 || maskHeight <= 0) return;
    double m[6];
    ImageMatrixOf(state, m);
    if (!canvas->imageParallelogram(m, nullptr, nullptr)) return;
    GdiplsKnockoutObject object(canvas.get(), false);
    GdiplsImageCache *cache = imageCache.get();
    const intptr_t n = imageNumber(stream);
    auto drawn = [&](const std::string &k, bool masked) {
        return !k.empty() && canvas->drawCachedImage(cache, k, width, height, m, nullptr, masked) == 0;
    };
    const uint8_t(*transfer)[256] = canvas->getState()->imageTransfer();
    if (!transfer && drawn(GdiplsImageCache::composedKey(n), true)) return;
    // A stencil: its samples of 1 hide the image unless it is inverted. A
    // soft mask: its samples are the alpha when sample 0 is the darker.
    bool polarity = maskInvert;
    int maskBits = kStencilBits;
    uint8_t matteBytes[3];
    const uint8_t *matteColour = nullptr;
    if (maskColors) {
        const uint8_t lowest = 0, highest = uint8_t(maskColors->getMaxPixel());
        FixedColorComp low, high;
        maskColors->getGray(&lowest, &low);
        maskColors->getGray(&highest, &high);
        polarity = low < high;
        maskBits = maskColors->getBits();
    }
    if (matte) {
        ColorValue c;
        for (int i = 0; i < colors->getComponentCount(); ++i) c.c[i] = FixedColorComp(matte[i] * kFixedOne);
        RGBValue rgb;
        colors->getColorSpace()->toRGB(&c, &rgb);
        getRGBBytes(&rgb, matteBytes);
        matteColour = matteBytes;
    }
    // Twice the device size the image covers: a mask finer than that is
    // averaged down to it before it is composed (the factor leaves the
    // canvas's own filtering samples to work with).
    const int drawnW = DrawnExtent(m[0], m[1]), drawnH = DrawnExtent(m[2], m[3]);
    tavro::XRefLockHolder hold(xref);
    OpenImageStream image(xref, stream), mask(xref, maskStream);
    if (!image.get() || !mask.get()) return;
    // Samples are taken as they stand only where no Decode array changes them.
    bool gray = false;
    if (!HasTransfer(state) && tavro::HasRawColorSamples(colors, &gray)) {
        if (drawn(cache->convertMaskedImageRaw(image.get(), n, width, height, gray, mask.get(), maskWidth, maskHeight,
                                               polarity, maskBits, matteColour, drawnW, drawnH),
                  true))
            return;
        image.get()->rewind();
        mask.get()->rewind();
    }
    if (!transfer && drawn(cache->findImage(n), false)) return;
    ImageSourceHolder source(image.get(), width, height, colors, nullptr, colorMode, false);
    source.get()->transfer = transfer;
    if (!transfer && drawn(cache->convertMaskedImage(source.get(), n, mask.get(), maskWidth, maskHeight, polarity,
                                                     maskBits, matteColour, drawnW, drawnH),
                           false))
        return;
    source.restart(true);
    mask.get()->rewind();
    const std::string maskKey = cache->convertMask(mask.get(), n, maskWidth, maskHeight, polarity, maskBits);
    if (!maskKey.empty()) canvas->drawMaskedImageDirect(source.get(), width, height, m, cache, maskKey, matteColour);
}
