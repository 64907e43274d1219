#include "book/BookTransforms.h"

#include <algorithm>
#include <cmath>

namespace tavro {

namespace {

constexpr double kPointsPerInch = 72;
// The shift of whole-page bitmaps under rotation, in pixels.
constexpr int kWholePageShift = 2;

int Quadrant(int rotation) {
    rotation %= 360;
    if (rotation < 0) rotation += 360;
    return rotation;
}

}  // namespace

plat::ui::Rect WholePageShift(plat::ui::Rect r, int theta) {
    const int dx = (theta == 90 || theta == 180) ? kWholePageShift : 0;
    const int dy = (theta == 180 || theta == 270) ? kWholePageShift : 0;
    return r.offset(dx, dy);
}

bool PageToPixel(const PageFrame &f, double x, double y, double *outX, double *outY) {
    const double dx = (x - f.crop.x0) * f.scale, dy = (y - f.crop.y0) * f.scale;
    const plat::ui::Rect &r = f.rect;
    switch (f.theta) {
        case 0: *outX = r.left + dx, *outY = r.bottom - dy; return true;
        case 90: *outX = r.left + dy, *outY = r.top + dx; return true;
        case 180: *outX = r.right - dx, *outY = r.top + dy; return true;
        case 270: *outX = r.right - dy, *outY = r.bottom - dx; return true;
        default: *outX = *outY = 0; return false;
    }
}

BookPoint PageToPixelPoint(const PageFrame &frame, double x, double y) {
    double px, py;
    if (!PageToPixel(frame, x, y, &px, &py)) return {};
    // Points from files may lie anywhere.
    return {ClampedPixel(px), ClampedPixel(py)};
}

int32_t ClampedPixel(double v) {
    return std::isnan(v) ? 0 : int32_t(std::clamp(v, -kMaxPixelCoordinate, kMaxPixelCoordinate));
}

bool PixelToPage(const PageFrame &f, double px, double py, double *x, double *y) {
    const plat::ui::Rect &r = f.rect;
    const double s = f.scale;
    switch (f.theta) {
        case 0: *x = f.crop.x0 + (px - r.left) / s, *y = f.crop.y0 + (r.bottom - py) / s; return true;
        case 90: *x = f.crop.x0 + (py - r.top) / s, *y = f.crop.y0 + (px - r.left) / s; return true;
        case 180: *x = f.crop.x0 + (r.right - px) / s, *y = f.crop.y0 + (py - r.top) / s; return true;
        case 270: *x = f.crop.x0 + (r.bottom - py) / s, *y = f.crop.y0 + (r.right - px) / s; return true;
        default: *x = *y = 0; return false;
    }
}

void PageToImage(int pageRotate, const CropBox &c, double resolution, double x, double y, double *ix, double *iy) {
    const double s = resolution / kPointsPerInch;
    switch (Quadrant(pageRotate)) {
        case 90: *ix = (y - c.y0) * s, *iy = (x - c.x0) * s; break;
        case 180: *ix = (c.x1 - x) * s, *iy = (y - c.y0) * s; break;
        case 270: *ix = (c.y1 - y) * s, *iy = (c.x1 - x) * s; break;
        default: *ix = (x - c.x0) * s, *iy = (c.y1 - y) * s; break;
    }
}

void ImageToPage(int pageRotate, const CropBox &c, double resolution, double ix, double iy, double *x, double *y) {
    const double s = resolution / kPointsPerInch;
    switch (Quadrant(pageRotate)) {
        case 90: *x = iy / s + c.x0, *y = ix / s + c.y0; break;
        case 180: *x = c.x1 - ix / s, *y = iy / s + c.y0; break;
        case 270: *x = c.x1 - iy / s, *y = c.y1 - ix / s; break;
        default: *x = ix / s + c.x0, *y = c.y1 - iy / s; break;
    }
}

void PageToBox(const CropBox &c, int rotation, double x, double y, double l, double t, double r, double b, double *outX,
               double *outY) {
    const double w = r - l, h = b - t, cw = c.x1 - c.x0, ch = c.y1 - c.y0;
    *outX = *outY = 0;
    if (cw == 0 || ch == 0) return;
    rotation %= 360;
    switch (rotation) {
        case 0: *outX = l + (x - c.x0) * w / cw, *outY = b - (y - c.y0) * h / ch; break;
        case 90: *outX = l + (y - c.y0) * w / ch, *outY = t + (x - c.x0) * h / cw; break;
        case 180: *outX = r - (x - c.x0) * w / cw, *outY = t + (y - c.y0) * h / ch; break;
        case 270: *outX = r - (y - c.y0) * w / ch, *outY = b - (x - c.x0) * h / cw; break;
        default: break;
    }
}

double FitScale(double zoom, const CropBox &c, int rotation, double l, double t, double r, double b) {
    const double w = r - l, h = b - t, cw = c.x1 - c.x0, ch = c.y1 - c.y0;
    if (w <= 0 || h <= 0 || cw == 0 || ch == 0) return 0;
    if (rotation == 90 || rotation == 270) return zoom * (w / ch + h / cw) / 2;
    if (rotation == 0 || rotation == 180) return zoom * (h / ch + w / cw) / 2;
    return zoom;
}

}  // namespace tavro
