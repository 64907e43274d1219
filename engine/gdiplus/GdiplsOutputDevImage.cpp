// Images on the GDI+ device: samples converted into 32-bit ARGB bitmaps
// (colour-keyed samples and masks become alpha), kept in the device's
// image cache by the image's number, and stencil masks painted in the fill
// colour through a two-entry palette.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "content/GfxColorSpace.h"
#include "content/GfxDrawState.h"
#include "content/ImageColorLookup.h"
#include "core/ImageSampleReader.h"
#include "core/XRefTable.h"
#include "gdiplus/GdiplsMaskRaster.h"
#include "gdiplus/GdiplsOutputDev.h"
#include "raster/RasterImage.h"

namespace {

constexpr plat::ARGB kTransparentWhite = 0x00FFFFFF;
constexpr plat::ARGB kOpaqueAlpha = 0xFF000000;
constexpr int kMaxTableBits = 8;
// Converted bitmaps keep at most this many pixels (256 MiB of samples at
// most); larger images are sampled down to it.
constexpr double kMaxConvertedPixels = double(1 << 24);

// The converted size of a w x h image: itself, or scaled down evenly to
// the pixel limit.
void LimitedSize(int w, int h, int *outW, int *outH) {
    const double pixels = double(w) * h;
    const double scale = pixels > kMaxConvertedPixels ? std::sqrt(kMaxConvertedPixels / pixels) : 1;
    *outW = std::max(1, int(w * scale));
    *outH = std::max(1, int(h * scale));
}

// Maps the unit square, (0, 0) at the top-left sample, to device space.
void ImageMatrixOf(const GfxDrawState *state, double *m) {
    const double *c = state->getCTM();
    const double im[6] = {c[0], c[1], -c[2], -c[3], c[2] + c[4], c[3] + c[5]};
    std::copy(im, im + 6, m);
}

std::string ImageName(const char *prefix, const PDFValue *value) {
    return prefix + std::to_string(GdiplsOutputDev::imageNumber(value));
}

// The unpacked sample rows of one stream, read in order, each once.
class SampleRows {
public:
    SampleRows(XRefTable *xref, const PDFValue *object, int width, int comps, int bits) : stream(xref, object) {
        if (stream.get()) reader = std::make_unique<ImageSampleReader>(stream.get(), width, comps, bits);
    }
    // Row y (not before the last one asked for); null past the data, after
    // which the stream is not read again (a short stream can claim billions
    // of rows).
    const uint8_t *row(int y) {
        while (rowsRead <= y && !ended) {
            line = reader ? reader->readLine() : nullptr;
            ended = !line;
            ++rowsRead;
        }
        return ended ? nullptr : line;
    }

private:
    OpenImageStream stream;
    std::unique_ptr<ImageSampleReader> reader;
    int rowsRead = 0;
    bool ended = false;
    const uint8_t *line = nullptr;
};

// Samples to opaque ARGB through the colour lookup, with a table for
// one-component images; colour-keyed samples become transparent.
class ColorConverter {
public:
    ColorConverter(ImageColorLookup *colors, const int32_t *key) : colors(colors), key(key) {
        comps = colors->getComponentCount();
        if (comps == 1 && colors->getBits() <= kMaxTableBits) {
            table.resize(size_t(colors->getMaxPixel()) + 1);
            for (size_t i = 0; i < table.size(); ++i) {
                const uint8_t sample = uint8_t(i);
                table[i] = convert(&sample);
            }
        }
    }
    plat::ARGB pixel(const uint8_t *p) const {
        if (key) {
            bool keyed = true;
            for (int i = 0; i < comps && keyed; ++i) keyed = p[i] >= key[2 * i] && p[i] <= key[2 * i + 1];
            if (keyed) return kTransparentWhite;
        }
        return table.empty() ? convert(p) : table[p[0]];
    }
    int getComponents() const { return comps; }

private:
    plat::ARGB convert(const uint8_t *p) const {
        RGBValue rgb;
        colors->getRGB(p, &rgb);
        uint8_t b[3];
        GdiplsOutputDev::getRGBBytes(&rgb, b);
        return kOpaqueAlpha | plat::ARGB(b[0]) << 16 | plat::ARGB(b[1]) << 8 | b[2];
    }
    ImageColorLookup *colors;
    const int32_t *key;
    int comps = 1;
    std::vector<plat::ARGB> table;
};

// A 32-bit ARGB bitmap whose rows fill(y, row) writes; null when it cannot
// be made.
template <typename Fill>
std::unique_ptr<plat::Bitmap> MakeArgbBitmap(int width, int height, Fill fill) {
    std::unique_ptr<plat::Bitmap> bitmap = CreateGdipBitmap(width, height, plat::PixelFormat32bppARGB);
    if (!bitmap) return nullptr;
    plat::BitmapData data;
    if (bitmap->LockBits(nullptr, plat::ImageLockModeWrite, plat::PixelFormat32bppARGB, &data) != plat::Ok)
        return nullptr;
    for (int y = 0; y < height; ++y) fill(y, reinterpret_cast<plat::ARGB *>(data.Scan0 + size_t(y) * data.Stride));
    bitmap->UnlockBits(&data);
    return bitmap;
}

// Draws the cached bitmap of name when there is one.
bool DrawCached(GdiplsCanvas *canvas, GdiplsImageCache *cache, const std::string &name, const double *m, bool masked) {
    std::lock_guard<std::recursive_mutex> hold(cache->getLock());
    plat::Bitmap *bitmap = cache->find(name);
    if (!bitmap) return false;
    GdiplsKnockoutObject object(canvas, false);
    canvas->drawBitmap(bitmap, m, nullptr, masked, canvas->getState()->fillOpacity);
    return true;
}

// Draws bitmap and keeps it under name (inline images have no name).
void DrawAndKeep(GdiplsCanvas *canvas, GdiplsImageCache *cache, const std::string &name,
                 std::unique_ptr<plat::Bitmap> bitmap, const double *m, bool masked) {
    if (!bitmap) return;
    GdiplsKnockoutObject object(canvas, false);
    canvas->drawBitmap(bitmap.get(), m, nullptr, masked, canvas->getState()->fillOpacity);
    if (!name.empty()) cache->add(name, std::move(bitmap));
}

}  // namespace

