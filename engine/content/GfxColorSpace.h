#pragma once
// Colour spaces: parsed once from their PDF description, shared by
// reference count through the document's colour-space cache, and immutable
// afterwards. Every space converts its colours to gray, RGB and CMYK for the
// output devices; there is no colour management (calibrated and ICC-based
// spaces go through fixed formulas or their alternate space).
#include <cstdint>
#include <memory>

#include "core/DynStringPtr.h"
#include "core/PDFValue.h"
#include "core/RefKeyedCache.h"
#include "core/RefPtr.h"

class DynString;
class PDFDict;
class Function;
class GfxColorSpace;
class XRefTable;

namespace tavro {
using ColorSpacePtr = RefPtr<GfxColorSpace>;
using FunctionPtr = RefPtr<Function>;
}  // namespace tavro

// A colour component in fixed point with 16 fraction bits (1.0 = 0x10000).
typedef int32_t FixedColorComp;

constexpr int kMaxColorComps = 32;
constexpr FixedColorComp kColorCompOne = 0x10000;

struct ColorValue {
    FixedColorComp c[kMaxColorComps];
};

struct RGBValue {
    FixedColorComp r, g, b;
};

struct CMYKValue {
    FixedColorComp c, m, y, k;
};

enum ColorSpaceKind : int {
    csDeviceGray = 0,
    csCalGray = 1,
    csDeviceRGB = 2,
    csCalRGB = 3,
    csDeviceCMYK = 4,
    csLab = 5,
    csICCBased = 6,
    csIndexed = 7,
    csSeparation = 8,
    csDeviceN = 9,
    csPattern = 10,
};

namespace tavro {

// x truncated toward zero, saturated to 32 bits; NaN gives 0 (values from
// files can be anything).
inline int32_t TruncToInt(double x) {
    if (x != x) return 0;
    if (x <= -2147483648.0) return INT32_MIN;
    if (x >= 2147483647.0) return INT32_MAX;
    return int32_t(x);
}
// Limits to 0..0x10000.
inline FixedColorComp ClampColorComp(FixedColorComp x) { return x < 0 ? 0 : x > kColorCompOne ? kColorCompOne : x; }
// x in fixed point, truncated.
inline FixedColorComp DoubleToColorComp(double x) { return TruncToInt(x * 65536.0); }
inline double ColorCompToDouble(FixedColorComp x) { return x / 65536.0; }
// A component as a byte, rounded; components outside 0..1 (file values
// such as 1.004) are held at the ends rather than wrapping around.
inline uint8_t ColorCompToByte(FixedColorComp x) { return uint8_t((int64_t(ClampColorComp(x)) * 255 + 0x8000) >> 16); }

}  // namespace tavro

class GfxColorSpace {
public:
    // Deepest nesting of base, alternate and underlying spaces (levels 0 to 8).
    static constexpr int kMaxDepth = 8;
    // Bytes a space counts for in the colour-space cache.
    static constexpr int64_t kCacheSize = 64;
    // About 430 spaces: a page names a handful; documents that give every
    // page its own ICC or separation space are bounded by this.
    static constexpr int32_t kCacheByteLimit = 32 * 1024;
    // The document's colour-space cache (kCacheByteLimit); null without a
    // table.
    static RefKeyedCache<GfxColorSpace> *cacheOf(const XRefTable *xref);

    // The space that value (as stored, unresolved) describes; null after
    // reporting why. xref may be null (no caching); depth is 0 for outside
    // callers.
    static tavro::ColorSpacePtr parse(const PDFValue *value, XRefTable *xref, int depth = 0);
    // The process's shared DeviceGray, DeviceRGB, DeviceCMYK or Pattern
    // space (kinds 0, 2, 4, 10), a constant for every document and thread
    // (taking and releasing references does nothing; its cache key is
    // (0, kind)); null for other kinds. No lock is taken.
    static GfxColorSpace *getDeviceSpace(XRefTable *xref, int kind);

    virtual ~GfxColorSpace();
    GfxColorSpace(const GfxColorSpace &) = delete;
    GfxColorSpace &operator=(const GfxColorSpace &) = delete;

