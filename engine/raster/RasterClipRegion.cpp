#include "raster/RasterClipRegion.h"

#include <cmath>
#include <cstdlib>

#include "core/Memory.h"
#include "raster/RasterSpanScanner.h"

namespace {
// floor / ceil into int, held to the int range.
int FloorToInt(double v) {
    const double f = std::floor(v);
    if (!(f > -2147483647.0)) return -2147483647;
    return f < 2147483647.0 ? static_cast<int>(f) : 2147483647;
}
int CeilToInt(double v) {
    const double f = std::ceil(v);
    if (!(f > -2147483647.0)) return -2147483647;
    return f < 2147483647.0 ? static_cast<int>(f) : 2147483647;
}
}  // namespace

RasterClipPathList::~RasterClipPathList() {
    for (int i = 0; i < count; ++i) delete scanners[i];
    free(scanners);
    free(evenOdd);
}

void RasterClipPathList::grow() {
    if (count < capacity) return;
    capacity = capacity > 0 ? 2 * capacity : 32;
    scanners = static_cast<RasterSpanScanner **>(ReallocArray(scanners, capacity, sizeof(RasterSpanScanner *)));
    evenOdd = static_cast<uint8_t *>(ReallocArray(evenOdd, capacity, 1));
}

void RasterClipPathList::removeLast() {
    if (count <= 0) return;
    --count;
    delete scanners[count];
    scanners[count] = nullptr;
}

RasterClipRegion::RasterClipRegion(int antialiasA, double x0, double y0, double x1, double y1)
    : antialias(antialiasA), paths(new RasterClipPathList()), pathCount(0), level(0) {
    xMin = x0 < x1 ? x0 : x1;
    xMax = x0 < x1 ? x1 : x0;
    yMin = y0 < y1 ? y0 : y1;
    yMax = y0 < y1 ? y1 : y0;
    pixelXMin = FloorToInt(xMin);
    pixelYMin = FloorToInt(yMin);
    pixelXMax = CeilToInt(xMax) - 1;
    pixelYMax = CeilToInt(yMax) - 1;
}

// The shared list belongs to the root of the chain and is deleted by the
// state that owns the root (see RasterDrawParams).
RasterClipRegion::~RasterClipRegion() {}

RasterClipRegion *RasterClipRegion::copy() const {
    RasterClipRegion *c = new RasterClipRegion();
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
        pixelXMin = FloorToInt(lx);
    }
    if (hx < xMax) {
        xMax = hx;
        pixelXMax = CeilToInt(hx) - 1;
    }
    if (ly > yMin) {
        yMin = ly;
        pixelYMin = FloorToInt(ly);
    }
    if (hy < yMax) {
        yMax = hy;
        pixelYMax = CeilToInt(hy) - 1;
    }
}

void RasterClipRegion::addPath(RasterSpanScanner *scanner, int evenOddFlag) {
    // Only the top state changes its clip, so the list ends at pathCount.
    while (paths->count > pathCount) paths->removeLast();
    paths->grow();
    paths->evenOdd[pathCount] = static_cast<uint8_t>(evenOddFlag ? 1 : 0);
    paths->scanners[pathCount] = scanner;
    paths->count = ++pathCount;
}
