#include "content/GfxShading.h"

#include <cstring>
#include <utility>

#include "content/GfxParseUtil.h"
#include "core/DocumentCaches.h"
#include "core/EngineError.h"
#include "core/Stream.h"
#include "core/XRefTable.h"

RefKeyedCache<GfxShading> *GfxShading::cacheOf(const XRefTable *xref) {
    return tavro::RefKeyedCacheOf<GfxShading>(xref, tavro::DocCacheSlot::Shadings);
}

using tavro::ScopedValue;

// ---------------------------------------------------------------------------
// Parsing and the shared base

tavro::ShadingPtr GfxShading::parse(const PDFValue *value, XRefTable *xref) {
    const tavro::ResourceCacheSlot<GfxShading> slot(GfxShading::cacheOf(xref), value, -1);
    if (GfxShading *hit = slot.find()) return tavro::ShadingPtr(hit);

    ScopedValue obj;
    value->resolve(xref, &obj);
    PDFDict *dict = nullptr;
    Stream *stream = nullptr;
    if (obj->isDict()) {
        dict = obj->getDict();
    } else if (obj->isStream()) {
        stream = obj->getStream();
        dict = stream->getDict();
    }
    if (!dict) return nullptr;

    ScopedValue typeValue;
    dict->getResolved("ShadingType", &typeValue);
    if (!typeValue->isInt()) {
        EmitEngineError(errSyntaxError, -1, "Invalid ShadingType in shading dictionary");
        return nullptr;
    }
    const int type = typeValue->getInt();
    tavro::ShadingPtr shading;
    switch (type) {
        case 1: shading = GfxFunctionShading::parse(dict, xref); break;
        case 2: shading = GfxAxialShading::parse(dict, xref); break;
        case 3: shading = GfxRadialShading::parse(dict, xref); break;
        case 4:
        case 5:
            if (!stream) {
                EmitEngineError(errSyntaxError, -1,
                                type == 4 ? "Invalid Type 4 shading object" : "Invalid Type 5 shading object");
                return nullptr;
            }
            shading = GfxGouraudTriangleShading::parse(type, dict, stream, xref);
            break;
        case 6:
        case 7:
            if (!stream) {
                EmitEngineError(errSyntaxError, -1,
                                type == 6 ? "Invalid Type 6 shading object" : "Invalid Type 7 shading object");
                return nullptr;
            }
            shading = GfxPatchMeshShading::parse(type, dict, stream, xref);
            break;
        default: EmitEngineError(errSyntaxError, -1, "Unknown shading type {0:d}", type); return nullptr;
    }
    slot.insert(shading.get());
    return shading;
}

GfxShading::GfxShading(int typeA) : type(typeA) { setCacheKey(ObjRef{-1, -1}); }

GfxShading::GfxShading(const GfxShading &other)
    : tavro::SharedResource(other), type(other.type), colorSpace(other.colorSpace), background(other.background),
      hasBackground(other.hasBackground), xMin(other.xMin), yMin(other.yMin), xMax(other.xMax), yMax(other.yMax),
      hasBBox(other.hasBBox), nFuncs(other.nFuncs) {
    setCacheKey(ObjRef{-1, -1});
    for (int i = 0; i < nFuncs; ++i) funcs[i] = other.funcs[i];
}

GfxShading::~GfxShading() = default;

bool GfxShading::readCommonEntries(PDFDict *dict, XRefTable *xref) {
    ScopedValue csRaw;
    dict->getRaw("ColorSpace", &csRaw);
    colorSpace = GfxColorSpace::parse(&csRaw.get(), xref, 0);
    if (!colorSpace) {
        EmitEngineError(errSyntaxError, -1, "Bad color space in shading dictionary");
        return false;
    }
    const int nComps = colorSpace->getComponentCount();

    ScopedValue bg;
    dict->getResolved("Background", &bg);
    if (bg->isArray()) {
        if (bg->arrayGetLength() == nComps) {
            hasBackground = true;
            for (int i = 0; i < nComps; ++i) {
                ScopedValue v;
                bg->arrayGetResolved(i, &v);
                background.c[i] = v->isNumber() ? tavro::DoubleToColorComp(v->getNum()) : 0;
            }
        } else {
            EmitEngineError(errSyntaxError, -1, "Bad Background in shading dictionary");
        }
    }

    ScopedValue box;
    dict->getResolved("BBox", &box);
    if (box->isArray()) {
        double b[4];
        if (tavro::ReadNumberArray(box.get(), 4, b)) {
            xMin = b[0];
            yMin = b[1];
            xMax = b[2];
            yMax = b[3];
            hasBBox = true;
        } else {
            EmitEngineError(errSyntaxError, -1, "Bad BBox in shading dictionary");
        }
    }
    return true;
}

