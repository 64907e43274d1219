#include "content/GfxPattern.h"

#include <utility>

#include "content/GfxParseUtil.h"
#include "content/GfxResourceScope.h"
#include "content/GfxShading.h"
#include "content/ResourceParseGuard.h"
#include "core/DocumentCaches.h"
#include "core/EngineError.h"
#include "core/Stream.h"
#include "core/XRefTable.h"

RefKeyedCache<GfxPattern> *GfxPattern::cacheOf(const XRefTable *xref) {
    return tavro::RefKeyedCacheOf<GfxPattern>(xref, tavro::DocCacheSlot::Patterns);
}

using tavro::ScopedValue;

tavro::PatternPtr GfxPattern::parse(const PDFValue *value, XRefTable *xref) {
    const tavro::ResourceCacheSlot<GfxPattern> slot(GfxPattern::cacheOf(xref), value, -1);
    if (GfxPattern *hit = slot.find()) return tavro::PatternPtr(hit);

    ScopedValue obj;
    value->resolve(xref, &obj);
    PDFDict *dict = nullptr;
    if (obj->isDict())
        dict = obj->getDict();
    else if (obj->isStream())
        dict = obj->getStream()->getDict();
    if (!dict) return nullptr;
    ScopedValue typeValue;
    dict->getResolved("PatternType", &typeValue);
    if (!typeValue->isInt()) return nullptr;
    tavro::PatternPtr pattern;
    if (typeValue->getInt() == 1 && obj->isStream())
        pattern = GfxTilingPattern::parse(obj.get(), xref, slot.getKey());
    else if (typeValue->getInt() == 2 && obj->isDict())
        pattern = GfxShadingPattern::parse(obj.get(), xref);
    slot.insert(pattern.get());
    return pattern;
}

void GfxPattern::addRef() { RefCountAdd(&refCount, 1); }

void GfxPattern::release() {
    if (RefCountAdd(&refCount, -1) == 1) delete this;
}

// ---------------------------------------------------------------------------
// Tiling patterns

tavro::RefPtr<GfxTilingPattern> GfxTilingPattern::parse(const PDFValue &value, XRefTable *xref, ObjRef key) {
    // The pattern's resources may hold the pattern itself.
    tavro::ResourceParseGuard guard(xref, key);
    if (!guard.isOk()) return nullptr;
    PDFDict *dict = value.getStream()->getDict();
    auto p = tavro::MakeRef<GfxTilingPattern>();

    ScopedValue v;
    dict->getResolved("PaintType", &v);
    if (v->isInt()) {
        p->paintType = v->getInt();
    } else {
        EmitEngineError(errSyntaxWarning, -1, "Invalid or missing PaintType in pattern");
    }
    v.get().clear();
    dict->getResolved("TilingType", &v);
    if (v->isInt()) {
        p->tilingType = v->getInt();
    } else {
        EmitEngineError(errSyntaxWarning, -1, "Invalid or missing TilingType in pattern");
    }
    v.get().clear();
    dict->getResolved("BBox", &v);
    if (!tavro::ReadNumberArrayOver(v.get(), 4, p->bbox))
        EmitEngineError(errSyntaxError, -1, "Invalid or missing BBox in pattern");
    v.get().clear();
    dict->getResolved("XStep", &v);
    if (v->isNumber())
        p->xStep = v->getNum();
    else
        EmitEngineError(errSyntaxError, -1, "Invalid or missing XStep in pattern");
    v.get().clear();
    dict->getResolved("YStep", &v);
    if (v->isNumber())
        p->yStep = v->getNum();
    else
        EmitEngineError(errSyntaxError, -1, "Invalid or missing YStep in pattern");
    v.get().clear();
    dict->getResolved("Resources", &v);
    if (v->isDict()) {
        p->resources = tavro::MakeRef<GfxResourceScope>(xref, v->getDict(), nullptr, nullptr);
    } else {
        EmitEngineError(errSyntaxError, -1, "Invalid or missing Resources in pattern");
        p->resources = tavro::MakeRef<GfxResourceScope>(xref, nullptr, nullptr, nullptr);
    }
    v.get().clear();
    dict->getResolved("Matrix", &v);
    tavro::ReadNumberArrayOver(v.get(), 6, p->matrix);
    value.copyTo(&p->content);
    return p;
}

GfxTilingPattern::GfxTilingPattern() : GfxPattern(1) {}

GfxTilingPattern::~GfxTilingPattern() { content.clear(); }

tavro::PatternPtr GfxTilingPattern::clone() const {
    auto p = tavro::MakeRef<GfxTilingPattern>();
    p->paintType = paintType;
    p->tilingType = tilingType;
    for (int i = 0; i < 4; ++i) p->bbox[i] = bbox[i];
    p->xStep = xStep;
    p->yStep = yStep;
    p->resources = resources;
    for (int i = 0; i < 6; ++i) p->matrix[i] = matrix[i];
    content.copyTo(&p->content);
    return p;
}

// ---------------------------------------------------------------------------
// Shading patterns

tavro::RefPtr<GfxShadingPattern> GfxShadingPattern::parse(const PDFValue &dict, XRefTable *xref) {
    ScopedValue raw;
    dict.dictGetRaw("Shading", &raw);
    tavro::ShadingPtr shading = GfxShading::parse(&raw.get(), xref);
    if (!shading) return nullptr;
    auto p = tavro::MakeRef<GfxShadingPattern>();
    p->shading = std::move(shading);
    ScopedValue m;
    dict.dictGetResolved("Matrix", &m);
    tavro::ReadNumberArrayOver(m.get(), 6, p->matrix);
    return p;
}

GfxShadingPattern::GfxShadingPattern() : GfxPattern(2) {}

GfxShadingPattern::~GfxShadingPattern() = default;

tavro::PatternPtr GfxShadingPattern::clone() const {
    auto p = tavro::MakeRef<GfxShadingPattern>();
    p->shading = shading;
    for (int i = 0; i < 6; ++i) p->matrix[i] = matrix[i];
    return p;
}
