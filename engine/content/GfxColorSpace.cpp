#include "content/GfxColorSpace.h"

#include <cmath>
#include <cstring>
#include <utility>

#include "content/GfxParseUtil.h"
#include "core/DocumentCaches.h"
#include "core/EngineError.h"
#include "core/XRefTable.h"

RefKeyedCache<GfxColorSpace> *GfxColorSpace::cacheOf(const XRefTable *xref) {
    return tavro::RefKeyedCacheOf<GfxColorSpace>(xref, tavro::DocCacheSlot::ColorSpaces);
}

using tavro::ClampColorComp;
using tavro::ScopedValue;
using tavro::TruncToInt;

namespace {

// Reads the entries common to CalGray, CalRGB and Lab: the array must hold
// a dictionary as its second element.
PDFDict *CalibrationDict(const PDFValue &array, PDFValue *holder) {
    if (array.arrayGetLength() < 2) return nullptr;
    array.arrayGetResolved(1, holder);
    return holder->isDict() ? holder->getDict() : nullptr;
}

// The shared device space that a family name stands for, or -1.
int DeviceKindForName(const char *name) {
    if (!strcmp(name, "DeviceGray") || !strcmp(name, "G")) return csDeviceGray;
    if (!strcmp(name, "DeviceRGB") || !strcmp(name, "RGB")) return csDeviceRGB;
    if (!strcmp(name, "DeviceCMYK") || !strcmp(name, "CMYK")) return csDeviceCMYK;
    return -1;
}

// A process-wide space, built on first use and never destroyed: threads
// still running at exit may read it.
template <class T>
union LastingSpace {
    template <class... Args>
    explicit LastingSpace(Args &&...args) : space(std::forward<Args>(args)...) {}
    ~LastingSpace() {}
    T space;
};

// The array families; shared is set when the result is a shared device space.
tavro::ColorSpacePtr ParseArray(const PDFValue &array, XRefTable *xref, int depth, bool *shared) {
    ScopedValue family;
    array.arrayGetResolved(0, &family);
    if (!family->isName()) {
        EmitEngineError(errSyntaxError, -1, "Bad color space");
        return nullptr;
    }
    const char *name = family->getName();
    const int deviceKind = DeviceKindForName(name);
    if (deviceKind >= 0) {
        *shared = true;
        return tavro::ColorSpacePtr(GfxColorSpace::getDeviceSpace(xref, deviceKind));
    }
    if (!strcmp(name, "CalGray")) return GfxCalGrayColorSpace::parse(array);
    if (!strcmp(name, "CalRGB")) return GfxCalRGBColorSpace::parse(array);
    if (!strcmp(name, "Lab")) return GfxLabColorSpace::parse(array);
    if (!strcmp(name, "ICCBased")) return GfxICCBasedColorSpace::parse(array, xref, depth);
    if (!strcmp(name, "Indexed") || !strcmp(name, "I")) return GfxIndexedColorSpace::parse(array, xref, depth);
    if (!strcmp(name, "Separation")) return GfxSeparationColorSpace::parse(array, xref, depth);
    if (!strcmp(name, "DeviceN")) return GfxDeviceNColorSpace::parse(array, xref, depth);
    if (!strcmp(name, "Pattern")) return GfxPatternColorSpace::parse(array, xref, depth);
    EmitEngineError(errSyntaxError, -1, "Bad color space");
    return nullptr;
}

// The RGB to CMYK rule shared by the RGB and Lab spaces.
void RgbToCmyk(const RGBValue &rgb, CMYKValue *cmyk) {
    FixedColorComp c = ClampColorComp(kColorCompOne - rgb.r);
    FixedColorComp m = ClampColorComp(kColorCompOne - rgb.g);
    FixedColorComp y = ClampColorComp(kColorCompOne - rgb.b);
    FixedColorComp k = c < m ? c : m;
    if (y < k) k = y;
    cmyk->c = c - k;
    cmyk->m = m - k;
    cmyk->y = y - k;
    cmyk->k = k;
}

FixedColorComp WeightedGray(const RGBValue &rgb, double wr, double wg, double wb) {
    return ClampColorComp(TruncToInt(wr * rgb.r + wg * rgb.g + wb * rgb.b + 0.5));
}

}  // namespace

