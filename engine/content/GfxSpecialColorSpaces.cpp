#include <algorithm>
// The colour spaces built over other spaces: ICCBased, Indexed,
// Separation, DeviceN and Pattern.
#include <cstdlib>
#include <cstring>
#include <utility>

#include "content/Function.h"
#include "content/GfxColorSpace.h"
#include "content/GfxParseUtil.h"
#include "core/DynStringPtr.h"
#include "core/EngineError.h"
#include "core/Memory.h"
#include "core/Stream.h"

using tavro::ScopedValue;
using tavro::TruncToInt;

namespace {

// Parses element i of array (unresolved) as a nested space.
tavro::ColorSpacePtr ParseNested(const PDFValue &array, int i, XRefTable *xref, int depth) {
    ScopedValue raw;
    array.arrayGetRaw(i, &raw);
    return GfxColorSpace::parse(&raw.get(), xref, depth + 1);
}

// Evaluates a tint transform on n components and gives the alternate
// space's colour.
void ApplyTint(Function *func, const ColorValue *color, int n, GfxColorSpace *alt, ColorValue *out) {
    double in[kMaxColorComps] = {};
    double res[kMaxColorComps] = {};
    for (int i = 0; i < n; ++i) in[i] = tavro::ColorCompToDouble(color->c[i]);
    func->transform(in, res);
    const int m = alt->getComponentCount();
    for (int i = 0; i < m && i < kMaxColorComps; ++i) out->c[i] = tavro::DoubleToColorComp(res[i]);
}

int32_t InkBit(const char *name) {
    if (!strcmp(name, "Cyan")) return 1;
    if (!strcmp(name, "Magenta")) return 2;
    if (!strcmp(name, "Yellow")) return 4;
    if (!strcmp(name, "Black")) return 8;
    return 0;
}

}  // namespace

// ---------------------------------------------------------------------------
// ICCBased

GfxICCBasedColorSpace::GfxICCBasedColorSpace(int n, tavro::ColorSpacePtr altA, ObjRef profileRefA)
    : nComps(n), alt(std::move(altA)), profileRef(profileRefA) {}

GfxICCBasedColorSpace::~GfxICCBasedColorSpace() = default;

tavro::RefPtr<GfxICCBasedColorSpace> GfxICCBasedColorSpace::parse(const PDFValue &array, XRefTable *xref, int depth) {
    if (array.arrayGetLength() < 2) {
        EmitEngineError(errSyntaxError, -1, "Bad ICCBased color space");
        return nullptr;
    }
    ScopedValue raw;
    array.arrayGetRaw(1, &raw);
    const ObjRef profile = raw->isReference() ? raw->getRef() : ObjRef{0, 0};
    ScopedValue stream;
    array.arrayGetResolved(1, &stream);
    if (!stream->isStream()) {
        EmitEngineError(errSyntaxError, -1, "Bad ICCBased color space (stream)");
        return nullptr;
    }
    PDFDict *dict = stream->getStream()->getDict();
    ScopedValue nValue;
    if (dict) dict->getResolved("N", &nValue);
    // A space of no or a negative number of components cannot hold a colour.
    if (!nValue->isInt() || nValue->getInt() < 1) {
        EmitEngineError(errSyntaxError, -1, "Bad ICCBased color space (N)");
        return nullptr;
    }
    int n = nValue->getInt();
    if (n > kMaxComps) {
        EmitEngineError(errSyntaxError, -1, "ICCBased color space with too many ({0:d} > 4) components", n);
        n = kMaxComps;
    }
    tavro::ColorSpacePtr alt;
    ScopedValue altRaw;
    dict->getRaw("Alternate", &altRaw);
    if (!altRaw->isNone() && !altRaw->isNull()) alt = GfxColorSpace::parse(&altRaw.get(), xref, depth + 1);
    if (!alt) {
        const int kind = n == 1 ? csDeviceGray : n == 3 ? csDeviceRGB : n == 4 ? csDeviceCMYK : -1;
        if (kind < 0) {
            EmitEngineError(errSyntaxError, -1, "Bad ICCBased color space - invalid N");
            return nullptr;
        }
        alt.reset(GfxColorSpace::getDeviceSpace(xref, kind));
    }
    auto cs = tavro::MakeRef<GfxICCBasedColorSpace>(n, std::move(alt), profile);
    if (n > 0) {
        ScopedValue range;
        dict->getResolved("Range", &range);
        double r[2 * kMaxComps];
        if (tavro::ReadNumberArray(range.get(), 2 * n, r)) {
            for (int i = 0; i < n; ++i) {
                cs->rangeMin[i] = r[2 * i];
                cs->rangeMax[i] = r[2 * i + 1];
            }
        }
    }
    return cs;
}

