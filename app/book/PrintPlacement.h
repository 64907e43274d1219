#pragma once
// Where a printed page lands (printer pixels) and how the areas a printer
// could not take as vectors are rendered again as bitmaps.
#include <functional>
#include <memory>
#include <vector>

#include "book/BookGeometry.h"

namespace plat {
class Bitmap;
class Graphics;
struct PdfTextRun;
}  // namespace plat

namespace tavro {

// One printer page as printing sees it: the printer's device values and the
// graphics that draws it (printer pixels, origin at the printable area).
struct PrintDevice {
    int dpi = 0;
    int printableWidth = 0;
    int printableHeight = 0;
    int paperWidth = 0;  // 0 or less: the printable size
    int paperHeight = 0;
    int offsetX = 0;  // of the printable area on the paper
    int offsetY = 0;
    bool postScript = false;  // takes PostScript pass-through
    plat::Graphics *graphics = nullptr;
    // Where a printer that keeps text (a PDF) takes the page's words,
    // relative to the printable area; unset for others.
    std::function<void(const plat::PdfTextRun &)> addText;
};

struct PrintPlacement {
    double resolution = 0;  // after fit scaling
    int rotation = 0;       // 0 or 270
    plat::ui::Rect rect;    // relative to the printable area
};

// The page's size in pixels at a resolution and rotation.
using PageSizeAt = std::function<void(double resolution, int rotation, int *width, int *height)>;

PrintPlacement PlacePrintedPage(const PrintDevice &device, const PageSizeAt &sizeAt, bool fit, bool center,
                                bool autoRotate);

// The reduction of a printer's resolution for bitmaps: 1 up to 400 dpi,
// else the least k from 2 with dpi / k at most 400.
int FallbackReduction(int dpi);

// A fall-back bitmap is tried at this many reductions at most, then its
// area is left out.
constexpr int kMaxReductionTries = 8;

// Makes the bitmap of an area (pixels at the reduced resolution) at the page
// resolution divided by the reduction; null when it could not.
using FallbackBitmapMaker = std::function<std::unique_ptr<plat::Bitmap>(const plat::ui::Rect &area, int reduction)>;

// A fall-back area's bitmap: tried from the reduction baseK on, one more each
// time the maker fails, at most kMaxReductionTries times. On success
// *reduction and *area say the reduction used and the area it drew (the
// region reduced and grown by a pixel); null when every try failed.
std::unique_ptr<plat::Bitmap> MakeFallbackBitmap(const FallbackBitmapMaker &make, const plat::ui::Rect &region,
                                                 int baseK, int *reduction, plat::ui::Rect *area);

// Whether inner lies within outer (edges may touch).
bool RectInside(const plat::ui::Rect &inner, const plat::ui::Rect &outer);

// The areas as they are rendered: nested ones follow their union (drawn
// from its bitmap); from 9 merged areas on, the bounding rectangle of all
// of them comes first.
std::vector<plat::ui::Rect> MergeFallbackRegions(const std::vector<plat::ui::Rect> &regions);

}  // namespace tavro