void GdiplsOutputDev::paintImage(GfxDrawState *state, PDFValue *stream, int width, int height, ImageColorLookup *colors,
                                 const int32_t *maskColors, bool inlineImage) {
    if (!canvas || width <= 0 || height <= 0) return;
    double m[6];
    ImageMatrixOf(state, m);
    const bool visible = !suppressDrawing && canvas->imageParallelogram(m, nullptr, nullptr);
    const std::string name = inlineImage ? std::string() : ImageName("img-", stream);
    if (!inlineImage && (!visible || DrawCached(canvas.get(), imageCache.get(), name, m, false))) return;
    tavro::XRefLockHolder hold(xref);
    SampleRows rows(xref, stream, width, colors->getComponentCount(), colors->getBits());
    if (!visible) {
        // The data of an inline image is read to its end all the same.
        for (int y = 0; y < height && rows.row(y); ++y) {}
        return;
    }
    const ColorConverter convert(colors, maskColors);
    const int comps = convert.getComponents();
    int outWidth, outHeight;
    LimitedSize(width, height, &outWidth, &outHeight);
    std::unique_ptr<plat::Bitmap> bitmap = MakeArgbBitmap(outWidth, outHeight, [&](int y, plat::ARGB *out) {
        const uint8_t *line = rows.row(int(int64_t(y) * height / outHeight));
        for (int x = 0; x < outWidth; ++x) {
            const size_t sx = size_t(int64_t(x) * width / outWidth);
            out[x] = line ? convert.pixel(line + sx * comps) : kOpaqueAlpha;
        }
    });
    // The rows of an inline image are read to their end.
    for (int y = 0; y < height; ++y) rows.row(y);
    DrawAndKeep(canvas.get(), imageCache.get(), name, std::move(bitmap), m, maskColors != nullptr);
}

