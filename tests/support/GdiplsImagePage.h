#pragma once
// A document of image objects drawn straight through the GDI+ device's
// image operations, into its own page bitmap or onto a lent graphics
// (header only: users link the device).
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/ImageSampleReader.h"
#include "gdiplus/GdiplsImageCache.h"
#include "gdiplus/GdiplsOutputDev.h"
#include "support/ImageTestPage.h"
#include "support/StreamTestSupport.h"

namespace tavro::test {

struct GdiplsImagePage {
    std::unique_ptr<EngineDocument> doc;
    double box[4] = {0, 0, 100, 100};
    std::unique_ptr<GfxDrawState> state;
    std::unique_ptr<GdiplsOutputDev> dev;

    // graphics null: the device's own bitmap (target mode 0 unless told).
    explicit GdiplsImagePage(const std::vector<std::pair<int, std::string>> &images, plat::Graphics *graphics = nullptr,
                             int mode = 0) {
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
        return std::make_unique<ImageColorLookup>(bits, nullptr, GfxColorSpace::getDeviceSpace(doc->getXRef(), kind));
    }
    GdiplsImageCache *cache() const { return dev->getImageCache(); }
};

// An image stream with its sample reader, colour lookup (of a device
// space), index table and source, as a drawing operation builds them for
// one call.
struct TestImageSource {
    TestImageSource(const std::string &bytes, int w, int h, int bits, ColorSpaceKind kind, PDFValue decode = Null())
        : stream(MakeMemStream(bytes)),
          lookup(new ImageColorLookup(bits, &decode, GfxColorSpace::getDeviceSpace(nullptr, kind))) {
        decode.clear();
        stream->rewind();
        reader = std::make_unique<ImageSampleReader>(stream.get(), w, lookup->getComponentCount(), bits);
        if (lookup->getComponentCount() == 1) table = BuildIndexColorTable(lookup.get(), source.colorMode);
        source.reader = reader.get();
        source.colorLookup = lookup.get();
        source.indexTable = table.get();
        source.width = w;
        source.height = h;
        source.rawStream = stream.get();
    }
    std::unique_ptr<Stream> stream;
    std::unique_ptr<ImageColorLookup, ColorLookupReleaser> lookup;
    std::unique_ptr<ImageSampleReader> reader;
    std::unique_ptr<uint8_t[]> table;
    GdiplsImageSource source;
};

}  // namespace tavro::test