tavro::ColorSpacePtr GfxICCBasedColorSpace::clone() const {
    auto cs = tavro::MakeRef<GfxICCBasedColorSpace>(nComps, alt, profileRef);
    memcpy(cs->rangeMin, rangeMin, sizeof rangeMin);
    memcpy(cs->rangeMax, rangeMax, sizeof rangeMax);
    return cs;
}

void GfxICCBasedColorSpace::toGray(const ColorValue *color, FixedColorComp *gray) const { alt->toGray(color, gray); }
void GfxICCBasedColorSpace::toRGB(const ColorValue *color, RGBValue *rgb) const { alt->toRGB(color, rgb); }
void GfxICCBasedColorSpace::toCMYK(const ColorValue *color, CMYKValue *cmyk) const { alt->toCMYK(color, cmyk); }

void GfxICCBasedColorSpace::getDefaultColor(ColorValue *color) const {
    for (int i = 0; i < nComps; ++i) {
        const double v = rangeMin[i] > 0 ? rangeMin[i] : rangeMax[i] < 0 ? rangeMax[i] : 0;
        color->c[i] = tavro::DoubleToColorComp(v);
    }
}

void GfxICCBasedColorSpace::getDefaultRanges(double *low, double *range, int maxImagePixel) const {
    alt->getDefaultRanges(low, range, maxImagePixel);
}

// ---------------------------------------------------------------------------
// Indexed

GfxIndexedColorSpace::GfxIndexedColorSpace(tavro::ColorSpacePtr baseA, int hivalA)
    : base(std::move(baseA)), hival(hivalA) {
    const int n = base->getComponentCount();
    // At most 32 components x 256 entries.
    lookup = static_cast<uint8_t *>(AllocArray((hival + 1) * int64_t(n > 0 ? n : 1), 1));
    memset(lookup, 0, size_t((hival + 1) * int64_t(n > 0 ? n : 1)));
    overprintMask = base->getOverprintMask();
}

GfxIndexedColorSpace::~GfxIndexedColorSpace() { free(lookup); }

