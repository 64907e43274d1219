#include "content/GfxResourceScope.h"

#include <cstring>
#include <utility>

#include "content/GfxColorSpace.h"
#include "content/GfxExtGState.h"
#include "content/GfxPattern.h"
#include "content/GfxShading.h"
#include "content/GfxXObject.h"
#include "content/font/GfxFont.h"
#include "content/font/GfxFontTable.h"
#include "core/DocumentCaches.h"
#include "core/DynString.h"
#include "core/StrHash.h"
#include "core/XRefTable.h"
#include "document/OptContentConfig.h"

using tavro::ScopedValue;

namespace {

// Fills the table of one sub-dictionary: make(raw value) gives the object,
// or null to leave the name out.
template <class T, class Make>
void BuildTable(PDFDict *resDict, const char *key, tavro::ResourceTable<T> *table, Make make) {
    ScopedValue sub;
    resDict->getResolved(key, &sub);
    if (!sub->isDict()) return;
    PDFDict *dict = sub->getDict();
    for (int i = 0; i < dict->getLength(); ++i) {
        const PDFValue &raw = dict->getValueAt(i);
        if (tavro::RefPtr<T> object = make(&raw)) (*table)[dict->getKey(i)] = std::move(object);
    }
}

template <class T>
T *Lookup(const tavro::ResourceTable<T> &table, const char *name) {
    const auto it = table.find(name);
    return it == table.end() ? nullptr : it->second.get();
}

// Type 3 fonts keep the scope of their own Resources for their glyph
// procedures; the font code makes and drops it through these hooks.
// A Type 3 font named in its own Resources would make scopes without end:
// deeper chains get a scope without tables.
constexpr int kMaxType3ScopeNesting = 8;
thread_local int gType3ScopeDepth = 0;

GfxResourceScope *MakeType3Scope(XRefTable *xref, const PDFValue *resources) {
    PDFDict *dict = resources && resources->isDict() ? resources->getDict() : nullptr;
    if (gType3ScopeDepth >= kMaxType3ScopeNesting) dict = nullptr;
    ++gType3ScopeDepth;
    auto *scope = new GfxResourceScope(xref, dict, nullptr, nullptr);
    --gType3ScopeDepth;
    return scope;
}

void ReleaseType3Scope(GfxResourceScope *scope) {
    if (scope) scope->release();
}

const tavro::Type3ScopeHooks kType3ScopeHooks = {MakeType3Scope, ReleaseType3Scope};

const bool kType3HooksInstalled = [] {
    tavro::SetType3ScopeHooks(&kType3ScopeHooks);
    return true;
}();

}  // namespace

RefKeyedCache<GfxResourceScope> *GfxResourceScope::pageCacheOf(const XRefTable *xref) {
    return tavro::RefKeyedCacheOf<GfxResourceScope, tavro::OnEdit::Forget>(xref, tavro::DocCacheSlot::PageScopes);
}

GfxResourceScope::GfxResourceScope(XRefTable *xrefA, PDFDict *resDict, const ObjRef *ownerRef, StrHash *formSet)
    : xref(xrefA) {
    if (ownerRef) {
        owner = *ownerRef;
        hasOwnerRef = true;
    }
    (void)kType3HooksInstalled;
    if (!resDict) return;
    {
        ScopedValue fontDict;
        resDict->getResolved("Font", &fontDict);
        if (fontDict->isDict())
            fonts = std::make_unique<GfxFontTable>(xref, hasOwnerRef ? &owner : nullptr, fontDict->getDict());
    }
    BuildTable(resDict, "XObject", &xObjects,
               [this, formSet](const PDFValue *raw) { return GfxXObject::create(raw, xref, formSet); });
    BuildTable(resDict, "ColorSpace", &colorSpaces,
               [this](const PDFValue *raw) { return GfxColorSpace::parse(raw, xref, 0); });
    BuildTable(resDict, "Pattern", &patterns, [this](const PDFValue *raw) { return GfxPattern::parse(raw, xref); });
    BuildTable(resDict, "Shading", &shadings, [this](const PDFValue *raw) { return GfxShading::parse(raw, xref); });
    BuildTable(resDict, "ExtGState", &extGStates,
               [this](const PDFValue *raw) { return GfxExtGState::parse(raw, xref); });
    OptContentConfig *config = xref ? xref->getOptContentConfig() : nullptr;
    if (config) {
        BuildTable(resDict, "Properties", &properties, [config](const PDFValue *raw) {
            return tavro::RefPtr<OptContentMembership>(config->getMembership(raw));
        });
    }
}

GfxResourceScope::~GfxResourceScope() = default;

void GfxResourceScope::addRef() { RefCountAdd(&refCount, 1); }

void GfxResourceScope::release() {
    if (RefCountAdd(&refCount, -1) == 1) delete this;
}

tavro::ColorSpacePtr GfxResourceScope::lookupColorSpace(const char *name) const {
    if (!strcmp(name, "DeviceGray") || !strcmp(name, "DeviceRGB") || !strcmp(name, "DeviceCMYK")) return nullptr;
    return tavro::ColorSpacePtr::share(Lookup(colorSpaces, name));
}

GfxXObject *GfxResourceScope::findXObject(const char *name) const { return Lookup(xObjects, name); }

GfxColorSpace *GfxResourceScope::findColorSpace(const char *name) const { return Lookup(colorSpaces, name); }

GfxPattern *GfxResourceScope::findPattern(const char *name) const { return Lookup(patterns, name); }

GfxShading *GfxResourceScope::findShading(const char *name) const { return Lookup(shadings, name); }

GfxExtGState *GfxResourceScope::findExtGState(const char *name) const { return Lookup(extGStates, name); }

OptContentMembership *GfxResourceScope::findProperties(const char *name) const { return Lookup(properties, name); }
