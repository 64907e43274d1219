// The direct image routes: stencil masks, one-component lookup images and
// opaque 8-bit colour images (JPEG 2000 decoded here at a reduced
// resolution) kept in the image cache and drawn from the visible band of
// the kept copy, the last two written straight into the pixmap.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include <openjpeg.h>

#include "content/GfxColorSpace.h"
#include "core/DynString.h"
#include "core/EngineError.h"
#include "core/Memory.h"
#include "core/PDFValue.h"
#include "core/Stream.h"
#include "core/decode/JPXStream.h"
#include "raster/ImageCacheStore.h"
#include "raster/RasterClipRegion.h"
#include "raster/RasterCore.h"
#include "raster/RasterImage.h"
#include "raster/RasterImageCache.h"
#include "raster/RasterPixmap.h"

using tavro::AlphaToByte;

using tavro::FreeDeleter;

namespace {

constexpr double kShearedSingular = 0.01;
// Stored copies of this many bytes or more are decoded straight into the
// cache's stream rather than through memory.
constexpr int64_t kDirectToStream = 0x400000;
// JPEG 2000 resolution levels are not dropped below this size.
constexpr int kJPXMinLevelSide = 5;

// What the three routes share: the geometry, the visible box and whether
// the clip's paths must be consulted.
struct DirectSetup {
    ImageGeometry g;
    int cx0, cy0, cx1, cy1;
    int clipTest;
};

// -1 to go on, else the route's result.
int PrepareDirect(RasterCore &r, const double *mat, DirectSetup &s) {
    if (r.abortCheck && r.abortCheck(r.abortCheckData)) return RasterCore::resultOk;
    if (r.computeImageGeometry(mat, &s.g) != RasterCore::resultOk) return RasterCore::resultSingularMatrix;
    if (s.g.clipResult == RasterClipRegion::rectOutside) return RasterCore::resultOk;
    if (s.g.sheared() && std::fabs(mat[0] * mat[3] - mat[1] * mat[2]) <= kShearedSingular)
        return RasterCore::resultSingularMatrix;
    const RasterClipRegion *clip = r.state->clip;
    s.cx0 = std::max({s.g.x0, clip->pixelXMin, 0});
    s.cy0 = std::max({s.g.y0, clip->pixelYMin, 0});
    s.cx1 = std::min({s.g.x1 - 1, clip->pixelXMax, r.bitmap->width - 1});
    s.cy1 = std::min({s.g.y1 - 1, clip->pixelYMax, r.bitmap->height - 1});
    if (s.cx0 > s.cx1 || s.cy0 > s.cy1) return RasterCore::resultOk;
    s.clipTest = clip->pathCount > 0 ? s.g.clipResult : 0;
    return -1;
}

bool VisibleBand(const double *mat, const DirectSetup &s, int tw, int th, int *rect) {
    return RasterCore::visibleSourceRect(mat, s.cx0 - s.g.originX, s.cx1 + 1 - s.g.originX, s.cy0 - s.g.originY,
                                         s.cy1 + 1 - s.g.originY, s.g.scaledWidth, s.g.scaledHeight, tw, th, &rect[0],
                                         &rect[1], &rect[2], &rect[3]);
}

// Coverage rows through the fill pipe.
struct StencilSink : ImageBandSink {
    RasterCore &raster;
    RasterPaintPipe pipe;
    int clipTest;
    StencilSink(RasterCore &r, int clipTestA) : raster(r), clipTest(clipTestA) {
        raster.initPaintPipe(&pipe, r.state->fillColor, static_cast<uint8_t>(AlphaToByte(r.state->fillAlpha)), true,
                             false);
    }
    void row(int y, int x0, int x1, const uint8_t *colors, const uint8_t *) override {
        memcpy(raster.rowShape + x0, colors, static_cast<size_t>(x1 - x0 + 1));
        if (clipTest) {
            const bool inside = raster.vectorAntialias ? raster.clipCoverageRow(raster.rowShape, y, x0, x1)
                                                       : raster.state->clip->trimSpan(raster.rowShape, y, x0, x1);
            if (!inside) return;
        }
        (raster.*pipe.run)(&pipe, x0, x1, y, raster.rowShape + x0, nullptr);
    }
};

// Opaque pixels written into the pixmap as they are.
struct PixelSink : ImageBandSink {
    RasterPixmap *pixmap;
    const RasterClipRegion *clip;
    int clipTest;
    PixelSink(RasterCore &r, int clipTestA) : pixmap(r.bitmap), clip(r.state->clip), clipTest(clipTestA) {}
    void row(int y, int x0, int x1, const uint8_t *colors, const uint8_t *) override {
        uint8_t *line = pixmap->getRow(y);
        uint8_t *alpha = pixmap->alpha ? pixmap->getAlphaRow(y) : nullptr;
        const int mode = pixmap->mode;
        const size_t n = static_cast<size_t>(x1 - x0 + 1);
        if (!clipTest && mode != tavro::kRasterBGR8) {
            // The row as it is: one or three bytes a pixel in both.
            const size_t bytes = mode == tavro::kRasterMono8 ? 1 : 3;
            memcpy(line + static_cast<size_t>(x0) * bytes, colors, n * bytes);
            if (alpha) memset(alpha + x0, 255, n);
            return;
        }
        for (int x = x0; x <= x1; ++x) {
            const uint8_t *c = colors + static_cast<size_t>(x - x0) * (mode == tavro::kRasterMono8 ? 1 : 3);
            if (clipTest && !clip->test(x, y)) continue;
            if (mode == tavro::kRasterMono8) {
                line[x] = c[0];
            } else {
                uint8_t *p = line + static_cast<size_t>(x) * 3;
                const bool bgr = mode == tavro::kRasterBGR8;
                p[0] = bgr ? c[2] : c[0];
                p[1] = c[1];
                p[2] = bgr ? c[0] : c[2];
            }
            if (alpha) alpha[x] = 255;
        }
    }
};

void DrawBand(RasterCore &r, const double *mat, const DirectSetup &s, const ImageBand &band, int tw, int th,
              ImageBandSink &sink);

// Copies height packed rows of the image into the entry's stream (a short
// image stores zeros for what it lacks); the number of rows written.
int CopyRowsToEntry(Stream *image, tavro::ImageCacheStream *out, int64_t rowBytes, int height) {
    std::vector<uint8_t> row(static_cast<size_t>(rowBytes));
    ImageByteInput input(image);
    out->seekTo(0);
    int copied = 0;
    for (; copied < height; ++copied) {
        const int64_t n = input.read(row.data(), rowBytes);
        if (n < rowBytes) memset(row.data() + n, 0, static_cast<size_t>(rowBytes - n));
        if (out->write(row.data(), rowBytes) < rowBytes || out->getErrorCode() != 0) break;
    }
    return copied;
}

// Opening the image stream failed or it reports an error.
inline bool StreamFailed(const OpenImageStream &str) { return str.failed(); }

// What a band of a stored copy is read for: the route, the copy's size and
// depth, the target size, the visible rectangle, the smoothing, and the
// bytes of the lookup table (entries * components) when there is one.
std::vector<int> KeptBandKey(int route, const RasterImageCacheEntry *entry, int tw, int th, int comps,
                             const uint8_t *lookup, int lookupBytes, const int *rect, bool smooth) {
    std::vector<int> key = {route,   entry->width, entry->height, entry->bitsPerPixel, tw, th, comps, rect[0], rect[1],
                            rect[2], rect[3],      smooth};
    if (lookup) key.insert(key.end(), lookup, lookup + lookupBytes);
    return key;
}

// A copy (to free) of the entry's kept band when it was read for key; an
// empty band otherwise.
ImageBand KeptBandCopy(const RasterImageCacheEntry *entry, const std::vector<int> &key) {
    const RasterKeptBand &kept = entry->keptBand;
    ImageBand band;
    if (kept.key.empty() || kept.key != key) return band;
    band.data = static_cast<uint8_t *>(malloc(kept.samples.size()));
    if (!band.data) return band;
    memcpy(band.data, kept.samples.data(), kept.samples.size());
    band.components = kept.components;
    band.hasAlpha = kept.hasAlpha;
    band.rx0 = kept.rx0, band.ry0 = kept.ry0, band.rx1 = kept.rx1, band.ry1 = kept.ry1;
    return band;
}

// Keeps a copy of a band just read for key, when it is small enough.
void KeepBand(RasterImageCacheEntry *entry, std::vector<int> key, const ImageBand &band) {
    if (!band.data) return;
    const int64_t bytes = int64_t(band.width()) * band.height() * (band.components + (band.hasAlpha ? 1 : 0));
    if (bytes <= 0 || bytes > RasterKeptBand::kByteLimit) return;
    RasterKeptBand &kept = entry->keptBand;
    kept.key = std::move(key);
    kept.samples.assign(band.data, band.data + bytes);
    kept.components = band.components;
    kept.hasAlpha = band.hasAlpha;
    kept.rx0 = band.rx0, kept.ry0 = band.ry0, kept.rx1 = band.rx1, kept.ry1 = band.ry1;
}

// Which reader a kept band came from.
constexpr int kBandRoutePacked = 0;  // DecodeImageBand of packed samples
constexpr int kBandRouteRGB = 1;     // ReadCachedImageRegion of RGB rows

// The request for the band of rect (x0, y0, x1, y1) of a width x height
// image drawn at tw x th.
ImageBandRequest BandInMemory(int width, int height, int tw, int th, int comps, int bits, const uint8_t *lookup,
                              const int *rect, bool smooth) {
    return {.width = width,
            .height = height,
            .tw = tw,
            .th = th,
            .outComponents = comps,
            .bits = bits,
            .lookup = lookup,
            .rx0 = rect[0],
            .ry0 = rect[1],
            .rx1 = rect[2],
            .ry1 = rect[3],
            .smooth = smooth};
}

// A band of a stored copy, decoded under the entry's lock (or the same band
// kept from the last time).
ImageBand BandFromEntry(RasterImageCacheEntry *entry, ImageEntryLock &lock, int tw, int th, int comps,
                        const uint8_t *lookup, const int *rect, bool smooth) {
    const int bits = entry->bitsPerPixel;
    const int lookupBytes = lookup && bits <= 8 ? (1 << bits) * comps : 0;
    std::vector<int> key =
        KeptBandKey(kBandRoutePacked, entry, tw, th, comps, lookupBytes ? lookup : nullptr, lookupBytes, rect, smooth);
    ImageBand kept = KeptBandCopy(entry, key);
    if (kept.data) return kept;
    lock.get()->seekTo(0);
    if (lock.failed()) return ImageBand();
    ImageByteInput input(lock.get());
    ImageBand band =
        DecodeImageBand(input, BandInMemory(entry->width, entry->height, tw, th, comps, bits, lookup, rect, smooth));
    if (!lock.failed()) KeepBand(entry, std::move(key), band);
    return band;
}

}  // namespace

