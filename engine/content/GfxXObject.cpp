#include "content/GfxXObject.h"

#include <cstring>
#include <utility>

#include "content/GfxOpList.h"
#include "content/GfxParseUtil.h"
#include "content/GfxResourceScope.h"
#include "content/ImageColorLookup.h"
#include "content/ResourceParseGuard.h"
#include "core/DocumentCaches.h"
#include "core/DynString.h"
#include "core/EngineError.h"
#include "core/StrHash.h"
#include "core/Stream.h"
#include "core/XRefTable.h"
#include "core/decode/JPXStream.h"
#include "document/OptContentConfig.h"

RefKeyedCache<GfxXObject> *GfxXObject::cacheOf(const XRefTable *xref) {
    return tavro::RefKeyedCacheOf<GfxXObject, tavro::OnEdit::Forget>(xref, tavro::DocCacheSlot::XObjects);
}

using tavro::ScopedValue;

namespace {

// The private form set made for a chain that starts without one.
constexpr int kFormSetBuckets = 7;
// The sample depth of every component the JPEG 2000 filter delivers.
constexpr int kJPXSampleBits = 8;
constexpr int kRefKeyBytes = int(sizeof(ObjRef));

// The membership of an OC entry (unresolved), or null.
OptContentMembership *MembershipOf(PDFDict *dict, XRefTable *xref) {
    OptContentConfig *config = xref ? xref->getOptContentConfig() : nullptr;
    ScopedValue oc;
    dict->getRaw("OC", &oc);
    if (!config || oc->isNone() || oc->isNull()) return nullptr;
    return config->getMembership(&oc.get());
}

// Entry key of dict, or abbr when key is absent and abbr is given.
void GetEntry(PDFDict *dict, const char *key, const char *abbr, PDFValue *out, bool raw) {
    if (raw)
        dict->getRaw(key, out);
    else
        dict->getResolved(key, out);
    if (abbr && (out->isNone() || out->isNull())) {
        out->clear();
        if (raw)
            dict->getRaw(abbr, out);
        else
            dict->getResolved(abbr, out);
    }
}

bool IsAbsent(const PDFValue &v) { return v.isNone() || v.isNull(); }

}  // namespace

// ---------------------------------------------------------------------------
// The shared base

GfxXObject::GfxXObject(XRefTable *xrefA, const PDFValue *valueA) : xref(xrefA) {
    setCacheKey(ObjRef{-1, -1});
    if (valueA)
        valueA->copyTo(&value);
    else
        value.initNull();
}

GfxXObject::GfxXObject(const GfxXObject &other) : tavro::SharedResource(other), xref(other.xref) {
    setCacheKey(ObjRef{-1, -1});
    other.value.copyTo(&value);
}

GfxXObject::~GfxXObject() { value.clear(); }

tavro::XObjectPtr GfxXObject::create(const PDFValue *value, XRefTable *xref, StrHash *formSet) {
    const tavro::ResourceCacheSlot<GfxXObject> slot(GfxXObject::cacheOf(xref), value, -1);
    if (GfxXObject *hit = slot.find()) return tavro::XObjectPtr(hit);

    ScopedValue obj;
    value->resolve(xref, &obj);
    if (!obj->isStream()) return nullptr;
    PDFDict *dict = obj->getStream()->getDict();
    ScopedValue subtype;
    if (dict) dict->getResolved("Subtype", &subtype);
    tavro::XObjectPtr x;
    if (!subtype->isName()) {
        EmitEngineError(errSyntaxError, -1, "XObject subtype is missing or wrong type");
    } else if (subtype->isName("Image")) {
        x = GfxImageXObject::parse(value, obj.get(), xref);
    } else if (subtype->isName("Form")) {
        x = GfxFormXObject::parse(value, obj.get(), xref, slot.getKey(), formSet);
    } else if (subtype->isName("PS")) {
        x = GfxPSXObject::parse(value, obj.get(), xref);
    } else {
        EmitEngineError(errSyntaxError, -1, "Unknown XObject subtype '{0:s}'", subtype->getName());
    }
    // The placeholder is never cached: the object is parsed again next time.
    if (!x) return tavro::MakeRef<GfxXObject>(xref, value);
    slot.insert(x.get());
    return x;
}

