// Image redaction: the samples a rewrite left unseen are overwritten, a row
// at a time, through the image's own sample reader and a new encoder, so
// no whole decoded image is held in memory.
#include "pageedit/rewrite/RedactImage.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "content/GfxColorSpace.h"
#include "content/ImageColorLookup.h"
#include "core/ImageSampleReader.h"
#include "core/Stream.h"
#include "core/XPDObjBase.h"
#include "core/XRefTable.h"
#include "document/EngineDocument.h"
#include "pageedit/rewrite/ScannedXObject.h"
#include "writer/XPDObj.h"
#include "writer/XTavroWriter.h"
#include "writer/update/CDocUpdateEditor.h"
#include "writer/update/StreamEncoders.h"

namespace tavro {

namespace {

// Pixel coordinates of a corner, held where 32-bit edge stepping works.
constexpr double kMaxPixelCoordinate = 1e8;

int32_t PixelCoordinate(double v) {
    return int32_t(std::floor(std::fmax(-kMaxPixelCoordinate, std::fmin(kMaxPixelCoordinate, v))));
}

// The pixel (spans are inclusive) a corner at v stands for, rounded away
// from the quad's centre c: a corner below the centre takes the pixel it
// lies in, one above takes the last pixel the quad reaches into (an edge
// on a pixel boundary only touches the next pixel, which stays).
int32_t OutwardPixel(double v, double c) {
    const int32_t low = PixelCoordinate(v);
    if (v <= c) return low;
    return std::max(low, PixelCoordinate(std::ceil(v) - 1));
}

}  // namespace

std::vector<TriangleSpanner> QuadTriangles(const std::vector<TQuad> &quads, int width, int height) {
    std::vector<TriangleSpanner> out;
    for (const TQuad &q : quads) {
        double fx[4], fy[4], cx = 0, cy = 0;
        for (int i = 0; i < 4; ++i) {
            fx[i] = q.p[i].x * width;
            fy[i] = (1 - q.p[i].y) * height;
            cx += fx[i] / 4;
            cy += fy[i] / 4;
        }
        int32_t px[4], py[4];
        for (int i = 0; i < 4; ++i) {
            px[i] = OutwardPixel(fx[i], cx);
            py[i] = OutwardPixel(fy[i], cy);
        }
        TriangleSpanner a, b;
        a.Init(px[0], py[0], px[1], py[1], px[2], py[2]);
        b.Init(px[2], py[2], px[3], py[3], px[0], py[0]);
        out.push_back(a);
        out.push_back(b);
    }
    return out;
}

CoveredSamples::CoveredSamples(const std::vector<TQuad> &quads, const TBox &visible, int widthA, int heightA)
    : triangles(QuadTriangles(quads, widthA, heightA)), width(widthA), height(heightA) {
    rowBottom = height;
    colRight = width;
    if (visible.x1 - visible.x0 < 1 || visible.y1 - visible.y0 < 1) {
        // One row and column of margin keep edge pixels that are partly
        // visible.
        partlyVisible = true;
        rowTop = std::max(0, int(std::trunc((1 - visible.y1) * height + 0.5 - 1)));
        rowBottom = std::min(height, int(std::trunc((1 - visible.y0) * height + 0.5 + 1)));
        colLeft = std::max(0, int(std::trunc(visible.x0 * width + 0.5 - 1)));
        colRight = std::min(width, int(std::trunc(visible.x1 * width + 0.5 + 1)));
    }
}

}  // namespace tavro

