// The rewriter's decision, object by object, whether what is about to be
// painted stays: keep areas, redaction quads, removal sets, hidden optional
// content and the clip test; in measure mode it counts instead.
#include <algorithm>
#include <cmath>

#include "content/GfxDrawState.h"
#include "geometry/TriangleSpanner.h"
#include "pageedit/PathList.h"
#include "pageedit/rewrite/XObjScanOutputDev.h"

namespace {

// Longest side of the keep mask in pixels.
constexpr int kMaxMaskSide = 2048;
// Segments a curve of a keep area is flattened into.
constexpr int kCurveSteps = 16;
// How far (points) a glyph box may run into an area and still count as
// only touching its edge: boxes laid edge to edge with it stay.
constexpr double kGlyphEdgeSlack = 1e-3;
// Mask values: inside the keep areas, outside them.
constexpr uint8_t kInside = 0;
constexpr uint8_t kOutside = 255;

bool BoxesOverlap(const TBox &a, const TBox &b) { return !(a.x0 > b.x1 || b.x0 > a.x1 || a.y0 > b.y1 || b.y0 > a.y1); }

TBox Ordered(double x0, double y0, double x1, double y1) {
    return TBox(std::fmin(x0, x1), std::fmin(y0, y1), std::fmax(x0, x1), std::fmax(y0, y1));
}

// Pixel coordinates stay far inside the spanner's range.
int32_t ToPixel(double v) {
    constexpr double kLimit = 1 << 28;
    return int32_t(std::fmax(-kLimit, std::fmin(kLimit, v)));
}

}  // namespace

void XObjScanOutputDev::buildAreaMask(GfxDrawState *state) {
    std::unique_ptr<TPathList> polygon = std::move(keepPolygon);
    areaMask.clear();
    maskWidth = maskHeight = 0;
    const double width = std::fabs(state->pageWidth), height = std::fabs(state->pageHeight);
    double resolution = 72;
    const double larger = std::max(width, height);
    if (int(larger) > kMaxMaskSide) resolution = kMaxMaskSide / larger * 72;
    const double scale = resolution / state->hDPI;
    const int w = int(std::ceil(width * scale)), h = int(std::ceil(height * resolution / state->vDPI));
    if (w < 2 || h < 2) return;
    // The outlines in mask pixels, curves flattened.
    std::vector<std::vector<std::pair<double, double>>> loops;
    const double *m = state->getCTM();
    const double sy = resolution / state->vDPI;
    auto toMask = [&](double x, double y) {
        return std::make_pair((m[0] * x + m[2] * y + m[4]) * scale, (m[1] * x + m[3] * y + m[5]) * sy);
    };
    for (int p = 0; p < polygon->count(); ++p) {
        const TPath &path = *polygon->path(p);
        std::vector<std::pair<double, double>> loop;
        for (int i = 0; i < path.count(); ++i) {
            const TPathPoint &pt = path.points[size_t(i)];
            if (pt.kind() == PK_CURVE && i >= 3) {
                const TPathPoint &a = path.points[size_t(i - 3)], &b = path.points[size_t(i - 2)],
                                 &c = path.points[size_t(i - 1)];
                for (int s = 1; s <= kCurveSteps; ++s) {
                    const double t = double(s) / kCurveSteps, u = 1 - t;
                    const double x = u * u * u * a.x + 3 * u * u * t * b.x + 3 * u * t * t * c.x + t * t * t * pt.x;
                    const double y = u * u * u * a.y + 3 * u * u * t * b.y + 3 * u * t * t * c.y + t * t * t * pt.y;
                    loop.push_back(toMask(x, y));
                }
            } else if (!pt.isControl()) {
                loop.push_back(toMask(pt.x, pt.y));
            }
        }
        if (loop.size() >= 3) loops.push_back(std::move(loop));
    }
    areaMask.assign(size_t(w) * size_t(h), kOutside);
    std::vector<double> crossings;
    for (int row = 0; row < h; ++row) {
        const double yc = row + 0.5;
        crossings.clear();
        for (const auto &loop : loops) {
            for (size_t i = 0; i < loop.size(); ++i) {
                const auto &a = loop[i];
                const auto &b = loop[(i + 1) % loop.size()];
                if ((a.second <= yc) == (b.second <= yc)) continue;
                crossings.push_back(a.first + (yc - a.second) * (b.first - a.first) / (b.second - a.second));
            }
        }
        std::sort(crossings.begin(), crossings.end());
        // Even-odd filling between crossing pairs.
        for (size_t i = 0; i + 1 < crossings.size(); i += 2) {
            const int x0 = std::max(0, int(std::floor(crossings[i])));
            const int x1 = std::min(w - 1, int(std::ceil(crossings[i + 1])));
            for (int x = x0; x <= x1; ++x) areaMask[size_t(row) * size_t(w) + size_t(x)] = kInside;
        }
    }
    maskWidth = w;
    maskHeight = h;
    maskResolution = resolution;
}