// ---------------------------------------------------------------------------
// Parsing and sharing

tavro::ColorSpacePtr GfxColorSpace::parse(const PDFValue *value, XRefTable *xref, int depth) {
    if (depth > kMaxDepth) {
        EmitEngineError(errSyntaxError, -1, "Loop detected in color space objects");
        return nullptr;
    }
    const tavro::ResourceCacheSlot<GfxColorSpace> slot(GfxColorSpace::cacheOf(xref), value, 0);
    if (GfxColorSpace *hit = slot.find()) return tavro::ColorSpacePtr(hit);

    ScopedValue obj;
    value->resolve(xref, &obj);
    tavro::ColorSpacePtr space;
    bool shared = false;
    if (obj->isName()) {
        const char *name = obj->getName();
        const int deviceKind = DeviceKindForName(name);
        if (deviceKind >= 0 || !strcmp(name, "Pattern")) {
            shared = true;
            space.reset(getDeviceSpace(xref, deviceKind >= 0 ? deviceKind : int(csPattern)));
        } else {
            EmitEngineError(errSyntaxError, -1, "Bad color space '{0:s}'", name);
        }
    } else if (obj->isArray() && obj->arrayGetLength() > 0) {
        space = ParseArray(obj.get(), xref, depth, &shared);
    } else {
        EmitEngineError(errSyntaxError, -1, "Bad color space - expected name or array");
    }
    // A shared device space keeps its own key.
    if (!shared) slot.insert(space.get());
    return space;
}

GfxColorSpace *GfxColorSpace::getDeviceSpace(XRefTable *, int kind) {
    // Made once per process and never freed: every thread of every document
    // reads them, and their reference counts are left alone.
    static LastingSpace<GfxDeviceGrayColorSpace> gray;
    static LastingSpace<GfxDeviceRGBColorSpace> rgb;
    static LastingSpace<GfxDeviceCMYKColorSpace> cmyk;
    static LastingSpace<GfxPatternColorSpace> pattern(nullptr);
    static GfxColorSpace *const shared[] = {&gray.space, &rgb.space, &cmyk.space, &pattern.space};
    static const bool marked = [] {
        for (GfxColorSpace *space : shared) {
            space->constant = true;
            space->setCacheKey(ObjRef{0, space->getKind()});
        }
        return true;
    }();
    (void)marked;
    switch (kind) {
        case csDeviceGray: return shared[0];
        case csDeviceRGB: return shared[1];
        case csDeviceCMYK: return shared[2];
        case csPattern: return shared[3];
        default: return nullptr;
    }
}

GfxColorSpace::~GfxColorSpace() = default;

void GfxColorSpace::addRef() {
    if (!constant) RefCountAdd(&refCount, 1);
}

void GfxColorSpace::release() {
    if (!constant && RefCountAdd(&refCount, -1) == 1) delete this;
}

void GfxColorSpace::getDefaultRanges(double *low, double *range, int) const {
    for (int i = 0; i < getComponentCount(); ++i) {
        low[i] = 0;
        range[i] = 1;
    }
}

void tavro::CieCalibrated::readPoints(PDFDict *dict) {
    double p[3];
    ScopedValue white, black;
    dict->getResolved("WhitePoint", &white);
    if (tavro::ReadNumberArray(white.get(), 3, p)) {
        whiteX = p[0];
        whiteY = p[1];
        whiteZ = p[2];
    }
    dict->getResolved("BlackPoint", &black);
    if (tavro::ReadNumberArray(black.get(), 3, p)) {
        blackX = p[0];
        blackY = p[1];
        blackZ = p[2];
    }
}

// ---------------------------------------------------------------------------
// Gray

void GfxDeviceGrayColorSpace::toGray(const ColorValue *color, FixedColorComp *gray) const {
    *gray = ClampColorComp(color->c[0]);
}

void GfxDeviceGrayColorSpace::toRGB(const ColorValue *color, RGBValue *rgb) const {
    rgb->r = rgb->g = rgb->b = ClampColorComp(color->c[0]);
}

