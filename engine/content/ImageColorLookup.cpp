#include "content/ImageColorLookup.h"

#include <cstdlib>

#include "content/Function.h"
#include "core/EngineError.h"
#include "core/Memory.h"

using tavro::ScopedValue;
using tavro::TruncToInt;

namespace {

// Samples deeper than 8 bits arrive as their most significant byte.
constexpr int kMaxSampleByte = 255;

FixedColorComp *NewTable(int maxPixel) {
    return static_cast<FixedColorComp *>(AllocArray(maxPixel + 1, sizeof(FixedColorComp)));
}

}  // namespace

ImageColorLookup::ImageColorLookup(int bitsA, const PDFValue *decode, tavro::ColorSpacePtr colorSpaceA)
    : colorSpace(std::move(colorSpaceA)), bits(bitsA) {
    maxPixel = bits >= 1 && bits <= 8 ? (1 << bits) - 1 : kMaxSampleByte;
    const int spaceComps = colorSpace->getComponentCount();
    if (!decode || decode->isNull() || decode->isNone()) {
        nComps = spaceComps;
        colorSpace->getDefaultRanges(decodeLow, decodeRange, maxPixel);
    } else if (decode->isArray()) {
        nComps = decode->arrayGetLength() / 2;
        if (nComps < spaceComps) {
            ok = false;
        } else {
            if (nComps > spaceComps) {
                EmitEngineError(errSyntaxWarning, -1, "Too many elements in Decode array");
                nComps = spaceComps;
            }
            for (int i = 0; i < nComps && ok; ++i) {
                ScopedValue lo, hi;
                decode->arrayGetResolved(2 * i, &lo);
                decode->arrayGetResolved(2 * i + 1, &hi);
                if (lo->isNumber() && hi->isNumber()) {
                    decodeLow[i] = lo->getNum();
                    decodeRange[i] = hi->getNum() - lo->getNum();
                } else {
                    ok = false;
                }
            }
        }
    } else {
        ok = false;
    }
    if (nComps > kMaxColorComps) nComps = kMaxColorComps;
    if (!ok) return;

    for (int k = 0; k < nComps; ++k) {
        tables[k] = NewTable(maxPixel);
        for (int i = 0; i <= maxPixel; ++i)
            tables[k][i] = TruncToInt((i * decodeRange[k] / maxPixel) * 65536.0 + decodeLow[k] * 65536.0);
    }
    if (colorSpace->getKind() == csIndexed)
        buildIndexedShortcut();
    else if (colorSpace->getKind() == csSeparation)
        buildSeparationShortcut();
}

void ImageColorLookup::buildIndexedShortcut() {
    auto *indexed = static_cast<GfxIndexedColorSpace *>(colorSpace.get());
    shortcutSpace = indexed->getBase();
    shortcutComps = shortcutSpace->getComponentCount();
    const int hival = indexed->getHival();
    const uint8_t *palette = indexed->getLookup();
    double low2[kMaxColorComps], range2[kMaxColorComps];
    shortcutSpace->getDefaultRanges(low2, range2, hival);
    for (int k = 0; k < shortcutComps; ++k) shortcutTables[k] = NewTable(maxPixel);
    for (int i = 0; i <= maxPixel; ++i) {
        int x = TruncToInt(i * decodeRange[0] / maxPixel + decodeLow[0] + 0.5);
        if (x > hival) x = hival;
        if (x < 0) x = 0;
        for (int k = 0; k < shortcutComps; ++k)
            shortcutTables[k][i] =
                TruncToInt(palette[x * shortcutComps + k] / 255.0 * range2[k] * 65536.0 + low2[k] * 65536.0);
    }
}

void ImageColorLookup::buildSeparationShortcut() {
    auto *sep = static_cast<GfxSeparationColorSpace *>(colorSpace.get());
    shortcutSpace = sep->getAlt();
    shortcutComps = shortcutSpace->getComponentCount();
    if (shortcutComps > kMaxColorComps) shortcutComps = kMaxColorComps;
    for (int k = 0; k < shortcutComps; ++k) shortcutTables[k] = NewTable(maxPixel);
    Function *func = sep->getFunction();
    for (int i = 0; i <= maxPixel; ++i) {
        double in[Function::kMaxInputs] = {};
        double out[Function::kMaxOutputs] = {};
        in[0] = i * decodeRange[0] / maxPixel + decodeLow[0];
        func->transform(in, out);
        for (int k = 0; k < shortcutComps; ++k) shortcutTables[k][i] = tavro::DoubleToColorComp(out[k]);
    }
}

ImageColorLookup::~ImageColorLookup() {
    for (int k = 0; k < kMaxColorComps; ++k) {
        free(tables[k]);
        free(shortcutTables[k]);
    }
}

void ImageColorLookup::addRef() { RefCountAdd(&refCount, 1); }

void ImageColorLookup::release() {
    if (RefCountAdd(&refCount, -1) == 1) delete this;
}

const GfxColorSpace *ImageColorLookup::lookupColor(const uint8_t *pixel, ColorValue *color) const {
    if (shortcutSpace) {
        for (int k = 0; k < shortcutComps; ++k) color->c[k] = shortcutTables[k][pixel[0]];
        return shortcutSpace;
    }
    for (int k = 0; k < nComps; ++k) color->c[k] = tables[k][pixel[k]];
    return colorSpace.get();
}

void ImageColorLookup::getColor(const uint8_t *pixel, ColorValue *color) const {
    for (int k = 0; k < nComps; ++k) color->c[k] = tables[k][pixel[k]];
}

void ImageColorLookup::getGray(const uint8_t *pixel, FixedColorComp *gray) const {
    ColorValue color = {};
    lookupColor(pixel, &color)->toGray(&color, gray);
}

void ImageColorLookup::getRGB(const uint8_t *pixel, RGBValue *rgb) const {
    ColorValue color = {};
    lookupColor(pixel, &color)->toRGB(&color, rgb);
}

void ImageColorLookup::getCMYK(const uint8_t *pixel, CMYKValue *cmyk) const {
    ColorValue color = {};
    lookupColor(pixel, &color)->toCMYK(&color, cmyk);
}
