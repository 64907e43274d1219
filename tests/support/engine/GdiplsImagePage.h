#pragma once
// A document of image objects drawn straight through the GDI+ device's
// image operations, into its own page bitmap or onto a lent graphics
// (header only: users link the device).
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "gdiplus/GdiplsOutputDev.h"
#include "support/engine/ImageTestPage.h"

namespace tavro::test {

struct GdiplsImagePage {
    std::unique_ptr<EngineDocument> doc;
    double box[4] = {0, 0, 100, 100};
    std::unique_ptr<GfxDrawState> state;
    std::unique_ptr<GdiplsOutputDev> dev;

    // graphics null: the device's own bitmap (target mode 0 unless told).
    explicit GdiplsImagePage(const std::vector<std::pair<int, std::string>> &images, plat::Graphics *graphics = nullptr,
                             GdiplsTargetMode mode = GdiplsTargetMode::Screen) {
        static const uint8_t white[4] = {255, 255, 255, 0};
        doc = OpenPdfBytes(ImagePage::StreamDocument(images));
        state = std::make_unique<GfxDrawState>(box, 0, true, doc->getXRef(), 72, 72);
        dev = std::make_unique<GdiplsOutputDev>(white);
        dev->startDocument(doc->getXRef(), nullptr);
        dev->setTarget(graphics, mode);
        dev->beginPage(1, state.get());
        dev->allStateChanged(state.get());
    }
    // The image placed on the page rectangle (x, y, w, h) in points.
    void place(double x, double y, double w, double h) {
        state->setCTM(1, 0, 0, -1, 0, box[3]);
        state->concatCTM(w, 0, 0, h, x, y);
        dev->matrixChanged(state.get(), 0, 0, 0, 0, 0, 0);
    }
    std::unique_ptr<ImageColorLookup> colors(int bits, int kind) const {
        return std::make_unique<ImageColorLookup>(
            bits, nullptr, tavro::ColorSpacePtr(GfxColorSpace::getDeviceSpace(doc->getXRef(), kind)));
    }
    GdiplsImageCache *cache() const { return dev->getImageCache(); }
};

}  // namespace tavro::test