void GfxDeviceGrayColorSpace::toCMYK(const ColorValue *color, CMYKValue *cmyk) const {
    cmyk->c = cmyk->m = cmyk->y = 0;
    cmyk->k = ClampColorComp(kColorCompOne - color->c[0]);
}

tavro::RefPtr<GfxCalGrayColorSpace> GfxCalGrayColorSpace::parse(const PDFValue &array) {
    ScopedValue holder;
    PDFDict *dict = CalibrationDict(array, &holder);
    if (!dict) {
        EmitEngineError(errSyntaxError, -1, "Bad CalGray color space");
        return nullptr;
    }
    auto cs = tavro::MakeRef<GfxCalGrayColorSpace>();
    cs->readPoints(dict);
    ScopedValue gamma;
    dict->getResolved("Gamma", &gamma);
    if (gamma->isNumber()) cs->gamma = gamma->getNum();
    return cs;
}

tavro::ColorSpacePtr GfxCalGrayColorSpace::clone() const {
    auto cs = tavro::MakeRef<GfxCalGrayColorSpace>();
    static_cast<tavro::CieCalibrated &>(*cs) = *this;
    cs->gamma = gamma;
    return cs;
}

// ---------------------------------------------------------------------------
// RGB

void GfxDeviceRGBColorSpace::toGray(const ColorValue *color, FixedColorComp *gray) const {
    const RGBValue rgb{color->c[0], color->c[1], color->c[2]};
    *gray = WeightedGray(rgb, 0.3, 0.59, 0.11);
}

void GfxDeviceRGBColorSpace::toRGB(const ColorValue *color, RGBValue *rgb) const {
    rgb->r = ClampColorComp(color->c[0]);
    rgb->g = ClampColorComp(color->c[1]);
    rgb->b = ClampColorComp(color->c[2]);
}

void GfxDeviceRGBColorSpace::toCMYK(const ColorValue *color, CMYKValue *cmyk) const {
    RgbToCmyk(RGBValue{color->c[0], color->c[1], color->c[2]}, cmyk);
}

void GfxDeviceRGBColorSpace::getDefaultColor(ColorValue *color) const { color->c[0] = color->c[1] = color->c[2] = 0; }

tavro::RefPtr<GfxCalRGBColorSpace> GfxCalRGBColorSpace::parse(const PDFValue &array) {
    ScopedValue holder;
    PDFDict *dict = CalibrationDict(array, &holder);
    if (!dict) {
        EmitEngineError(errSyntaxError, -1, "Bad CalRGB color space");
        return nullptr;
    }
    auto cs = tavro::MakeRef<GfxCalRGBColorSpace>();
    cs->readPoints(dict);
    ScopedValue v;
    dict->getResolved("Gamma", &v);
    double g[3];
    if (tavro::ReadNumberArray(v.get(), 3, g)) {
        cs->gammaR = g[0];
        cs->gammaG = g[1];
        cs->gammaB = g[2];
    }
    ScopedValue m;
    dict->getResolved("Matrix", &m);
    tavro::ReadNumberArray(m.get(), 9, cs->mat);
    return cs;
}

tavro::ColorSpacePtr GfxCalRGBColorSpace::clone() const {
    auto cs = tavro::MakeRef<GfxCalRGBColorSpace>();
    static_cast<tavro::CieCalibrated &>(*cs) = *this;
    cs->gammaR = gammaR;
    cs->gammaG = gammaG;
    cs->gammaB = gammaB;
    memcpy(cs->mat, mat, sizeof mat);
    return cs;
}

void GfxCalRGBColorSpace::toGray(const ColorValue *color, FixedColorComp *gray) const {
    const RGBValue rgb{color->c[0], color->c[1], color->c[2]};
    *gray = WeightedGray(rgb, 0.299, 0.587, 0.114);
}

// ---------------------------------------------------------------------------
// CMYK

void GfxDeviceCMYKColorSpace::toGray(const ColorValue *color, FixedColorComp *gray) const {
    const double g =
        double(kColorCompOne) - color->c[3] - 0.3 * color->c[0] - 0.59 * color->c[1] - 0.11 * color->c[2] + 0.5;
    *gray = ClampColorComp(TruncToInt(g));
}