namespace {

using tavro::CoveredSamples;
using tavro::ScopedValue;

// Images whose rows the rewriters handle: larger sizes are damaged files
// (the sample reader refuses them too).
constexpr int64_t kMaxImageSide = 1 << 20;
constexpr int kRedactJpegQuality = 100;

struct ImageTarget {
    int32_t num = 0, gen = 0;
    PDFValue value;  // the stream (one reference)
    ~ImageTarget() { value.clear(); }
};

// The stream a stored value names; only indirect images can be replaced
// (an object of the file, or a new one of the writer).
bool ResolveImage(XRefTable *xref, const PDFValue &stored, ImageTarget *out) {
    if (stored.isRef()) {
        out->num = stored.getRefNum();
        out->gen = stored.getRefGen();
    } else if (stored.isXPDObj()) {
        out->num = stored.getXPDObj()->srcNum;
        out->gen = stored.getXPDObj()->srcGen;
    } else {
        return false;
    }
    xref->fetch(out->num, out->gen, &out->value);
    return out->value.isStream();
}

int DictInt(const PDFValue &stream, const char *key) {
    ScopedValue v;
    stream.getStream()->getDict()->getResolved(key, &v);
    return v->isInt() ? v->getInt() : 0;
}

// A copy of the image dictionary without the given keys.
PDFValue CopyDictWithout(XRefTable *xref, const PDFValue &stream, std::initializer_list<const char *> drop) {
    PDFValue dict;
    dict.initDict(xref);
    PDFDict *from = stream.getStream()->getDict();
    for (int i = 0; i < from->getLength(); ++i) {
        const char *key = from->getKey(i);
        if (std::any_of(drop.begin(), drop.end(), [&](const char *d) { return !strcmp(d, key); })) continue;
        PDFValue copy;
        from->getValueAt(i).copyTo(&copy);
        dict.getDict()->set(key, copy);
    }
    return dict;
}

// The new data in place of the image's: the image's writer object takes
// the stream, and caches drop what they decoded from the old one.
bool FinishRewrite(CDocUpdateEditor *editor, XTavroWriter *writer, const ImageTarget &image,
                   std::unique_ptr<CEncoder> chain, bool ok) {
    if (!ok) {
        AbortStreamEncoder(std::move(chain));
        return false;
    }
    Stream *stream = editor->CloseStreamEncoder(std::move(chain));
    if (!stream) return false;
    XPDObj *obj = writer->EditObject(image.num, image.gen);
    if (!obj) {
        delete stream;
        return false;
    }
    PDFValue v;
    obj->SetValue(*v.initStream(stream));
    XRefTable *xref = editor->xref();
    xref->dropCachedObject(ObjRef{image.num, image.gen});
    return true;
}

// One bit per sample, re-encoded CCITT Group 4. fillBit: the sample value
// covered samples take.
bool RedactBilevelImage(CDocUpdateEditor *editor, XTavroWriter *writer, const ScannedXObject &record,
                        const PDFValue &stored, int fillBit, bool stencil) {
    XRefTable *xref = editor->xref();
    ImageTarget image;
    if (!ResolveImage(xref, stored, &image)) return false;
    const int w = DictInt(image.value, "Width"), h = DictInt(image.value, "Height");
    if (w <= 0 || h <= 0 || w > kMaxImageSide || h > kMaxImageSide) return false;
    bool inverted = false;
    {
        ScopedValue decode, first;
        image.value.getStream()->getDict()->getResolved("Decode", &decode);
        if (decode->isArray() && decode->arrayGetLength() > 0) {
            decode->arrayGetResolved(0, &first);
            inverted = first->isNumber() && first->getNum() == 1;
        }
    }
    // A stencil paints its 0 samples (its 1 samples when inverted): the
    // covered ones take the value that paints nothing.
    if (stencil) fillBit = inverted ? 0 : 1;
    PDFValue dict = CopyDictWithout(xref, image.value, {"Filter", "Length", "DecodeParms", "Decode"});
    dict.getDict()->set("BitsPerComponent", tavro::IntValue(1));
    dict.getDict()->set("Filter", tavro::NameValue("CCITTFaxDecode"));
    PDFValue parms;
    parms.initDict(xref);
    parms.getDict()->set("K", tavro::IntValue(-1));
    parms.getDict()->set("Columns", tavro::IntValue(w));
    dict.getDict()->set("DecodeParms", parms);
    std::unique_ptr<CEncoder> sink = editor->NewStreamEncoder(dict, false);
    if (!sink) return false;
    std::unique_ptr<CEncoder> chain = std::make_unique<CCITT4Encoder>(std::move(sink), w, h);
    bool ok = chain->Begin() != 0;
    const CoveredSamples covered(record.quads, record.usedBox, w, h);
    Stream *s = image.value.getStream();
    s->rewind();
    {
        ImageSampleReader reader(s, w, 1, 1);
        std::vector<uint8_t> packed(size_t((w + 7) / 8));
        for (int r = 0; r < h && ok; ++r) {
            unsigned char *row = reader.readLine();
            if (!row) {
                ok = false;
                break;
            }
            covered.forRow(r, [&](int a, int b) { std::fill(row + a, row + b, uint8_t(fillBit)); });
            std::fill(packed.begin(), packed.end(), 0);
            for (int x = 0; x < w; ++x)
                if (row[x]) packed[size_t(x >> 3)] |= uint8_t(0x80 >> (x & 7));
            // The encoder's white is 0; without Decode [1 0] a 1 sample is
            // white.
            if (!inverted)
                for (uint8_t &b : packed) b = uint8_t(~b);
            ok = chain->Put(packed.data(), int(packed.size())) == int(packed.size());
        }
    }
    s->close();
    return FinishRewrite(editor, writer, image, std::move(chain), ok);
}

// Samples of any depth, written at 8 bits: JPEG again for JPEG and JPX
// sources, Flate for the rest.
bool RedactSampledImage(CDocUpdateEditor *editor, XTavroWriter *writer, const ScannedXObject &record,
                        const PDFValue &stored, const ImageColorLookup &colors, bool maskFill) {
    XRefTable *xref = editor->xref();
    ImageTarget image;
    if (!ResolveImage(xref, stored, &image)) return false;
    const int w = DictInt(image.value, "Width"), h = DictInt(image.value, "Height");
    const int n = colors.getComponentCount(), bpc = colors.getBits();
    if (w <= 0 || h <= 0 || w > kMaxImageSide || h > kMaxImageSide || n <= 0 || bpc <= 0) return false;
    const int64_t rowBytes = int64_t(n) * w;
    if (rowBytes > INT32_MAX / 2) return false;
    const int maxRaw = bpc < 9 ? (1 << bpc) - 1 : 255;
    int fill = n == 4 ? 0 : (maskFill ? 0 : 255);
    if (n == 1 && bpc <= 8) {
        // The whitest value (for a soft mask: the most opaque); the smaller
        // one on equal gray.
        FixedColorComp best = -1;
        for (int v = 0; v <= maxRaw; ++v) {
            const uint8_t px = uint8_t(v);
            FixedColorComp gray = 0;
            colors.getGray(&px, &gray);
            if (gray > best) {
                best = gray;
                fill = v;
            }
        }
    } else if (n == 1) {
        fill = colors.getDecodeRange(0) < 0 ? 0 : 255;
    }
    // Values of 2 and 4 bits written at 8 keep their look only when
    // scaled; indexed ones are table entries and stay.
    const bool indexed = colors.getColorSpace() && colors.getColorSpace()->getKind() == csIndexed;
    const bool scale = bpc < 8 && !indexed;
    Stream *s = image.value.getStream();
    const int kind = s->getKind();
    const bool jpeg = (kind == StreamKind::DCT || kind == StreamKind::JPX) && (n == 1 || n == 3 || n == 4);
    PDFValue dict = CopyDictWithout(xref, image.value, {"Filter", "Length", "BitsPerComponent", "DecodeParms"});
    dict.getDict()->set("BitsPerComponent", tavro::IntValue(8));
    if (!dict.getDict()->hasKey("ColorSpace") && !dict.getDict()->hasKey("ImageMask")) {
        // A JPX image may keep its colour space in the codestream.
        static const char *const kSpaces[] = {"DeviceGray", nullptr, "DeviceRGB", "DeviceCMYK"};
        if (n >= 1 && n <= 4 && kSpaces[n - 1]) dict.getDict()->set("ColorSpace", tavro::NameValue(kSpaces[n - 1]));
    }
    if (jpeg) {
        dict.getDict()->set("Filter", tavro::NameValue("DCTDecode"));
        dict.getDict()->remove("SMaskInData");
    }
    std::unique_ptr<CEncoder> chain = editor->NewStreamEncoder(dict, !jpeg);
    if (!chain) return false;
    bool ok = true;
    if (jpeg) {
        chain = std::make_unique<CDCTEncoder>(std::move(chain), w, h, kRedactJpegQuality, n);
        ok = chain->Begin() != 0;
    }
    const CoveredSamples covered(record.quads, record.usedBox, w, h);
    s->rewind();
    {
        ImageSampleReader reader(s, w, n, bpc);
        for (int r = 0; r < h && ok; ++r) {
            unsigned char *row = reader.readLine();
            if (!row) {
                ok = false;
                break;
            }
            covered.forRow(r,
                           [&](int a, int b) { std::fill(row + int64_t(a) * n, row + int64_t(b) * n, uint8_t(fill)); });
            if (scale)
                for (int64_t i = 0; i < rowBytes; ++i) row[i] = uint8_t(row[i] * 255 / maxRaw);
            ok = chain->Put(row, int(rowBytes)) == int(rowBytes);
        }
    }
    s->close();
    return FinishRewrite(editor, writer, image, std::move(chain), ok);
}

}  // namespace

