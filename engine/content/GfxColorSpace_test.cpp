#include "content/GfxColorSpace.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/Function.h"
#include "core/DynString.h"
#include "support/engine/EngineMessages.h"
#include "support/engine/ResourceTestDoc.h"

using namespace tavro::test;
using tavro::ColorSpacePtr;

namespace {

constexpr FixedColorComp kOne = kColorCompOne;

// Parses a colour space from source text (direct, no document).
ColorSpacePtr ParseText(const std::string &text, XRefTable *xref = nullptr) {
    PDFValue v = ParseObjectText(text, xref);
    ColorSpacePtr cs(GfxColorSpace::parse(&v, xref, 0));
    v.clear();
    return cs;
}

ColorValue Color(std::initializer_list<FixedColorComp> comps) {
    ColorValue c = {};
    int i = 0;
    for (FixedColorComp x : comps) c.c[i++] = x;
    return c;
}

struct Converted {
    FixedColorComp gray;
    RGBValue rgb;
    CMYKValue cmyk;
};

Converted Convert(const GfxColorSpace &cs, const ColorValue &c) {
    Converted out;
    cs.toGray(&c, &out.gray);
    cs.toRGB(&c, &out.rgb);
    cs.toCMYK(&c, &out.cmyk);
    return out;
}

}  // namespace

// ---------------------------------------------------------------------------
// Conversions, one row per family and colour

TEST(GfxColorSpace, ConvertsEveryFamilyToGrayRgbAndCmyk) {
    // A gray ramp function for the tint transforms: t -> (t, 1 - t, 0).
    const std::string tint = "<< /FunctionType 2 /Domain [0 1] /C0 [0 1 0] /C1 [1 0 0] /N 1 >>";
    struct Case {
        const char *space;
        ColorValue color;
        FixedColorComp gray;
        RGBValue rgb;
        CMYKValue cmyk;
    };
    const std::vector<Case> cases = {
        {"/DeviceGray", Color({kOne / 4}), kOne / 4, {kOne / 4, kOne / 4, kOne / 4}, {0, 0, 0, 3 * kOne / 4}},
        {"/G", Color({2 * kOne}), kOne, {kOne, kOne, kOne}, {0, 0, 0, 0}},
        {"[/CalGray << /WhitePoint [0.9 1 0.8] /Gamma 2.2 >>]", Color({kOne}), kOne, {kOne, kOne, kOne}, {0, 0, 0, 0}},
        // trunc(0.3 * 65536 + 0.5); RGB to CMYK takes the common black out.
        {"/DeviceRGB", Color({kOne, 0, 0}), 19661, {kOne, 0, 0}, {0, kOne, kOne, 0}},
        {"/RGB", Color({kOne / 2, kOne / 2, kOne}), 36372, {kOne / 2, kOne / 2, kOne}, {kOne / 2, kOne / 2, 0, 0}},
        {"[/CalRGB << /WhitePoint [0.95 1 1.09] >>]", Color({kOne, 0, 0}), 19595, {kOne, 0, 0}, {0, kOne, kOne, 0}},
        {"/DeviceCMYK", Color({0, 0, 0, kOne}), 0, {0, 0, 0}, {0, 0, 0, kOne}},
        {"/CMYK", Color({0, 0, 0, 0}), kOne, {kOne, kOne, kOne}, {0, 0, 0, 0}},
        // Cyan: through the corner table (0, 173, 239) and back to fixed point.
        {"/DeviceCMYK", Color({kOne, 0, 0, 0}), 45875, {0, 173 * 257 + 1, 239 * 257 + 1}, {kOne, 0, 0, 0}},
        {"[/Lab << /WhitePoint [0.9505 1 1.089] >>]",
         Color({100 * kOne, 0, 0}),
         kOne,
         {kOne, kOne, kOne},
         {0, 0, 0, 0}},
        {"[/Lab << /WhitePoint [0.9505 1 1.089] >>]", Color({0, 0, 0}), 0, {0, 0, 0}, {0, 0, 0, kOne}},
        {"[/ICCBased 9 0 R]", Color({kOne, 0, 0}), 19661, {kOne, 0, 0}, {0, kOne, kOne, 0}},
        // Palette entry 1 is (255, 0, 0); 1.4 rounds to entry 1, 9 is cut to hival 1.
        {"[/Indexed /DeviceRGB 1 <0000ffff0000>]", Color({int(1.4 * kOne)}), 19661, {kOne, 0, 0}, {0, kOne, kOne, 0}},
        {"[/Indexed /DeviceRGB 1 <0000ffff0000>]", Color({9 * kOne}), 19661, {kOne, 0, 0}, {0, kOne, kOne, 0}},
        {"[/Indexed /DeviceRGB 1 <0000ffff0000>]", Color({0}), 7209, {0, 0, kOne}, {kOne, kOne, 0, 0}},
        {"[/Separation /Spot /DeviceRGB 8 0 R]", Color({kOne}), 19661, {kOne, 0, 0}, {0, kOne, kOne, 0}},
        {"[/DeviceN [/A /B] /DeviceGray /Identity]",
         Color({kOne / 2, 0}),
         kOne / 2,
         {kOne / 2, kOne / 2, kOne / 2},
         {0, 0, 0, kOne / 2}},
        {"/Pattern", Color({kOne}), 0, {0, 0, 0}, {0, 0, 0, kOne}},
    };
    PdfBuilder b = BuilderWithCatalog();
    for (int i = 2; i < 8; ++i) b.addObject("null");
    ASSERT_EQ(b.addObject(tint), 8);
    ASSERT_EQ(b.addStream("/N 3", "profile"), 9);
    XRefTestDoc doc(b);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.space);
        EngineMessages log;
        ColorSpacePtr cs = ParseText(c.space, doc.xref);
        ASSERT_TRUE(cs) << log.joined();
        const Converted out = Convert(*cs, c.color);
        EXPECT_EQ(out.gray, c.gray);
        EXPECT_EQ(out.rgb.r, c.rgb.r);
        EXPECT_EQ(out.rgb.g, c.rgb.g);
        EXPECT_EQ(out.rgb.b, c.rgb.b);
        EXPECT_EQ(out.cmyk.c, c.cmyk.c);
        EXPECT_EQ(out.cmyk.m, c.cmyk.m);
        EXPECT_EQ(out.cmyk.y, c.cmyk.y);
        EXPECT_EQ(out.cmyk.k, c.cmyk.k);
        EXPECT_TRUE(log.all().empty()) << log.joined();
    }
}

