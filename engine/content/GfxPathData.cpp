#include "content/GfxPathData.h"

#include <cstdlib>
#include <cstring>

#include "core/Memory.h"
#include "core/PDFValue.h"

namespace {
constexpr int kFirstCapacity = 8;
// Points of a cleared path's arrays kept for the next path: a content
// stream builds and paints paths of a few points one after another.
constexpr int kKeptCapacity = 1024;
}  // namespace

GfxPathData::~GfxPathData() {
    free(points);
    free(flags);
}

void GfxPathData::addRef() { RefCountAdd(&refCount, 1); }

void GfxPathData::release() {
    if (RefCountAdd(&refCount, -1) == 1) delete this;
}

tavro::RefPtr<GfxPathData> GfxPathData::copy() const {
    auto p = tavro::MakeRef<GfxPathData>();
    if (length > 0) {
        p->points = static_cast<double *>(AllocArray(2 * int64_t(length), sizeof(double)));
        p->flags = static_cast<uint8_t *>(AllocArray(length, 1));
        memcpy(p->points, points, sizeof(double) * 2 * size_t(length));
        memcpy(p->flags, flags, size_t(length));
    }
    p->length = p->capacity = length;
    p->subpathStart = subpathStart;
    p->xMin = xMin;
    p->yMin = yMin;
    p->xMax = xMax;
    p->yMax = yMax;
    p->hasBox = hasBox;
    return p;
}

void GfxPathData::reserve(int n) {
    const int64_t need = int64_t(length) + n;
    if (need <= capacity) return;
    int64_t cap = capacity == 0 ? kFirstCapacity : capacity;
    while (cap < need) cap *= 2;
    // A path grows one operator at a time; the fatal allocator stops a
    // content stream that would build one past memory.
    if (cap > 0x7fffffff) FatalMemError("Integer overflow in GfxPathData::reserve()");
    points = static_cast<double *>(ReallocArray(points, 2 * cap, sizeof(double)));
    flags = static_cast<uint8_t *>(ReallocArray(flags, cap, 1));
    capacity = int(cap);
}

void GfxPathData::clear() {
    if (capacity > kKeptCapacity) {
        free(points);
        free(flags);
        points = nullptr;
        flags = nullptr;
        capacity = 0;
    }
    length = subpathStart = 0;
    xMin = yMin = xMax = yMax = 0;
    hasBox = false;
}

void GfxPathData::append(double x, double y, uint8_t flag) {
    if (length >= capacity) reserve(1);
    points[2 * length] = x;
    points[2 * length + 1] = y;
    flags[length] = flag;
    ++length;
}

void GfxPathData::addToBox(double x, double y) {
    if (!hasBox) {
        xMin = xMax = x;
        yMin = yMax = y;
        hasBox = true;
        return;
    }
    if (x < xMin) xMin = x;
    if (x > xMax) xMax = x;
    if (y < yMin) yMin = y;
    if (y > yMax) yMax = y;
}

void GfxPathData::moveTo(double x, double y) {
    if (subpathStart < length && length - subpathStart == 1) {
        points[2 * subpathStart] = x;
        points[2 * subpathStart + 1] = y;
    } else {
        subpathStart = length;
        append(x, y, 0);
    }
    flags[subpathStart] = pathFirst | pathLast;
}

void GfxPathData::beginSegment() {
    if (subpathStart == length) {
        // After a close (or on an empty path): the closing point starts the
        // next subpath.
        if (length == 0) return;
        const double x = points[2 * (length - 1)], y = points[2 * (length - 1) + 1];
        append(x, y, pathFirst | pathLast);
    }
    if (length - subpathStart == 1) addToBox(points[2 * subpathStart], points[2 * subpathStart + 1]);
    flags[length - 1] &= uint8_t(~pathLast);
}

void GfxPathData::lineTo(double x, double y) {
    if (length == 0) {
        moveTo(x, y);
        return;
    }
    beginSegment();
    append(x, y, pathLast);
    addToBox(x, y);
}

void GfxPathData::curveTo(double x1, double y1, double x2, double y2, double x3, double y3) {
    if (length == 0) moveTo(x1, y1);
    beginSegment();
    reserve(3);
    append(x1, y1, pathCurve);
    append(x2, y2, pathCurve);
    append(x3, y3, pathLast);
    addToBox(x1, y1);
    addToBox(x2, y2);
    addToBox(x3, y3);
}

void GfxPathData::closePath() {
    if (subpathStart == length) return;
    const double sx = points[2 * subpathStart], sy = points[2 * subpathStart + 1];
    if (length - subpathStart == 1) addToBox(sx, sy);
    if (points[2 * (length - 1)] != sx || points[2 * (length - 1) + 1] != sy) lineTo(sx, sy);
    flags[subpathStart] |= pathClosed;
    flags[length - 1] |= pathClosed;
    subpathStart = length;
}

void GfxPathData::compact() {
    if (length > 0 && length - subpathStart == 1) {
        --length;
        subpathStart = length;
    }
    if (length > 0 && capacity > kFirstCapacity && length < capacity) {
        points = static_cast<double *>(ReallocArray(points, 2 * int64_t(length), sizeof(double)));
        flags = static_cast<uint8_t *>(ReallocArray(flags, length, 1));
        capacity = length;
    }
}
