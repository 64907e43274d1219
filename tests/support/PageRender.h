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

}  // namespace tavro::test
