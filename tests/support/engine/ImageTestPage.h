#pragma once
// A document of image objects drawn straight through the raster device's
// image operations, for tests and benchmarks of the image routes (header
// only: users link the engine).
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "content/GfxColorSpace.h"
#include "content/GfxDrawState.h"
#include "content/ImageColorLookup.h"
#include "core/PDFValue.h"
#include "document/EngineDocument.h"
#include "raster/RasterImageCache.h"
#include "raster/RasterOutputDev.h"
#include "raster/RasterPixmap.h"
#include "support/PdfBuilder.h"
#include "support/engine/DocumentTestUtil.h"

namespace tavro::test {

inline const uint8_t kPaper[3] = {255, 255, 255};

// A document of image objects (numbers from 5) drawn through the device's
// image operations on a page of points at the given resolution (100 x 100
// at 72 dpi unless told).
struct ImagePage {
    std::unique_ptr<EngineDocument> doc;
    double box[4] = {0, 0, 100, 100};
    double dpiScale = 1;
    std::unique_ptr<GfxDrawState> state;
    std::unique_ptr<RasterOutputDev> dev;

    ImagePage(const std::vector<std::pair<int, std::string>> &images, RasterImageCache *cache, int mode = kRasterRGB8,
              double pageWidth = 100, double pageHeight = 100, double dpi = 72) {
        box[2] = pageWidth;
        box[3] = pageHeight;
        doc = OpenPdfBytes(StreamDocument(images));
        state = std::make_unique<GfxDrawState>(box, 0, true, doc->getXRef(), dpi, dpi);
        dev = std::make_unique<RasterOutputDev>(mode, kPaper, true, true);
        dev->startDocument(doc->getXRef(), nullptr, nullptr);
        dev->imageCache = tavro::RefPtr<RasterImageCache>::share(cache);
        dpiScale = dpi / 72;
        dev->beginPage(1, state.get());
        dev->allStateChanged(state.get());
    }
    static std::string StreamDocument(const std::vector<std::pair<int, std::string>> &images) {
        PdfBuilder b;
        b.addObjectAt(1, 0, "<< /Type /Catalog /Pages 2 0 R >>");
        b.addObjectAt(2, 0, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
        b.addObjectAt(3, 0, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] >>");
        for (const auto &img : images) {
            const size_t split = img.second.find('\n');
            b.addStreamAt(img.first, 0, img.second.substr(0, split), img.second.substr(split + 1));
        }
        b.setTrailer("Root", "1 0 R");
        return b.build();
    }
    // The image placed on the page rectangle (x, y, w, h) in points.
    void place(double x, double y, double w, double h) {
        state->setCTM(dpiScale, 0, 0, -dpiScale, 0, box[3] * dpiScale);
        state->concatCTM(w, 0, 0, h, x, y);
    }
    PDFValue ref(int num) const {
        PDFValue v;
        v.initRef(num, 0);
        return v;
    }
    std::unique_ptr<ImageColorLookup> colors(int bits, int kind) const {
        return std::make_unique<ImageColorLookup>(
            bits, nullptr, tavro::ColorSpacePtr(GfxColorSpace::getDeviceSpace(doc->getXRef(), kind)));
    }
    std::vector<int> pixel(int x, int y) const {
        uint8_t c[3];
        dev->getBitmap()->getPixel(x, y, c);
        return {c[0], c[1], c[2]};
    }
};

// An image object of w x h samples given as data.
inline std::pair<int, std::string> RawImage(int num, int w, int h, const char *space, int bits,
                                            const std::string &data) {
    return {num, "/Type /XObject /Subtype /Image /Width " + std::to_string(w) + " /Height " + std::to_string(h) +
                     " /BitsPerComponent " + std::to_string(bits) + " /ColorSpace " + space + "\n" + data};
}

// An image object of w x h samples, all of them `sample` repeated.
inline std::pair<int, std::string> SolidImage(int num, int w, int h, const char *space, int bits,
                                              const std::string &sample) {
    std::string data;
    for (int i = 0; i < w * h; ++i) data += sample;
    return RawImage(num, w, h, space, bits, data);
}

}  // namespace tavro::test