// ---------------------------------------------------------------------------
// Images

GfxImageXObject::GfxImageXObject(XRefTable *xrefA, const PDFValue *valueA) : GfxXObject(xrefA, valueA) {}

GfxImageXObject::GfxImageXObject(const GfxImageXObject &other) : GfxXObject(other) {
    inlineImage = other.inlineImage;
    membership = other.membership;
    interpolate = other.interpolate;
    imageMask = other.imageMask;
    maskDecodeInverted = other.maskDecodeInverted;
    width = other.width;
    height = other.height;
    bits = other.bits;
    colorLookup = other.colorLookup;
    format = other.format;
    colorKeyMask = other.colorKeyMask;
    memcpy(colorKeyRanges, other.colorKeyRanges, sizeof colorKeyRanges);
    colorKeyCount = other.colorKeyCount;
    explicitMask = other.explicitMask;
    softMask = other.softMask;
    matte = other.matte;
    memcpy(matteColor, other.matteColor, sizeof matteColor);
    maskImage = other.maskImage;
}

GfxImageXObject::~GfxImageXObject() = default;

tavro::RefPtr<GfxImageXObject> GfxImageXObject::parse(const PDFValue *value, const PDFValue &obj, XRefTable *xref) {
    // An image's masks can name the image again.
    tavro::ResourceParseGuard guard(xref, tavro::ResourceCacheKey(value, -1));
    if (!guard.isOk()) return nullptr;
    Stream *stream = obj.getStream();
    auto image = tavro::MakeRef<GfxImageXObject>(xref, value);
    if (!image->readCommon(stream->getDict(), stream, false, nullptr)) {
        EmitEngineError(errSyntaxError, -1, "Bad image parameters");
        return nullptr;
    }
    image->membership.reset(MembershipOf(stream->getDict(), xref));
    if (!image->imageMask) image->readMasks(stream->getDict());
    if (!image->imageMask && !image->maskImage && !image->colorKeyMask)
        image->readMaskInData(stream->getDict(), stream);
    return image;
}

tavro::RefPtr<GfxImageXObject> GfxImageXObject::parseInline(Stream *stream, XRefTable *xref, GfxResourceScope *scope) {
    auto image = tavro::MakeRef<GfxImageXObject>(xref, nullptr);
    image->inlineImage = true;
    if (!stream->getDict() || !image->readCommon(stream->getDict(), stream, true, scope)) {
        EmitEngineError(errSyntaxError, -1, "Bad image parameters");
        return nullptr;
    }
    return image;
}

