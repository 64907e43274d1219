#include "content/GfxExtGState.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "content/GfxParseUtil.h"
#include "content/GfxXObject.h"
#include "content/ResourceParseGuard.h"
#include "core/DocumentCaches.h"
#include "core/EngineError.h"
#include "core/Memory.h"
#include "core/Stream.h"
#include "core/XRefTable.h"

RefKeyedCache<GfxExtGState> *GfxExtGState::cacheOf(const XRefTable *xref) {
    return tavro::RefKeyedCacheOf<GfxExtGState>(xref, tavro::DocCacheSlot::ExtGStates);
}

using tavro::ScopedValue;

namespace {

struct BlendModeName {
    const char *name;
    int mode;
};

const BlendModeName kBlendModes[] = {
    {"Normal", blendNormal},         {"Compatible", blendNormal},
    {"Multiply", blendMultiply},     {"Screen", blendScreen},
    {"Overlay", blendOverlay},       {"Darken", blendDarken},
    {"Lighten", blendLighten},       {"ColorDodge", blendColorDodge},
    {"ColorBurn", blendColorBurn},   {"HardLight", blendHardLight},
    {"SoftLight", blendSoftLight},   {"Difference", blendDifference},
    {"Exclusion", blendExclusion},   {"Hue", blendHue},
    {"Saturation", blendSaturation}, {"Color", blendColor},
    {"Luminosity", blendLuminosity},
};

double Unit(double x) { return x > 1 ? 1 : x > 0 ? x : 0; }

bool IsIdentityName(const PDFValue &v) { return v.isName("Default") || v.isName("Identity"); }

}  // namespace

int GfxExtGState::lookupBlendMode(const char *name) {
    for (const BlendModeName &b : kBlendModes) {
        if (!strcmp(b.name, name)) return b.mode;
    }
    return -1;
}

GfxExtGState::GfxExtGState() {
    setCacheKey(ObjRef{-1, -1});
    fontRef.initNull();
}

GfxExtGState::~GfxExtGState() {
    free(dashArray);
    fontRef.clear();
}

tavro::ExtGStatePtr GfxExtGState::parse(const PDFValue *value, XRefTable *xref) {
    const tavro::ResourceCacheSlot<GfxExtGState> slot(GfxExtGState::cacheOf(xref), value, -1);
    if (GfxExtGState *hit = slot.find()) return tavro::ExtGStatePtr(hit);
    // A soft mask's group can hold this state in its resources.
    tavro::ResourceParseGuard guard(xref, slot.getKey());
    if (!guard.isOk()) return nullptr;
    ScopedValue obj;
    value->resolve(xref, &obj);
    if (!obj->isDict()) return nullptr;
    PDFDict *dict = obj->getDict();
    auto s = tavro::MakeRef<GfxExtGState>();

    ScopedValue v;
    dict->getResolved("LW", &v);
    if (v->isNumber()) {
        s->lineWidth = v->getNum();
        s->entries |= egsLineWidth;
    }
    v.get().clear();
    dict->getResolved("LC", &v);
    if (v->isInt()) {
        s->lineCap = v->getInt();
        s->entries |= egsLineCap;
    }
    v.get().clear();
    dict->getResolved("LJ", &v);
    if (v->isInt()) {
        s->lineJoin = v->getInt();
        s->entries |= egsLineJoin;
    }
    v.get().clear();
    dict->getResolved("ML", &v);
    if (v->isNumber()) {
        s->miterLimit = v->getNum();
        s->entries |= egsMiterLimit;
    }
    v.get().clear();
    dict->getResolved("D", &v);
    if (v->isArray() && v->arrayGetLength() == 2) {
        ScopedValue dashes, phase;
        v->arrayGetResolved(0, &dashes);
        v->arrayGetResolved(1, &phase);
        if (dashes->isArray() && dashes->arrayGetLength() > 0 && phase->isNumber()) {
            const int n = dashes->arrayGetLength();
            // The array exists in the file, so its length is bounded by it.
            s->dashArray = static_cast<double *>(AllocArray(n, sizeof(double)));
            for (int i = 0; i < n; ++i) {
                ScopedValue d;
                dashes->arrayGetResolved(i, &d);
                s->dashArray[i] = d->isNumber() ? d->getNum() : 0;
            }
            s->dashCount = n;
            s->dashPhase = phase->getNum();
            s->entries |= egsDash;
        }
    }
    v.get().clear();
    dict->getResolved("FL", &v);
    if (v->isNumber()) {
        s->flatness = tavro::TruncToInt(v->getNum());
        s->entries |= egsFlatness;
    }
    v.get().clear();
    dict->getResolved("Font", &v);
    if (v->isArray() && v->arrayGetLength() == 2) {
        ScopedValue ref, size;
        v->arrayGetRaw(0, &ref);
        v->arrayGetResolved(1, &size);
        if (ref->isRef() && size->isNumber()) {
            ref->copyTo(&s->fontRef);
            s->fontSize = size->getNum();
            s->entries |= egsFont;
        }
    }
    v.get().clear();
    dict->getResolved("BM", &v);
    if (v->isName()) {
        const int mode = lookupBlendMode(v->getName());
        if (mode >= 0) {
            s->blendMode = mode;
            s->entries |= egsBlendMode;
        }
    } else if (v->isArray()) {
        for (int i = 0; i < v->arrayGetLength(); ++i) {
            ScopedValue name;
            v->arrayGetResolved(i, &name);
            if (!name->isName()) break;
            const int mode = lookupBlendMode(name->getName());
            if (mode >= 0) {
                s->blendMode = mode;
                s->entries |= egsBlendMode;
                break;
            }
        }
    }
    v.get().clear();
    dict->getResolved("ca", &v);
    if (v->isNumber()) {
        s->fillOpacity = Unit(v->getNum());
        s->entries |= egsFillOpacity;
    }
    v.get().clear();
    dict->getResolved("CA", &v);
    if (v->isNumber()) {
        s->strokeOpacity = Unit(v->getNum());
        s->entries |= egsStrokeOpacity;
    }
    v.get().clear();
    dict->getResolved("op", &v);
    const bool hasFillOverprint = v->isBool();
    if (hasFillOverprint) {
        s->fillOverprint = v->getBool();
        s->entries |= egsFillOverprint;
    }
    v.get().clear();
    dict->getResolved("OP", &v);
    if (v->isBool()) {
        s->strokeOverprint = v->getBool();
        s->entries |= egsStrokeOverprint;
        if (!hasFillOverprint) {
            s->fillOverprint = v->getBool();
            s->entries |= egsFillOverprint;
        }
    }
    v.get().clear();
    dict->getResolved("OPM", &v);
    if (v->isInt()) {
        s->overprintMode = v->getInt();
        s->entries |= egsOverprintMode;
    }
    v.get().clear();
    dict->getResolved("SA", &v);
    if (v->isBool()) {
        s->strokeAdjust = v->getBool();
        s->entries |= egsStrokeAdjust;
    }
    s->readTransfer(dict, xref);
    s->readSoftMask(dict, xref);

    slot.insert(s.get());
    return s;
}

