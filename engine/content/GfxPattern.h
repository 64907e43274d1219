#pragma once
// Tiling and shading patterns, pre-parsed once per document and shared by
// reference count through the document's pattern cache.
#include <cstdint>
#include <memory>

#include "core/PDFValue.h"
#include "core/RefKeyedCache.h"

class GfxResourceScope;
class GfxShading;
class XRefTable;

class GfxPattern {
public:
    // Bytes a pattern counts for in the pattern cache.
    static constexpr int64_t kCacheSize = 128;

    // The pattern that value (as stored, unresolved) describes, with one
    // reference for the caller; null when there is none.
    static GfxPattern *parse(const PDFValue *value, XRefTable *xref);

    virtual ~GfxPattern() = default;
    GfxPattern(const GfxPattern &) = delete;
    GfxPattern &operator=(const GfxPattern &) = delete;

    // An equal pattern with one reference of its own and no cache key.
    virtual GfxPattern *clone() const = 0;

    // 1 tiling, 2 shading.
    int getType() const { return type; }
    ObjRef getCacheKey() const { return cacheKey; }
    void setCacheKey(ObjRef key) { cacheKey = key; }
    int64_t getCacheSize() const { return kCacheSize; }

    // Reference counting under the process-wide reference-count lock; the
    // last release deletes the pattern.
    void addRef();
    void release();
    int32_t getRefCount() const { return refCount; }

protected:
    explicit GfxPattern(int typeA) : type(typeA) {}

private:
    int32_t refCount = 1;
    int type;
    ObjRef cacheKey{-1, -1};
};

class GfxTilingPattern : public GfxPattern {
public:
    // value is the resolved pattern stream, key its cache key.
    static GfxTilingPattern *parse(const PDFValue &value, XRefTable *xref, ObjRef key);
    ~GfxTilingPattern() override;
    GfxPattern *clone() const override;

    int getPaintType() const { return paintType; }
    int getTilingType() const { return tilingType; }
    const double *getBBox() const { return bbox; }
    double getXStep() const { return xStep; }
    double getYStep() const { return yStep; }
    GfxResourceScope *getResourceScope() const { return resources; }
    const double *getMatrix() const { return matrix; }
    // The pattern's content stream.
    const PDFValue *getContentStream() const { return &content; }

private:
    GfxTilingPattern() : GfxPattern(1) {}

    int paintType = 1;
    int tilingType = 1;
    double bbox[4] = {0, 0, 1, 1};
    double xStep = 1, yStep = 1;
    GfxResourceScope *resources = nullptr;
    double matrix[6] = {1, 0, 0, 1, 0, 0};
    PDFValue content;
};

class GfxShadingPattern : public GfxPattern {
public:
    // dict is the resolved pattern dictionary.
    static GfxShadingPattern *parse(const PDFValue &dict, XRefTable *xref);
    ~GfxShadingPattern() override;
    GfxPattern *clone() const override;

    GfxShading *getShading() const { return shading; }
    const double *getMatrix() const { return matrix; }

private:
    GfxShadingPattern() : GfxPattern(2) {}

    GfxShading *shading = nullptr;
    double matrix[6] = {1, 0, 0, 1, 0, 0};
};

namespace tavro {
using PatternPtr = RefPtr<GfxPattern>;
}  // namespace tavro
