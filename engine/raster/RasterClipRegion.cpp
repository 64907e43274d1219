#include "raster/RasterClipRegion.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "core/Memory.h"
#include "geometry/RasterVectorPath.h"
#include "raster/RasterPaintPipe.h"
#include "raster/RasterPixmap.h"
#include "raster/RasterSpanScanner.h"

using tavro::kAASize;

void RasterClipPathList::removeLast() {
    if (scanners.empty()) return;
    scanners.pop_back();
    evenOdd.pop_back();
}

RasterClipRegion::RasterClipRegion(int antialiasA, double x0, double y0, double x1, double y1)
    : antialias(antialiasA), pathCount(0), level(0), ownPaths(std::make_unique<RasterClipPathList>()) {
    paths = ownPaths.get();
    xMin = x0 < x1 ? x0 : x1;
    xMax = x0 < x1 ? x1 : x0;
    yMin = y0 < y1 ? y0 : y1;
    yMax = y0 < y1 ? y1 : y0;
    pixelXMin = RasterEdgeFloor(xMin);
    pixelYMin = RasterEdgeFloor(yMin);
    pixelXMax = RasterEdgeCeil(xMax) - 1;
    pixelYMax = RasterEdgeCeil(yMax) - 1;
}

// The shared list goes with the root of the chain, which the bottom state
// of the stack owns (see RasterDrawParams).
RasterClipRegion::~RasterClipRegion() = default;

std::unique_ptr<RasterClipRegion> RasterClipRegion::copy() const {
    auto c = std::make_unique<RasterClipRegion>(CopyKey());
    c->antialias = antialias;
    c->xMin = xMin;
    c->yMin = yMin;
    c->xMax = xMax;
    c->yMax = yMax;
    c->pixelXMin = pixelXMin;
    c->pixelYMin = pixelYMin;
    c->pixelXMax = pixelXMax;
    c->pixelYMax = pixelYMax;
    c->paths = paths;
    c->pathCount = pathCount;
    c->level = level + 1;
    return c;
}

void RasterClipRegion::clipToRect(double x0, double y0, double x1, double y1) {
    const double lx = x0 < x1 ? x0 : x1, hx = x0 < x1 ? x1 : x0;
    const double ly = y0 < y1 ? y0 : y1, hy = y0 < y1 ? y1 : y0;
    if (lx > xMin) {
        xMin = lx;
        pixelXMin = RasterEdgeFloor(lx);
    }
    if (hx < xMax) {
        xMax = hx;
        pixelXMax = RasterEdgeCeil(hx) - 1;
    }
    if (ly > yMin) {
        yMin = ly;
        pixelYMin = RasterEdgeFloor(ly);
    }
    if (hy < yMax) {
        yMax = hy;
        pixelYMax = RasterEdgeCeil(hy) - 1;
    }
}

void RasterClipRegion::addPath(std::unique_ptr<RasterSpanScanner> scanner, int evenOddFlag) {
    // Only the top state changes its clip, so the list ends at pathCount.
    while (paths->count() > pathCount) paths->removeLast();
    paths->evenOdd.push_back(static_cast<uint8_t>(evenOddFlag ? 1 : 0));
    paths->scanners.push_back(std::move(scanner));
    ++pathCount;
}

int RasterClipRegion::classifyRect(int x0, int y0, int x1, int y1) const {
    if (bounds().outside(x0, y0, x1, y1)) return rectOutside;
    if (xMin <= x0 && x1 + 1.0 <= xMax && yMin <= y0 && y1 + 1.0 <= yMax && pathCount == 0) return rectInside;
    return rectPartial;
}

bool RasterClipRegion::test(int x, int y) const {
    if (isEmpty() || x < pixelXMin || x > pixelXMax || y < pixelYMin || y > pixelYMax) return false;
    for (int i = 0; i < pathCount; ++i) {
        const RasterSpanScanner *s = paths->scanners[i].get();
        if (!(antialias ? s->containsPixel(kAASize * x, kAASize * y) : s->containsPixel(x, y))) return false;
    }
    return true;
}

bool RasterClipRegion::trimSpan(uint8_t *rowShape, int y, int x0, int x1) const {
    if (x0 > x1) return false;
    if (y < pixelYMin || y > pixelYMax || x1 < pixelXMin || x0 > pixelXMax) {
        memset(rowShape + x0, 0, static_cast<size_t>(x1 - x0 + 1));
        return false;
    }
    if (x0 < pixelXMin) {
        memset(rowShape + x0, 0, static_cast<size_t>(pixelXMin - x0));
        x0 = pixelXMin;
    }
    if (x1 > pixelXMax) {
        memset(rowShape + pixelXMax + 1, 0, static_cast<size_t>(x1 - pixelXMax));
        x1 = pixelXMax;
    }
    if (x0 > x1 || isEmpty()) return false;
    for (int i = 0; i < pathCount; ++i)
        if (!paths->scanners[i]->trimSpan(rowShape, y, x0, x1)) return false;
    for (int x = x0; x <= x1; ++x)
        if (rowShape[x]) return true;
    return false;
}