tavro::RefPtr<GfxIndexedColorSpace> GfxIndexedColorSpace::parse(const PDFValue &array, XRefTable *xref, int depth) {
    if (array.arrayGetLength() != 4) {
        EmitEngineError(errSyntaxError, -1, "Bad Indexed color space");
        return nullptr;
    }
    tavro::ColorSpacePtr base(ParseNested(array, 1, xref, depth));
    if (!base) {
        EmitEngineError(errSyntaxError, -1, "Bad Indexed color space (base color space)");
        return nullptr;
    }
    ScopedValue hivalValue;
    array.arrayGetResolved(2, &hivalValue);
    if (!hivalValue->isInt()) {
        EmitEngineError(errSyntaxError, -1, "Bad Indexed color space (hival)");
        return nullptr;
    }
    const int hival = hivalValue->getInt();
    if (hival < 0 || hival > kMaxHival) {
        EmitEngineError(errSyntaxError, -1, "Bad Indexed color space (invalid indexHigh value)");
        return nullptr;
    }
    const int n = base->getComponentCount();
    auto cs = tavro::MakeRef<GfxIndexedColorSpace>(std::move(base), hival);
    ScopedValue table;
    array.arrayGetResolved(3, &table);
    if (table->isStream()) {
        Stream *str = table->getStream();
        str->rewind();
        for (int i = 0; i <= hival; ++i) {
            bool shortEntry = false;
            for (int j = 0; j < n; ++j) {
                const int c = shortEntry ? -1 : str->readByte();
                if (c < 0) shortEntry = true;
                cs->lookup[i * n + j] = shortEntry ? 255 : uint8_t(c);
            }
            if (shortEntry) {
                EmitEngineError(errSyntaxError, -1, "Bad Indexed color space (lookup table stream too short)");
                cs->hival = i - 1;
                break;
            }
        }
        str->close();
    } else if (table->isString()) {
        const DynString *s = table->getString();
        const int64_t need = int64_t(hival + 1) * n;
        int64_t len = s->getLength();
        if (len < need) {
            EmitEngineError(errSyntaxError, -1, "Bad Indexed color space (lookup table string too short)");
            cs->hival = n > 0 ? int(len / n) - 1 : hival;
        } else {
            len = need;
        }
        memcpy(cs->lookup, s->getCString(), size_t(len));
    } else {
        EmitEngineError(errSyntaxError, -1, "Bad Indexed color space (lookup table)");
        return nullptr;
    }
    return cs;
}

tavro::ColorSpacePtr GfxIndexedColorSpace::clone() const {
    auto cs = tavro::MakeRef<GfxIndexedColorSpace>(base, hival < 0 ? 0 : hival);
    cs->hival = hival;
    const int n = base->getComponentCount();
    memcpy(cs->lookup, lookup, size_t((hival < 0 ? 1 : hival + 1) * int64_t(n)));
    return cs;
}

tavro::ColorSpacePtr GfxIndexedColorSpace::spreadOverScaledSamples(int bits) const {
    if (bits < 1 || bits >= 8 || hival < 0) return clone();
    const int maxIn = (1 << bits) - 1;
    auto cs = tavro::MakeRef<GfxIndexedColorSpace>(base, kMaxHival);
    const int n = base->getComponentCount();
    for (int s = 0; s <= kMaxHival; ++s) {
        // The sample s stood for the index s * maxIn / 255, rounded.
        const int index = std::min((s * maxIn + kMaxHival / 2) / kMaxHival, hival);
        memcpy(cs->lookup + size_t(s) * size_t(n), lookup + size_t(index) * size_t(n), size_t(n));
    }
    return cs;
}

void GfxIndexedColorSpace::mapToBase(const ColorValue *color, ColorValue *baseColor) const {
    const int n = base->getComponentCount();
    double low[kMaxColorComps], range[kMaxColorComps];
    base->getDefaultRanges(low, range, hival);
    int k = TruncToInt(tavro::ColorCompToDouble(color->c[0]) + 0.5);
    if (k > hival) k = hival;
    if (k < 0) k = 0;
    const uint8_t *entry = lookup + k * n;
    for (int i = 0; i < n; ++i) baseColor->c[i] = TruncToInt(entry[i] / 255.0 * range[i] * 65536.0 + low[i] * 65536.0);
}

void GfxIndexedColorSpace::toGray(const ColorValue *color, FixedColorComp *gray) const {
    ColorValue b;
    mapToBase(color, &b);
    base->toGray(&b, gray);
}

void GfxIndexedColorSpace::toRGB(const ColorValue *color, RGBValue *rgb) const {
    ColorValue b;
    mapToBase(color, &b);
    base->toRGB(&b, rgb);
}

void GfxIndexedColorSpace::toCMYK(const ColorValue *color, CMYKValue *cmyk) const {
    ColorValue b;
    mapToBase(color, &b);
    base->toCMYK(&b, cmyk);
}

void GfxIndexedColorSpace::getDefaultRanges(double *low, double *range, int maxImagePixel) const {
    low[0] = 0;
    range[0] = maxImagePixel;
}

// ---------------------------------------------------------------------------
// Separation

