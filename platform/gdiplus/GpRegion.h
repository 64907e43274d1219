#pragma once
// A clip region of the layer: everything, or the intersection of filled
// paths held in device pixels. Graphics hand out their clip as a Region
// and take one back.
#include <vector>

#include "gdiplus/GpPath.h"

namespace plat {

class Region {
public:
    // The infinite region.
    Region() = default;
    bool IsInfinite() const { return paths.empty(); }
    void MakeInfinite() { paths.clear(); }
    // Intersects with a path given in device pixels.
    void Intersect(const GraphicsPath &devicePath) { paths.push_back(devicePath); }
    const std::vector<GraphicsPath> &GetPaths() const { return paths; }

private:
    std::vector<GraphicsPath> paths;
};

}  // namespace plat
