#pragma once
// Pages drawn by our raster device for comparisons with the reference
// renderer (header only: users link the engine).
#include <cstring>
#include <memory>

#include "document/DocCatalog.h"
#include "document/DocPage.h"
#include "document/EngineDocument.h"
#include "raster/RasterOutputDev.h"
#include "raster/RasterPixmap.h"
#include "support/ImageCompare.h"

namespace tavro::test {

// The device's RGB bitmap as an image.
inline RgbImage ToRgbImage(const RasterPixmap &bitmap) {
    RgbImage image;
    image.width = bitmap.getWidth();
    image.height = bitmap.getHeight();
    image.pixels.resize(static_cast<size_t>(image.width) * image.height * 3);
    for (int y = 0; y < image.height; ++y)
        memcpy(image.pixels.data() + static_cast<size_t>(y) * image.width * 3, bitmap.getRow(y),
               static_cast<size_t>(image.width) * 3);
    return image;
}

// Page n drawn as the application draws it: RGB on white paper, top-down,
// anti-aliased.
inline RgbImage RenderPageRgb(EngineDocument *doc, int n, double dpi, int opListMode = 0) {
    const uint8_t white[3] = {255, 255, 255};
    RasterOutputDev device(kRasterRGB8, white, true, true);
    device.startDocument(doc->getXRef(), nullptr, nullptr);
    doc->getCatalog()->getPage(n)->display(&device, 0, 0, false, 1, 1, opListMode, nullptr, nullptr, dpi, dpi);
    std::unique_ptr<RasterPixmap> bitmap = device.takeBitmap();
    return ToRgbImage(*bitmap);
}

// Page 1 of the saved file at 72 dpi, ours against mutool's, within a mean
// channel difference of 2 and 1 % of pixels with outliers: appearances we
// wrote are drawn the same by both, glyph edges and anti-aliasing aside.
inline ComparisonResult CompareFirstPageWithMutool(EngineDocument *doc, const std::string &path,
                                                   const std::string &name) {
    const RgbImage ours = RenderPageRgb(doc, 1, 72);
    RgbImage theirs;
    std::string error;
    if (!MutoolRenderRgb(path, 1, 72, &theirs, &error)) return {false, "mutool: " + error};
    ImageTolerance tolerance;
    tolerance.meanLimit = 2;
    tolerance.outlierShare = 0.01;
    return CompareWithReference(ours, theirs, tolerance, name);
}

}  // namespace tavro::test