bool GfxImageXObject::readCommon(PDFDict *dict, Stream *stream, bool abbreviated, GfxResourceScope *scope) {
    const int kind = stream->getKind();
    if (kind == StreamKind::CCITTFax)
        format = imgFormatCCITT;
    else if (kind == StreamKind::DCT)
        format = imgFormatDCT;
    else if (!abbreviated && kind == StreamKind::JBIG2)
        format = imgFormatJBIG2;
    else if (!abbreviated && kind == StreamKind::JPX)
        format = imgFormatJPX;
    int streamBits = 0, colorSpaceMode = 0;
    stream->queryImageParams(&streamBits, &colorSpaceMode);

    ScopedValue v;
    GetEntry(dict, "Width", abbreviated ? "W" : nullptr, &v, false);
    if (!v->isNumber()) return false;
    width = tavro::TruncToInt(v->getNum());
    v.get().clear();
    GetEntry(dict, "Height", abbreviated ? "H" : nullptr, &v, false);
    if (!v->isNumber()) return false;
    height = tavro::TruncToInt(v->getNum());
    v.get().clear();
    if (width < 1 || height < 1) return false;

    GetEntry(dict, "ImageMask", abbreviated ? "IM" : nullptr, &v, false);
    if (v->isBool())
        imageMask = v->getBool();
    else if (!IsAbsent(v.get()))
        return false;
    v.get().clear();

    // The JPEG 2000 filter delivers every component at 8 bits, whatever the
    // depth of the codestream; BitsPerComponent does not apply to it.
    const int codestreamBits = streamBits;
    if (format == imgFormatJPX && !imageMask) streamBits = kJPXSampleBits;
    if (streamBits > 0) {
        bits = streamBits;
    } else {
        GetEntry(dict, "BitsPerComponent", abbreviated ? "BPC" : nullptr, &v, false);
        if (v->isInt() && v->getInt() >= 1 && v->getInt() <= 16)
            bits = v->getInt();
        else if (IsAbsent(v.get()) && imageMask)
            bits = 1;
        else
            return false;
        v.get().clear();
    }

    GetEntry(dict, "Interpolate", abbreviated ? "I" : nullptr, &v, false);
    if (v->isBool()) interpolate = v->getBool();
    v.get().clear();

    ScopedValue decode;
    GetEntry(dict, "Decode", abbreviated ? "D" : nullptr, &decode, false);
    if (imageMask) {
        if (bits != 1) return false;
        if (decode->isArray()) {
            ScopedValue first;
            if (decode->arrayGetLength() > 0) decode->arrayGetResolved(0, &first);
            maskDecodeInverted = first->isNumber() && first->getNum() == 1;
        } else if (!IsAbsent(decode.get())) {
            return false;
        }
        return true;
    }

    ScopedValue csRaw;
    GetEntry(dict, "ColorSpace", abbreviated ? "CS" : nullptr, &csRaw, true);
    tavro::ColorSpacePtr cs;
    if (!IsAbsent(csRaw.get())) {
        if (abbreviated && scope && csRaw->isName()) cs = scope->lookupColorSpace(csRaw->getName());
        if (!cs) cs = GfxColorSpace::parse(&csRaw.get(), xref, 0);
    } else if (colorSpaceMode >= 1 && colorSpaceMode <= 3) {
        static const int kModeKinds[4] = {0, csDeviceGray, csDeviceRGB, csDeviceCMYK};
        cs.reset(GfxColorSpace::getDeviceSpace(xref, kModeKinds[colorSpaceMode]));
    }
    if (!cs) return false;
    // Palette indices of fewer bits arrive scaled like colour samples.
    if (format == imgFormatJPX && codestreamBits > 0 && codestreamBits < kJPXSampleBits && cs->getKind() == csIndexed)
        cs = static_cast<GfxIndexedColorSpace *>(cs.get())->spreadOverScaledSamples(codestreamBits);
    colorLookup = tavro::MakeRef<ImageColorLookup>(bits, &decode.get(), std::move(cs));
    return colorLookup->isOk();
}

void GfxImageXObject::readMaskInData(PDFDict *dict, Stream *stream) {
    if (format != imgFormatJPX || stream->getKind() != StreamKind::JPX) return;
    ScopedValue inData;
    dict->getResolved("SMaskInData", &inData);
    if (!inData->isInt() || inData->getInt() == 0) return;
    // The alpha channel of the image's own data, as an 8-bit gray image of
    // the same size.
    tavro::ColorSpacePtr gray(GfxColorSpace::getDeviceSpace(xref, csDeviceGray));
    if (!gray) return;
    PDFValue alphaValue;
    alphaValue.initStream(static_cast<JPXStream *>(stream)->duplicateAlpha());
    auto alpha = tavro::MakeRef<GfxImageXObject>(xref, &alphaValue);
    alphaValue.clear();
    alpha->width = width;
    alpha->height = height;
    alpha->bits = 8;
    PDFValue noDecode;
    noDecode.initNull();
    alpha->colorLookup = tavro::MakeRef<ImageColorLookup>(8, &noDecode, std::move(gray));
    if (!alpha->colorLookup->isOk()) return;
    maskImage = std::move(alpha);
    softMask = true;
}