void GfxExtGState::readTransfer(PDFDict *dict, XRefTable *xref) {
    const char *key = "TR2";
    ScopedValue v;
    dict->getResolved(key, &v);
    if (v->isNone() || v->isNull()) {
        key = "TR";
        v.get().clear();
        dict->getResolved(key, &v);
    }
    if (IsIdentityName(v.get())) {
        entries |= egsTransfer;
    } else if (v->isName() || v->isDict() || v->isStream()) {
        ScopedValue raw;
        dict->getRaw(key, &raw);
        transfer[0] = Function::parse(&raw.get(), xref, 0);
        if (transfer[0]) entries |= egsTransfer;
    } else if (v->isArray() && v->arrayGetLength() == 4) {
        bool ok = true;
        for (int i = 0; i < 4 && ok; ++i) {
            ScopedValue raw;
            v->arrayGetRaw(i, &raw);
            transfer[i] = Function::parse(&raw.get(), xref, 0);
            ok = transfer[i] != nullptr;
        }
        if (ok) {
            entries |= egsTransfer;
        } else {
            for (tavro::FunctionPtr &f : transfer) f.reset();
        }
    }
}

void GfxExtGState::readSoftMask(PDFDict *dict, XRefTable *xref) {
    ScopedValue v;
    dict->getResolved("SMask", &v);
    if (v->isNone() || v->isNull()) return;
    entries |= egsSoftMask;
    if (v->isName("None")) {
        softMaskNone = true;
        return;
    }
    if (!v->isDict()) {
        EmitEngineError(errSyntaxError, -1, "Invalid soft mask in ExtGState");
        return;
    }
    PDFDict *mask = v->getDict();
    ScopedValue s;
    mask->getResolved("S", &s);
    softMaskAlpha = s->isName("Alpha");

    ScopedValue tr;
    mask->getResolved("TR", &tr);
    if (!tr->isNone() && !tr->isNull() && !IsIdentityName(tr.get())) {
        ScopedValue raw;
        mask->getRaw("TR", &raw);
        tavro::FunctionPtr f = Function::parse(&raw.get(), xref, 0);
        if (f && f->getInputCount() == 1 && f->getOutputCount() == 1) {
            softMaskTransfer = std::move(f);
        } else {
            EmitEngineError(errSyntaxError, -1, "Invalid transfer function in soft mask in ExtGState");
        }
    }

    ScopedValue bc;
    mask->getResolved("BC", &bc);
    if (bc->isArray()) {
        softMaskHasBackdrop = true;
        softMaskBackdropCount = std::min(bc->arrayGetLength(), kMaxColorComps);
        for (int i = 0; i < bc->arrayGetLength() && i < kMaxColorComps; ++i) {
            ScopedValue c;
            bc->arrayGetResolved(i, &c);
            if (c->isNumber()) softMaskBackdrop.c[i] = tavro::DoubleToColorComp(c->getNum());
        }
    }

    ScopedValue gRaw;
    mask->getRaw("G", &gRaw);
    tavro::XObjectPtr group(GfxXObject::create(&gRaw.get(), xref, nullptr));
    if (!group || group->getKind() != xobjForm || !static_cast<GfxFormXObject *>(group.get())->isTransparencyGroup()) {
        EmitEngineError(errSyntaxError, -1, "Invalid soft mask in ExtGState - missing group");
        return;
    }
    softMaskGroup.reset(static_cast<GfxFormXObject *>(group.release()));
    if (!softMaskHasBackdrop) {
        if (GfxColorSpace *cs = softMaskGroup->getGroupColorSpace()) cs->getDefaultColor(&softMaskBackdrop);
    }
}
