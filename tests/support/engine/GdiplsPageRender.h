#pragma once
// Pages drawn by the GDI+ output device for comparisons with the reference
// renderer (header only: users link the device).
#include <cstring>
#include <memory>

#include "document/DocCatalog.h"
#include "document/DocPage.h"
#include "document/EngineDocument.h"
#include "gdiplus/GdiplsOutputDev.h"
#include "support/ImageCompare.h"
#include "support/platform/LayerBitmapImage.h"

namespace tavro::test {

// The page bitmap's colours (alpha dropped) as an image.
inline RgbImage ToRgbImage(GdiplsBitmap &bitmap) { return LayerBitmapToRgb(bitmap.getImage()); }

// Page n drawn by dev into its own bitmap (empty when it made none).
inline RgbImage DrawPage(EngineDocument *doc, int n, GdiplsOutputDev *dev, double dpi) {
    doc->getCatalog()->getPage(n)->display(dev, 0, 0, false, 1, 1, 0, nullptr, nullptr, dpi, dpi);
    std::unique_ptr<GdiplsBitmap> bitmap = dev->takeBitmap();
    return bitmap ? ToRgbImage(*bitmap) : RgbImage();
}

// Page n drawn into the device's own bitmap on white paper, as the
// renderer of a document does.
inline RgbImage RenderPageGdiplus(EngineDocument *doc, int n, double dpi) {
    const uint8_t white[4] = {255, 255, 255, 0};
    GdiplsOutputDev device(white);
    device.startDocument(doc->getXRef(), nullptr);
    device.setTarget(nullptr, GdiplsTargetMode::Screen);
    return DrawPage(doc, n, &device, dpi);
}

}  // namespace tavro::test