    // An equal space of its own, with no cache key.
    virtual tavro::ColorSpacePtr clone() const = 0;
    virtual ColorSpaceKind getKind() const = 0;
    virtual void toGray(const ColorValue *color, FixedColorComp *gray) const = 0;
    virtual void toRGB(const ColorValue *color, RGBValue *rgb) const = 0;
    virtual void toCMYK(const ColorValue *color, CMYKValue *cmyk) const = 0;
    virtual int getComponentCount() const = 0;
    virtual void getDefaultColor(ColorValue *color) const = 0;
    // The ranges an image without Decode maps its samples onto: sample s
    // becomes low + s * range / maxImagePixel.
    virtual void getDefaultRanges(double *low, double *range, int maxImagePixel) const;
    virtual bool isNonMarking() const { return false; }

    // Reference counting under the process-wide reference-count lock; the
    // last release deletes the space. Both accept being called on null
    // through the helpers below.
    void addRef();
    void release();
    int32_t getRefCount() const { return refCount; }

    ObjRef getCacheKey() const { return cacheKey; }
    void setCacheKey(ObjRef key) { cacheKey = key; }
    int64_t getCacheSize() const { return kCacheSize; }
    // Bit 0 cyan, 1 magenta, 2 yellow, 3 black.
    int32_t getOverprintMask() const { return overprintMask; }

protected:
    GfxColorSpace() = default;

    int32_t refCount = 1;
    // One of the shared device spaces, which is never deleted.
    bool constant = false;
    ObjRef cacheKey{0, 0};
    int32_t overprintMask = 15;
};

// ---------------------------------------------------------------------------
// Device and calibrated spaces

namespace tavro {

// The white and black points that the calibrated spaces carry (kept for
// the devices; only Lab's white point enters a conversion).
class CieCalibrated {
public:
    double getWhiteX() const { return whiteX; }
    double getWhiteY() const { return whiteY; }
    double getWhiteZ() const { return whiteZ; }
    double getBlackX() const { return blackX; }
    double getBlackY() const { return blackY; }
    double getBlackZ() const { return blackZ; }

protected:
    // WhitePoint and BlackPoint when they are arrays of exactly 3 numbers.
    void readPoints(PDFDict *dict);

    double whiteX = 1, whiteY = 1, whiteZ = 1;
    double blackX = 0, blackY = 0, blackZ = 0;
};

}  // namespace tavro

class GfxDeviceGrayColorSpace : public GfxColorSpace {
public:
    tavro::ColorSpacePtr clone() const override { return tavro::MakeRef<GfxDeviceGrayColorSpace>(); }
    ColorSpaceKind getKind() const override { return csDeviceGray; }
    void toGray(const ColorValue *color, FixedColorComp *gray) const override;
    void toRGB(const ColorValue *color, RGBValue *rgb) const override;
    void toCMYK(const ColorValue *color, CMYKValue *cmyk) const override;
    int getComponentCount() const override { return 1; }
    void getDefaultColor(ColorValue *color) const override { color->c[0] = 0; }
};

class GfxCalGrayColorSpace : public GfxDeviceGrayColorSpace, public tavro::CieCalibrated {
public:
    // array is the resolved [/CalGray dict]; null after reporting.
    static tavro::RefPtr<GfxCalGrayColorSpace> parse(const PDFValue &array);
    tavro::ColorSpacePtr clone() const override;
    ColorSpaceKind getKind() const override { return csCalGray; }

    double getGamma() const { return gamma; }

private:
    double gamma = 1;
};

class GfxDeviceRGBColorSpace : public GfxColorSpace {
public:
    tavro::ColorSpacePtr clone() const override { return tavro::MakeRef<GfxDeviceRGBColorSpace>(); }
    ColorSpaceKind getKind() const override { return csDeviceRGB; }
    void toGray(const ColorValue *color, FixedColorComp *gray) const override;
    void toRGB(const ColorValue *color, RGBValue *rgb) const override;
    void toCMYK(const ColorValue *color, CMYKValue *cmyk) const override;
    int getComponentCount() const override { return 3; }
    void getDefaultColor(ColorValue *color) const override;
};

class GfxCalRGBColorSpace : public GfxDeviceRGBColorSpace, public tavro::CieCalibrated {
public:
    static tavro::RefPtr<GfxCalRGBColorSpace> parse(const PDFValue &array);
    tavro::ColorSpacePtr clone() const override;
    ColorSpaceKind getKind() const override { return csCalRGB; }
    void toGray(const ColorValue *color, FixedColorComp *gray) const override;

