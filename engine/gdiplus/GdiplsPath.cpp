#include "gdiplus/GdiplsPath.h"

#include "geometry/RasterVectorPath.h"
#include "raster/RasterFont.h"

namespace {
constexpr int kFirstCapacity = 32;
}

GdiplsPath::GdiplsPath(int capacityA) {
    if (capacityA > 0) grow(capacityA);
}

GdiplsPath::GdiplsPath(const RasterVectorPath *glyphPath) {
    if (!glyphPath) return;
    grow(glyphPath->length);
    for (int i = 0; i < glyphPath->length; ++i) {
        points.push_back({glyphPath->points[i].x, -glyphPath->points[i].y});
        flags.push_back(glyphPath->flags[i]);
    }
    subpathStart = glyphPath->hasOpenSubpath() ? glyphPath->subpathStart : glyphPath->length;
}

void GdiplsPath::grow(int n) {
    const int64_t need = int64_t(points.size()) + n;
    if (need <= capacity) return;
    int64_t c = capacity > 0 ? capacity : kFirstCapacity;
    while (c < need) c *= 2;
    capacity = int(c);
    points.reserve(size_t(c));
    flags.reserve(size_t(c));
}

void GdiplsPath::add(double x, double y, uint8_t flag) {
    grow(1);
    points.push_back({x, y});
    flags.push_back(flag);
}

void GdiplsPath::moveTo(double x, double y) {
    const int length = getLength();
    if (length == subpathStart + 1) return;
    subpathStart = length;
    add(x, y, gdiplsPathFirst | gdiplsPathLast);
}

int GdiplsPath::lineTo(double x, double y) {
    if (getLength() == subpathStart) return 1;
    flags.back() &= uint8_t(~gdiplsPathLast);
    add(x, y, gdiplsPathLast);
    return 0;
}

int GdiplsPath::curveTo(double x1, double y1, double x2, double y2, double x3, double y3) {
    if (getLength() == subpathStart) return 1;
    flags.back() &= uint8_t(~gdiplsPathLast);
    add(x1, y1, gdiplsPathCurve);
    add(x2, y2, gdiplsPathCurve);
    add(x3, y3, gdiplsPathLast);
    return 0;
}

void GdiplsPath::close() {
    const int length = getLength();
    if (length == subpathStart) return;
    const GdiplsPoint first = points[size_t(subpathStart)];
    const GdiplsPoint last = points.back();
    if (last.x != first.x || last.y != first.y) lineTo(first.x, first.y);
    flags[size_t(subpathStart)] |= gdiplsPathClosed;
    flags.back() |= gdiplsPathClosed;
    subpathStart = getLength();
}

void GdiplsPath::append(const GdiplsPath &other) {
    const int oldLength = getLength();
    grow(other.getLength());
    points.insert(points.end(), other.points.begin(), other.points.end());
    flags.insert(flags.end(), other.flags.begin(), other.flags.end());
    subpathStart = other.subpathStart + oldLength;
}

void GdiplsPath::offset(double dx, double dy) {
    for (GdiplsPoint &p : points) {
        p.x += dx;
        p.y += dy;
    }
}

void GdiplsPath::addToGdiplusPath(plat::GraphicsPath *path) const {
    const int n = getLength();
    for (int i = 0; i < n; ++i) {
        const uint8_t f = flags[size_t(i)];
        int last = i;
        if (f & gdiplsPathFirst) {
            // A figure of one point adds nothing: there is nothing to draw.
            path->StartFigure();
            continue;
        }
        const GdiplsPoint &prev = points[size_t(i - 1)];
        if ((f & gdiplsPathCurve) && i + 2 < n) {
            const GdiplsPoint &c1 = points[size_t(i)], &c2 = points[size_t(i + 1)], &e = points[size_t(i + 2)];
            path->AddBezier(float(prev.x), float(prev.y), float(c1.x), float(c1.y), float(c2.x), float(c2.y),
                            float(e.x), float(e.y));
            last = i + 2;
        } else {
            path->AddLine(float(prev.x), float(prev.y), float(points[size_t(i)].x), float(points[size_t(i)].y));
        }
        if (flags[size_t(last)] & gdiplsPathClosed) path->CloseFigure();
        i = last;
    }
}

std::unique_ptr<GdiplsPath> GdiplsGlyphOutline(RasterFont *font, int code, double dx, double dy) {
    std::unique_ptr<RasterVectorPath> outline = font->glyphOutline(code);
    if (!outline) return nullptr;
    auto path = std::make_unique<GdiplsPath>(outline.get());
    path->offset(dx, dy);
    return path;
}
