#pragma once
// Paths cut by redaction quads: a filled outline becomes its difference
// with the quads and a stroked line its pieces outside them, so that no
// point of a drawing is left inside an area. Curves are flattened first.
#include <string>
#include <vector>

#include "geometry/PlaneGeometry.h"

class GfxPathData;

struct CutLoop {
    std::vector<TFPoint> points;
    bool closed = false;
};

// The subpaths as polylines (curves flattened), in the path's own space.
std::vector<CutLoop> FlattenedSubpaths(const GfxPathData &path);
// Whether some stretch of the lines runs inside one of the quads (convex,
// counter-clockwise; a corner or an edge on a quad's edge does not).
bool LinesEnterQuads(const std::vector<CutLoop> &loops, const std::vector<TQuad> &quads);
// The area the closed outlines fill, less the quads, as outlines with the
// same winding everywhere outside them. False when the pieces would pass
// kMaxCutLoops.
bool FillMinusQuads(std::vector<CutLoop> &loops, const std::vector<TQuad> &quads);
// The lines less the stretches inside the quads, as open pieces.
std::vector<CutLoop> LinesMinusQuads(const std::vector<CutLoop> &lines, const std::vector<TQuad> &quads);
// The pieces as content operators (m, l and h), without a painting one.
void WriteCutLoops(std::string &out, const std::vector<CutLoop> &loops);

constexpr size_t kMaxCutLoops = 4096;