    double getGammaR() const { return gammaR; }
    double getGammaG() const { return gammaG; }
    double getGammaB() const { return gammaB; }
    const double *getMatrix() const { return mat; }

private:
    double gammaR = 1, gammaG = 1, gammaB = 1;
    double mat[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
};

class GfxDeviceCMYKColorSpace : public GfxColorSpace {
public:
    tavro::ColorSpacePtr clone() const override { return tavro::MakeRef<GfxDeviceCMYKColorSpace>(); }
    ColorSpaceKind getKind() const override { return csDeviceCMYK; }
    void toGray(const ColorValue *color, FixedColorComp *gray) const override;
    void toRGB(const ColorValue *color, RGBValue *rgb) const override;
    void toCMYK(const ColorValue *color, CMYKValue *cmyk) const override;
    int getComponentCount() const override { return 4; }
    void getDefaultColor(ColorValue *color) const override;
};

class GfxLabColorSpace : public GfxColorSpace, public tavro::CieCalibrated {
public:
    static tavro::RefPtr<GfxLabColorSpace> parse(const PDFValue &array);
    tavro::ColorSpacePtr clone() const override;
    ColorSpaceKind getKind() const override { return csLab; }
    void toGray(const ColorValue *color, FixedColorComp *gray) const override;
    void toRGB(const ColorValue *color, RGBValue *rgb) const override;
    void toCMYK(const ColorValue *color, CMYKValue *cmyk) const override;
    int getComponentCount() const override { return 3; }
    void getDefaultColor(ColorValue *color) const override;
    void getDefaultRanges(double *low, double *range, int maxImagePixel) const override;

    double getAMin() const { return aMin; }
    double getAMax() const { return aMax; }
    double getBMin() const { return bMin; }
    double getBMax() const { return bMax; }

private:
    void computeScales();

    double aMin = -100, aMax = 100, bMin = -100, bMax = 100;
    double kr = 1, kg = 1, kb = 1;
};

// ---------------------------------------------------------------------------
// Special spaces

class GfxICCBasedColorSpace : public GfxColorSpace {
public:
    static constexpr int kMaxComps = 4;

    static tavro::RefPtr<GfxICCBasedColorSpace> parse(const PDFValue &array, XRefTable *xref, int depth);
    GfxICCBasedColorSpace(int n, tavro::ColorSpacePtr alt, ObjRef profileRef);
    ~GfxICCBasedColorSpace() override;
    tavro::ColorSpacePtr clone() const override;
    ColorSpaceKind getKind() const override { return csICCBased; }
    void toGray(const ColorValue *color, FixedColorComp *gray) const override;
    void toRGB(const ColorValue *color, RGBValue *rgb) const override;
    void toCMYK(const ColorValue *color, CMYKValue *cmyk) const override;
    int getComponentCount() const override { return nComps; }
    void getDefaultColor(ColorValue *color) const override;
    void getDefaultRanges(double *low, double *range, int maxImagePixel) const override;

    GfxColorSpace *getAlt() const { return alt.get(); }
    ObjRef getProfileRef() const { return profileRef; }
    double getRangeMin(int i) const { return rangeMin[i]; }
    double getRangeMax(int i) const { return rangeMax[i]; }

private:
    int nComps;
    tavro::ColorSpacePtr alt;
    double rangeMin[kMaxComps] = {0, 0, 0, 0};
    double rangeMax[kMaxComps] = {1, 1, 1, 1};
    ObjRef profileRef;
};

class GfxIndexedColorSpace : public GfxColorSpace {
public:
    static constexpr int kMaxHival = 255;

    static tavro::RefPtr<GfxIndexedColorSpace> parse(const PDFValue &array, XRefTable *xref, int depth);
    // The lookup table has room for all entries up to hival.
    GfxIndexedColorSpace(tavro::ColorSpacePtr base, int hival);
    ~GfxIndexedColorSpace() override;
    tavro::ColorSpacePtr clone() const override;
    ColorSpaceKind getKind() const override { return csIndexed; }
    void toGray(const ColorValue *color, FixedColorComp *gray) const override;
    void toRGB(const ColorValue *color, RGBValue *rgb) const override;
    void toCMYK(const ColorValue *color, CMYKValue *cmyk) const override;
    int getComponentCount() const override { return 1; }
    void getDefaultColor(ColorValue *color) const override { color->c[0] = 0; }
    void getDefaultRanges(double *low, double *range, int maxImagePixel) const override;

