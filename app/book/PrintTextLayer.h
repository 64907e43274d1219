#pragma once
// The words of a printed page, placed as the print draws them, so a PDF
// the page is printed into can be searched and copied from.
#include <vector>

#include "gdiplus/GpPdfDocument.h"

class EngineDocument;

namespace tavro {

// Runs in pixels of the page drawn at resolution with the extra rotation
// (the page's own origin at 0, 0). Empty for a page that cannot be read.
std::vector<plat::PdfTextRun> PrintedPageText(EngineDocument *document, int page, int rotation, double resolution,
                                              int annotMode);

// Whether the middle of the run (halfway along its baseline, a third of its
// size above it) lies in one of the boxes.
bool RunLiesIn(const plat::PdfTextRun &run, const std::vector<plat::Rect> &boxes);

}  // namespace tavro
