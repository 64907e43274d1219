#include "content/font/GfxFont.h"

#include <cmath>

#include "content/font/CodeToUnicodeMap.h"
#include "content/font/FontIdentify.h"
#include "content/font/PsTokenReader.h"
#include "core/DocumentCaches.h"
#include "core/DynString.h"
#include "core/EngineError.h"
#include "core/Stream.h"
#include "core/XRefTable.h"

RefKeyedCache<GfxFont> *GfxFont::cacheOf(const XRefTable *xref) {
    return tavro::RefKeyedCacheOf<GfxFont>(xref, tavro::DocCacheSlot::Fonts);
}

using tavro::ScopedValue;

namespace {

constexpr double kThousandth = 0.001;
// Ascent and descent beyond three em are taken for damaged values.
constexpr double kMetricLimit = 3.0;

const char *NameOr(const PDFValue &v, const char *fallback) { return v.isName() ? v.getName() : fallback; }

GfxFontKind DeclaredKind(const PDFValue &subtype, bool *isType0) {
    *isType0 = false;
    if (subtype.isName("Type1") || subtype.isName("MMType1")) return fontType1;
    if (subtype.isName("Type1C")) return fontType1C;
    if (subtype.isName("Type3")) return fontType3;
    if (subtype.isName("TrueType")) return fontTrueType;
    if (subtype.isName("Type0")) {
        *isType0 = true;
        return fontUnknown;
    }
    EmitEngineError(errSyntaxWarning, -1, "Unknown font type: '{0:s}'", NameOr(subtype, "???"));
    return fontUnknown;
}

// The kind a FontFile3 stream's Subtype gives; notes a mismatch with the
// declared kind.
GfxFontKind FontFile3Kind(const char *subtype, GfxFontKind kind, bool type0, bool *mismatch) {
    const std::string_view s = subtype ? subtype : "";
    if (s == "Type1") {
        if (kind != fontType1) {
            *mismatch = true;
            return type0 ? fontCIDType0 : fontType1;
        }
        return kind;
    }
    if (s == "Type1C") {
        if (kind == fontType1) return fontType1C;
        if (kind != fontType1C) {
            *mismatch = true;
            return type0 ? fontCIDType0C : fontType1C;
        }
        return kind;
    }
    if (s == "TrueType") {
        if (kind != fontTrueType) {
            *mismatch = true;
            return type0 ? fontCIDType2 : fontTrueType;
        }
        return kind;
    }
    if (s == "CIDFontType0C") {
        if (kind == fontCIDType0) return fontCIDType0C;
        *mismatch = true;
        return type0 ? fontCIDType0C : fontType1C;
    }
    if (s == "OpenType") {
        switch (kind) {
            case fontTrueType: return fontTrueTypeOT;
            case fontType1: return fontType1COT;
            case fontCIDType0: return fontCIDType0COT;
            case fontCIDType2: return fontCIDType2OT;
            default: *mismatch = true; return kind;
        }
    }
    EmitEngineError(errSyntaxError, -1, "Unknown font type '{0:s}'", subtype ? subtype : "???");
    return kind;
}

// The kind the embedded program's first bytes show, or fontUnknown.
GfxFontKind IdentifiedKind(FontFileKind found, bool type0) {
    switch (found) {
        case FontFileKind::Type1:
        case FontFileKind::Type1Pfb: return fontType1;
        case FontFileKind::Cff: return type0 ? fontCIDType0C : fontType1C;
        case FontFileKind::CffCid: return fontCIDType0C;
        case FontFileKind::TrueType:
        case FontFileKind::TrueTypeCollection: return type0 ? fontCIDType2 : fontTrueType;
        case FontFileKind::OpenTypeCff: return type0 ? fontCIDType0COT : fontType1COT;
        case FontFileKind::OpenTypeCffCid: return fontCIDType0COT;
        default: return fontUnknown;
    }
}

// Ascent and descent may be written as unsigned 16-bit numbers.
double DescriptorMetric(const PDFValue &v) {
    if (v.isInt()) {
        int32_t i = v.getInt();
        if (i >= 0x8000 && i <= 0xFFFF) i -= 0x10000;
        return i * kThousandth;
    }
    return v.getNum() * kThousandth;
}

std::atomic<const tavro::Type3ScopeHooks *> gType3Hooks{nullptr};

}  // namespace

