#pragma once
// An image as the GDI+ device's drawing operations hand it to the image
// cache's converters: a memory stream of samples, rewound, with its sample
// reader, colour lookup, index table and source (header only: users link
// the device).
#include <memory>
#include <string>
#include <utility>

#include "content/ImageColorLookup.h"
#include "core/ImageSampleReader.h"
#include "gdiplus/GdiplsImageCache.h"
#include "support/engine/StreamTestSupport.h"

namespace tavro::test {

using tavro::ColorLookupPtr;

// A lookup of bits per component over a fresh device space of kind;
// decode is taken over.
inline ColorLookupPtr MakeColorLookup(int bits, ColorSpaceKind kind, PDFValue decode = Null()) {
    ColorLookupPtr lookup(
        new ImageColorLookup(bits, &decode, tavro::ColorSpacePtr(GfxColorSpace::getDeviceSpace(nullptr, kind))));
    decode.clear();
    return lookup;
}

struct TestImageSource {
    // A w x h image of a copy of the sample bytes; the index table in
    // colour mode 2.
    TestImageSource(const std::string &bytes, int w, int h, int bits, ColorSpaceKind kind, PDFValue decode = Null())
        : TestImageSource(std::unique_ptr<Stream>(MakeMemStream(bytes)), w, h, bits, kind, decode) {}
    // The same over a stream of samples, taken over.
    TestImageSource(std::unique_ptr<Stream> samples, int w, int h, int bits, ColorSpaceKind kind,
                    PDFValue decode = Null())
        : stream(std::move(samples)), lookup(MakeColorLookup(bits, kind, decode)) {
        stream->rewind();
        reader = std::make_unique<ImageSampleReader>(stream.get(), w, lookup->getComponentCount(), bits);
        if (lookup->isOk() && lookup->getComponentCount() == 1) table = BuildIndexColorTable(lookup.get(), 2);
        source.reader = reader.get();
        source.colorLookup = lookup.get();
        source.indexTable = table.get();
        source.width = w;
        source.height = h;
        source.rawStream = stream.get();
    }
    std::unique_ptr<Stream> stream;
    ColorLookupPtr lookup;
    std::unique_ptr<ImageSampleReader> reader;
    std::unique_ptr<uint8_t[]> table;
    GdiplsImageSource source;
};

}  // namespace tavro::test
