#include "book/PrintOrientation.h"

#include <utility>

namespace tavro {

bool OrientPaperToFirstPage(double pageWidth, double pageHeight, int pageRotate, PaperOrientation *paper) {
    if (pageRotate % 180 != 0) std::swap(pageWidth, pageHeight);
    bool paperLandscape = paper->landscape;
    if (paper->userSize)
        paperLandscape = paper->landscape ? paper->lengthPt > paper->widthPt : paper->widthPt > paper->lengthPt;
    const bool pageLandscape = pageWidth > pageHeight;
    if (paperLandscape == pageLandscape) return false;
    paper->landscape = !paper->landscape;
    return true;
}

}  // namespace tavro
