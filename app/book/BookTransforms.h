#pragma once
// Page space (points, crop-box origin, y up) to pixels of a page rectangle
// and back, under the page's total rotation; page space to image pixels
// (the page's own rotation only) and into an arbitrary box.
#include "book/BookGeometry.h"

namespace tavro {

// The crop box of a page: x0, y0, x1, y1 in points.
struct CropBox {
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

// One page as the transforms see it.
struct PageFrame {
    plat::ui::Rect rect;  // the page's pixels (layout or client space)
    int theta = 0;        // total rotation: 0, 90, 180, 270 (others unhandled)
    double scale = 1;     // pixels per point
    CropBox crop;
};

// (view rotation + page rotation) modulo 360 with the sign of the dividend.
inline int TotalRotation(int viewRotation, int pageRotate) { return (viewRotation + pageRotate) % 360; }

// Whole-page bitmaps are drawn 2 pixels right at 90 and 180 degrees and 2
// pixels down at 180 and 270; tiles are not shifted.
plat::ui::Rect WholePageShift(plat::ui::Rect r, int theta);

// Forward: a page point to pixels as doubles; false for an unhandled angle.
bool PageToPixel(const PageFrame &frame, double x, double y, double *outX, double *outY);
// The same truncated toward zero; (0, 0) for an unhandled angle.
// Whole pixels, each coordinate within kMaxPixelCoordinate.
constexpr double kMaxPixelCoordinate = 1 << 28;
// A pixel coordinate or distance from a file's numbers, kept where whole
// pixels and their sums still fit (0 for a value that is not a number).
int32_t ClampedPixel(double v);
BookPoint PageToPixelPoint(const PageFrame &frame, double x, double y);
// Inverse; false (and 0, 0) for an unhandled angle.
bool PixelToPage(const PageFrame &frame, double px, double py, double *x, double *y);

// Page space to image pixels at a resolution with the page's own rotation.
void PageToImage(int pageRotate, const CropBox &crop, double resolution, double x, double y, double *ix, double *iy);
// Image pixels back to page space.
void ImageToPage(int pageRotate, const CropBox &crop, double resolution, double ix, double iy, double *x, double *y);

// The crop box stretched into box (l, t, r, b) under a rotation taken
// modulo 360; (0, 0) for another rotation.
void PageToBox(const CropBox &crop, int rotation, double x, double y, double l, double t, double r, double b,
               double *outX, double *outY);

// zoom times the mean of the box-to-crop-box ratios; 0 for an empty box.
double FitScale(double zoom, const CropBox &crop, int rotation, double l, double t, double r, double b);

}  // namespace tavro
