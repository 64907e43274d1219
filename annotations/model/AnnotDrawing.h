#pragma once
// Drawing helpers the models share: the renderer's state, bitmap copies,
// world transforms and translucent image drawing.
#include <memory>

#include "annotations/model/AnnotCanvas.h"
#include "book/BookGeometry.h"

class CPDFBook;

namespace plat {
class Bitmap;
class Graphics;
}  // namespace plat

namespace tavro {

// Rectangles from files can be of any size: pixel counts are rounded and
// kept within this many, and a number that is not finite counts 0.
constexpr double kMaxPixelExtent = 1 << 30;
int RoundPixels(double v);

// The renderer's current resolution in dpi (72 without one).
double RendererResolution(CPDFBook *book);
// The view rotation in 0..359.
int ViewRotation(CPDFBook *book);
// trunc(renderer resolution x 100 / screen dpi + 0.5).
int CurrentScreenZoom(CPDFBook *book);
std::unique_ptr<plat::Bitmap> CopyBitmap(plat::Bitmap *source);
void RotateWorld(plat::Graphics *g, double degrees);
void TranslateWorld(plat::Graphics *g, double x, double y);
// Prepends the mapping from the pixels of a page's image (unturned, at the
// renderer's resolution) to the view's client area at the view rotation.
void TransformPageImageToView(plat::Graphics *g, CPDFBook *book, int page);
// The whole image into the rectangle, alpha times opacity / 100 below 100.
void DrawWithOpacity(plat::Graphics *g, plat::Bitmap *image, const plat::ui::Rect &r, int opacity);
// A bitmap's size (for callers that cannot include the drawing layer).
void BitmapSize(plat::Bitmap *bitmap, int *width, int *height);
// The graphics' clip bounds; false without a graphics.
bool ClipBox(AnnotDC *dc, plat::ui::Rect *box);

}  // namespace tavro