    GfxColorSpace *getBase() const { return base.get(); }
    // The highest valid index (-1 when a short lookup stream left none).
    int getHival() const { return hival; }
    const uint8_t *getLookup() const { return lookup; }
    // The base-space colour of the palette colour in color.
    void mapToBase(const ColorValue *color, ColorValue *baseColor) const;
    // The palette indexed by samples that a decoder scaled from bits to 8
    // bits (index i arrives as i * 255 / (2^bits - 1)).
    tavro::ColorSpacePtr spreadOverScaledSamples(int bits) const;

private:
    tavro::ColorSpacePtr base;
    int hival;
    uint8_t *lookup;
};

class GfxSeparationColorSpace : public GfxColorSpace {
public:
    static tavro::RefPtr<GfxSeparationColorSpace> parse(const PDFValue &array, XRefTable *xref, int depth);
    // Takes over name.
    GfxSeparationColorSpace(DynString *name, tavro::ColorSpacePtr alt, tavro::FunctionPtr func);
    ~GfxSeparationColorSpace() override;
    tavro::ColorSpacePtr clone() const override;
    ColorSpaceKind getKind() const override { return csSeparation; }
    void toGray(const ColorValue *color, FixedColorComp *gray) const override;
    void toRGB(const ColorValue *color, RGBValue *rgb) const override;
    void toCMYK(const ColorValue *color, CMYKValue *cmyk) const override;
    int getComponentCount() const override { return 1; }
    void getDefaultColor(ColorValue *color) const override { color->c[0] = kColorCompOne; }
    bool isNonMarking() const override { return nonMarking; }

    const DynString *getName() const { return name.get(); }
    GfxColorSpace *getAlt() const { return alt.get(); }
    Function *getFunction() const { return func.get(); }

private:
    tavro::DynStringPtr name;
    tavro::ColorSpacePtr alt;
    tavro::FunctionPtr func;
    bool nonMarking = false;
};

class GfxDeviceNColorSpace : public GfxColorSpace {
public:
    static tavro::RefPtr<GfxDeviceNColorSpace> parse(const PDFValue &array, XRefTable *xref, int depth);
    // One name per component (at most kMaxColorComps).
    GfxDeviceNColorSpace(tavro::DynStringList names, tavro::ColorSpacePtr alt, tavro::FunctionPtr func);
    tavro::ColorSpacePtr clone() const override;
    ColorSpaceKind getKind() const override { return csDeviceN; }
    void toGray(const ColorValue *color, FixedColorComp *gray) const override;
    void toRGB(const ColorValue *color, RGBValue *rgb) const override;
    void toCMYK(const ColorValue *color, CMYKValue *cmyk) const override;
    int getComponentCount() const override { return nComps; }
    void getDefaultColor(ColorValue *color) const override;
    bool isNonMarking() const override { return nonMarking; }

    const DynString *getColorantName(int i) const { return names[size_t(i)].get(); }
    GfxColorSpace *getAlt() const { return alt.get(); }
    Function *getFunction() const { return func.get(); }

private:
    int nComps;
    tavro::DynStringList names;
    tavro::ColorSpacePtr alt;
    tavro::FunctionPtr func;
    bool nonMarking = false;
};

class GfxPatternColorSpace : public GfxColorSpace {
public:
    static tavro::RefPtr<GfxPatternColorSpace> parse(const PDFValue &array, XRefTable *xref, int depth);
    // under may be null.
    explicit GfxPatternColorSpace(tavro::ColorSpacePtr under);
    ~GfxPatternColorSpace() override;
    tavro::ColorSpacePtr clone() const override;
    ColorSpaceKind getKind() const override { return csPattern; }
    void toGray(const ColorValue *color, FixedColorComp *gray) const override;
    void toRGB(const ColorValue *color, RGBValue *rgb) const override;
    void toCMYK(const ColorValue *color, CMYKValue *cmyk) const override;
    int getComponentCount() const override { return 0; }
    void getDefaultColor(ColorValue *) const override {}

    GfxColorSpace *getUnder() const { return under.get(); }

private:
    tavro::ColorSpacePtr under;
};

// Converts 8-bit CMYK pixels (C M Y K) into 8-bit RGB pixels (R G B) through
// the 16 corners of the CMYK cube.
void convertCMYKRowToRGB(const uint8_t *src, uint8_t *dst, int count);

namespace tavro {

// One pixel of convertCMYKRowToRGB.
void CmykPixelToRgb(int c, int m, int y, int k, uint8_t *out);

}  // namespace tavro