int XObjScanOutputDev::maskPixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= maskWidth || y >= maskHeight) return kOutside;
    return areaMask[size_t(y) * size_t(maskWidth) + size_t(x)];
}

bool XObjScanOutputDev::maskHasInsidePixel(const double *c, const TBox &box, GfxDrawState *state) const {
    const double sx = maskResolution / (state ? state->hDPI : 72);
    const double sy = maskResolution / (state ? state->vDPI : 72);
    int32_t px[4], py[4];
    for (int i = 0; i < 4; ++i) {
        px[i] = ToPixel(c[2 * i] * sx);
        py[i] = ToPixel(c[2 * i + 1] * sy);
    }
    bool found = false;
    const int tri[2][3] = {{0, 1, 2}, {2, 3, 0}};
    for (int t = 0; t < 2 && !found; ++t) {
        TriangleSpanner spanner;
        spanner.Init(px[tri[t][0]], py[tri[t][0]], px[tri[t][1]], py[tri[t][1]], px[tri[t][2]], py[tri[t][2]]);
        const int32_t top = std::max<int32_t>(0, spanner.y0), bottom = std::min<int32_t>(maskHeight - 1, spanner.y2);
        for (int32_t y = top; y <= bottom && !found; ++y) {
            int32_t xl = 0, xr = -1;
            if (!spanner.GetSpan(y, &xl, &xr)) continue;
            xl = std::max<int32_t>(xl, 0);
            xr = std::min<int32_t>(xr, maskWidth - 1);
            for (int32_t x = xl; x <= xr && !found; ++x) found = maskPixel(x, y) < kOutside;
        }
    }
    if (!found) return false;
    // Confirm over the object's pixel rectangle.
    const int left = std::max(0, int(std::floor(box.x0 * sx))), bottom = std::max(0, int(std::floor(box.y0 * sy)));
    const int right = std::min(maskWidth - 1, int(std::ceil(box.x1 * sx)));
    const int top = std::min(maskHeight - 1, int(std::ceil(box.y1 * sy)));
    if (left > right || bottom > top) return false;
    if (maskPixel((left + right) / 2, (bottom + top) / 2) < kOutside) return true;
    if (maskPixel(left, bottom) < kOutside || maskPixel(right, bottom) < kOutside || maskPixel(left, top) < kOutside ||
        maskPixel(right, top) < kOutside)
        return true;
    for (int y = bottom; y <= top; ++y)
        for (int x = left; x <= right; ++x)
            if (maskPixel(x, y) < kOutside) return true;
    return false;
}

