#pragma once
// Where a printed page lands: the printer's device values, the page's
// output size and its place on the paper, in printer pixels.
#include "book/BookGeometry.h"

namespace plat {
class Graphics;
}

namespace tavro {

// One printer page as the printing code sees it.
struct PrintDevice {
    int dpi = 0;             // dots per inch
    int printableWidth = 0;  // the printable area
    int printableHeight = 0;
    int paperWidth = 0;  // the paper; 0 or less: the printable size
    int paperHeight = 0;
    int offsetX = 0;  // of the printable area on the paper
    int offsetY = 0;
    bool postScript = false;  // whether the driver takes PostScript pass-through
    // Draws the page: printer pixels, origin at the printable area's corner.
    plat::Graphics *graphics = nullptr;
};

// What placing one page gave.
struct PrintPlacement {
    double resolution = 0;  // after fit scaling
    int rotation = 0;       // 0 or 270
    BookRect rect;          // the destination, relative to the printable area
};

// pageWidthPt and pageHeightPt: the page at 72 dpi without rotation.
PrintPlacement PlacePrintedPage(const PrintDevice &device, double pageWidthPt, double pageHeightPt, bool fit,
                                bool center, bool autoRotate);

}  // namespace tavro