GfxSeparationColorSpace::GfxSeparationColorSpace(DynString *nameA, tavro::ColorSpacePtr altA, tavro::FunctionPtr funcA)
    : name(nameA), alt(std::move(altA)), func(std::move(funcA)) {
    nonMarking = !strcmp(name->getCString(), "None");
    const int32_t bit = InkBit(name->getCString());
    overprintMask = bit ? bit : 15;
}

GfxSeparationColorSpace::~GfxSeparationColorSpace() = default;

tavro::RefPtr<GfxSeparationColorSpace> GfxSeparationColorSpace::parse(const PDFValue &array, XRefTable *xref,
                                                                      int depth) {
    if (array.arrayGetLength() != 4) {
        EmitEngineError(errSyntaxError, -1, "Bad Separation color space");
        return nullptr;
    }
    ScopedValue nameValue;
    array.arrayGetResolved(1, &nameValue);
    if (!nameValue->isName()) {
        EmitEngineError(errSyntaxError, -1, "Bad Separation color space (name)");
        return nullptr;
    }
    tavro::ColorSpacePtr alt(ParseNested(array, 2, xref, depth));
    if (!alt) {
        EmitEngineError(errSyntaxError, -1, "Bad Separation color space (alternate color space)");
        return nullptr;
    }
    ScopedValue funcRaw;
    array.arrayGetRaw(3, &funcRaw);
    tavro::FunctionPtr func = Function::parse(&funcRaw.get(), xref, 0);
    if (!func) return nullptr;
    return tavro::MakeRef<GfxSeparationColorSpace>(DynString::fromCStr(nameValue->getName()), std::move(alt),
                                                   std::move(func));
}

tavro::ColorSpacePtr GfxSeparationColorSpace::clone() const {
    return tavro::MakeRef<GfxSeparationColorSpace>(DynString::fromCopy(name.get()), alt, func);
}

void GfxSeparationColorSpace::toGray(const ColorValue *color, FixedColorComp *gray) const {
    ColorValue a = {};
    ApplyTint(func.get(), color, 1, alt.get(), &a);
    alt->toGray(&a, gray);
}

void GfxSeparationColorSpace::toRGB(const ColorValue *color, RGBValue *rgb) const {
    ColorValue a = {};
    ApplyTint(func.get(), color, 1, alt.get(), &a);
    alt->toRGB(&a, rgb);
}

void GfxSeparationColorSpace::toCMYK(const ColorValue *color, CMYKValue *cmyk) const {
    ColorValue a = {};
    ApplyTint(func.get(), color, 1, alt.get(), &a);
    alt->toCMYK(&a, cmyk);
}

// ---------------------------------------------------------------------------
// DeviceN

GfxDeviceNColorSpace::GfxDeviceNColorSpace(tavro::DynStringList namesA, tavro::ColorSpacePtr altA,
                                           tavro::FunctionPtr funcA)
    : nComps(int(namesA.size())), names(std::move(namesA)), alt(std::move(altA)), func(std::move(funcA)) {
    nonMarking = nComps > 0;
    int32_t mask = 0;
    for (const tavro::DynStringPtr &name : names) {
        const char *s = name->getCString();
        if (strcmp(s, "None") != 0) nonMarking = false;
        const int32_t bit = InkBit(s);
        mask = bit ? mask | bit : 15;
    }
    overprintMask = mask;
}

