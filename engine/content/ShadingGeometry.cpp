#include "content/ShadingGeometry.h"

#include <algorithm>
#include <cfloat>

#include "content/GfxDrawState.h"
#include "content/GfxShading.h"

namespace tavro {

namespace {

struct BoxBuilder {
    double box[4] = {DBL_MAX, DBL_MAX, -DBL_MAX, -DBL_MAX};
    bool any = false;
    void add(double x, double y) {
        box[0] = std::min(box[0], x);
        box[1] = std::min(box[1], y);
        box[2] = std::max(box[2], x);
        box[3] = std::max(box[3], y);
        any = true;
    }
};

// Splits the four control points of a cubic (stride apart) at t = 1/2 into
// a first half a and a second half b (outStride apart).
void SplitCubic(const double *p, int stride, double *a, double *b, int outStride) {
    const double p01 = (p[0] + p[stride]) / 2;
    const double p12 = (p[stride] + p[2 * stride]) / 2;
    const double p23 = (p[2 * stride] + p[3 * stride]) / 2;
    const double p012 = (p01 + p12) / 2;
    const double p123 = (p12 + p23) / 2;
    const double mid = (p012 + p123) / 2;
    a[0] = p[0];
    a[outStride] = p01;
    a[2 * outStride] = p012;
    a[3 * outStride] = mid;
    b[0] = mid;
    b[outStride] = p123;
    b[2 * outStride] = p23;
    b[3 * outStride] = p[3 * stride];
}

// One coordinate grid g[first][second] into quarters q[first half][second
// half]: each row first, then each column of both halves.
void SplitGrid(const double g[4][4], double q[2][2][4][4]) {
    double halves[2][4][4];  // [second-index half][first][second]
    for (int i = 0; i < 4; ++i) SplitCubic(&g[i][0], 1, &halves[0][i][0], &halves[1][i][0], 1);
    for (int h = 0; h < 2; ++h)
        for (int j = 0; j < 4; ++j) SplitCubic(&halves[h][0][j], 4, &q[0][h][0][j], &q[1][h][0][j], 4);
}

}  // namespace

bool GetShadingBox(const GfxShading *shading, double *box) {
    BoxBuilder b;
    switch (shading->getType()) {
        case 1: {
            const auto *s = static_cast<const GfxFunctionShading *>(shading);
            const double domain[8] = {s->getDomainX0(), s->getDomainY0(), s->getDomainX1(), s->getDomainY0(),
                                      s->getDomainX1(), s->getDomainY1(), s->getDomainX0(), s->getDomainY1()};
            for (int i = 0; i < 4; ++i) {
                double x, y;
                TransformShadingPoint(s->getMatrix(), domain[2 * i], domain[2 * i + 1], &x, &y);
                b.add(x, y);
            }
            break;
        }
        case 4:
        case 5: {
            const auto *s = static_cast<const GfxGouraudTriangleShading *>(shading);
            for (int i = 0; i < s->getTriangleCount(); ++i) {
                for (int k = 0; k < 3; ++k) {
                    const ShadingVertex &v = s->getVertex(s->getTriangleIndexes(i)[k]);
                    b.add(v.x, v.y);
                }
            }
            break;
        }
        case 6:
        case 7: {
            const auto *s = static_cast<const GfxPatchMeshShading *>(shading);
            for (int k = 0; k < s->getPatchCount(); ++k) {
                const ShadingPatch *p = s->getPatch(k);
                for (int i = 0; i < 4; ++i) {
                    for (int j = 0; j < 4; ++j) {
                        if ((i == 1 || i == 2) && (j == 1 || j == 2)) continue;  // interior points
                        b.add(p->x[i][j], p->y[i][j]);
                    }
                }
            }
            break;
        }
        default: break;
    }
    for (int i = 0; i < 4; ++i) box[i] = b.box[i];
    return b.any;
}

bool ShadingClipBoxVisible(OutputDev *out, GfxDrawState *state, double *box) {
    double b[4];
    state->getUserClipBox(&b[0], &b[1], &b[2], &b[3]);
    if (box)
        for (int i = 0; i < 4; ++i) box[i] = b[i];
    return out->isObjectVisible(b[0], b[1], b[2], b[3], visibleArea, nullptr, state, nullptr);
}

void GetShadingPatchColor(const GfxPatchMeshShading *shading, const ColorValue &stored, ColorValue *color) {
    if (shading->getFunctionCount() > 0)
        shading->getParameterizedColor(ColorCompToDouble(stored.c[0]), color);
    else
        *color = stored;
}

int PatchMeshStartDepth(int patches) {
    if (patches <= 16) return 0;
    if (patches <= 64) return 1;
    if (patches <= 128) return 2;
    return 3;
}

void SplitShadingPatch(const ShadingPatch &patch, ShadingPatch *quarters) {
    double qx[2][2][4][4], qy[2][2][4][4];
    SplitGrid(patch.x, qx);
    SplitGrid(patch.y, qy);
    // Corner (i, j) is colour[i][j]: first index 0 or 3, second 0 or 3.
    const ColorValue &c00 = patch.color[0][0], &c01 = patch.color[0][1];
    const ColorValue &c10 = patch.color[1][0], &c11 = patch.color[1][1];
    ColorValue first0, second1, first1, second0, centre;
    AverageShadingColors(c00, c01, &first0);   // first index 0, second 1/2
    AverageShadingColors(c01, c11, &second1);  // first 1/2, second index 1
    AverageShadingColors(c11, c10, &first1);   // first index 1, second 1/2
    AverageShadingColors(c10, c00, &second0);  // first 1/2, second index 0
    AverageShadingColors(second1, second0, &centre);
    // [first half][second half][corner i][corner j]
    const ColorValue *corner[2][2][2][2] = {
        {{{&c00, &first0}, {&second0, &centre}}, {{&first0, &c01}, {&centre, &second1}}},
        {{{&second0, &centre}, {&c10, &first1}}, {{&centre, &second1}, {&first1, &c11}}},
    };
    static const int kOrder[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    for (int q = 0; q < 4; ++q) {
        const int a = kOrder[q][0], h = kOrder[q][1];
        ShadingPatch &sub = quarters[q];
        for (int i = 0; i < 4; ++i) {
            for (int j = 0; j < 4; ++j) {
                sub.x[i][j] = qx[a][h][i][j];
                sub.y[i][j] = qy[a][h][i][j];
            }
        }
        for (int i = 0; i < 2; ++i)
            for (int j = 0; j < 2; ++j) sub.color[i][j] = *corner[a][h][i][j];
    }
}

}  // namespace tavro