bool XObjScanOutputDev::isObjectVisible(double x0, double y0, double x1, double y1, int kind, const double *matrix,
                                        GfxDrawState *state, const ObjRef *ref) {
    auto drop = [&]() {
        dropObject();
        return false;
    };
    if (patternDepth > 0) return true;
    if (textOnly && kind != 3) return true;
    if (kind == 3 && removalSet) return removalSet->count(textByteIndex) ? drop() : true;
    if (imageSelector <= -2 && kind != 2) return true;
    if (imageSelector >= 1) return !(kind == 2 && ref && ref->num == imageSelector) ? true : drop();
    if (!operatorVisible) {
        if (measureOnly) {
            ++hiddenObjects;
            if (kind == 2) ++hiddenImages;
            if (kind == 3) ++hiddenText;
            return true;
        }
        return drop();
    }
    // The object's matrix.
    double t[6] = {1, 0, 0, 1, 0, 0};
    if (state) {
        const double *c = state->getCTM();
        if (matrix) {
            const double *g = matrix;
            t[0] = g[0] * c[0] + g[1] * c[2];
            t[1] = g[0] * c[1] + g[1] * c[3];
            t[2] = g[2] * c[0] + g[3] * c[2];
            t[3] = g[2] * c[1] + g[3] * c[3];
            t[4] = g[4] * c[0] + g[5] * c[2] + c[4];
            t[5] = g[4] * c[1] + g[5] * c[3] + c[5];
        } else {
            std::copy(c, c + 6, t);
        }
    } else {
        std::copy(defaultMatrix, defaultMatrix + 6, t);
    }
    const double xs[4] = {x0, x0, x1, x1};
    const double ys[4] = {y0, y1, y1, y0};
    double corners[8];
    for (int i = 0; i < 4; ++i) {
        corners[2 * i] = t[0] * xs[i] + t[2] * ys[i] + t[4];
        corners[2 * i + 1] = t[1] * xs[i] + t[3] * ys[i] + t[5];
    }
    TBox dev = TransformBox(TBox(x0, y0, x1, y1), t);
    if (kind == 1 && state && state->lineWidth != 0) {
        const double lw = std::fabs(state->lineWidth);
        dev = TBox(dev.x0 - lw, dev.y0 - lw, dev.x1 + lw, dev.y1 + lw);
    }
    if (!redactionQuads.empty()) {
        if (kind == 3) {
            // Every glyph whose box meets an area goes, and only those: a
            // box that merely touches an area's edge stays.
            const TQuad glyph = TQuad::Convex(corners);
            for (const TQuad &q : redactionQuads)
                if (QuadsOverlap(q, glyph, kGlyphEdgeSlack)) return drop();
            return true;
        }
        bool imageStays = false;
        if (kind == 2 && imageSelector == 0) {
            for (const TQuad &q : redactionQuads) imageStays = imageStays || BoxesOverlap(dev, QuadBounds(q));
            if (imageStays) return true;
        }
        TBox cut = dev;
        if (state) {
            cut.x0 = std::fmax(cut.x0, state->clipXMin);
            cut.y0 = std::fmax(cut.y0, state->clipYMin);
            cut.x1 = std::fmin(cut.x1, state->clipXMax);
            cut.y1 = std::fmin(cut.y1, state->clipYMax);
        }
        for (const TQuad &q : redactionQuads)
            if (QuadContains(q, cut)) return drop();
        return true;
    }
    if (!clipTest && !measureOnly) return true;
    double inverse[6];
    bool inverted = false;
    if (state) {
        const TBox clip(state->clipXMin, state->clipYMin, state->clipXMax, state->clipYMax);
        bool clipped = clip.x0 > clip.x1 || clip.y0 > clip.y1 || !BoxesOverlap(dev, clip);
        if (!clipped && (inverted = InvertMatrix(t, inverse))) {
            const TBox own = Ordered(x0, y0, x1, y1);
            clipped = !BoxesOverlap(own, TransformBox(clip, inverse));
        }
        if (clipped) {
            if (!measureOnly) return drop();
            ++clippedObjects;
            if (kind == 2) ++clippedImages;
            if (kind == 3) ++clippedText;
        }
    }
    if (measureOnly) {
        if (kind == 2) ++imagesSeen;
        return true;
    }
    if (!keepBoxes.empty()) {
        bool overlaps = false;
        for (const TBox &k : keepBoxes) overlaps = overlaps || BoxesOverlap(dev, k);
        if (!overlaps) return drop();
        if (inverted) {
            const TBox own = Ordered(x0, y0, x1, y1);
            overlaps = false;
            for (const TBox &k : keepBoxes) overlaps = overlaps || BoxesOverlap(own, TransformBox(k, inverse));
            if (!overlaps) return drop();
        }
    }
    if (!areaMask.empty() && !maskHasInsidePixel(corners, dev, state)) return drop();
    return true;
}
