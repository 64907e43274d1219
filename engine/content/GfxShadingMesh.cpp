// The mesh shadings (types 4 to 7): their vertex and patch streams are
// decoded once, at parse time, into flat arrays.
#include <cmath>
#include <cstring>

#include "content/GfxShading.h"
#include "core/EngineError.h"
#include "core/Stream.h"

using tavro::ScopedValue;

// Reads values of 1 to 32 bits, most significant bit first, from a stream.
class ShadingBitReader {
public:
    explicit ShadingBitReader(Stream *strA) : str(strA) {}

    // False at the end of the data.
    bool read(int bits, uint32_t *out) {
        uint64_t value = 0;
        int need = bits;
        while (need > 0) {
            if (held == 0) {
                const int c = str->readByte();
                if (c < 0) return false;
                buf = uint32_t(c);
                held = 8;
            }
            const int take = need < held ? need : held;
            const uint32_t part = (buf >> (held - take)) & ((1u << take) - 1);
            value = (value << take) | part;
            held -= take;
            need -= take;
        }
        *out = uint32_t(value);
        return true;
    }
    // Drops the bits left in the current byte.
    void flush() { held = 0; }

private:
    Stream *str;
    uint32_t buf = 0;
    int held = 0;
};

namespace {

constexpr int kMaxBitsPerCoordinate = 32;
constexpr int kMaxBitsPerComponent = 16;
constexpr int kMaxBitsPerFlag = 8;
constexpr int kInitialEntries = 16;

// The decoding parameters common to the four mesh types.
struct MeshParams {
    int bitsPerCoord = 0;
    int bitsPerComp = 0;
    int bitsPerFlag = 0;
    int verticesPerRow = 0;
    double xMin = 0, xMul = 0, yMin = 0, yMul = 0;
    int nComps = 0;
    double cMin[kMaxColorComps] = {};
    double cMul[kMaxColorComps] = {};
};

bool ReadBitsEntry(PDFDict *dict, const char *key, int maxBits, int *out) {
    ScopedValue v;
    dict->getResolved(key, &v);
    if (!v->isInt() || v->getInt() < 1 || v->getInt() > maxBits) {
        EmitEngineError(errSyntaxError, -1, "Missing or invalid {0:s} in shading dictionary", key);
        return false;
    }
    *out = v->getInt();
    return true;
}

double MaxRaw(int bits) { return std::ldexp(1.0, bits) - 1; }

bool ReadMeshParams(int type, PDFDict *dict, MeshParams *p) {
    if (!ReadBitsEntry(dict, "BitsPerCoordinate", kMaxBitsPerCoordinate, &p->bitsPerCoord) ||
        !ReadBitsEntry(dict, "BitsPerComponent", kMaxBitsPerComponent, &p->bitsPerComp))
        return false;
    if (type == 5) {
        ScopedValue v;
        dict->getResolved("VerticesPerRow", &v);
        // Fewer than two vertices make no lattice cell.
        if (!v->isInt() || v->getInt() < 2) {
            EmitEngineError(errSyntaxError, -1, "Missing or invalid VerticesPerRow in shading dictionary");
            return false;
        }
        p->verticesPerRow = v->getInt();
    } else if (!ReadBitsEntry(dict, "BitsPerFlag", kMaxBitsPerFlag, &p->bitsPerFlag)) {
        return false;
    }
    ScopedValue decode;
    dict->getResolved("Decode", &decode);
    const int len = decode->isArray() ? decode->arrayGetLength() : 0;
    double d[4 + 2 * kMaxColorComps];
    int n = len < int(sizeof d / sizeof d[0]) ? len : int(sizeof d / sizeof d[0]);
    bool numeric = len > 5;
    for (int i = 0; i < n && numeric; ++i) {
        ScopedValue v;
        decode->arrayGetResolved(i, &v);
        numeric = v->isNumber();
        d[i] = numeric ? v->getNum() : 0;
    }
    if (!numeric) {
        EmitEngineError(errSyntaxError, -1, "Missing or invalid Decode array in shading dictionary");
        return false;
    }
    p->xMin = d[0];
    p->xMul = (d[1] - d[0]) / MaxRaw(p->bitsPerCoord);
    p->yMin = d[2];
    p->yMul = (d[3] - d[2]) / MaxRaw(p->bitsPerCoord);
    p->nComps = (n - 4) / 2;
    for (int i = 0; i < p->nComps; ++i) {
        p->cMin[i] = d[4 + 2 * i];
        p->cMul[i] = (d[5 + 2 * i] - d[4 + 2 * i]) / MaxRaw(p->bitsPerComp);
    }
    return true;
}

bool ReadPoint(ShadingBitReader *bits, const MeshParams &p, double *x, double *y) {
    uint32_t rx, ry;
    if (!bits->read(p.bitsPerCoord, &rx) || !bits->read(p.bitsPerCoord, &ry)) return false;
    *x = p.xMin + rx * p.xMul;
    *y = p.yMin + ry * p.yMul;
    return true;
}

bool ReadColor(ShadingBitReader *bits, const MeshParams &p, ColorValue *color) {
    for (int i = 0; i < p.nComps; ++i) {
        uint32_t raw;
        if (!bits->read(p.bitsPerComp, &raw)) return false;
        color->c[i] = tavro::TruncToInt(raw * p.cMul[i] * 65536.0 + p.cMin[i] * 65536.0);
    }
    return true;
}

// True while one more entry of entrySize bytes keeps the mesh under its cap;
// reports once when it does not.
bool MeshHasRoom(int64_t *bytes, int64_t entrySize, int64_t entries) {
    if (*bytes + entrySize > tavro::kMaxShadingMeshBytes) {
        EmitEngineError(errSyntaxError, -1, "Shading mesh is too large - keeping the first {0:d} entries",
                        int32_t(entries));
        return false;
    }
    *bytes += entrySize;
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------
// Types 4 and 5

tavro::RefPtr<GfxGouraudTriangleShading> GfxGouraudTriangleShading::parse(int type, PDFDict *dict, Stream *stream,
                                                                          XRefTable *xref) {
    MeshParams p;
    if (!ReadMeshParams(type, dict, &p)) return nullptr;
    auto s = tavro::MakeRef<GfxGouraudTriangleShading>(type);
    if (!s->readFunctions(dict, xref, false) || !s->readCommonEntries(dict, xref)) return nullptr;

    s->vertices.reserve(kInitialEntries);
    s->triangles.reserve(kInitialEntries);
    int64_t bytes = 0;
    ShadingBitReader bits(stream);
    stream->rewind();
    int state = 0;
    for (;;) {
        uint32_t flag = 0;
        ShadingVertex v;
        std::memset(&v, 0, sizeof v);
        if (type == 4 && !bits.read(p.bitsPerFlag, &flag)) break;
        if (!ReadPoint(&bits, p, &v.x, &v.y) || !ReadColor(&bits, p, &v.color)) break;
        bits.flush();
        if (!MeshHasRoom(&bytes, sizeof(ShadingVertex) + (type == 4 ? int64_t(sizeof(Triangle)) : 0),
                         int64_t(s->vertices.size())))
            break;
        s->vertices.push_back(v);
        if (type == 5) continue;
        const int32_t newest = int32_t(s->vertices.size()) - 1;
        if (state < 2) {
            ++state;
        } else if (state == 2) {
            s->triangles.push_back(Triangle{{newest - 2, newest - 1, newest}});
            state = 3;
        } else if (flag == 0) {
            state = 1;
        } else {
            const Triangle &prev = s->triangles.back();
            const int32_t keep = flag == 1 ? prev.v[1] : prev.v[0];
            s->triangles.push_back(Triangle{{keep, prev.v[2], newest}});
        }
    }
    stream->close();

    if (type == 5) {
        const int64_t r = p.verticesPerRow;
        const int64_t rows = int64_t(s->vertices.size()) / r;
        if (rows >= 2) {
            // At most two triangles per vertex, within the mesh cap.
            s->triangles.reserve(size_t(2 * (r - 1) * (rows - 1)));
            for (int64_t row = 0; row < rows - 1; ++row) {
                for (int64_t col = 0; col < r - 1; ++col) {
                    const int32_t v = int32_t(row * r + col);
                    const int32_t rr = int32_t(r);
                    s->triangles.push_back(Triangle{{v, v + 1, v + rr}});
                    s->triangles.push_back(Triangle{{v + 1, v + rr, v + rr + 1}});
                }
            }
        }
    }
    return s;
}

void GfxGouraudTriangleShading::vertexColor(const ShadingVertex &v, ColorValue *color) const {
    if (nFuncs == 0) {
        *color = v.color;
        return;
    }
    const double t = tavro::ColorCompToDouble(v.color.c[0]);
    evalFunctions(&t, 1, color);
}

void GfxGouraudTriangleShading::getParameterizedColor(double t, ColorValue *color) const {
    evalFunctions(&t, 1, color);
}

void GfxGouraudTriangleShading::getTriangle(int i, double *x0, double *y0, ColorValue *color0, double *x1, double *y1,
                                            ColorValue *color1, double *x2, double *y2, ColorValue *color2) const {
    const Triangle &t = triangles[size_t(i)];
    const ShadingVertex &a = vertices[size_t(t.v[0])];
    const ShadingVertex &b = vertices[size_t(t.v[1])];
    const ShadingVertex &c = vertices[size_t(t.v[2])];
    *x0 = a.x;
    *y0 = a.y;
    vertexColor(a, color0);
    *x1 = b.x;
    *y1 = b.y;
    vertexColor(b, color1);
    *x2 = c.x;
    *y2 = c.y;
    vertexColor(c, color2);
}

// ---------------------------------------------------------------------------
// Types 6 and 7

namespace {

// Grid positions of the points in the order a patch stores them: the
// boundary clockwise from p00, then (tensor patches) the interior.
const int kPatchOrder[16][2] = {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {1, 3}, {2, 3}, {3, 3}, {3, 2},
                                {3, 1}, {3, 0}, {2, 0}, {1, 0}, {1, 1}, {1, 2}, {2, 2}, {2, 1}};
// Corner colours in stored order: c00, c03, c33, c30.
const int kCornerOrder[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};

// The edge a patch with flag 1, 2 or 3 shares with the previous one: four
// points that become p00 .. p03 and two colours that become c00 and c03.
void ShareEdge(const ShadingPatch &prev, uint32_t flag, ShadingPatch *patch) {
    static const int kEdges[3][4][2] = {
        {{0, 3}, {1, 3}, {2, 3}, {3, 3}}, {{3, 3}, {3, 2}, {3, 1}, {3, 0}}, {{3, 0}, {2, 0}, {1, 0}, {0, 0}}};
    static const int kEdgeColors[3][2][2] = {{{0, 1}, {1, 1}}, {{1, 1}, {1, 0}}, {{1, 0}, {0, 0}}};
    const int e = int(flag) - 1;
    for (int i = 0; i < 4; ++i) {
        patch->x[0][i] = prev.x[kEdges[e][i][0]][kEdges[e][i][1]];
        patch->y[0][i] = prev.y[kEdges[e][i][0]][kEdges[e][i][1]];
    }
    patch->color[0][0] = prev.color[kEdgeColors[e][0][0]][kEdgeColors[e][0][1]];
    patch->color[0][1] = prev.color[kEdgeColors[e][1][0]][kEdgeColors[e][1][1]];
}

// The four interior points of a Coons patch as a tensor-product patch.
void CoonsInterior(double p[4][4]) {
    p[1][1] =
        (-4 * p[0][0] + 6 * (p[0][1] + p[1][0]) - 2 * (p[0][3] + p[3][0]) + 3 * (p[3][1] + p[1][3]) - p[3][3]) / 9;
    p[1][2] =
        (-4 * p[0][3] + 6 * (p[0][2] + p[1][3]) - 2 * (p[0][0] + p[3][3]) + 3 * (p[3][2] + p[1][0]) - p[3][0]) / 9;
    p[2][1] =
        (-4 * p[3][0] + 6 * (p[3][1] + p[2][0]) - 2 * (p[3][3] + p[0][0]) + 3 * (p[0][1] + p[2][3]) - p[0][3]) / 9;
    p[2][2] =
        (-4 * p[3][3] + 6 * (p[3][2] + p[2][3]) - 2 * (p[3][0] + p[0][3]) + 3 * (p[0][2] + p[2][0]) - p[0][0]) / 9;
}

}  // namespace

tavro::RefPtr<GfxPatchMeshShading> GfxPatchMeshShading::parse(int type, PDFDict *dict, Stream *stream,
                                                              XRefTable *xref) {
    MeshParams p;
    if (!ReadMeshParams(type, dict, &p)) return nullptr;
    auto s = tavro::MakeRef<GfxPatchMeshShading>(type);
    if (!s->readFunctions(dict, xref, false) || !s->readCommonEntries(dict, xref)) return nullptr;

    s->patches.reserve(kInitialEntries);
    int64_t bytes = 0;
    const int pointsFull = type == 6 ? 12 : 16;
    ShadingBitReader bits(stream);
    stream->rewind();
    for (;;) {
        uint32_t flag;
        if (!bits.read(p.bitsPerFlag, &flag)) break;
        // An edge flag on the first patch has no edge to share: the mesh
        // ends there.
        if (flag != 0 && (s->patches.empty() || flag > 3)) break;
        ShadingPatch patch;
        std::memset(&patch, 0, sizeof patch);
        int firstPoint = 0, firstColor = 0;
        if (flag != 0) {
            ShareEdge(s->patches.back(), flag, &patch);
            firstPoint = 4;
            firstColor = 2;
        }
        bool complete = true;
        for (int i = firstPoint; i < pointsFull && complete; ++i)
            complete = ReadPoint(&bits, p, &patch.x[kPatchOrder[i][0]][kPatchOrder[i][1]],
                                 &patch.y[kPatchOrder[i][0]][kPatchOrder[i][1]]);
        for (int i = firstColor; i < 4 && complete; ++i)
            complete = ReadColor(&bits, p, &patch.color[kCornerOrder[i][0]][kCornerOrder[i][1]]);
        if (!complete) break;
        bits.flush();
        if (type == 6) {
            CoonsInterior(patch.x);
            CoonsInterior(patch.y);
        }
        if (!MeshHasRoom(&bytes, sizeof(ShadingPatch), int64_t(s->patches.size()))) break;
        s->patches.push_back(patch);
    }
    stream->close();
    return s;
}

void GfxPatchMeshShading::getParameterizedColor(double t, ColorValue *color) const { evalFunctions(&t, 1, color); }