namespace tavro {
void SetType3ScopeHooks(const Type3ScopeHooks *hooks) { gType3Hooks.store(hooks); }
const Type3ScopeHooks *GetType3ScopeHooks() { return gType3Hooks.load(); }
}  // namespace tavro

GfxFont::GfxFont(const char *fontTag, ObjRef id, tavro::DynStringPtr name, GfxFontKind fontKind, ObjRef embedded)
    : tag(tavro::MakeDynString(fontTag ? fontTag : "")), baseName(std::move(name)), kind(fontKind),
      embeddedFileRef(Pack(embedded)) {
    objectId = id;
}

GfxFont::~GfxFont() = default;

void GfxFont::AddRef() { RefCountAdd(&refCount, 1); }

void GfxFont::Release() {
    if (RefCountAdd(&refCount, -1) == 1) delete this;
}

GfxFontKind GfxFont::DetectKind(XRefTable *xref, PDFDict *fontDict, ObjRef *embeddedFileRefOut) {
    *embeddedFileRefOut = ObjRef{-1, 0};
    ScopedValue subtype;
    fontDict->getResolved("Subtype", &subtype);
    bool type0;
    GfxFontKind kind = DeclaredKind(subtype.get(), &type0);

    PDFDict *dict = fontDict;
    ScopedValue descendants, descendant;
    fontDict->getResolved("DescendantFonts", &descendants);
    if (descendants->isArray()) {
        if (descendants->arrayGetLength() == 0) {
            EmitEngineError(errSyntaxWarning, -1, "Empty DescendantFonts array in font");
        } else if (descendants->arrayGetResolved(0, &descendant)->isDict()) {
            if (!type0) {
                EmitEngineError(errSyntaxWarning, -1, "Non-CID font with DescendantFonts array");
            } else {
                ScopedValue sub;
                descendant->dictGetResolved("Subtype", &sub);
                if (sub->isName("CIDFontType0"))
                    kind = fontCIDType0;
                else if (sub->isName("CIDFontType2"))
                    kind = fontCIDType2;
            }
            dict = descendant->getDict();
        }
    }

    bool mismatch = false;
    ScopedValue descriptor;
    dict->getResolved("FontDescriptor", &descriptor);
    if (descriptor->isDict()) {
        ScopedValue file1, file2, file3;
        descriptor->dictGetRaw("FontFile", &file1);
        descriptor->dictGetRaw("FontFile2", &file2);
        descriptor->dictGetRaw("FontFile3", &file3);
        if (file1->isReference()) {
            *embeddedFileRefOut = file1->getRef();
            if (kind != fontType1) mismatch = true;
        } else if (file2->isReference()) {
            *embeddedFileRefOut = file2->getRef();
            if (type0)
                kind = fontCIDType2;
            else if (kind != fontTrueType)
                mismatch = true;
        } else if (file3->isReference()) {
            *embeddedFileRefOut = file3->getRef();
            ScopedValue stream, sub;
            file3->resolve(xref, &stream);
            if (stream->isStream()) {
                if (PDFDict *streamDict = stream->getStream()->getDict()) streamDict->getResolved("Subtype", &sub);
                kind = FontFile3Kind(sub->isName() ? sub->getName() : nullptr, kind, type0, &mismatch);
            }
        }
    }

    GfxFontKind result = kind;
    if (embeddedFileRefOut->num >= 0) {
        ScopedValue stream;
        PDFValue ref;
        ref.initRef(embeddedFileRefOut->num, embeddedFileRefOut->gen);
        ref.resolve(xref, &stream);
        if (stream->isStream()) {
            Stream *s = stream->getStream();
            s->rewind();
            const FontFileKind found = IdentifyFontType(s);
            s->close();
            const GfxFontKind identified = IdentifiedKind(found, type0);
            if (identified == fontUnknown)
                EmitEngineError(errSyntaxError, -1, "Embedded font file may be invalid");
            else
                result = identified;
        }
    }
    if (result != kind || mismatch)
        EmitEngineError(errSyntaxWarning, -1, "Mismatch between font type and embedded font file");
    return result;
}