bool tavro::JPXRowAssembler::init(const opj_image_t *image, int compsA) {
    comps = compsA;
    if (!image || !image->comps || comps <= 0 || static_cast<int>(image->numcomps) < comps) return false;
    const opj_image_comp_t *first = &image->comps[0];
    const int64_t w = first->w, h = first->h;
    if (w <= 0 || h <= 0 || w > INT32_MAX / 4 || h > INT32_MAX) return false;
    planes.assign(static_cast<size_t>(comps), Plane());
    for (int c = 0; c < comps; ++c) {
        const opj_image_comp_t &comp = image->comps[c];
        if (!comp.data || comp.w == 0 || comp.h == 0) return false;
        // Subsampled components are upsampled to the first one's grid.
        Plane &plane = planes[static_cast<size_t>(c)];
        plane.data = comp.data;
        plane.width = comp.w;
        plane.cols.resize(static_cast<size_t>(w));
        plane.rows.resize(static_cast<size_t>(h));
        for (int64_t x = 0; x < w; ++x)
            plane.cols[static_cast<size_t>(x)] = static_cast<int>(std::min<int64_t>(x * comp.w / w, comp.w - 1));
        for (int64_t y = 0; y < h; ++y)
            plane.rows[static_cast<size_t>(y)] = static_cast<int>(std::min<int64_t>(y * comp.h / h, comp.h - 1));
    }
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}

