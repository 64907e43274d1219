#pragma once
// The pre-parsed form of one resource dictionary (of a page, a form, a
// tiling pattern or a Type 3 font): every entry of its XObject, ColorSpace,
// Pattern, Shading, ExtGState and Properties sub-dictionaries is turned into
// the engine's shared object once, so content operators look resources up by
// name in small tables. Immutable after construction; shared by reference
// count between pages, forms and interpreters.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "core/PDFValue.h"
#include "core/RefPtr.h"

class GfxColorSpace;
class GfxExtGState;
class GfxFontTable;
class GfxPattern;
class GfxShading;
class GfxXObject;
class OptContentMembership;
class PDFDict;
class StrHash;
class XRefTable;
template <class T>
class RefKeyedCache;

namespace tavro {
using ColorSpacePtr = RefPtr<GfxColorSpace>;

struct ResourceNameHash {
    using is_transparent = void;
    size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
};

// The objects of one sub-dictionary by resource name, each held by one
// reference (a name given twice keeps its last object).
template <class T>
using ResourceTable = std::unordered_map<std::string, RefPtr<T>, ResourceNameHash, std::equal_to<>>;
}  // namespace tavro

class GfxResourceScope {
public:
    // Bytes a page's scope counts for in the page-scope cache: the scope
    // and its name tables.
    static constexpr int64_t kCacheSize = 512;
    // The scopes of the last 64 pages drawn: a scope holds every resource
    // of its page alive (fonts, shadings and their functions, XObjects)
    // past their own caches' limits, so pages kept their scopes for the
    // document's life grew by kilobytes each; the pages around the view,
    // their thumbnails and the pages workers draw ahead fit in 64, and a
    // page drawn again after its scope went builds it from those caches.
    static constexpr int32_t kCacheByteLimit = 64 * 512;
    // The document's cache of page scopes, keyed by the page object (an
    // edit of it drops the entry); null without a table.
    static RefKeyedCache<GfxResourceScope> *pageCacheOf(const XRefTable *xref);

    // resDict may be null (then every table is absent). ownerRef, when
    // given, is the object of the page or form whose resources these are;
    // formSet (the forms being parsed along the current chain, or null) is
    // handed on to every XObject entry.
    GfxResourceScope(XRefTable *xref, PDFDict *resDict, const ObjRef *ownerRef, StrHash *formSet);
    GfxResourceScope(const GfxResourceScope &) = delete;
    GfxResourceScope &operator=(const GfxResourceScope &) = delete;

    void addRef();
    // Drops one reference; destroys the scope at 0.
    void release();
    int32_t getRefCount() const { return refCount; }

    // The colour space of that name, or null; always null for the device
    // space names.
    tavro::ColorSpacePtr lookupColorSpace(const char *name) const;

    // The objects of this scope by resource name, without a reference for
    // the caller (the scope keeps its own); null when absent.
    GfxXObject *findXObject(const char *name) const;
    GfxColorSpace *findColorSpace(const char *name) const;
    GfxPattern *findPattern(const char *name) const;
    GfxShading *findShading(const char *name) const;
    GfxExtGState *findExtGState(const char *name) const;
    OptContentMembership *findProperties(const char *name) const;

    // The font table (built by the font code; null until then).
    GfxFontTable *getFonts() const { return fonts.get(); }
    XRefTable *getXRef() const { return xref; }
    bool hasOwner() const { return hasOwnerRef; }
    ObjRef getOwner() const { return owner; }
    ObjRef getCacheKey() const { return owner; }
    int64_t getCacheSize() const { return kCacheSize; }

private:
    ~GfxResourceScope();

    int32_t refCount = 1;
    // Destroyed from the bottom up: the fonts go first, as they always have.
    tavro::ResourceTable<OptContentMembership> properties;
    tavro::ResourceTable<GfxExtGState> extGStates;
    tavro::ResourceTable<GfxShading> shadings;
    tavro::ResourceTable<GfxPattern> patterns;
    tavro::ResourceTable<GfxColorSpace> colorSpaces;
    tavro::ResourceTable<GfxXObject> xObjects;
    std::unique_ptr<GfxFontTable> fonts;
    XRefTable *xref;
    ObjRef owner{0, 0};
    bool hasOwnerRef = false;
};

namespace tavro {

using ResourceScopePtr = RefPtr<GfxResourceScope>;

}  // namespace tavro
