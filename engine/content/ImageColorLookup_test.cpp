#include "content/ImageColorLookup.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "content/Function.h"
#include "core/DynString.h"
#include "support/engine/EngineMessages.h"
#include "support/engine/ResourceTestDoc.h"

using namespace tavro::test;

namespace {

constexpr FixedColorComp kOne = kColorCompOne;

tavro::ColorSpacePtr Space(const std::string &text) {
    PDFValue v = ParseObjectText(text);
    tavro::ColorSpacePtr cs = GfxColorSpace::parse(&v, nullptr, 0);
    v.clear();
    return cs;
}

using LookupPtr = tavro::ColorLookupPtr;

// A lookup for bits over the space, with a Decode array given as source
// text ("" for none).
LookupPtr Lookup(int bits, const std::string &space, const std::string &decode = "") {
    PDFValue d = decode.empty() ? PDFValue() : ParseObjectText(decode);
    LookupPtr lookup(new ImageColorLookup(bits, &d, Space(space)));
    d.clear();
    return lookup;
}

// Counts its evaluations: t -> (t, 0, 1 - t).
class CountingTint : public Function {
public:
    CountingTint() {
        m = 1;
        n = 3;
    }
    tavro::FunctionPtr clone() const override { return tavro::MakeRef<CountingTint>(); }
    int getType() const override { return 2; }
    void transform(const double *in, double *out) override {
        ++calls;
        out[0] = in[0];
        out[1] = 0;
        out[2] = 1 - in[0];
    }
    bool isOk() const override { return true; }
    std::atomic<int> calls{0};
};

}  // namespace

TEST(ImageColorLookup, MapsSamplesThroughDecodeRanges) {
    struct Probe {
        uint8_t pixel[4];
        FixedColorComp gray;
        RGBValue rgb;
    };
    struct Case {
        int bits;
        const char *space;
        const char *decode;
        int maxPixel;
        std::vector<Probe> probes;
    };
    const std::vector<Case> cases = {
        {1, "/DeviceGray", "[1 0]", 1, {{{0}, kOne, {kOne, kOne, kOne}}, {{1}, 0, {0, 0, 0}}}},
        {1, "/DeviceGray", "", 1, {{{0}, 0, {0, 0, 0}}, {{1}, kOne, {kOne, kOne, kOne}}}},
        {2, "/DeviceGray", "", 3, {{{1}, 21845, {21845, 21845, 21845}}, {{3}, kOne, {kOne, kOne, kOne}}}},
        {4, "/DeviceGray", "[0 0.5]", 15, {{{15}, kOne / 2, {kOne / 2, kOne / 2, kOne / 2}}}},
        {8, "/DeviceRGB", "", 255, {{{255, 0, 0}, 19661, {kOne, 0, 0}}}},
        // Samples deeper than 8 bits arrive as their high byte.
        {16, "/DeviceRGB", "[0 1 0 1 1 0]", 255, {{{255, 255, 255}, 58327, {kOne, kOne, 0}}}},
        // Out-of-range decodes are kept; the space clamps.
        {8, "/DeviceGray", "[-1 2]", 255, {{{0}, 0, {0, 0, 0}}, {{255}, kOne, {kOne, kOne, kOne}}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.bits) + " " + c.space + " " + c.decode);
        LookupPtr lookup = Lookup(c.bits, c.space, c.decode);
        ASSERT_TRUE(lookup->isOk());
        EXPECT_EQ(lookup->getMaxPixel(), c.maxPixel);
        for (const Probe &p : c.probes) {
            FixedColorComp gray;
            RGBValue rgb;
            lookup->getGray(p.pixel, &gray);
            lookup->getRGB(p.pixel, &rgb);
            EXPECT_EQ(gray, p.gray) << int(p.pixel[0]);
            EXPECT_EQ(rgb.r, p.rgb.r);
            EXPECT_EQ(rgb.g, p.rgb.g);
            EXPECT_EQ(rgb.b, p.rgb.b);
        }
    }
}

TEST(ImageColorLookup, DecodeArraysThatDoNotFit) {
    EngineMessages log;
    EXPECT_FALSE(Lookup(8, "/DeviceCMYK", "[0 1 0 1 0 1]")->isOk());
    EXPECT_FALSE(Lookup(8, "/DeviceRGB", "[0 1 0 /x 0 1]")->isOk());
    EXPECT_FALSE(Lookup(8, "/DeviceGray", "5")->isOk());
    EXPECT_TRUE(log.all().empty());

    LookupPtr cut = Lookup(8, "/DeviceCMYK", "[1 0 1 0 1 0 1 0 0 1]");
    ASSERT_TRUE(cut->isOk());
    EXPECT_EQ(cut->getComponentCount(), 4);
    EXPECT_EQ(log.count("Too many elements in Decode array"), 1);
    EXPECT_EQ(log.all()[0].category, errSyntaxWarning);
    CMYKValue cmyk;
    const uint8_t px[4] = {0, 0, 0, 0};
    cut->getCMYK(px, &cmyk);
    EXPECT_EQ(cmyk.c, kOne);
    EXPECT_EQ(cmyk.k, kOne);
}

TEST(ImageColorLookup, IndexedImagesConvertThroughTheBase) {
    // 4-bit samples over a 4-entry gray palette: samples 4 to 15 name entry 3.
    LookupPtr lookup = Lookup(4, "[/Indexed /DeviceGray 3 <00408000>]");
    ASSERT_TRUE(lookup->isOk());
    ASSERT_NE(lookup->getShortcutSpace(), nullptr);
    EXPECT_EQ(lookup->getShortcutSpace()->getKind(), csDeviceGray);
    const FixedColorComp expected[16] = {0, 0x40 * kOne / 255, 0x80 * kOne / 255, 0};
    for (int s = 0; s < 16; ++s) {
        const uint8_t px = uint8_t(s);
        FixedColorComp gray;
        lookup->getGray(&px, &gray);
        EXPECT_NEAR(gray, expected[s < 4 ? s : 3], 1) << s;
    }
    // An inverted Decode runs the palette backwards.
    LookupPtr inverted = Lookup(2, "[/Indexed /DeviceRGB 3 <000000ff000000ff000000ff>]", "[3 0]");
    ASSERT_TRUE(inverted->isOk());
    RGBValue rgb;
    const uint8_t one = 1;
    inverted->getRGB(&one, &rgb);  // entry 2
    EXPECT_EQ(rgb.g, kOne);
    EXPECT_EQ(rgb.r, 0);
}

TEST(ImageColorLookup, SeparationImagesTabulateTheTintTransform) {
    auto *tint = new CountingTint();
    auto sep = tavro::MakeRef<GfxSeparationColorSpace>(DynString::fromCStr("Spot"), Space("/DeviceRGB"),
                                                       tavro::FunctionPtr(tint));
    LookupPtr lookup(new ImageColorLookup(8, nullptr, std::move(sep)));
    ASSERT_TRUE(lookup->isOk());
    const int tabulated = tint->calls;
    EXPECT_EQ(tabulated, 256);
    RGBValue rgb;
    for (int s = 0; s < 256; ++s) {
        const uint8_t px = uint8_t(s);
        lookup->getRGB(&px, &rgb);
    }
    EXPECT_EQ(tint->calls, tabulated);
    const uint8_t full = 255;
    lookup->getRGB(&full, &rgb);
    EXPECT_EQ(rgb.r, kOne);
    EXPECT_EQ(rgb.b, 0);
}