void tavro::JPXRowAssembler::row(int y, uint8_t *out) const {
    for (int c = 0; c < comps; ++c) {
        const Plane &plane = planes[static_cast<size_t>(c)];
        const OPJ_INT32 *src = plane.data + static_cast<int64_t>(plane.rows[static_cast<size_t>(y)]) * plane.width;
        for (int x = 0; x < width; ++x)
            out[static_cast<size_t>(x) * comps + c] =
                static_cast<uint8_t>(src[plane.cols[static_cast<size_t>(x)]] & 0xFF);
    }
}

bool tavro::WriteJPXRows(opj_image_t *image, int comps, tavro::ImageCacheStream *out, int *w0, int *h0) {
    JPXRowAssembler rows;
    if (!rows.init(image, comps)) return false;
    const int64_t w = rows.getWidth();
    std::vector<uint8_t> row(static_cast<size_t>(w) * comps), rgb(static_cast<size_t>(w) * 3);
    out->seekTo(0);
    for (int y = 0; y < rows.getHeight(); ++y) {
        rows.row(y, row.data());
        const uint8_t *outRow = row.data();
        if (comps == 4) {
            convertCMYKRowToRGB(row.data(), rgb.data(), static_cast<int>(w));
            outRow = rgb.data();
        }
        if (out->write(outRow, w * 3) != w * 3 || out->getErrorCode() != 0) return false;
    }
    *w0 = rows.getWidth();
    *h0 = rows.getHeight();
    return true;
}

