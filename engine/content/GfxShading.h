#pragma once
// Shadings, pre-parsed once per document into immutable objects shared by
// reference count (Function::AddRef / Function::Release). Mesh shadings
// (types 4 to 7) decode their whole vertex or patch stream at parse time,
// so painting never reads the stream again.
#include <cstdint>
#include <memory>
#include <vector>

#include "content/Function.h"
#include "content/GfxColorSpace.h"

class GfxShading;
class XRefTable;

namespace tavro {
// Holds one reference to a shading and gives it back at scope end.
using ShadingPtr = RefPtr<GfxShading>;
}  // namespace tavro

namespace tavro {}  // namespace tavro

struct ShadingVertex {
    double x, y;
    ColorValue color;
};

// A tensor-product patch: the control point p(i, j) is (x[i][j], y[i][j])
// in the standard's numbering; the corner colours are color[0][0] = c00,
// color[0][1] = c03, color[1][1] = c33 and color[1][0] = c30.
struct ShadingPatch {
    double x[4][4];
    double y[4][4];
    ColorValue color[2][2];
};

class GfxShading : public tavro::SharedResource {
public:
    static constexpr int kMaxFunctions = 32;
    // Bytes a shading counts for in the shading cache (its base object).
    static constexpr int64_t kCacheSize = 256;
    // About 490 shadings: every shading of the pages around the view, even
    // on pages made of many gradients, well before a long document's pages
    // each with their own shading add up.
    static constexpr int32_t kCacheByteLimit = 128 * 1024;
    // The document's shading cache (kCacheByteLimit); null without a table.
    static RefKeyedCache<GfxShading> *cacheOf(const XRefTable *xref);

    // The shading that value (as stored, unresolved) describes; null after
    // reporting why.
    static tavro::ShadingPtr parse(const PDFValue *value, XRefTable *xref);

    ~GfxShading() override;
    GfxShading &operator=(const GfxShading &) = delete;

    // An equal shading of its own, in no cache.
    virtual tavro::ShadingPtr clone() const = 0;

    int getType() const { return type; }
    GfxColorSpace *getColorSpace() const { return colorSpace.get(); }
    const ColorValue *getBackground() const { return &background; }
    bool getHasBackground() const { return hasBackground; }
    void getBBox(double *xMinA, double *yMinA, double *xMaxA, double *yMaxA) const {
        *xMinA = xMin;
        *yMinA = yMin;
        *xMaxA = xMax;
        *yMaxA = yMax;
    }
    bool getHasBBox() const { return hasBBox; }
    int getFunctionCount() const { return nFuncs; }
    Function *getFunction(int i) const { return funcs[i].get(); }

protected:
    explicit GfxShading(int type);
    GfxShading(const GfxShading &other);

    // Reads ColorSpace, Background and BBox; false when the shading fails.
    bool readCommonEntries(PDFDict *dict, XRefTable *xref);
    // Reads Function: false when the shading fails. required: a missing
    // function fails too.
    bool readFunctions(PDFDict *dict, XRefTable *xref, bool required);
    // Evaluates function i on the count inputs, writing at position i of a
    // zeroed scratch array, and gives all 32 components in fixed point.
    void evalFunctions(const double *in, int count, ColorValue *out) const;

    int type;
    tavro::ColorSpacePtr colorSpace;
    ColorValue background = {};
    bool hasBackground = false;
    double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    bool hasBBox = false;
    int nFuncs = 0;
    tavro::FunctionPtr funcs[kMaxFunctions];
};

template <>
struct RefKeyedCacheTraits<GfxShading> {
    static ObjRef getKey(const GfxShading *s) { return s->getCacheKey(); }
    static int64_t getSize(const GfxShading *) { return GfxShading::kCacheSize; }
};

class GfxFunctionShading : public GfxShading {
public:
    static tavro::RefPtr<GfxFunctionShading> parse(PDFDict *dict, XRefTable *xref);
    tavro::ShadingPtr clone() const override { return tavro::MakeRef<GfxFunctionShading>(*this); }

    void getColor(double x, double y, ColorValue *color) const;
    double getDomainX0() const { return x0; }
    double getDomainX1() const { return x1; }
    double getDomainY0() const { return y0; }
    double getDomainY1() const { return y1; }
    const double *getMatrix() const { return matrix; }

private:
    template <class T, class... Args>
    friend tavro::RefPtr<T> tavro::MakeRef(Args &&...args);
    GfxFunctionShading() : GfxShading(1) {}

    double x0 = 0, x1 = 1, y0 = 0, y1 = 1;
    double matrix[6] = {1, 0, 0, 1, 0, 0};
};