TEST(GfxColorSpace, CmykRowConversionUsesTheCornerTable) {
    const uint8_t src[] = {255, 0, 0, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 0, 255, 0, 0, 0, 0, 10, 20, 30, 40};
    uint8_t dst[18];
    convertCMYKRowToRGB(src, dst, 6);
    const uint8_t expected[] = {0, 173, 239, 255, 242, 0, 255, 242, 0, 0, 0, 0, 255, 255, 255};
    for (int i = 0; i < 15; ++i) EXPECT_EQ(dst[i], expected[i]) << i;
    // An arbitrary colour: each channel is floor(255/256 x the weighted sum
    // over the corners), worked out in doubles; the integer form may be one
    // less.
    const uint8_t mixed[] = {210, 199, 187};
    for (int i = 0; i < 3; ++i) {
        EXPECT_LE(dst[15 + i], mixed[i]);
        EXPECT_GE(dst[15 + i], mixed[i] - 1);
    }
}

TEST(GfxColorSpace, DefaultColorsAndRanges) {
    struct Case {
        const char *space;
        int comps;
        std::vector<FixedColorComp> color;
        std::vector<double> low, range;
    };
    const std::vector<Case> cases = {
        {"/DeviceCMYK", 4, {0, 0, 0, kOne}, {0, 0, 0, 0}, {1, 1, 1, 1}},
        {"[/Lab << /WhitePoint [1 1 1] /Range [10 20 -30 -5] >>]",
         3,
         {0, 10 * kOne, -5 * kOne},
         {0, 10, -30},
         {100, 10, 25}},
        {"[/Indexed /DeviceGray 3 <00112233>]", 1, {0}, {0}, {15}},
        {"[/Separation /Spot /DeviceGray /Identity]", 1, {kOne}, {0}, {1}},
        {"[/DeviceN [/A /B /C] /DeviceGray /Identity]", 3, {kOne, kOne, kOne}, {0, 0, 0}, {1, 1, 1}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.space);
        ColorSpacePtr cs = ParseText(c.space);
        ASSERT_TRUE(cs);
        ASSERT_EQ(cs->getComponentCount(), c.comps);
        ColorValue color = {};
        cs->getDefaultColor(&color);
        double low[32], range[32];
        cs->getDefaultRanges(low, range, 15);
        for (int i = 0; i < c.comps; ++i) {
            EXPECT_EQ(color.c[i], c.color[size_t(i)]) << i;
            EXPECT_EQ(low[i], c.low[size_t(i)]) << i;
            EXPECT_EQ(range[i], c.range[size_t(i)]) << i;
        }
    }
}

