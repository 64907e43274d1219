#pragma once
// Scan converter of paths into per-row spans. Clip regions keep finished
// scanners as their clip paths.

class RasterSpanScanner {
public:
    // The clip bounds are the integer pixel bounds of the current clip.
    RasterSpanScanner(int evenOdd, int antialias, int clipYMin, int clipYMax, int clipXMin, int clipXMax);
    ~RasterSpanScanner();
    RasterSpanScanner(const RasterSpanScanner &) = delete;
    RasterSpanScanner &operator=(const RasterSpanScanner &) = delete;

    int evenOdd;
    int antialias;
    int xMin, yMin, xMax, yMax;  // what was added, in scanner units; empty when xMin > xMax
    int clipYMin, clipYMax, clipXMin, clipXMax;  // in scanner units
    int pixelClipYMin, pixelClipYMax, pixelClipXMin, pixelClipXMax;
};
