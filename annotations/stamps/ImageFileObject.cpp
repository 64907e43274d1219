#include "annotations/stamps/ImageFileObject.h"

#include <tiffio.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/Stream.h"
#include "gdiplus/GpImageCodec.h"
#include "writer/XPDObj.h"
#include "writer/XTavroWriter.h"
#include "writer/update/CDocUpdateEditor.h"
#include "writer/update/StreamEncoders.h"

namespace {

// Image files larger than this are not read.
constexpr long kMaxImageFileBytes = 256L << 20;

struct Pixels {
    int width = 0, height = 0;
    int components = 3;  // 1 gray, 3 RGB, 4 CMYK (JPEG only)
    std::vector<uint8_t> color;
    std::vector<uint8_t> alpha;  // empty when opaque
    double dpiX = 0, dpiY = 0;
    std::string jpeg;  // the file's bytes, kept as DCT data
};

bool ReadFile(const char *path, std::string *out) {
    FILE *f = fopen(path, "rb");
    if (!f) return false;
    std::unique_ptr<FILE, int (*)(FILE *)> hold(f, fclose);
    if (fseek(f, 0, SEEK_END) != 0) return false;
    const long size = ftell(f);
    if (size <= 0 || size > kMaxImageFileBytes || fseek(f, 0, SEEK_SET) != 0) return false;
    out->resize(size_t(size));
    return fread(out->data(), 1, size_t(size), f) == size_t(size);
}

uint32_t Be32(const uint8_t *p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }
uint32_t Le32(const uint8_t *p) { return uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0]; }

// Size, components and JFIF density from the markers before the scan.
bool ReadJpegHeader(const std::string &data, Pixels *px) {
    const auto *p = reinterpret_cast<const uint8_t *>(data.data());
    size_t at = 2;
    while (at + 4 <= data.size()) {
        if (p[at] != 0xFF) return false;
        const uint8_t marker = p[at + 1];
        if (marker == 0xFF) {
            ++at;
            continue;
        }
        const size_t length = size_t(p[at + 2]) << 8 | p[at + 3];
        if (length < 2 || at + 2 + length > data.size()) return false;
        const uint8_t *seg = p + at + 4;
        if (marker == 0xE0 && length >= 16 && !memcmp(seg, "JFIF", 5)) {
            const int units = seg[7];
            const double x = seg[8] << 8 | seg[9], y = seg[10] << 8 | seg[11];
            const double scale = units == 1 ? 1 : units == 2 ? 2.54 : 0;
            px->dpiX = x * scale;
            px->dpiY = y * scale;
        }
        // Start of frame: every SOFn but DHT (C4), JPG (C8) and DAC (CC).
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
            if (length < 8) return false;
            px->height = seg[1] << 8 | seg[2];
            px->width = seg[3] << 8 | seg[4];
            px->components = seg[5];
            return px->width > 0 && px->height > 0 &&
                   (px->components == 1 || px->components == 3 || px->components == 4);
        }
        if (marker == 0xDA) return false;
        at += 2 + length;
    }
    return false;
}

void ReadPngDensity(const std::string &data, Pixels *px) {
    const auto *p = reinterpret_cast<const uint8_t *>(data.data());
    for (size_t at = 8; at + 12 <= data.size();) {
        const uint32_t length = Be32(p + at);
        if (length > data.size() - at - 12) return;
        if (!memcmp(p + at + 4, "pHYs", 4) && length >= 9 && p[at + 16] == 1) {
            constexpr double kInchesPerMetre = 39.3701;
            px->dpiX = Be32(p + at + 8) / kInchesPerMetre;
            px->dpiY = Be32(p + at + 12) / kInchesPerMetre;
            return;
        }
        if (!memcmp(p + at + 4, "IDAT", 4)) return;
        at += 12 + length;
    }
}

void ReadBmpDensity(const std::string &data, Pixels *px) {
    if (data.size() < 46) return;
    const auto *p = reinterpret_cast<const uint8_t *>(data.data());
    constexpr double kInchesPerMetre = 39.3701;
    px->dpiX = Le32(p + 38) / kInchesPerMetre;
    px->dpiY = Le32(p + 42) / kInchesPerMetre;
}

bool DecodeWithLayer(const std::string &data, Pixels *px) {
    plat::Status status = plat::Ok;
    std::unique_ptr<plat::Bitmap> bitmap =
        plat::DecodeImage(reinterpret_cast<const uint8_t *>(data.data()), data.size(), &status);
    if (!bitmap) return false;
    px->width = bitmap->GetWidth();
    px->height = bitmap->GetHeight();
    px->components = 3;
    const size_t count = size_t(px->width) * size_t(px->height);
    px->color.resize(count * 3);
    std::vector<uint8_t> alpha(count);
    bool opaque = true;
    for (int y = 0; y < px->height; ++y)
        for (int x = 0; x < px->width; ++x) {
            plat::ARGB c = 0;
            bitmap->GetPixel(x, y, &c);
            const size_t i = size_t(y) * size_t(px->width) + size_t(x);
            px->color[i * 3] = uint8_t(c >> 16);
            px->color[i * 3 + 1] = uint8_t(c >> 8);
            px->color[i * 3 + 2] = uint8_t(c);
            alpha[i] = uint8_t(c >> 24);
            opaque = opaque && alpha[i] == 0xFF;
        }
    if (!opaque) px->alpha = std::move(alpha);
    return true;
}

// TIFF's own error texts go nowhere: a damaged file is a failed
// conversion.
void QuietTiffHandler(const char *, const char *, va_list) {}