void RasterClipRegion::maskCoverageRow(RasterPixmap *buf, int &x0, int &x1, int y) const {
    const int bw = buf->width;
    auto clear = [&](int a, int b) {  // samples a..b of all the sample rows
        if (a < 0) a = 0;
        if (b >= bw) b = bw - 1;
        if (a > b) return;
        for (int r = 0; r < kAASize; ++r) {
            uint8_t *row = buf->data + static_cast<ptrdiff_t>(r) * buf->rowSize;
            for (int s = a; s <= b; ++s) row[s >> 3] &= static_cast<uint8_t>(~(0x80 >> (s & 7)));
        }
    };
    const int left = RasterEdgeFloor(kAASize * xMin);
    if (kAASize * x0 < left) {
        clear(kAASize * x0, left - 1);
        x0 = RasterEdgeFloor(xMin);
    }
    // The sample that starts exactly on the right edge is outside: the
    // rectangle excludes its maximum, and at the pixmap's edge that column
    // does not exist.
    const int right = RasterEdgeCeil(kAASize * xMax) > 0 ? RasterEdgeCeil(kAASize * xMax) : 0;
    if (right <= kAASize * x1 + kAASize - 1) {
        clear(right, kAASize * x1 + kAASize - 1);
        if (x1 > pixelXMax) x1 = pixelXMax;
    }
    for (int i = 0; i < pathCount; ++i) paths->scanners[i]->maskCoverageRow(buf, x0, x1, y);
}

int RasterClipRegion::clipToPath(const RasterVectorPath *path, const double *m, int evenOddFlag, double flatness) {
    if (isEmpty()) return 0;
    const int n = path->length;
    const RasterPathPoint *p = path->points;
    const uint8_t *f = path->flags;
    // An axis-parallel rectangle narrows the rectangle instead of adding a path.
    if ((n == 4 || (n == 5 && std::fabs(p[4].x - p[0].x) <= 0.01 && std::fabs(p[4].y - p[0].y) <= 0.01)) &&
        !((f[1] | f[2]) & RasterVectorPath::flagCurve) && !((f[1] | f[2] | f[3]) & RasterVectorPath::flagFirst)) {
        double dx[4], dy[4];
        for (int i = 0; i < 4; ++i) {
            dx[i] = m[0] * p[i].x + m[2] * p[i].y + m[4];
            dy[i] = m[1] * p[i].x + m[3] * p[i].y + m[5];
        }
        if ((dx[0] == dx[1] && dx[2] == dx[3] && dy[0] == dy[3] && dy[1] == dy[2]) ||
            (dy[0] == dy[1] && dy[2] == dy[3] && dx[0] == dx[3] && dx[1] == dx[2])) {
            clipToRect(dx[0], dy[0], dx[2], dy[2]);
            return 0;
        }
    }
    if (n == 0) {
        xMin = yMin = 1;
        xMax = yMax = 0;
        pixelXMin = pixelYMin = 1;
        pixelXMax = pixelYMax = 0;
        return 0;
    }
    auto owned =
        std::make_unique<RasterSpanScanner>(evenOddFlag, antialias, pixelYMin, pixelYMax, pixelXMin, pixelXMax);
    RasterSpanScanner *scanner = owned.get();
    scanner->addPath(path, flatness, m);
    scanner->finish();
    addPath(std::move(owned), evenOddFlag);
    int bx0, by0, bx1, by1;
    if (antialias) {
        scanner->coverageBounds(bx0, by0, bx1, by1);
    } else {
        bx0 = scanner->xMin, by0 = scanner->yMin, bx1 = scanner->xMax, by1 = scanner->yMax;
    }
    const int nx0 = pixelXMin > bx0 ? pixelXMin : bx0, ny0 = pixelYMin > by0 ? pixelYMin : by0;
    const int nx1 = pixelXMax < bx1 ? pixelXMax : bx1, ny1 = pixelYMax < by1 ? pixelYMax : by1;
    // The double rectangle keeps a pixel of margin; the pixel bounds are exact.
    clipToRect(bx0 - 1.0, by0 - 1.0, bx1 + 1.0, by1 + 1.0);
    if (pixelXMin < nx0) pixelXMin = nx0;
    if (pixelYMin < ny0) pixelYMin = ny0;
    if (pixelXMax > nx1) pixelXMax = nx1;
    if (pixelYMax > ny1) pixelYMax = ny1;
    if (isEmpty()) {
        xMin = yMin = 1;
        xMax = yMax = 0;
    }
    return 0;
}
