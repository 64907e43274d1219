#pragma once
// Tiling and shading patterns, pre-parsed once per document and shared by
// reference count through the document's pattern cache.
#include <cstdint>
#include <memory>

#include "core/PDFValue.h"
#include "core/RefKeyedCache.h"
#include "core/RefPtr.h"

class GfxPattern;
class GfxResourceScope;
class GfxShading;
class XRefTable;

namespace tavro {
using PatternPtr = RefPtr<GfxPattern>;
}  // namespace tavro

class GfxPattern {
public:
    // Bytes a pattern counts for in the pattern cache.
    static constexpr int64_t kCacheSize = 128;
    // About 460 patterns: every pattern of the pages around the view.
    static constexpr int32_t kCacheByteLimit = 64 * 1024;
    // The document's pattern cache (kCacheByteLimit); null without a table.
    static RefKeyedCache<GfxPattern> *cacheOf(const XRefTable *xref);

    // The pattern that value (as stored, unresolved) describes; null when
    // there is none.
    static tavro::PatternPtr parse(const PDFValue *value, XRefTable *xref);

    virtual ~GfxPattern() = default;
    GfxPattern(const GfxPattern &) = delete;
    GfxPattern &operator=(const GfxPattern &) = delete;

    // An equal pattern of its own, with no cache key.
    virtual tavro::PatternPtr clone() const = 0;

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
    static tavro::RefPtr<GfxTilingPattern> parse(const PDFValue &value, XRefTable *xref, ObjRef key);
    ~GfxTilingPattern() override;
    tavro::PatternPtr clone() const override;

    int getPaintType() const { return paintType; }
    int getTilingType() const { return tilingType; }
    const double *getBBox() const { return bbox; }
    double getXStep() const { return xStep; }
    double getYStep() const { return yStep; }
    GfxResourceScope *getResourceScope() const { return resources.get(); }
    const double *getMatrix() const { return matrix; }
    // The pattern's content stream.
    const PDFValue *getContentStream() const { return &content; }

private:
    template <class T, class... Args>
    friend tavro::RefPtr<T> tavro::MakeRef(Args &&...args);
    GfxTilingPattern();

    int paintType = 1;
    int tilingType = 1;
    double bbox[4] = {0, 0, 1, 1};
    double xStep = 1, yStep = 1;
    tavro::RefPtr<GfxResourceScope> resources;
    double matrix[6] = {1, 0, 0, 1, 0, 0};
    PDFValue content;
};

class GfxShadingPattern : public GfxPattern {
public:
    // dict is the resolved pattern dictionary.
    static tavro::RefPtr<GfxShadingPattern> parse(const PDFValue &dict, XRefTable *xref);
    ~GfxShadingPattern() override;
    tavro::PatternPtr clone() const override;

    GfxShading *getShading() const { return shading.get(); }
    const double *getMatrix() const { return matrix; }

private:
    template <class T, class... Args>
    friend tavro::RefPtr<T> tavro::MakeRef(Args &&...args);
    GfxShadingPattern();

    tavro::RefPtr<GfxShading> shading;
    double matrix[6] = {1, 0, 0, 1, 0, 0};
};
