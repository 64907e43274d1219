// Fuzzes the GDI+ device's image converters with hostile image
// descriptions: sizes from ordinary to absurd (beyond one bitmap, beyond
// the tile limits, billions of rows over a few bytes), every depth and
// colour space, Decode arrays, masks of other sizes and depths, mattes,
// and JPEG 2000 data, the sample bytes taken from the rest of the input.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "QuietEngine.h"
#include "RasterFuzzInput.h"
#include "core/EngineError.h"
#include "gdiplus/GdiplsImageCache.h"
#include "support/engine/GdiplsImageSources.h"

using tavro::fuzz::Input;
using namespace tavro::test;

namespace {

// Sides from tiny to absurd.
int Side(Input &in) {
    static const int sides[] = {1, 2, 7, 8, 9, 33, 320, 1500, 2896, 2897, 32768, 100000, 4000000, 0x7FFFFFFF};
    const uint8_t k = in.byte();
    return k & 0x80 ? sides[k % (sizeof sides / sizeof sides[0])] : 1 + k % 40;
}

int Depth(Input &in) {
    static const int depths[] = {1, 2, 4, 8, 16};
    return depths[in.small(5)];
}

ColorSpaceKind Kind(Input &in) {
    static const ColorSpaceKind kinds[] = {csDeviceGray, csDeviceRGB, csDeviceCMYK};
    return kinds[in.small(3)];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    tavro::fuzz::QuietEngineErrors();
    Input in{data, size};
    const int op = in.small(5);
    const int w = Side(in), h = Side(in), maskW = Side(in), maskH = Side(in);
    const int bits = Depth(in), maskBits = Depth(in);
    const ColorSpaceKind kind = Kind(in);
    const bool polarity = in.byte() & 1, withMatte = in.byte() & 1;
    PDFValue decode = Null();
    if (in.byte() & 1) {
        decode = Arr({});
        for (int i = 0; i < 8; ++i) decode.arrayAppend(Int(in.small(3) - 1));
    }
    const uint8_t matte[3] = {in.byte(), in.byte(), in.byte()};
    const size_t split = in.n / 2;
    const std::string samples(reinterpret_cast<const char *>(in.p), split);
    const std::string maskSamples(reinterpret_cast<const char *>(in.p + split), in.n - split);

    TestImageSource image(samples, w, h, bits, kind, decode);
    if (!image.lookup->isOk()) return 0;
    ImageColorLookup *lookup = image.lookup.get();
    GdiplsImageSource &source = image.source;
    Stream *stream = image.stream.get();
    std::unique_ptr<Stream> mask(MakeMemStream(maskSamples));

    GdiplsImageCache cache;
    switch (op) {
        case 0: cache.convertImage(&source, 1); break;
        case 1: cache.convertMask(mask.get(), 1, maskW, maskH, polarity, maskBits); break;
        case 2:
            cache.convertMaskedImage(&source, 1, mask.get(), maskW, maskH, polarity, maskBits,
                                     withMatte ? matte : nullptr);
            break;
        case 3:
            cache.convertMaskedImageRaw(stream, 1, w, h, kind == csDeviceGray, mask.get(), maskW, maskH, polarity,
                                        maskBits, withMatte ? matte : nullptr);
            break;
        default: {
            std::unique_ptr<Stream> jpx(MakeChain(samples + maskSamples, Dict({{"Filter", Name("JPXDecode")}})));
            cache.convertJPXImage(jpx.get(), 1, w, h, kind == csDeviceGray);
            break;
        }
    }
    const int32_t key[8] = {in.byte(), in.byte(), in.byte(), in.byte(), in.byte(), in.byte(), in.byte(), in.byte()};
    uint32_t range[2];
    ColorKeyToRGBRange(key, lookup, range);
    return 0;
}