namespace {

void CollectJPXMessage(const char *msg, void *data, const char *prefix) {
    DynString *collector = static_cast<DynString *>(data);
    collector->appendCStr(prefix);
    collector->appendCStr(msg);
}
void JPXInfo(const char *, void *) {}
void JPXWarning(const char *msg, void *data) { CollectJPXMessage(msg, data, "[WARNING] "); }
void JPXError(const char *msg, void *data) { CollectJPXMessage(msg, data, "[ERROR] "); }

struct CodecDeleter {
    void operator()(opj_codec_t *c) const { opj_destroy_codec(c); }
};
struct InputDeleter {
    void operator()(opj_stream_t *s) const { opj_stream_destroy(s); }
};

}  // namespace

int tavro::ChooseJPXReduction(int width, int height, int tw) {
    int r = 0, w = width, h = height;
    if (tw <= 0 || width / 2 < tw) return 0;
    do {
        if (w < kJPXMinLevelSide || h < kJPXMinLevelSide) break;
        ++r;
        w /= 2;
        h /= 2;
    } while (w / 2 >= tw);
    return r;
}

void tavro::JPXImageDeleter::operator()(opj_image_t *image) const { opj_image_destroy(image); }

tavro::JPXImagePtr tavro::DecodeJPXSource(Stream *jpx, int reduce, bool quiet, int64_t maxSamples) {
    Stream *data = jpx ? jpx->getSource() : nullptr;
    if (!data) return nullptr;
    const int format = JPXStream::detectFormat(data);
    if (format != 0 && format != 2) return nullptr;
    opj_dparameters_t params;
    opj_set_default_decoder_parameters(&params);
    params.flags |= OPJ_DPARAMETERS_IGNORE_PCLR_CMAP_CDEF_FLAG;
    params.cp_reduce = static_cast<OPJ_UINT32>(reduce);
    std::unique_ptr<opj_codec_t, CodecDeleter> codec(
        opj_create_decompress(format == 2 ? OPJ_CODEC_JP2 : OPJ_CODEC_J2K));
    if (!codec) return nullptr;
    std::unique_ptr<opj_stream_t, InputDeleter> input(DecodeJPXImage(data));
    if (!input) return nullptr;
    DynString messages;
    opj_set_info_handler(codec.get(), JPXInfo, &messages);
    opj_set_warning_handler(codec.get(), JPXWarning, &messages);
    opj_set_error_handler(codec.get(), JPXError, &messages);
    auto fail = [quiet](const char *text) {
        if (!quiet) EmitEngineError(1, -1, text);
        return nullptr;
    };
    if (!opj_setup_decoder(codec.get(), &params)) return fail("JPXStream: failed to setup the decoder");
    opj_image_t *raw = nullptr;
    const bool header = opj_read_header(input.get(), codec.get(), &raw);
    JPXImagePtr image(raw);
    if (!header) return fail("JPXStream: failed to read the header");
    // The header's sizes bound what the library allocates for samples.
    int64_t total = 0;
    for (OPJ_UINT32 c = 0; maxSamples > 0 && c < image->numcomps && total <= maxSamples; ++c) {
        const int64_t n = tavro::CheckedMul(image->comps[c].w, image->comps[c].h);
        total = n < 0 ? maxSamples + 1 : total + n;
    }
    if (maxSamples > 0 && total > maxSamples) return nullptr;
    if (!opj_decode(codec.get(), input.get(), image.get()) || !opj_end_decompress(codec.get(), input.get()))
        return fail("JPXStream: failed to decode image!");
    return image;
}

