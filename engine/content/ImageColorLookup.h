#pragma once
// Maps image samples (one byte per component, as ImageSampleReader gives
// them) to colours through per-component tables built once from the bits
// per component, the Decode array and the colour space. Indexed and
// Separation images are tabulated straight into the base or alternate
// space, so a pixel costs one table access per component.
#include <cstdint>

#include "content/GfxColorSpace.h"
#include "core/RefPtr.h"

class ImageColorLookup {
public:
    // decode is the resolved Decode entry (null or none when absent). Check
    // isOk() before use.
    ImageColorLookup(int bits, const PDFValue *decode, tavro::ColorSpacePtr colorSpace);
    ~ImageColorLookup();
    ImageColorLookup(const ImageColorLookup &) = delete;
    ImageColorLookup &operator=(const ImageColorLookup &) = delete;

    bool isOk() const { return ok; }

    // pixel holds one byte per component, each at most getMaxPixel().
    void getGray(const uint8_t *pixel, FixedColorComp *gray) const;
    void getRGB(const uint8_t *pixel, RGBValue *rgb) const;
    void getCMYK(const uint8_t *pixel, CMYKValue *cmyk) const;
    // The colour of the pixel in the image's own colour space.
    void getColor(const uint8_t *pixel, ColorValue *color) const;

    void addRef();
    void release();
    int32_t getRefCount() const { return refCount; }

    GfxColorSpace *getColorSpace() const { return colorSpace.get(); }
    int getBits() const { return bits; }
    int getComponentCount() const { return nComps; }
    int getMaxPixel() const { return maxPixel; }
    double getDecodeLow(int i) const { return decodeLow[i]; }
    double getDecodeRange(int i) const { return decodeRange[i]; }
    // The base or alternate space pixels convert in, or null.
    GfxColorSpace *getShortcutSpace() const { return shortcutSpace; }

private:
    void buildIndexedShortcut();
    void buildSeparationShortcut();
    // The colour the tables give for pixel and the space that converts it.
    const GfxColorSpace *lookupColor(const uint8_t *pixel, ColorValue *color) const;

    tavro::ColorSpacePtr colorSpace;
    int bits;
    int nComps = 0;
    GfxColorSpace *shortcutSpace = nullptr;  // borrowed from colorSpace
    int shortcutComps = 0;
    FixedColorComp *tables[kMaxColorComps] = {};
    FixedColorComp *shortcutTables[kMaxColorComps] = {};
    double decodeLow[kMaxColorComps] = {};
    double decodeRange[kMaxColorComps] = {};
    bool ok = true;
    int32_t refCount = 1;
    int maxPixel;
};

namespace tavro {
using ColorLookupPtr = RefPtr<ImageColorLookup>;
}  // namespace tavro
