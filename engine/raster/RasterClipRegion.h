#pragma once
// The clip of a drawing state: a device rectangle intersected with clip
// paths. Copies along the state stack share one list of clip paths.
#include <cstdint>
#include <memory>
#include <vector>

#include "geometry/StrokeOutline.h"
#include "raster/RasterSpanScanner.h"

class RasterPixmap;

// The clip paths of one chain of clips; a clip uses its first pathCount.
struct RasterClipPathList {
    std::vector<uint8_t> evenOdd;
    std::vector<std::unique_ptr<RasterSpanScanner>> scanners;

    int count() const { return static_cast<int>(scanners.size()); }
    void removeLast();
};

class RasterClipRegion {
public:
    RasterClipRegion(int antialias, double x0, double y0, double x1, double y1);
    ~RasterClipRegion();
    RasterClipRegion(const RasterClipRegion &) = delete;
    RasterClipRegion &operator=(const RasterClipRegion &) = delete;

    // A clip sharing this one's list of paths, one level up.
    std::unique_ptr<RasterClipRegion> copy() const;
    void clipToRect(double x0, double y0, double x1, double y1);
    int clipToPath(const RasterVectorPath *path, const double *matrix, int evenOdd, double flatness);
    bool isEmpty() const { return bounds().isEmpty(); }
    enum : int { rectInside = 0, rectOutside = 1, rectPartial = 2 };
    // An integer pixel rectangle with inclusive corners against the clip.
    int classifyRect(int x0, int y0, int x1, int y1) const;
    bool test(int x, int y) const;
    // The clip's box and pixels, which bound strokes and dashes.
    tavro::StrokeArea bounds() const { return {xMin, yMin, xMax, yMax, pixelXMin, pixelYMin, pixelXMax, pixelYMax}; }
    // Clears rowShape[x0..x1] outside the clip; true when anything is left.
    bool trimSpan(uint8_t *rowShape, int y, int x0, int x1) const;
    // Clears the samples of an anti-aliased row outside the clip and trims
    // the pixel range to it.
    void maskCoverageRow(RasterPixmap *coverageBuffer, int &x0, int &x1, int y) const;
    // Stores a finished clip path at index pathCount of the shared list.
    void addPath(std::unique_ptr<RasterSpanScanner> scanner, int evenOddFlag);

    int antialias;
    double xMin, yMin, xMax, yMax;
    int pixelXMin, pixelYMin, pixelXMax, pixelYMax;
    RasterClipPathList *paths;  // the root's list, shared along the chain
    int pathCount;
    int level;

private:
    // Lets copy() make a clip with make_unique and no one else.
    struct CopyKey {
        explicit CopyKey() = default;
    };
    std::unique_ptr<RasterClipPathList> ownPaths;  // the root's (level 0)

public:
    explicit RasterClipRegion(CopyKey) {}
};