class GfxAxialShading : public GfxShading {
public:
    static tavro::RefPtr<GfxAxialShading> parse(PDFDict *dict, XRefTable *xref);
    tavro::ShadingPtr clone() const override { return tavro::MakeRef<GfxAxialShading>(*this); }

    void getColor(double t, ColorValue *color) const;
    void getCoords(double *x0A, double *y0A, double *x1A, double *y1A) const {
        *x0A = x0;
        *y0A = y0;
        *x1A = x1;
        *y1A = y1;
    }
    double getDomain0() const { return t0; }
    double getDomain1() const { return t1; }
    bool getExtend0() const { return extend0; }
    bool getExtend1() const { return extend1; }

private:
    template <class T, class... Args>
    friend tavro::RefPtr<T> tavro::MakeRef(Args &&...args);
    GfxAxialShading() : GfxShading(2) {}

    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    double t0 = 0, t1 = 1;
    bool extend0 = false, extend1 = false;
};

class GfxRadialShading : public GfxShading {
public:
    static tavro::RefPtr<GfxRadialShading> parse(PDFDict *dict, XRefTable *xref);
    tavro::ShadingPtr clone() const override { return tavro::MakeRef<GfxRadialShading>(*this); }

    void getColor(double t, ColorValue *color) const;
    void getCoords(double *x0A, double *y0A, double *r0A, double *x1A, double *y1A, double *r1A) const {
        *x0A = x0;
        *y0A = y0;
        *r0A = r0;
        *x1A = x1;
        *y1A = y1;
        *r1A = r1;
    }
    double getDomain0() const { return t0; }
    double getDomain1() const { return t1; }
    bool getExtend0() const { return extend0; }
    bool getExtend1() const { return extend1; }

private:
    template <class T, class... Args>
    friend tavro::RefPtr<T> tavro::MakeRef(Args &&...args);
    GfxRadialShading() : GfxShading(3) {}

    double x0 = 0, y0 = 0, r0 = 0, x1 = 0, y1 = 0, r1 = 0;
    double t0 = 0, t1 = 1;
    bool extend0 = false, extend1 = false;
};

class GfxGouraudTriangleShading : public GfxShading {
public:
    // stream is the resolved shading stream, dict its dictionary.
    static tavro::RefPtr<GfxGouraudTriangleShading> parse(int type, PDFDict *dict, Stream *stream, XRefTable *xref);
    tavro::ShadingPtr clone() const override { return tavro::MakeRef<GfxGouraudTriangleShading>(*this); }

    int getVertexCount() const { return int(vertices.size()); }
    const ShadingVertex &getVertex(int i) const { return vertices[size_t(i)]; }
    int getTriangleCount() const { return int(triangles.size()); }
    const int32_t *getTriangleIndexes(int i) const { return triangles[size_t(i)].v; }
    // The colour of parametric value t (component 0 of a vertex colour when
    // the shading has functions).
    void getParameterizedColor(double t, ColorValue *color) const;
    // The three corners of triangle i with their colours, functions applied.
    void getTriangle(int i, double *x0, double *y0, ColorValue *color0, double *x1, double *y1, ColorValue *color1,
                     double *x2, double *y2, ColorValue *color2) const;

private:
    template <class T, class... Args>
    friend tavro::RefPtr<T> tavro::MakeRef(Args &&...args);
    struct Triangle {
        int32_t v[3];
    };

    explicit GfxGouraudTriangleShading(int typeA) : GfxShading(typeA) {}
    void vertexColor(const ShadingVertex &v, ColorValue *color) const;

    std::vector<ShadingVertex> vertices;
    std::vector<Triangle> triangles;
};

class GfxPatchMeshShading : public GfxShading {
public:
    static tavro::RefPtr<GfxPatchMeshShading> parse(int type, PDFDict *dict, Stream *stream, XRefTable *xref);
    tavro::ShadingPtr clone() const override { return tavro::MakeRef<GfxPatchMeshShading>(*this); }

    int getPatchCount() const { return int(patches.size()); }
    const ShadingPatch *getPatch(int i) const { return &patches[size_t(i)]; }
    // The colour of parametric value t (component 0 of a corner colour when
    // the shading has functions).
    void getParameterizedColor(double t, ColorValue *color) const;

private:
    template <class T, class... Args>
    friend tavro::RefPtr<T> tavro::MakeRef(Args &&...args);
    explicit GfxPatchMeshShading(int typeA) : GfxShading(typeA) {}

    std::vector<ShadingPatch> patches;
};

namespace tavro {

// Largest decoded mesh (vertex, triangle and patch arrays together) read from
// a shading stream: a small compressed stream can expand to far more.
constexpr int64_t kMaxShadingMeshBytes = int64_t(1) << 25;

}  // namespace tavro
