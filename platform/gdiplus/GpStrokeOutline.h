#pragma once
// Stroke outlines of the layer (internal), built by the engine's stroke
// geometry so that clipping to a stroke matches how strokes are drawn.
#include <vector>

#include "gdiplus/GpPen.h"

namespace plat {

// How far a stroke of the pen reaches beyond its path, in world units.
double StrokeReach(const Pen &pen);

// The outline of stroking the figures (device coordinates) with the pen,
// whose width is scaled by widthScale, as Start/Line/Close points that fill
// with the nonzero rule.
Status BuildStrokeOutline(const std::vector<PointF> &points, const std::vector<uint8_t> &types, const Pen &pen,
                          double widthScale, double flatness, std::vector<PointF> *outPoints,
                          std::vector<uint8_t> *outTypes);

}  // namespace plat
