#include "geometry/RasterVectorPath.h"

#include <cstdlib>
#include <cstring>

#include "geometry/GeometryMemory.h"

RasterVectorPath::RasterVectorPath(int initialCapacity)
    : points(nullptr), flags(nullptr), length(0), capacity(0), subpathStart(0), curveCount(0), hints(nullptr),
      hintCount(0), hintCapacity(0) {
    if (initialCapacity > 0) {
        points = static_cast<RasterPathPoint *>(
            tavro::ResizeGeometryArray(nullptr, initialCapacity, sizeof(RasterPathPoint)));
        flags = static_cast<uint8_t *>(tavro::ResizeGeometryArray(nullptr, initialCapacity, 1));
        capacity = initialCapacity;
    }
}

RasterVectorPath::~RasterVectorPath() {
    free(points);
    free(flags);
    free(hints);
}

void RasterVectorPath::grow(int extra) {
    long long need = static_cast<long long>(length) + extra;
    if (need <= capacity) return;
    long long cap = capacity > 0 ? capacity : 32;
    while (cap < need) cap *= 2;
    // The allocator ends the process for counts it can never serve.
    points = static_cast<RasterPathPoint *>(tavro::ResizeGeometryArray(points, cap, sizeof(RasterPathPoint)));
    flags = static_cast<uint8_t *>(tavro::ResizeGeometryArray(flags, cap, 1));
    capacity = static_cast<int>(cap);
}

int RasterVectorPath::moveTo(double x, double y) {
    if (length == subpathStart + 1) return resultMoveAfterMove;
    grow(1);
    points[length] = {x, y};
    flags[length] = flagFirst | flagLast;
    subpathStart = length++;
    return resultOk;
}

int RasterVectorPath::lineTo(double x, double y) {
    if (!hasOpenSubpath()) return resultNoCurrentPoint;
    grow(1);
    flags[length - 1] &= static_cast<uint8_t>(~flagLast);
    points[length] = {x, y};
    flags[length] = flagLast;
    ++length;
    return resultOk;
}

int RasterVectorPath::curveTo(double x1, double y1, double x2, double y2, double x3, double y3) {
    if (!hasOpenSubpath()) return resultNoCurrentPoint;
    grow(3);
    flags[length - 1] &= static_cast<uint8_t>(~flagLast);
    points[length] = {x1, y1};
    flags[length] = flagCurve;
    points[length + 1] = {x2, y2};
    flags[length + 1] = flagCurve;
    points[length + 2] = {x3, y3};
    flags[length + 2] = flagLast;
    length += 3;
    ++curveCount;
    return resultOk;
}

int RasterVectorPath::close(int force) {
    if (!hasOpenSubpath()) return resultNoCurrentPoint;
    const RasterPathPoint first = points[subpathStart];
    const RasterPathPoint last = points[length - 1];
    if (force || length - subpathStart < 2 || last.x != first.x || last.y != first.y) lineTo(first.x, first.y);
    flags[subpathStart] |= flagClosed;
    flags[length - 1] |= flagClosed;
    subpathStart = length;
    return resultOk;
}

void RasterVectorPath::addHint(int edge0, int edge1, int firstPoint, int lastPoint) {
    if (hintCount == hintCapacity) {
        hintCapacity = hintCapacity > 0 ? 2 * hintCapacity : 8;
        hints = static_cast<RasterPathHint *>(tavro::ResizeGeometryArray(hints, hintCapacity, sizeof(RasterPathHint)));
    }
    hints[hintCount++] = {edge0, edge1, firstPoint, lastPoint};
}

int RasterVectorPath::append(const RasterVectorPath *other) {
    const int oldLength = length;
    if (other->length > 0) {
        grow(other->length);
        memcpy(points + length, other->points, sizeof(RasterPathPoint) * other->length);
        memcpy(flags + length, other->flags, other->length);
        length += other->length;
    }
    subpathStart = other->subpathStart + oldLength;
    curveCount += other->curveCount;
    return resultOk;
}

void RasterVectorPath::offset(double dx, double dy) {
    for (int i = 0; i < length; ++i) {
        points[i].x += dx;
        points[i].y += dy;
    }
}