void GfxImageXObject::readMasks(PDFDict *dict) {
    ScopedValue smaskRaw;
    dict->getRaw("SMask", &smaskRaw);
    if (!IsAbsent(smaskRaw.get())) {
        tavro::XObjectPtr sm = GfxXObject::create(&smaskRaw.get(), xref, nullptr);
        auto *smImage = sm && sm->getKind() == xobjImage ? static_cast<GfxImageXObject *>(sm.get()) : nullptr;
        if (!smImage || !smImage->colorLookup || smImage->colorLookup->getColorSpace()->getKind() != csDeviceGray)
            return;
        ScopedValue smStream;
        smaskRaw->resolve(xref, &smStream);
        ScopedValue matteValue;
        if (smStream->isStream() && smStream->getStream()->getDict())
            smStream->getStream()->getDict()->getResolved("Matte", &matteValue);
        if (matteValue->isArray()) {
            const int n = colorLookup->getComponentCount();
            if (matteValue->arrayGetLength() == n) {
                // The mask image is shared with every user of its object:
                // the matte colour of this image goes on a copy of its own.
                tavro::XObjectPtr copyHolder = smImage->clone();
                auto *copy = static_cast<GfxImageXObject *>(copyHolder.get());
                for (int i = 0; i < n; ++i) {
                    ScopedValue c;
                    matteValue->arrayGetResolved(i, &c);
                    if (c->isNumber()) {
                        copy->matteColor[i] = c->getNum();
                    } else {
                        EmitEngineError(errSyntaxError, -1, "Invalid Matte entry in soft mask");
                        copy->matteColor[i] = 0;
                    }
                }
                copy->matte = true;
                sm = std::move(copyHolder);
                smImage = copy;
            } else {
                EmitEngineError(errSyntaxError, -1, "Invalid Matte entry in soft mask");
            }
        }
        // sm holds the reference smImage stands for.
        maskImage.reset(static_cast<GfxImageXObject *>(sm.release()));
        softMask = true;
        return;
    }

    ScopedValue maskRaw;
    dict->getRaw("Mask", &maskRaw);
    ScopedValue mask;
    maskRaw->resolve(xref, &mask);
    if (mask->isArray()) {
        const int len = mask->arrayGetLength();
        // A decoder may report deeper samples than the entry allows.
        const int32_t maxValue = bits >= 31 ? INT32_MAX : (int32_t(1) << bits) - 1;
        int pairs = len / 2;
        if (pairs > kMaxColorKeyPairs) pairs = kMaxColorKeyPairs;
        bool ok = len >= 2;
        for (int i = 0; i < pairs && ok; ++i) {
            ScopedValue lo, hi;
            mask->arrayGetResolved(2 * i, &lo);
            mask->arrayGetResolved(2 * i + 1, &hi);
            ok = lo->isInt() && hi->isInt() && lo->getInt() >= 0 && hi->getInt() <= maxValue &&
                 hi->getInt() >= lo->getInt();
            if (ok) {
                colorKeyRanges[2 * i] = lo->getInt();
                colorKeyRanges[2 * i + 1] = hi->getInt();
            }
        }
        colorKeyMask = ok;
        colorKeyCount = ok ? pairs : 0;
    } else if (mask->isStream()) {
        tavro::XObjectPtr m = GfxXObject::create(&maskRaw.get(), xref, nullptr);
        if (m && m->getKind() == xobjImage && static_cast<GfxImageXObject *>(m.get())->imageMask) {
            maskImage.reset(static_cast<GfxImageXObject *>(m.release()));
            explicitMask = true;
        }
    }
}

// ---------------------------------------------------------------------------
// Forms

GfxFormXObject::GfxFormXObject(XRefTable *xrefA, const PDFValue *valueA) : GfxXObject(xrefA, valueA) {}

GfxFormXObject::GfxFormXObject(const GfxFormXObject &other) : GfxXObject(other) {
    membership = other.membership;
    transpGroup = other.transpGroup;
    isolated = other.isolated;
    knockout = other.knockout;
    groupColorSpace = other.groupColorSpace;
    memcpy(matrix, other.matrix, sizeof matrix);
    memcpy(bbox, other.bbox, sizeof bbox);
    resources = other.resources;
}

GfxFormXObject::~GfxFormXObject() {
    // The form's recorded list goes with it. Forms live in the document's
    // caches, so the table outlives them; while it is being destroyed it has
    // already let go of its list cache, and nothing is left to remove.
    const ObjRef key = getCacheKey();
    if (key.num > 0 && xref) {
        if (RefKeyedCache<GfxOpList> *lists = GfxOpList::cacheOf(xref)) lists->remove(key);
    }
}

