#pragma once
// The clip of a drawing state: a device rectangle intersected with clip
// paths. Copies along the state stack share one list of clip paths.
#include <cstdint>

class RasterSpanScanner;

// The clip paths of one chain of clips; a clip owns its first pathCount.
struct RasterClipPathList {
    uint8_t *evenOdd = nullptr;
    RasterSpanScanner **scanners = nullptr;
    int count = 0;
    int capacity = 0;

    RasterClipPathList() = default;
    ~RasterClipPathList();  // deletes every scanner
    RasterClipPathList(const RasterClipPathList &) = delete;
    RasterClipPathList &operator=(const RasterClipPathList &) = delete;

    void grow();
    void removeLast();  // deletes the last scanner
};

class RasterClipRegion {
public:
    RasterClipRegion(int antialias, double x0, double y0, double x1, double y1);
    ~RasterClipRegion();
    RasterClipRegion(const RasterClipRegion &) = delete;
    RasterClipRegion &operator=(const RasterClipRegion &) = delete;

    RasterClipRegion *copy() const;
    void clipToRect(double x0, double y0, double x1, double y1);
    bool isEmpty() const { return pixelXMin > pixelXMax || pixelYMin > pixelYMax; }
    // Stores a finished clip path at index pathCount of the shared list.
    void addPath(RasterSpanScanner *scanner, int evenOddFlag);

    int antialias;
    double xMin, yMin, xMax, yMax;
    int pixelXMin, pixelYMin, pixelXMax, pixelYMax;
    RasterClipPathList *paths;
    int pathCount;
    int level;

private:
    RasterClipRegion() = default;
};