// ---------------------------------------------------------------------------
// Malformed descriptions

TEST(GfxColorSpace, MalformedDescriptionsAreRefusedWithTheirMessages) {
    struct Case {
        const char *space;
        const char *message;
    };
    const std::vector<Case> cases = {
        {"/Foo", "Bad color space 'Foo'"},
        {"[]", "Bad color space - expected name or array"},
        {"42", "Bad color space - expected name or array"},
        {"[/Foo]", "Bad color space"},
        {"[1]", "Bad color space"},
        {"[/CalGray]", "Bad CalGray color space"},
        {"[/CalRGB 5]", "Bad CalRGB color space"},
        {"[/Lab]", "Bad Lab color space"},
        {"[/ICCBased]", "Bad ICCBased color space"},
        {"[/ICCBased << /N 3 >>]", "Bad ICCBased color space (stream)"},
        {"[/Indexed /DeviceRGB 1]", "Bad Indexed color space"},
        {"[/Indexed /Foo 1 <00>]", "Bad Indexed color space (base color space)"},
        {"[/Indexed /DeviceRGB 1.5 <00>]", "Bad Indexed color space (hival)"},
        {"[/Indexed /DeviceRGB 300 <00>]", "Bad Indexed color space (invalid indexHigh value)"},
        {"[/Indexed /DeviceRGB -1 <00>]", "Bad Indexed color space (invalid indexHigh value)"},
        {"[/Indexed /DeviceRGB 0 5]", "Bad Indexed color space (lookup table)"},
        {"[/Separation /A /DeviceGray]", "Bad Separation color space"},
        {"[/Separation (A) /DeviceGray /Identity]", "Bad Separation color space (name)"},
        {"[/Separation /A /Foo /Identity]", "Bad Separation color space (alternate color space)"},
        {"[/Separation /A /DeviceGray 5]", "Expected function dictionary or stream"},
        {"[/DeviceN [/A]]", "Bad DeviceN color space"},
        {"[/DeviceN /A /DeviceGray /Identity]", "Bad DeviceN color space (names)"},
        {"[/DeviceN [/A 1] /DeviceGray /Identity]", "Bad DeviceN color space (names)"},
        {"[/DeviceN [/A] /Foo /Identity]", "Bad DeviceN color space (alternate color space)"},
        {"[/Pattern /DeviceRGB /DeviceRGB]", "Bad Pattern color space"},
        {"[/Pattern /Foo]", "Bad Pattern color space (underlying color space)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.space);
        EngineMessages log;
        EXPECT_FALSE(ParseText(c.space));
        EXPECT_TRUE(log.has(c.message)) << log.joined();
        for (const auto &m : log.all()) EXPECT_EQ(m.category, errSyntaxError);
    }
}

TEST(GfxColorSpace, IndexedLookupTables) {
    {
        // 256 entries of 3 bytes fill the largest palette.
        EngineMessages log;
        ColorSpacePtr cs = ParseText("[/Indexed /DeviceRGB 255 <" + std::string(1536, 'a') + ">]");
        ASSERT_TRUE(cs);
        EXPECT_EQ(static_cast<GfxIndexedColorSpace *>(cs.get())->getHival(), 255);
        EXPECT_TRUE(log.all().empty());
    }
    {
        // 10 bytes hold 3 whole RGB entries; entry 3 would read past them.
        EngineMessages log;
        ColorSpacePtr cs = ParseText("[/Indexed /DeviceRGB 5 <0102030405060708090a>]");
        ASSERT_TRUE(cs);
        auto *indexed = static_cast<GfxIndexedColorSpace *>(cs.get());
        EXPECT_EQ(indexed->getHival(), 2);
        EXPECT_TRUE(log.has("Bad Indexed color space (lookup table string too short)"));
        RGBValue rgb;
        const ColorValue five = Color({5 * kOne});
        cs->toRGB(&five, &rgb);
        EXPECT_EQ(rgb.r, 7 * 257);  // entry 2, the last whole one
    }
    {
        // A lookup stream of 4 bytes over RGB: entry 0 whole, entry 1 cut.
        PdfBuilder b = BuilderWithCatalog();
        b.addStream("", std::string("\x10\x20\x30\x40", 4));
        b.addStream("", "");
        XRefTestDoc doc(b);
        EngineMessages log;
        ColorSpacePtr cs = ParseText("[/Indexed /DeviceRGB 3 2 0 R]", doc.xref);
        ASSERT_TRUE(cs);
        auto *indexed = static_cast<GfxIndexedColorSpace *>(cs.get());
        EXPECT_EQ(indexed->getHival(), 0);
        EXPECT_EQ(log.count("Bad Indexed color space (lookup table stream too short)"), 1);
        EXPECT_EQ(indexed->getLookup()[3], 0x40);
        EXPECT_EQ(indexed->getLookup()[4], 255);
        // An empty stream leaves no entry: every index maps to the padded entry 0.
        ColorSpacePtr empty = ParseText("[/Indexed /DeviceGray 3 3 0 R]", doc.xref);
        ASSERT_TRUE(empty);
        EXPECT_EQ(static_cast<GfxIndexedColorSpace *>(empty.get())->getHival(), -1);
        FixedColorComp gray;
        const ColorValue two = Color({2 * kOne});
        empty->toGray(&two, &gray);
        EXPECT_EQ(gray, kOne);
    }
}

TEST(GfxColorSpace, ICCBasedComponentsAndAlternates) {
    PdfBuilder b = BuilderWithCatalog();
    b.addStream("/N 2", "p");                         // 2
    b.addStream("/N 2 /Alternate /DeviceGray", "p");  // 3
    b.addStream("/N 5", "p");                         // 4
    b.addStream("/N 1 /Range [0.25 1]", "p");         // 5
    b.addStream("/N 0 /Alternate /DeviceGray", "p");  // 6
    XRefTestDoc doc(b);
    {
        EngineMessages log;
        EXPECT_FALSE(ParseText("[/ICCBased 2 0 R]", doc.xref));
        EXPECT_TRUE(log.has("Bad ICCBased color space - invalid N"));
    }
    {
        ColorSpacePtr cs = ParseText("[/ICCBased 3 0 R]", doc.xref);
        ASSERT_TRUE(cs);
        EXPECT_EQ(cs->getComponentCount(), 2);
        auto *icc = static_cast<GfxICCBasedColorSpace *>(cs.get());
        EXPECT_EQ(icc->getAlt()->getKind(), csDeviceGray);
        EXPECT_EQ(icc->getProfileRef(), (ObjRef{3, 0}));
    }
    {
        EngineMessages log;
        ColorSpacePtr cs = ParseText("[/ICCBased 4 0 R]", doc.xref);
        ASSERT_TRUE(cs);
        EXPECT_EQ(cs->getComponentCount(), 4);
        EXPECT_TRUE(log.has("ICCBased color space with too many (5 > 4) components"));
        EXPECT_EQ(static_cast<GfxICCBasedColorSpace *>(cs.get())->getAlt()->getKind(), csDeviceCMYK);
    }
    {
        ColorSpacePtr cs = ParseText("[/ICCBased 5 0 R]", doc.xref);
        ASSERT_TRUE(cs);
        ColorValue c;
        cs->getDefaultColor(&c);
        EXPECT_EQ(c.c[0], kOne / 4);
    }
    {
        EngineMessages log;
        EXPECT_FALSE(ParseText("[/ICCBased 6 0 R]", doc.xref));
        EXPECT_TRUE(log.has("Bad ICCBased color space (N)"));
    }
}

TEST(GfxColorSpace, ColorantsOverprintAndNonMarking) {
    struct Case {
        std::string space;
        int comps;
        int32_t mask;
        bool nonMarking;
        const char *message;
    };
    std::string forty = "[/DeviceN [";
    for (int i = 0; i < 40; ++i) forty += "/C" + std::to_string(i) + " ";
    forty += "] /DeviceGray /Identity]";
    const std::vector<Case> cases = {
        {forty, 32, 15, false, "DeviceN color space with too many (40 > 32) components"},
        {"[/DeviceN [/Cyan /Spot] /DeviceCMYK /Identity]", 2, 15, false, nullptr},
        {"[/DeviceN [/Cyan /Black] /DeviceCMYK /Identity]", 2, 9, false, nullptr},
        {"[/DeviceN [/None] /DeviceGray /Identity]", 1, 15, true, nullptr},
        {"[/DeviceN [/None /Cyan] /DeviceGray /Identity << >>]", 2, 15, false, nullptr},
        {"[/Separation /Magenta /DeviceCMYK /Identity]", 1, 2, false, nullptr},
        {"[/Separation /Gold /DeviceCMYK /Identity]", 1, 15, false, nullptr},
        {"[/Separation /None /DeviceGray /Identity]", 1, 15, true, nullptr},
        {"[/Indexed [/Separation /Yellow /DeviceCMYK /Identity] 1 <0080>]", 1, 4, false, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.space.substr(0, 60));
        EngineMessages log;
        ColorSpacePtr cs = ParseText(c.space);
        ASSERT_TRUE(cs) << log.joined();
        EXPECT_EQ(cs->getComponentCount(), c.comps);
        EXPECT_EQ(cs->getOverprintMask(), c.mask);
        EXPECT_EQ(cs->isNonMarking(), c.nonMarking);
        if (c.message)
            EXPECT_TRUE(log.has(c.message)) << log.joined();
        else
            EXPECT_TRUE(log.all().empty()) << log.joined();
    }
}

TEST(GfxColorSpace, PatternSpaces) {
    ColorSpacePtr bare = ParseText("[/Pattern]");
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->getKind(), csPattern);
    EXPECT_EQ(bare->getComponentCount(), 0);
    EXPECT_EQ(static_cast<GfxPatternColorSpace *>(bare.get())->getUnder(), nullptr);
    ColorSpacePtr over = ParseText("[/Pattern /DeviceRGB]");
    ASSERT_TRUE(over);
    ASSERT_NE(static_cast<GfxPatternColorSpace *>(over.get())->getUnder(), nullptr);
    EXPECT_EQ(static_cast<GfxPatternColorSpace *>(over.get())->getUnder()->getKind(), csDeviceRGB);
}