GfxFont *GfxFont::Create(XRefTable *xref, const char *tag, int32_t objectNumber, int32_t objectGeneration,
                         PDFDict *fontDict) {
    if (!fontDict) return nullptr;
    tavro::DynStringPtr name;
    {
        ScopedValue base;
        fontDict->getResolved("BaseFont", &base);
        if (base->isName())
            name = tavro::MakeDynString(base->getName());
        else if (base->isString())
            name = tavro::CopyDynString(base->getString());
    }
    ObjRef embedded;
    const GfxFontKind kind = DetectKind(xref, fontDict, &embedded);
    const ObjRef id{objectNumber, objectGeneration};
    // A Type 0 font whose descendant cannot be read still has multi-byte
    // codes: it is made as a composite font, which then fails with the
    // reason, rather than read as a simple font.
    ScopedValue subtype;
    const bool type0 = fontDict->getResolved("Subtype", &subtype)->isName("Type0");
    GfxFont *font;
    if (IsCIDFontKind(kind) || type0)
        font = new GfxCIDFont(xref, tag, id, std::move(name), kind, embedded, fontDict);
    else
        font = new Gfx8BitFont(xref, tag, id, std::move(name), kind, embedded, fontDict);
    ScopedValue serial;
    if (fontDict->getResolved("Serial", &serial)->isInt()) font->serial = serial->getInt();
    if (xref && xref->getBaseStream() && xref->getBaseStream()->getErrorCode() != 0) {
        delete font;
        return nullptr;
    }
    return font;
}

void GfxFont::ReadDescriptor(XRefTable *, PDFDict *dict) {
    ScopedValue descriptor;
    if (!dict || !dict->getResolved("FontDescriptor", &descriptor)->isDict()) return;
    ScopedValue v;
    if (descriptor->dictGetResolved("Flags", &v)->isInt()) flags = v->getInt();
    v.get().clear();
    if (descriptor->dictGetResolved("FontName", &v)->isName()) embeddedName = tavro::MakeDynString(v->getName());
    v.get().clear();
    if (descriptor->dictGetResolved("MissingWidth", &v)->isNumber()) missingWidth = v->getNum();
    v.get().clear();
    if (descriptor->dictGetResolved("FontWeight", &v)->isNumber()) fontWeight = int(v->getNum());
    v.get().clear();

    bool zeroMetric = false;
    if (descriptor->dictGetResolved("Ascent", &v)->isNumber()) {
        const double t = std::fabs(DescriptorMetric(v.get()));
        if (t == 0) zeroMetric = true;
        if (t < kMetricLimit) ascent = t;
    }
    v.get().clear();
    if (descriptor->dictGetResolved("Descent", &v)->isNumber()) {
        const double t = -std::fabs(DescriptorMetric(v.get()));
        if (t == 0) zeroMetric = true;
        if (t > -kMetricLimit) descent = t;
    }
    v.get().clear();
    bool haveBox = false;
    if (descriptor->dictGetResolved("FontBBox", &v)->isArray()) {
        for (int i = 0; i < 4 && i < v->arrayGetLength(); ++i) {
            ScopedValue n;
            if (v->arrayGetResolved(i, &n)->isNumber()) {
                fontBBox[i] = n->getNum() * kThousandth;
                haveBox = true;
            }
        }
    }
    if (haveBox && zeroMetric) {
        ascent = fontBBox[3];
        descent = fontBBox[1];
    }
}

CodeToUnicodeMap *GfxFont::ReadToUnicode(PDFDict *fontDict, int codeBits, CodeToUnicodeMap *map) {
    ScopedValue v;
    fontDict->getResolved("ToUnicode", &v);
    if (v->isName("Identity-H") || v->isName("Identity-V")) return CodeToUnicodeMap::makeIdentity();
    if (!v->isStream()) return nullptr;
    if (!map) map = CodeToUnicodeMap::makeEmpty();
    Stream *s = v->getStream();
    s->rewind();
    map->parseCMapText(tavro::ReadStreamSource, s, codeBits);
    s->close();
    return map;
}
