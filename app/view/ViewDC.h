#pragma once
// What the page view hands its layers and tool to draw on: graphics over
// the view's back buffer in client coordinates, the same pixels for exact
// XOR feedback, and the part being painted.
#include "book/BookGeometry.h"
#include "book/BookPaint.h"

namespace plat {
class Graphics;
}

namespace tavro {

struct ViewDC {
    plat::Graphics *graphics = nullptr;
    PixelBuffer pixels;
    plat::ui::Rect clip;
};

}  // namespace tavro
