#pragma once
// The paper's orientation that follows a document's first page.

namespace tavro {

struct PaperOrientation {
    bool landscape = false;  // the orientation field
    bool userSize = false;   // a paper size of the user's own
    double widthPt = 0, lengthPt = 0;
};

// Switches the orientation when page 1's shape (crop box, turned for a
// Rotate of 90 or 270) differs from the paper's: the paper counts as
// landscape by its orientation, or for a size of the user's own by which
// side is longer as oriented. True when it changed.
bool OrientPaperToFirstPage(double pageWidth, double pageHeight, int pageRotate, PaperOrientation *paper);

}  // namespace tavro