tavro::RefPtr<GfxDeviceNColorSpace> GfxDeviceNColorSpace::parse(const PDFValue &array, XRefTable *xref, int depth) {
    const int len = array.arrayGetLength();
    if (len != 4 && len != 5) {
        EmitEngineError(errSyntaxError, -1, "Bad DeviceN color space");
        return nullptr;
    }
    ScopedValue namesValue;
    array.arrayGetResolved(1, &namesValue);
    if (!namesValue->isArray()) {
        EmitEngineError(errSyntaxError, -1, "Bad DeviceN color space (names)");
        return nullptr;
    }
    int n = namesValue->arrayGetLength();
    if (n > kMaxColorComps) {
        EmitEngineError(errSyntaxError, -1, "DeviceN color space with too many ({0:d} > {1:d}) components", n,
                        kMaxColorComps);
        n = kMaxColorComps;
    }
    tavro::DynStringList names;
    for (int i = 0; i < n; ++i) {
        ScopedValue v;
        namesValue->arrayGetResolved(i, &v);
        if (!v->isName()) {
            EmitEngineError(errSyntaxError, -1, "Bad DeviceN color space (names)");
            return nullptr;
        }
        names.push_back(tavro::MakeDynString(v->getName()));
    }
    tavro::ColorSpacePtr alt(ParseNested(array, 2, xref, depth));
    if (!alt) {
        EmitEngineError(errSyntaxError, -1, "Bad DeviceN color space (alternate color space)");
        return nullptr;
    }
    ScopedValue funcRaw;
    array.arrayGetRaw(3, &funcRaw);
    tavro::FunctionPtr func = Function::parse(&funcRaw.get(), xref, 0);
    if (!func) return nullptr;
    return tavro::MakeRef<GfxDeviceNColorSpace>(std::move(names), std::move(alt), std::move(func));
}

tavro::ColorSpacePtr GfxDeviceNColorSpace::clone() const {
    tavro::DynStringList copies;
    for (const tavro::DynStringPtr &name : names) copies.push_back(tavro::CopyDynString(name.get()));
    return tavro::MakeRef<GfxDeviceNColorSpace>(std::move(copies), alt, func);
}

void GfxDeviceNColorSpace::toGray(const ColorValue *color, FixedColorComp *gray) const {
    ColorValue a = {};
    ApplyTint(func.get(), color, nComps, alt.get(), &a);
    alt->toGray(&a, gray);
}

void GfxDeviceNColorSpace::toRGB(const ColorValue *color, RGBValue *rgb) const {
    ColorValue a = {};
    ApplyTint(func.get(), color, nComps, alt.get(), &a);
    alt->toRGB(&a, rgb);
}

void GfxDeviceNColorSpace::toCMYK(const ColorValue *color, CMYKValue *cmyk) const {
    ColorValue a = {};
    ApplyTint(func.get(), color, nComps, alt.get(), &a);
    alt->toCMYK(&a, cmyk);
}

void GfxDeviceNColorSpace::getDefaultColor(ColorValue *color) const {
    for (int i = 0; i < nComps; ++i) color->c[i] = kColorCompOne;
}

// ---------------------------------------------------------------------------
// Pattern

GfxPatternColorSpace::GfxPatternColorSpace(tavro::ColorSpacePtr underA) : under(std::move(underA)) {}

GfxPatternColorSpace::~GfxPatternColorSpace() = default;

tavro::RefPtr<GfxPatternColorSpace> GfxPatternColorSpace::parse(const PDFValue &array, XRefTable *xref, int depth) {
    const int len = array.arrayGetLength();
    if (len != 1 && len != 2) {
        EmitEngineError(errSyntaxError, -1, "Bad Pattern color space");
        return nullptr;
    }
    tavro::ColorSpacePtr under;
    if (len == 2) {
        under = ParseNested(array, 1, xref, depth);
        if (!under) {
            EmitEngineError(errSyntaxError, -1, "Bad Pattern color space (underlying color space)");
            return nullptr;
        }
    }
    return tavro::MakeRef<GfxPatternColorSpace>(std::move(under));
}

tavro::ColorSpacePtr GfxPatternColorSpace::clone() const { return tavro::MakeRef<GfxPatternColorSpace>(under); }

void GfxPatternColorSpace::toGray(const ColorValue *, FixedColorComp *gray) const { *gray = 0; }

void GfxPatternColorSpace::toRGB(const ColorValue *, RGBValue *rgb) const { rgb->r = rgb->g = rgb->b = 0; }

void GfxPatternColorSpace::toCMYK(const ColorValue *, CMYKValue *cmyk) const {
    cmyk->c = cmyk->m = cmyk->y = 0;
    cmyk->k = kColorCompOne;
}