void GfxDeviceCMYKColorSpace::toRGB(const ColorValue *color, RGBValue *rgb) const {
    uint8_t in[4], out[3];
    for (int i = 0; i < 4; ++i) in[i] = tavro::ColorCompToByte(color->c[i]);
    convertCMYKRowToRGB(in, out, 1);
    FixedColorComp *dst[3] = {&rgb->r, &rgb->g, &rgb->b};
    for (int i = 0; i < 3; ++i) *dst[i] = ClampColorComp(out[i] * 257 + (out[i] >> 7));
}

void GfxDeviceCMYKColorSpace::toCMYK(const ColorValue *color, CMYKValue *cmyk) const {
    cmyk->c = ClampColorComp(color->c[0]);
    cmyk->m = ClampColorComp(color->c[1]);
    cmyk->y = ClampColorComp(color->c[2]);
    cmyk->k = ClampColorComp(color->c[3]);
}

void GfxDeviceCMYKColorSpace::getDefaultColor(ColorValue *color) const {
    color->c[0] = color->c[1] = color->c[2] = 0;
    color->c[3] = kColorCompOne;
}

namespace {

// R, G, B of the 16 corners of the CMYK cube, indexed by
// (cyan << 3) | (magenta << 2) | (yellow << 1) | black.
const uint8_t kCmykCorners[16][3] = {
    {255, 255, 255}, {35, 31, 32}, {255, 243, 0}, {28, 26, 0}, {237, 0, 141}, {36, 0, 0}, {238, 28, 36}, {34, 0, 0},
    {0, 174, 240},   {0, 15, 36},  {0, 167, 80},  {0, 19, 0},  {46, 49, 147}, {0, 0, 2},  {54, 54, 57},  {0, 0, 0},
};

// A corner adds w for a value of 255 (256 on the table's scale) and
// (w >> 8) * v otherwise; written as (w >> 8) * mul + (w & mask) with mul
// 256 and mask 0xFF for 255, the sum needs no branch and vectorises.
struct CornerTerms {
    uint32_t mul[3][16];
    uint32_t mask[3][16];
    CornerTerms() {
        for (int c = 0; c < 16; ++c) {
            for (int ch = 0; ch < 3; ++ch) {
                const uint32_t v = kCmykCorners[c][ch];
                mul[ch][c] = v == 255 ? 256 : v;
                mask[ch][c] = v == 255 ? 0xFF : 0;
            }
        }
    }
};
const CornerTerms kTerms;

}  // namespace

void tavro::CmykPixelToRgb(int c, int m, int y, int k, uint8_t *out) {
    if (k == 0 && c == 0 && m == 0 && y == 0) {
        out[0] = out[1] = out[2] = 255;
        return;
    }
    if (k == 255) {
        out[0] = out[1] = out[2] = 0;
        return;
    }
    const uint32_t C = c + (c >> 7), Mm = m + (m >> 7), K = k + (k >> 7), H = (y + (y >> 7)) >> 1;
    // Weights: products of the cyan-magenta and yellow-black factor pairs.
    const uint32_t cm[4] = {(256 - C) * (256 - Mm), (256 - C) * Mm, C * (256 - Mm), C * Mm};
    const uint32_t yk[4] = {(128 - H) * (256 - K), (128 - H) * K, H * (256 - K), H * K};
    uint32_t w[16];
    for (int i = 0; i < 16; ++i) w[i] = cm[i >> 2] * yk[i & 3];
    for (int ch = 0; ch < 3; ++ch) {
        uint32_t acc = 0;
        for (int i = 0; i < 16; ++i) acc += (w[i] >> 8) * kTerms.mul[ch][i] + (w[i] & kTerms.mask[ch][i]);
        out[ch] = static_cast<uint8_t>((acc - (acc >> 8)) >> 23);
    }
}

void convertCMYKRowToRGB(const uint8_t *src, uint8_t *dst, int count) {
    for (int i = 0; i < count; ++i, src += 4, dst += 3) {
        if (i > 0 && memcmp(src, src - 4, 4) == 0) {
            dst[0] = dst[-3];
            dst[1] = dst[-2];
            dst[2] = dst[-1];
            continue;
        }
        tavro::CmykPixelToRgb(src[0], src[1], src[2], src[3], dst);
    }
}

