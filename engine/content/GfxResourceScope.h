#pragma once
// The pre-parsed form of one resource dictionary (of a page, a form, a
// tiling pattern or a Type 3 font): every entry of its XObject, ColorSpace,
// Pattern, Shading, ExtGState and Properties sub-dictionaries is turned into
// the engine's shared object once, so content operators look resources up by
// name in small tables. Immutable after construction; shared by reference
// count between pages, forms and interpreters.
#include <cstdint>
#include <memory>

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

class GfxResourceScope {
public:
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

    // The colour space of that name with one more reference, or null;
    // always null for the device space names.
    GfxColorSpace *lookupColorSpace(const char *name) const;

    // The objects of this scope by resource name, without a reference for
    // the caller (the scope keeps its own); null when absent.
    GfxXObject *findXObject(const char *name) const;
    GfxColorSpace *findColorSpace(const char *name) const;
    GfxPattern *findPattern(const char *name) const;
    GfxShading *findShading(const char *name) const;
    GfxExtGState *findExtGState(const char *name) const;
    OptContentMembership *findProperties(const char *name) const;

    // The font table (built by the font code; null until then).
    GfxFontTable *getFonts() const { return fonts; }
    XRefTable *getXRef() const { return xref; }
    bool hasOwner() const { return hasOwnerRef; }
    ObjRef getOwner() const { return owner; }

private:
    ~GfxResourceScope();

    int32_t refCount = 1;
    GfxFontTable *fonts = nullptr;
    StrHash *xObjects = nullptr;
    StrHash *colorSpaces = nullptr;
    StrHash *patterns = nullptr;
    StrHash *shadings = nullptr;
    StrHash *extGStates = nullptr;
    StrHash *properties = nullptr;
    XRefTable *xref;
    ObjRef owner{0, 0};
    bool hasOwnerRef = false;
};

namespace tavro {

using ResourceScopePtr = RefPtr<GfxResourceScope>;

}  // namespace tavro
