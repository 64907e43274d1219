#include "content/GfxResourceScope.h"

#include <cstring>

#include "content/GfxColorSpace.h"
#include "content/GfxExtGState.h"
#include "content/font/GfxFont.h"
#include "content/font/GfxFontTable.h"
#include "content/GfxPattern.h"
#include "content/GfxShading.h"
#include "content/GfxXObject.h"
#include "core/DynString.h"
#include "core/StrHash.h"
#include "core/XRefTable.h"
#include "document/OptContentConfig.h"

using tavro::ScopedValue;

namespace {

constexpr int kTableBuckets = 7;

// Builds the table of one sub-dictionary: make(raw value) gives an object
// with one reference or null (left out). Null when the sub-dictionary is
// absent or empty.
template <class Make>
StrHash *BuildTable(PDFDict *resDict, const char *key, Make make) {
    ScopedValue sub;
    resDict->getResolved(key, &sub);
    if (!sub->isDict() || sub->getDict()->getLength() == 0) return nullptr;
    PDFDict *dict = sub->getDict();
    auto *table = new StrHash(true, kTableBuckets);
    for (int i = 0; i < dict->getLength(); ++i) {
        const PDFValue &raw = dict->getValueAt(i);
        if (void *object = make(&raw)) table->add(DynString::fromCStr(dict->getKey(i)), object);
    }
    return table;
}

// Releases every value of a table with release, then frees the table.
void FreeTable(StrHash *table, void (*release)(void *)) {
    if (!table) return;
    StrHashIter *iter = nullptr;
    DynString *key;
    void *value;
    table->startIteration(&iter);
    while (table->nextEntry(&iter, &key, &value)) release(value);
    delete table;
}

void *Lookup(const StrHash *table, const char *name) { return table ? table->lookupCStr(name) : nullptr; }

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
        if (fontDict->isDict()) fonts = new GfxFontTable(xref, hasOwnerRef ? &owner : nullptr, fontDict->getDict());
    }
    xObjects = BuildTable(resDict, "XObject", [this, formSet](const PDFValue *raw) -> void * {
        return GfxXObject::create(raw, xref, formSet);
    });
    colorSpaces = BuildTable(resDict, "ColorSpace",
                             [this](const PDFValue *raw) -> void * { return GfxColorSpace::parse(raw, xref, 0); });
    patterns =
        BuildTable(resDict, "Pattern", [this](const PDFValue *raw) -> void * { return GfxPattern::parse(raw, xref); });
    shadings =
        BuildTable(resDict, "Shading", [this](const PDFValue *raw) -> void * { return GfxShading::parse(raw, xref); });
    extGStates = BuildTable(resDict, "ExtGState",
                            [this](const PDFValue *raw) -> void * { return GfxExtGState::parse(raw, xref); });
    OptContentConfig *config = xref ? xref->getOptContentConfig() : nullptr;
    if (config) {
        properties = BuildTable(resDict, "Properties",
                                [config](const PDFValue *raw) -> void * { return config->getMembership(raw); });
    }
}

GfxResourceScope::~GfxResourceScope() {
    delete fonts;
    FreeTable(xObjects, [](void *v) { Function::Release(static_cast<GfxXObject *>(v)); });
    FreeTable(colorSpaces, [](void *v) { static_cast<GfxColorSpace *>(v)->release(); });
    FreeTable(patterns, [](void *v) { static_cast<GfxPattern *>(v)->release(); });
    FreeTable(shadings, [](void *v) { Function::Release(static_cast<GfxShading *>(v)); });
    FreeTable(extGStates, [](void *v) { Function::Release(static_cast<GfxExtGState *>(v)); });
    FreeTable(properties, [](void *v) { static_cast<OptContentMembership *>(v)->release(); });
}

void GfxResourceScope::addRef() { RefCountAdd(&refCount, 1); }

void GfxResourceScope::release() {
    if (RefCountAdd(&refCount, -1) == 1) delete this;
}

GfxColorSpace *GfxResourceScope::lookupColorSpace(const char *name) const {
    if (!strcmp(name, "DeviceGray") || !strcmp(name, "DeviceRGB") || !strcmp(name, "DeviceCMYK")) return nullptr;
    auto *space = static_cast<GfxColorSpace *>(Lookup(colorSpaces, name));
    if (space) space->addRef();
    return space;
}

GfxXObject *GfxResourceScope::findXObject(const char *name) const {
    return static_cast<GfxXObject *>(Lookup(xObjects, name));
}

GfxColorSpace *GfxResourceScope::findColorSpace(const char *name) const {
    return static_cast<GfxColorSpace *>(Lookup(colorSpaces, name));
}

GfxPattern *GfxResourceScope::findPattern(const char *name) const {
    return static_cast<GfxPattern *>(Lookup(patterns, name));
}

GfxShading *GfxResourceScope::findShading(const char *name) const {
    return static_cast<GfxShading *>(Lookup(shadings, name));
}

GfxExtGState *GfxResourceScope::findExtGState(const char *name) const {
    return static_cast<GfxExtGState *>(Lookup(extGStates, name));
}

OptContentMembership *GfxResourceScope::findProperties(const char *name) const {
    return static_cast<OptContentMembership *>(Lookup(properties, name));
}