bool RedactImage(CDocUpdateEditor *editor, XTavroWriter *writer, ScannedXObject *record) {
    if (!editor || !writer || !record) return false;
    XRefTable *xref = editor->xref();
    if (!xref) return false;
    ScopedValue image, ref;
    xref->fetch(record->objectNumber, record->generation, &image);
    if (!image->isStream()) return false;
    xref->makeRef(record->objectNumber, record->generation, &ref);
    PDFDict *dict = image->getStream()->getDict();
    ScopedValue imageMask;
    dict->getResolved("ImageMask", &imageMask);
    if (imageMask->isBool() && imageMask->getBool())
        return RedactBilevelImage(editor, writer, *record, ref.get(), 1, true);
    if (!record->colorLookup) return false;
    const ImageColorLookup &colors = *record->colorLookup;
    if (colors.getBits() == 1 && colors.getComponentCount() == 1)
        return RedactBilevelImage(editor, writer, *record, ref.get(), 0, false);
    bool done = RedactSampledImage(editor, writer, *record, ref.get(), colors, false);
    // The masks share the image's unit square, so its quads and box.
    ScopedValue smaskRaw, smask, maskRaw, mask;
    dict->getRaw("SMask", &smaskRaw);
    dict->getResolved("SMask", &smask);
    if (smask->isStream()) {
        if (record->maskColorLookup)
            done = RedactSampledImage(editor, writer, *record, smaskRaw.get(), *record->maskColorLookup, true) && done;
        return done;
    }
    dict->getRaw("Mask", &maskRaw);
    dict->getResolved("Mask", &mask);
    if (mask->isStream()) done = RedactBilevelImage(editor, writer, *record, maskRaw.get(), 1, true) && done;
    return done;
}