TEST(GfxColorSpace, SelfReferenceStopsAtTheNestingLimit) {
    PdfBuilder b = BuilderWithCatalog();
    b.addObject("[/Indexed 2 0 R 0 <00>]");           // 2: its own base
    b.addObject("[/Separation /A 4 0 R /Identity]");  // 3 -> 4 -> 3
    b.addObject("[/DeviceN [/B] 3 0 R /Identity]");   // 4
    b.addObject("[/Pattern 5 0 R]");                  // 5
    XRefTestDoc doc(b);
    for (int num : {2, 3, 5}) {
        SCOPED_TRACE(num);
        EngineMessages log;
        PDFValue ref = RefValue(num);
        EXPECT_FALSE(ColorSpacePtr(GfxColorSpace::parse(&ref, doc.xref, 0)));
        EXPECT_EQ(log.count("Loop detected in color space objects"), 1) << log.joined();
    }
}

// ---------------------------------------------------------------------------
// Sharing

TEST(GfxColorSpace, OneObjectPerIndirectSpace) {
    PdfBuilder b = BuilderWithCatalog();
    b.addObject("[/CalRGB << >>]");  // 2
    b.addObject("/DeviceRGB");       // 3
    b.addObject("[/DeviceCMYK]");    // 4
    XRefTestDoc doc(b);
    RefKeyedCache<GfxColorSpace> *cache = GfxColorSpace::cacheOf(doc.xref);
    ASSERT_NE(cache, nullptr);
    // The device spaces are process constants, not cache entries.
    EXPECT_EQ(cache->getCount(), 0);

    PDFValue ref = RefValue(2);
    ColorSpacePtr a(GfxColorSpace::parse(&ref, doc.xref));
    ColorSpacePtr again(GfxColorSpace::parse(&ref, doc.xref));
    ASSERT_TRUE(a);
    EXPECT_EQ(a.get(), again.get());
    EXPECT_EQ(a->getCacheKey(), (ObjRef{2, 0}));
    EXPECT_EQ(a->getRefCount(), 3);
    EXPECT_EQ(cache->getCount(), 1);

    // A device space named through a reference is the shared one, under its
    // own key, the same for every document.
    ColorSpacePtr shared(GfxColorSpace::getDeviceSpace(doc.xref, csDeviceRGB));
    for (int num : {3}) {
        PDFValue r = RefValue(num);
        ColorSpacePtr cs(GfxColorSpace::parse(&r, doc.xref));
        EXPECT_EQ(cs.get(), shared.get());
    }
    PDFValue r4 = RefValue(4);
    ColorSpacePtr cmyk(GfxColorSpace::parse(&r4, doc.xref));
    EXPECT_EQ(cmyk->getCacheKey(), (ObjRef{0, csDeviceCMYK}));
    EXPECT_EQ(cache->getCount(), 1);

    // Direct spaces are parsed every time.
    ColorSpacePtr d1 = ParseText("[/CalGray << >>]", doc.xref);
    ColorSpacePtr d2 = ParseText("[/CalGray << >>]", doc.xref);
    EXPECT_NE(d1.get(), d2.get());
    EXPECT_EQ(d1->getRefCount(), 1);
    EXPECT_EQ(cache->getCount(), 1);

    // Without a document it is the same constant, whose count references
    // leave alone.
    ColorSpacePtr lone(GfxColorSpace::getDeviceSpace(nullptr, csDeviceRGB));
    EXPECT_EQ(lone.get(), shared.get());
    EXPECT_EQ(lone->getRefCount(), 1);
    EXPECT_FALSE(GfxColorSpace::getDeviceSpace(doc.xref, csLab));
}

TEST(GfxColorSpace, ClonesShareWhatTheyHold) {
    // A parsed alternate (the device spaces are constants without counts).
    ColorSpacePtr sep = ParseText("[/Separation /Black [/CalGray << >>] /Identity]");
    ASSERT_TRUE(sep);
    auto *s = static_cast<GfxSeparationColorSpace *>(sep.get());
    ColorSpacePtr copy(sep->clone());
    auto *c = static_cast<GfxSeparationColorSpace *>(copy.get());
    EXPECT_EQ(c->getAlt(), s->getAlt());
    EXPECT_EQ(c->getFunction(), s->getFunction());
    EXPECT_EQ(s->getAlt()->getRefCount(), 2);
    EXPECT_EQ(c->getName()->toStdString(), "Black");
    EXPECT_EQ(c->getOverprintMask(), 8);
    EXPECT_EQ(c->getCacheKey(), (ObjRef{0, 0}));

    ColorSpacePtr idx = ParseText("[/Indexed /DeviceGray 1 <00ff>]");
    ColorSpacePtr idxCopy(idx->clone());
    FixedColorComp g;
    const ColorValue one = Color({kOne});
    idxCopy->toGray(&one, &g);
    EXPECT_EQ(g, kOne);
}