namespace {

// Decodes a JPXDecode stream's data with OpenJPEG at reduction `reduce`
// and stores it as RGB rows in the entry; false (after reporting a decoder
// failure) when it did not give `comps` components.
bool FillEntryFromJPX(Stream *jpx, int comps, int reduce, RasterImageCacheEntry *entry, tavro::ImageCacheStream *out) {
    tavro::JPXImagePtr image = tavro::DecodeJPXSource(jpx, reduce, false, 0);
    // Components past the colour ones (alpha) are left out.
    if (!image || !image->comps || static_cast<int>(image->numcomps) < comps) return false;
    NormalizeJPXComponents(image.get());
    int w0 = 0, h0 = 0;
    if (!tavro::WriteJPXRows(image.get(), comps, out, &w0, &h0)) return false;
    return entry->store(nullptr, w0, h0, 24);
}

void DrawBand(RasterCore &r, const double *mat, const DirectSetup &s, const ImageBand &band, int tw, int th,
              ImageBandSink &sink) {
    const bool smooth = r.vectorAntialias != 0;
    r.drawImageBand(s.g, mat, band, tw, th, smooth, !smooth, s.cx0, s.cy0, s.cx1, s.cy1, sink);
}

}  // namespace

int RasterCore::drawCachedStencil(XRefTable *xref, PDFValue *stream, int width, int height, const double *mat,
                                  bool invert, RasterImageCacheEntry *entry) {
    if (width < tavro::kImageCacheMinSide && height < tavro::kImageCacheMinSide) return resultSingularMatrix;
    if (width <= 0 || height <= 0) return resultOk;
    const int64_t rowBytes = (int64_t(width) + 7) / 8;
    const int64_t packedSize = rowBytes * height;
    DirectSetup s;
    const int prep = PrepareDirect(*this, mat, s);
    if (prep >= 0) return prep;
    if (!entry) return resultSingularMatrix;
    const uint8_t stencilLookup[2] = {static_cast<uint8_t>(invert ? 0 : 255), static_cast<uint8_t>(invert ? 255 : 0)};
    const bool smooth = vectorAntialias != 0;
    ImageBand band;
    int tw, th;
    {
        ImageEntryLock lock(entry);
        if (!lock.get()) return resultCacheUnusable;
        if (abortCheck && abortCheck(abortCheckData)) return resultOk;
        if (!entry->filled) {
            int64_t w2 = width, h2 = height;
            const bool reduce = packedSize > tavro::kImageCopyLimit;
            if (reduce) tavro::ReduceImageCopySize(w2, h2, 1);
            bool imageFailed = true;
            if (!lock.failed()) {
                OpenImageStream str(xref, stream);
                imageFailed = StreamFailed(str);
                if (!imageFailed) {
                    lock.get()->seekTo(0);
                    if (!reduce) {
                        CopyRowsToEntry(str.get(), lock.get(), rowBytes, height);
                    } else {
                        ImageByteInput input(str.get());
                        DecodeImageBand(input, {.width = width,
                                                .height = height,
                                                .tw = static_cast<int>(w2),
                                                .th = static_cast<int>(h2),
                                                .outComponents = 1,
                                                .bits = 1,
                                                .lookup = stencilLookup,
                                                .out = lock.get(),
                                                .abortCheck = abortCheck,
                                                .abortData = abortCheckData,
                                                .smooth = smooth});
                    }
                    imageFailed = StreamFailed(str);
                }
            }
            if (imageFailed) return resultOk;
            if (lock.failed()) return resultCacheUnusable;
            if (abortCheck && abortCheck(abortCheckData)) return resultOk;
            if (reduce)
                entry->store(nullptr, static_cast<int>(w2), static_cast<int>(h2), 8);
            else
                entry->store(nullptr, width, height, 1);
            if (!entry->filled) return resultSingularMatrix;
        }
        tw = std::min(s.g.scaledWidth, entry->width);
        th = std::min(s.g.scaledHeight, entry->height);
        int rect[4];
        if (!VisibleBand(mat, s, tw, th, rect)) return resultOk;
        band = BandFromEntry(entry, lock, tw, th, 1, entry->bitsPerPixel == 1 ? stencilLookup : nullptr, rect, smooth);
        const int outcome = BandReadOutcome(lock, band, abortCheck, abortCheckData);
        if (outcome >= 0) return outcome;
    }
    if (!band.data) return resultSingularMatrix;
    std::unique_ptr<uint8_t, FreeDeleter> hold(band.data);
    StencilSink sink(*this, s.clipTest);
    DrawBand(*this, mat, s, band, tw, th, sink);
    return resultOk;
}

