#pragma once
// Highlights that darken what lies below like a marker: the path is filled
// with the brush on a white bitmap, which is then combined into the target
// by an exact bitwise AND of its colour channels (the target's alpha
// stays), so white leaves a pixel as it is and the brush's colour on white
// takes away what it lacks.
#include <vector>

#include "book/BookGeometry.h"
#include "book/BookPaint.h"
#include "view/linklayer/LinkGeometry.h"

namespace plat {
class Brush;
class Graphics;
class GraphicsPath;
}  // namespace plat

namespace tavro {

// Onto pixels in the path's coordinates, cut to clip when given (and to
// the pixels); the pixels changed as a rectangle, empty when none.
plat::ui::Rect DrawPathHighlight(const PixelBuffer &target, const plat::ui::Rect *clip, const plat::Brush &brush,
                                 const plat::GraphicsPath &path);
// The same onto graphics over opaque pixels: the path in its world
// coordinates (translation only), cut to its clip when it has one.
void DrawPathHighlightOnGraphics(plat::Graphics *graphics, const plat::Brush &brush, const plat::GraphicsPath &path);

// Adds the figures to the path: boxes as rectangles, the others as closed
// figures of their four points.
void AddHighlightFigures(plat::GraphicsPath *path, const std::vector<HighlightFigure> &figures);

}  // namespace tavro