void GdiplsOutputDev::paintImageMask(GfxDrawState *state, PDFValue *stream, int width, int height, bool invert,
                                     bool inlineImage) {
    if (!canvas || width <= 0 || height <= 0) return;
    GfxColorSpace *cs = state->getFillColorSpace();
    if ((!inlineImage && suppressDrawing) || (cs && cs->isNonMarking())) return;
    double m[6];
    ImageMatrixOf(state, m);
    const bool visible = !suppressDrawing && canvas->imageParallelogram(m, nullptr, nullptr);
    tavro::XRefLockHolder hold(xref);
    SampleRows rows(xref, stream, width, 1, 1);
    // Set samples paint unless the mask is inverted.
    const uint8_t paintValue = invert ? 1 : 0;
    std::unique_ptr<plat::Bitmap> bitmap =
        visible ? CreateGdipBitmap(width, height, plat::PixelFormat1bppIndexed) : nullptr;
    plat::BitmapData data;
    const bool locked =
        bitmap && bitmap->LockBits(nullptr, plat::ImageLockModeWrite, plat::PixelFormat1bppIndexed, &data) == plat::Ok;
    for (int y = 0; y < height; ++y) {
        const uint8_t *line = rows.row(y);
        // Without a bitmap or past the data there is nothing more to set.
        if (!locked || !line) break;
        uint8_t *out = data.Scan0 + size_t(y) * data.Stride;
        memset(out, 0, size_t((width + 7) >> 3));
        for (int x = 0; x < width; ++x)
            if (line[x] == paintValue) out[x >> 3] |= uint8_t(0x80 >> (x & 7));
    }
    if (!locked) return;
    bitmap->UnlockBits(&data);
    const GdiplsCanvasState *s = canvas->getState();
    const plat::ARGB colour = s->makeColor(s->fillColor, s->fillOpacity, s->fillColorSpaceKind);
    plat::Rect clipped;
    if (softwareMasks && !canvas->isPrinting() && canvas->getBitmap() && !s->softMaskLayer && width > 1 && height > 1 &&
        canvas->imageParallelogram(m, nullptr, &clipped) &&
        tavro::RasterizeMask(canvas->getBitmap()->getImage(), *canvas->getGraphics(), bitmap.get(), m, colour, clipped))
        return;
    canvas->maskPalette.Entries = {kTransparentWhite, colour};
    bitmap->SetPalette(canvas->maskPalette);
    GdiplsKnockoutObject object(canvas.get(), false);
    canvas->drawBitmap(bitmap.get(), m, nullptr, true, 1.0);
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
    if (!canvas || suppressDrawing || width <= 0 || height <= 0 || maskWidth <= 0 || maskHeight <= 0) return;
    double m[6];
    ImageMatrixOf(state, m);
    if (!canvas->imageParallelogram(m, nullptr, nullptr)) return;
    const std::string name = ImageName("imgm-", stream) + "X";
    if (DrawCached(canvas.get(), imageCache.get(), name, m, true)) return;
    // The larger of the two grids, each sampled at its nearest point.
    int outWidth, outHeight;
    LimitedSize(std::max(width, maskWidth), std::max(height, maskHeight), &outWidth, &outHeight);
    std::vector<int> imageX(static_cast<size_t>(outWidth)), maskX(static_cast<size_t>(outWidth));
    for (int x = 0; x < outWidth; ++x) {
        imageX[size_t(x)] = int(int64_t(x) * width / outWidth);
        maskX[size_t(x)] = int(int64_t(x) * maskWidth / outWidth);
    }
    // A stencil's samples select alpha 0 or 255; a soft mask's give the
    // alpha through its lookup's grey.
    std::vector<uint8_t> alphaOf;
    if (maskColors) {
        alphaOf.resize(size_t(maskColors->getMaxPixel()) + 1);
        for (size_t i = 0; i < alphaOf.size(); ++i) {
            const uint8_t sample = uint8_t(i);
            FixedColorComp grey;
            maskColors->getGray(&sample, &grey);
            alphaOf[i] = uint8_t((int64_t(tavro::ClampColorComp(grey)) * 255 + 0x8000) >> 16);
        }
    } else {
        alphaOf = {uint8_t(maskInvert ? 0 : 255), uint8_t(maskInvert ? 255 : 0)};
    }
    uint8_t matteBytes[3] = {0, 0, 0};
    if (matte) {
        ColorValue c;
        for (int i = 0; i < colors->getComponentCount(); ++i) c.c[i] = FixedColorComp(matte[i] * 65536);
        RGBValue rgb;
        colors->getColorSpace()->toRGB(&c, &rgb);
        getRGBBytes(&rgb, matteBytes);
    }
    tavro::XRefLockHolder hold(xref);
    SampleRows rows(xref, stream, width, colors->getComponentCount(), colors->getBits());
    SampleRows maskRows(xref, maskStream, maskWidth, 1, maskColors ? maskColors->getBits() : 1);
    const ColorConverter convert(colors, nullptr);
    const int comps = convert.getComponents();
    std::unique_ptr<plat::Bitmap> bitmap = MakeArgbBitmap(outWidth, outHeight, [&](int y, plat::ARGB *out) {
        const uint8_t *line = rows.row(int(int64_t(y) * height / outHeight));
        const uint8_t *maskLine = maskRows.row(int(int64_t(y) * maskHeight / outHeight));
        for (int x = 0; x < outWidth; ++x) {
            const int sample = maskLine ? maskLine[maskX[size_t(x)]] : 0;
            const uint32_t alpha = size_t(sample) < alphaOf.size() ? alphaOf[size_t(sample)] : 0;
            plat::ARGB c = line ? convert.pixel(line + size_t(imageX[size_t(x)]) * comps) : kOpaqueAlpha;
            if (matte && alpha > 0) {
                uint32_t un = 0;
                for (int i = 0; i < 3; ++i) {
                    const int shift = 16 - 8 * i;
                    const int mc = matteBytes[i], cc = int(c >> shift & 0xFF);
                    un |= uint32_t(std::clamp(mc + (cc - mc) * 255 / int(alpha), 0, 255)) << shift;
                }
                c = un;
            } else if (matte) {
                c = 0;
            }
            out[x] = (c & 0x00FFFFFF) | alpha << 24;
        }
    });
    DrawAndKeep(canvas.get(), imageCache.get(), name, std::move(bitmap), m, true);
}