// ---------------------------------------------------------------------------
// Lab

tavro::RefPtr<GfxLabColorSpace> GfxLabColorSpace::parse(const PDFValue &array) {
    ScopedValue holder;
    PDFDict *dict = CalibrationDict(array, &holder);
    if (!dict) {
        EmitEngineError(errSyntaxError, -1, "Bad Lab color space");
        return nullptr;
    }
    auto cs = tavro::MakeRef<GfxLabColorSpace>();
    cs->readPoints(dict);
    ScopedValue v;
    dict->getResolved("Range", &v);
    double r[4];
    if (tavro::ReadNumberArray(v.get(), 4, r)) {
        cs->aMin = r[0];
        cs->aMax = r[1];
        cs->bMin = r[2];
        cs->bMax = r[3];
    }
    cs->computeScales();
    return cs;
}

void GfxLabColorSpace::computeScales() {
    kr = 1 / (3.240449 * whiteX - 1.537136 * whiteY - 0.498531 * whiteZ);
    kg = 1 / (-0.969265 * whiteX + 1.876011 * whiteY + 0.041556 * whiteZ);
    kb = 1 / (0.055643 * whiteX - 0.204026 * whiteY + 1.057229 * whiteZ);
}

tavro::ColorSpacePtr GfxLabColorSpace::clone() const {
    auto cs = tavro::MakeRef<GfxLabColorSpace>();
    static_cast<tavro::CieCalibrated &>(*cs) = *this;
    cs->aMin = aMin;
    cs->aMax = aMax;
    cs->bMin = bMin;
    cs->bMax = bMax;
    cs->kr = kr;
    cs->kg = kg;
    cs->kb = kb;
    return cs;
}

namespace {

double LabInverse(double t) {
    if (t >= 6.0 / 29.0) return t * t * t;
    return (108.0 / 841.0) * (t - 4.0 / 29.0);
}

FixedColorComp LabChannel(double x) {
    if (!(x > 0))  // NaN too
        x = 0;
    else if (x > 1)
        x = 1;
    return TruncToInt(std::sqrt(x) * 65536.0);
}

}  // namespace

void GfxLabColorSpace::toRGB(const ColorValue *color, RGBValue *rgb) const {
    const double L = tavro::ColorCompToDouble(color->c[0]);
    const double A = tavro::ColorCompToDouble(color->c[1]);
    const double B = tavro::ColorCompToDouble(color->c[2]);
    const double t1 = (L + 16) / 116;
    const double X = whiteX * LabInverse(t1 + A / 500);
    const double Y = whiteY * LabInverse(t1);
    const double Z = whiteZ * LabInverse(t1 - B / 200);
    rgb->r = LabChannel(kr * (3.240449 * X - 1.537136 * Y - 0.498531 * Z));
    rgb->g = LabChannel(kg * (-0.969265 * X + 1.876011 * Y + 0.041556 * Z));
    rgb->b = LabChannel(kb * (0.055643 * X - 0.204026 * Y + 1.057229 * Z));
}

void GfxLabColorSpace::toGray(const ColorValue *color, FixedColorComp *gray) const {
    RGBValue rgb;
    toRGB(color, &rgb);
    *gray = WeightedGray(rgb, 0.299, 0.587, 0.114);
}

void GfxLabColorSpace::toCMYK(const ColorValue *color, CMYKValue *cmyk) const {
    RGBValue rgb;
    toRGB(color, &rgb);
    RgbToCmyk(rgb, cmyk);
}

void GfxLabColorSpace::getDefaultColor(ColorValue *color) const {
    color->c[0] = 0;
    color->c[1] = tavro::DoubleToColorComp(aMin > 0 ? aMin : aMax < 0 ? aMax : 0);
    color->c[2] = tavro::DoubleToColorComp(bMin > 0 ? bMin : bMax < 0 ? bMax : 0);
}

void GfxLabColorSpace::getDefaultRanges(double *low, double *range, int) const {
    low[0] = 0;
    range[0] = 100;
    low[1] = aMin;
    range[1] = aMax - aMin;
    low[2] = bMin;
    range[2] = bMax - bMin;
}