int RasterCore::drawCachedLookupImage(XRefTable *xref, PDFValue *stream, int width, int height, const double *mat,
                                      int colorMode, const uint8_t *lookup, int bits, RasterImageCacheEntry *entry) {
    const int mode = bitmap->mode;
    if (mode == tavro::kRasterMono1 || mode != colorMode || state->fillAlpha != 1.0 || state->softMask ||
        state->blendFunction)
        return resultModeMismatch;
    if (width < tavro::kImageCacheMinSide && height < tavro::kImageCacheMinSide) return resultSingularMatrix;
    if (width <= 0 || height <= 0 || !lookup || (bits != 1 && bits != 2 && bits != 4 && bits != 8))
        return resultSingularMatrix;
    const int comps = tavro::RasterComponents(mode);
    const int64_t rowBytes = (int64_t(width) * bits + 7) / 8;
    if (rowBytes * height > tavro::kImageCopyLimit) return resultSingularMatrix;
    DirectSetup s;
    const int prep = PrepareDirect(*this, mat, s);
    if (prep >= 0) return prep;
    const bool smooth = vectorAntialias != 0;
    ImageBand band;
    int tw = 0, th = 0;
    if (entry) {
        ImageEntryLock lock(entry);
        if (!lock.get()) return resultCacheUnusable;
        if (abortCheck && abortCheck(abortCheckData)) return resultOk;
        if (!entry->filled || entry->bitsPerPixel != bits) {
            entry->filled = false;
            OpenImageStream str(xref, stream);
            if (StreamFailed(str)) return resultOk;
            if (!lock.failed() && CopyRowsToEntry(str.get(), lock.get(), rowBytes, height) == height && !lock.failed())
                entry->store(nullptr, width, height, bits);
            if (StreamFailed(str)) return resultOk;
            if (lock.failed()) return resultCacheUnusable;
            if (abortCheck && abortCheck(abortCheckData)) return resultOk;
        }
        if (entry->filled) {
            tw = std::min(s.g.scaledWidth, entry->width);
            th = std::min(s.g.scaledHeight, entry->height);
            int rect[4];
            if (!VisibleBand(mat, s, tw, th, rect)) return resultOk;
            band = BandFromEntry(entry, lock, tw, th, comps, lookup, rect, smooth);
            const int outcome = BandReadOutcome(lock, band, abortCheck, abortCheckData);
            if (outcome >= 0) return outcome;
        }
    }
    if (!band.data) {
        tw = std::min(s.g.scaledWidth, width);
        th = std::min(s.g.scaledHeight, height);
        int rect[4];
        if (!VisibleBand(mat, s, tw, th, rect)) return resultOk;
        OpenImageStream str(xref, stream);
        if (StreamFailed(str)) return resultOk;
        ImageByteInput input(str.get());
        band = DecodeImageBand(input, BandInMemory(width, height, tw, th, comps, bits, lookup, rect, smooth));
        if (StreamFailed(str) || (abortCheck && abortCheck(abortCheckData)) || !band.data) {
            free(band.data);
            return resultOk;
        }
    }
    std::unique_ptr<uint8_t, FreeDeleter> hold(band.data);
    PixelSink sink(*this, s.clipTest);
    DrawBand(*this, mat, s, band, tw, th, sink);
    return resultOk;
}