bool DecodeTiff(const char *path, Pixels *px) {
    TIFFSetErrorHandler(QuietTiffHandler);
    TIFFSetWarningHandler(QuietTiffHandler);
    std::unique_ptr<TIFF, void (*)(TIFF *)> tiff(TIFFOpen(path, "r"), TIFFClose);
    if (!tiff) return false;
    uint32_t w = 0, h = 0;
    TIFFGetField(tiff.get(), TIFFTAG_IMAGEWIDTH, &w);
    TIFFGetField(tiff.get(), TIFFTAG_IMAGELENGTH, &h);
    if (w == 0 || h == 0 || int64_t(w) * h > plat::kMaxDecodedPixels) return false;
    float rx = 0, ry = 0;
    uint16_t unit = RESUNIT_INCH;
    TIFFGetField(tiff.get(), TIFFTAG_XRESOLUTION, &rx);
    TIFFGetField(tiff.get(), TIFFTAG_YRESOLUTION, &ry);
    TIFFGetField(tiff.get(), TIFFTAG_RESOLUTIONUNIT, &unit);
    const double scale = unit == RESUNIT_CENTIMETER ? 2.54 : unit == RESUNIT_INCH ? 1 : 0;
    px->dpiX = rx * scale;
    px->dpiY = ry * scale;
    std::vector<uint32_t> raster(size_t(w) * h);
    if (!TIFFReadRGBAImageOriented(tiff.get(), w, h, raster.data(), ORIENTATION_TOPLEFT, 0)) return false;
    px->width = int(w);
    px->height = int(h);
    px->components = 3;
    px->color.resize(raster.size() * 3);
    std::vector<uint8_t> alpha(raster.size());
    bool opaque = true;
    for (size_t i = 0; i < raster.size(); ++i) {
        px->color[i * 3] = uint8_t(TIFFGetR(raster[i]));
        px->color[i * 3 + 1] = uint8_t(TIFFGetG(raster[i]));
        px->color[i * 3 + 2] = uint8_t(TIFFGetB(raster[i]));
        alpha[i] = uint8_t(TIFFGetA(raster[i]));
        opaque = opaque && alpha[i] == 0xFF;
    }
    if (!opaque) px->alpha = std::move(alpha);
    return true;
}

bool LoadPixels(const char *path, Pixels *px) {
    std::string data;
    if (!ReadFile(path, &data) || data.size() < 8) return false;
    const auto *p = reinterpret_cast<const uint8_t *>(data.data());
    if (p[0] == 0xFF && p[1] == 0xD8) {
        // Decoded once to be sure the data is sound; written as it is.
        plat::Status status = plat::Ok;
        if (!ReadJpegHeader(data, px) || !plat::DecodeJpeg(p, data.size(), &status)) return false;
        px->jpeg = std::move(data);
        return true;
    }
    if ((p[0] == 'I' && p[1] == 'I' && p[2] == 42 && p[3] == 0) ||
        (p[0] == 'M' && p[1] == 'M' && p[2] == 0 && p[3] == 42))
        return DecodeTiff(path, px);
    if (!memcmp(p, "\x89PNG", 4)) ReadPngDensity(data, px);
    if (p[0] == 'B' && p[1] == 'M') ReadBmpDensity(data, px);
    return DecodeWithLayer(data, px);
}

// A new image object from rows of samples; 0 on failure.
int32_t WriteImage(CDocUpdateEditor *editor, XTavroWriter *writer, int width, int height, int bits,
                   ImageXObjectEncoding encoding, const uint8_t *data, size_t size, int32_t softMask) {
    std::unique_ptr<CEncoder> chain = editor->NewImageXObject(width, height, bits, encoding, nullptr, 0, softMask);
    if (!chain) return 0;
    constexpr size_t kBlock = 1 << 20;
    bool ok = true;
    for (size_t at = 0; ok && at < size; at += kBlock) {
        const int n = int(std::min(kBlock, size - at));
        ok = chain->Put(data + at, n) == n;
    }
    if (!ok) {
        AbortStreamEncoder(std::move(chain));
        return 0;
    }
    Stream *stream = editor->CloseStreamEncoder(std::move(chain));
    if (!stream) return 0;
    XPDObj *obj = writer->NewObject();
    PDFValue v;
    obj->SetValue(*v.initStream(stream));
    return obj->srcNum;
}

}  // namespace

namespace tavro {

int32_t WriteImageFileObject(CDocUpdateEditor *editor, XTavroWriter *writer, const char *path, ImageFileInfo *info) {
    if (!editor || !writer || !path) return 0;
    Pixels px;
    if (!LoadPixels(path, &px)) return 0;
    int32_t imageNum = 0;
    if (!px.jpeg.empty()) {
        if (px.components == 4) return 0;  // CMYK JPEG: no colour space of its own here
        imageNum = WriteImage(editor, writer, px.width, px.height, px.components == 1 ? 8 : 24, imageEncodeDCT,
                              reinterpret_cast<const uint8_t *>(px.jpeg.data()), px.jpeg.size(), 0);
    } else {
        int32_t mask = 0;
        if (!px.alpha.empty()) {
            mask = WriteImage(editor, writer, px.width, px.height, 8, imageEncodeFlate, px.alpha.data(),
                              px.alpha.size(), 0);
            if (!mask) return 0;
        }
        imageNum = WriteImage(editor, writer, px.width, px.height, 24, imageEncodeFlate, px.color.data(),
                              px.color.size(), mask);
    }
    if (imageNum && info) *info = {px.width, px.height, px.dpiX, px.dpiY};
    return imageNum;
}

}  // namespace tavro
