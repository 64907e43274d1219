#include "raster/RasterSpanScanner.h"

RasterSpanScanner::RasterSpanScanner(int evenOddA, int antialiasA, int yMinA, int yMaxA, int xMinA, int xMaxA)
    : evenOdd(evenOddA), antialias(antialiasA), xMin(1), yMin(1), xMax(0), yMax(0),
      pixelClipYMin(yMinA), pixelClipYMax(yMaxA), pixelClipXMin(xMinA), pixelClipXMax(xMaxA) {
    if (antialias) {
        clipYMin = yMinA * 4;
        clipYMax = yMaxA * 4 + 3;
        clipXMin = xMinA * 4;
        clipXMax = xMaxA * 4 + 3;
    } else {
        clipYMin = yMinA;
        clipYMax = yMaxA;
        clipXMin = xMinA;
        clipXMax = xMaxA;
    }
}

RasterSpanScanner::~RasterSpanScanner() {}