int RasterCore::drawDirectColorImage(XRefTable *xref, PDFValue *stream, int width, int height, const double *mat,
                                     int components, Function *const *transfer, RasterImageCacheEntry *entry) {
    if (state->fillAlpha != 1.0) return resultSingularMatrix;
    if (bitmap->mode != tavro::kRasterRGB8 && bitmap->mode != tavro::kRasterBGR8) return resultModeMismatch;
    if (state->softMask || state->blendFunction) return resultSingularMatrix;
    if (width < tavro::kImageCacheMinSide && height < tavro::kImageCacheMinSide) return resultSingularMatrix;
    if (width <= 0 || height <= 0 || (components != 3 && components != 4)) return resultSingularMatrix;
    DirectSetup s;
    const int prep = PrepareDirect(*this, mat, s);
    if (prep >= 0) return prep;
    int64_t tw64 = std::min(width, s.g.scaledWidth), th64 = std::min(height, s.g.scaledHeight);
    tavro::ReduceImageCopySize(tw64, th64, 3);
    int tw = static_cast<int>(tw64), th = static_cast<int>(th64);
    const bool smooth = vectorAntialias != 0;
    ImageBand band;
    int bandW = 0, bandH = 0;  // size of the image the band belongs to
    if (entry) {
        ImageEntryLock lock(entry);
        if (!lock.get()) return resultCacheUnusable;
        if (abortCheck && abortCheck(abortCheckData)) return resultOk;
        if (entry->filled && (entry->bitsPerPixel != 24 || entry->width < tw || entry->height < th))
            entry->filled = false;
        if (!entry->filled) {
            OpenImageStream str(xref, stream);
            if (!str.get()) return resultOk;
            if (str.get()->getKind() == StreamKind::JPX) {
                if (lock.failed()) return resultCacheUnusable;
                if (!FillEntryFromJPX(str.get(), components, tavro::ChooseJPXReduction(width, height, tw), entry,
                                      lock.get()))
                    return lock.failed() ? resultCacheUnusable : resultModeMismatch;
            } else if (tw64 * 3 * th64 >= kDirectToStream) {
                if (lock.failed()) return resultCacheUnusable;
                if (StreamFailed(str)) return resultOk;
                lock.get()->seekTo(0);
                ImageByteInput input(str.get());
                ReadCachedImageRegion(input, width, height, tw, th, components, transfer, 0, 0, 0, 0, false, lock.get(),
                                      abortCheck, abortCheckData, smooth);
                if (StreamFailed(str)) return resultOk;
                if (lock.failed()) return resultCacheUnusable;
                if (abortCheck && abortCheck(abortCheckData)) return resultOk;
                entry->store(nullptr, tw, th, 24);
            } else {
                if (StreamFailed(str)) return resultOk;
                ImageByteInput input(str.get());
                band = ReadCachedImageRegion(input, width, height, tw, th, components, transfer, 0, 0, 0, 0, false,
                                             nullptr, abortCheck, abortCheckData, smooth);
                if (StreamFailed(str) || (abortCheck && abortCheck(abortCheckData))) {
                    free(band.data);
                    return resultOk;
                }
                if (band.data) {
                    entry->store(band.data, tw, th, 24);
                    bandW = tw;
                    bandH = th;
                }
            }
        }
        if (!band.data && entry->filled) {
            bandW = std::min(s.g.scaledWidth, entry->width);
            bandH = std::min(s.g.scaledHeight, entry->height);
            int rect[4];
            if (!VisibleBand(mat, s, bandW, bandH, rect)) return resultOk;
            std::vector<int> key = KeptBandKey(kBandRouteRGB, entry, bandW, bandH, 3, nullptr, 0, rect, smooth);
            band = KeptBandCopy(entry, key);
            if (!band.data) {
                lock.get()->seekTo(0);
                if (lock.failed()) return resultCacheUnusable;
                ImageByteInput input(lock.get());
                band = ReadCachedImageRegion(input, entry->width, entry->height, bandW, bandH, 3, nullptr, rect[0],
                                             rect[1], rect[2], rect[3], false, nullptr, abortCheck, abortCheckData,
                                             smooth);
                const int outcome = BandReadOutcome(lock, band, abortCheck, abortCheckData);
                if (outcome >= 0) return outcome;
                KeepBand(entry, std::move(key), band);
            }
        }
    }
    if (!band.data) {
        int rect[4];
        if (!VisibleBand(mat, s, tw, th, rect)) return resultOk;
        OpenImageStream str(xref, stream);
        if (StreamFailed(str)) return resultOk;
        ImageByteInput input(str.get());
        band = ReadCachedImageRegion(input, width, height, tw, th, components, transfer, rect[0], rect[1], rect[2],
                                     rect[3], false, nullptr, abortCheck, abortCheckData, smooth);
        if (StreamFailed(str) || (abortCheck && abortCheck(abortCheckData))) {
            free(band.data);
            return resultOk;
        }
        if (!band.data) return resultSingularMatrix;
        bandW = tw;
        bandH = th;
    }
    std::unique_ptr<uint8_t, FreeDeleter> hold(band.data);
    PixelSink sink(*this, s.clipTest);
    DrawBand(*this, mat, s, band, bandW, bandH, sink);
    return resultOk;
}