bool GfxShading::readFunctions(PDFDict *dict, XRefTable *xref, bool required) {
    ScopedValue obj;
    dict->getResolved("Function", &obj);
    if (obj->isArray()) {
        const int n = obj->arrayGetLength();
        if (n > kMaxFunctions) {
            EmitEngineError(errSyntaxError, -1, "Invalid Function array in shading dictionary");
            return false;
        }
        for (int i = 0; i < n; ++i) {
            ScopedValue raw;
            obj->arrayGetRaw(i, &raw);
            tavro::FunctionPtr f = Function::parse(&raw.get(), xref, 0);
            if (!f) return false;
            funcs[nFuncs++] = std::move(f);
        }
        return true;
    }
    if ((obj->isNone() || obj->isNull()) && !required) return true;
    ScopedValue raw;
    dict->getRaw("Function", &raw);
    tavro::FunctionPtr f = Function::parse(&raw.get(), xref, 0);
    if (!f) return false;
    funcs[nFuncs++] = std::move(f);
    return true;
}

void GfxShading::evalFunctions(const double *in, int count, ColorValue *out) const {
    // Functions read up to 32 inputs; function i writes from position i on,
    // up to 32 outputs (the identity function reads and writes 32 whatever
    // its place).
    double inputs[Function::kMaxInputs] = {};
    for (int i = 0; i < count; ++i) inputs[i] = in[i];
    double scratch[kMaxFunctions + Function::kMaxOutputs] = {};
    for (int i = 0; i < nFuncs; ++i) funcs[i]->transform(inputs, scratch + i);
    for (int i = 0; i < kMaxColorComps; ++i) out->c[i] = tavro::DoubleToColorComp(scratch[i]);
}

// ---------------------------------------------------------------------------
// Types 1 to 3

tavro::RefPtr<GfxFunctionShading> GfxFunctionShading::parse(PDFDict *dict, XRefTable *xref) {
    auto s = tavro::MakeRef<GfxFunctionShading>();
    ScopedValue v;
    dict->getResolved("Domain", &v);
    double d[4];
    if (tavro::ReadNumberArray(v.get(), 4, d)) {
        s->x0 = d[0];
        s->x1 = d[1];
        s->y0 = d[2];
        s->y1 = d[3];
    }
    ScopedValue m;
    dict->getResolved("Matrix", &m);
    tavro::ReadNumberArray(m.get(), 6, s->matrix);
    if (!s->readFunctions(dict, xref, true) || !s->readCommonEntries(dict, xref)) return nullptr;
    return s;
}

void GfxFunctionShading::getColor(double x, double y, ColorValue *color) const {
    const double in[2] = {x, y};
    evalFunctions(in, 2, color);
}

namespace {

// Domain and Extend of the axial and radial shadings.
void ReadDomainAndExtend(PDFDict *dict, double *t0, double *t1, bool *extend0, bool *extend1) {
    ScopedValue d;
    dict->getResolved("Domain", &d);
    double dom[2];
    if (tavro::ReadNumberArray(d.get(), 2, dom)) {
        *t0 = dom[0];
        *t1 = dom[1];
    }
    ScopedValue e;
    dict->getResolved("Extend", &e);
    if (e->isArray() && e->arrayGetLength() == 2) {
        ScopedValue a, b;
        e->arrayGetResolved(0, &a);
        e->arrayGetResolved(1, &b);
        *extend0 = a->isBool() && a->getBool();
        *extend1 = b->isBool() && b->getBool();
    }
}

// Coords of exactly count numbers; false after the message.
bool ReadCoords(PDFDict *dict, int count, double *out) {
    ScopedValue c;
    dict->getResolved("Coords", &c);
    if (!c->isArray() || c->arrayGetLength() != count) {
        EmitEngineError(errSyntaxError, -1, "Missing or invalid Coords in shading dictionary");
        return false;
    }
    for (int i = 0; i < count; ++i) {
        ScopedValue v;
        c->arrayGetResolved(i, &v);
        out[i] = v->isNumber() ? v->getNum() : 0;
    }
    return true;
}

}  // namespace

tavro::RefPtr<GfxAxialShading> GfxAxialShading::parse(PDFDict *dict, XRefTable *xref) {
    double c[4];
    if (!ReadCoords(dict, 4, c)) return nullptr;
    auto s = tavro::MakeRef<GfxAxialShading>();
    s->x0 = c[0];
    s->y0 = c[1];
    s->x1 = c[2];
    s->y1 = c[3];
    ReadDomainAndExtend(dict, &s->t0, &s->t1, &s->extend0, &s->extend1);
    if (!s->readFunctions(dict, xref, true) || !s->readCommonEntries(dict, xref)) return nullptr;
    return s;
}

void GfxAxialShading::getColor(double t, ColorValue *color) const { evalFunctions(&t, 1, color); }

tavro::RefPtr<GfxRadialShading> GfxRadialShading::parse(PDFDict *dict, XRefTable *xref) {
    double c[6];
    if (!ReadCoords(dict, 6, c)) return nullptr;
    auto s = tavro::MakeRef<GfxRadialShading>();
    s->x0 = c[0];
    s->y0 = c[1];
    s->r0 = c[2];
    s->x1 = c[3];
    s->y1 = c[4];
    s->r1 = c[5];
    ReadDomainAndExtend(dict, &s->t0, &s->t1, &s->extend0, &s->extend1);
    if (!s->readFunctions(dict, xref, true) || !s->readCommonEntries(dict, xref)) return nullptr;
    return s;
}

void GfxRadialShading::getColor(double t, ColorValue *color) const { evalFunctions(&t, 1, color); }