tavro::RefPtr<GfxFormXObject> GfxFormXObject::parse(const PDFValue *value, const PDFValue &obj, XRefTable *xref,
                                                    ObjRef key, StrHash *formSet) {
    std::unique_ptr<StrHash> privateSet;
    if (!formSet) {
        privateSet = std::make_unique<StrHash>(true, kFormSetBuckets);
        formSet = privateSet.get();
    }
    const bool keyed = key.num > 0;
    // A form inside its own resources (on this chain): the nested use is a
    // placeholder.
    if (keyed && formSet->lookupBytes(&key, kRefKeyBytes)) return nullptr;
    tavro::ResourceParseGuard guard(xref, key);
    if (!guard.isOk()) return nullptr;
    PDFDict *dict = obj.getStream()->getDict();
    if (!dict) return nullptr;

    auto form = tavro::MakeRef<GfxFormXObject>(xref, value);
    form->setCacheKey(key);
    if (keyed) formSet->add(DynString::fromBytes(&key, kRefKeyBytes), form.get());
    struct LeaveSet {
        StrHash *set;
        ObjRef key;
        bool keyed;
        ~LeaveSet() {
            if (keyed) set->removeBytes(&key, kRefKeyBytes);
        }
    } leave{formSet, key, keyed};

    ScopedValue v;
    dict->getResolved("FormType", &v);
    if (!IsAbsent(v.get()) && !(v->isInt() && v->getInt() == 1))
        EmitEngineError(errSyntaxError, -1, "Unknown form type");
    v.get().clear();
    form->membership.reset(MembershipOf(dict, xref));

    dict->getResolved("BBox", &v);
    if (!v->isArray()) {
        EmitEngineError(errSyntaxError, -1, "Bad form bounding box");
        return nullptr;
    }
    // Missing or non-numeric entries of a short box are 0.
    for (int i = 0; i < 4 && i < v->arrayGetLength(); ++i) {
        ScopedValue n;
        v->arrayGetResolved(i, &n);
        form->bbox[i] = n->isNumber() ? n->getNum() : 0;
    }
    v.get().clear();
    dict->getResolved("Matrix", &v);
    if (v->isArray()) {
        // Missing entries keep the identity's.
        for (int i = 0; i < 6 && i < v->arrayGetLength(); ++i) {
            ScopedValue n;
            v->arrayGetResolved(i, &n);
            if (n->isNumber()) form->matrix[i] = n->getNum();
        }
    }
    v.get().clear();

    dict->getResolved("Resources", &v);
    form->resources =
        tavro::MakeRef<GfxResourceScope>(xref, v->isDict() ? v->getDict() : nullptr, keyed ? &key : nullptr, formSet);
    v.get().clear();

    dict->getResolved("Group", &v);
    if (v->isDict()) {
        ScopedValue s;
        v->dictGetResolved("S", &s);
        if (s->isName("Transparency")) {
            form->transpGroup = true;
            ScopedValue csRaw;
            v->dictGetRaw("CS", &csRaw);
            if (!IsAbsent(csRaw.get())) form->groupColorSpace = GfxColorSpace::parse(&csRaw.get(), xref, 0);
            ScopedValue flag;
            v->dictGetResolved("I", &flag);
            form->isolated = flag->isBool() && flag->getBool();
            flag.get().clear();
            v->dictGetResolved("K", &flag);
            form->knockout = flag->isBool() && flag->getBool();
        }
    }
    return form;
}

// ---------------------------------------------------------------------------
// PostScript XObjects

GfxPSXObject::GfxPSXObject(const GfxPSXObject &other) : GfxXObject(other) { other.level1.copyTo(&level1); }

GfxPSXObject::~GfxPSXObject() { level1.clear(); }

tavro::RefPtr<GfxPSXObject> GfxPSXObject::parse(const PDFValue *value, const PDFValue &obj, XRefTable *xref) {
    auto ps = tavro::MakeRef<GfxPSXObject>(xref, value);
    ps->level1.initNull();
    PDFDict *dict = obj.getStream()->getDict();
    if (dict) {
        ScopedValue raw;
        dict->getRaw("Level1", &raw);
        ScopedValue resolved;
        raw->resolve(xref, &resolved);
        if (resolved->isStream()) raw->copyTo(&ps->level1);
    }
    return ps;
}
