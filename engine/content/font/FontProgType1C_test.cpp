#include "content/font/FontProgType1C.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "content/font/FontIdentify.h"
#include "content/font/FontNameTables.h"
#include "content/font/FontProgTrueType.h"
#include "core/DynString.h"
#include "support/Fixtures.h"
#include "support/FontBuilder.h"
#include "support/Require.h"
#include "support/TempDir.h"

using namespace tavro::test;

namespace {

// A reader with the bytes it reads, which must outlive it.
struct Parsed {
    std::unique_ptr<std::string> bytes;
    std::unique_ptr<FontProgType1C> ff;
    explicit operator bool() const { return ff != nullptr; }
    FontProgType1C *operator->() const { return ff.get(); }
    FontProgType1C &operator*() const { return *ff; }
};

Parsed Parse(std::string bytes) {
    Parsed p;
    p.bytes = std::make_unique<std::string>(std::move(bytes));
    p.ff = FontProgType1C::makeFromBuffer(reinterpret_cast<const uint8_t *>(p.bytes->data()), int(p.bytes->size()));
    return p;
}

std::string Ros() { return CffInt(391) + CffInt(392) + CffInt(0) + CffEsc(30); }

CffSpec CidSpec() {
    CffSpec spec;
    spec.topDictPrefix = Ros();
    spec.strings = {"Adobe", "Identity"};
    return spec;
}

std::vector<int> CidMap(const FontProgType1C &ff) {
    int n;
    int *map = ff.getCidToGidMap(&n);
    std::vector<int> v(map, map + n);
    free(map);
    return v;
}

}  // namespace

TEST(FontProgType1C, NameKeyedDicts) {
    CffSpec spec;
    spec.name = "Sample-Regular";
    spec.strings = {"Copyright line"};
    spec.topDictExtra = CffInt(391) + CffEsc(0) +                                             // rights notice
                        CffInt(-50) + CffInt(-200) + CffInt(1000) + CffInt(900) + CffOp(5) +  // FontBBox
                        std::string("\x1e\x1a\x25\xff", 4) + CffEsc(2) +                      // ItalicAngle 1.25
                        CffReal("-2.5e-3") + CffEsc(3) +                                      // UnderlinePosition
                        CffInt(1) + CffEsc(1) +                                               // isFixedPitch
                        CffReal("0.002") + CffInt(0) + CffInt(0) + CffReal("0.002") + CffInt(0) + CffInt(0) + CffEsc(7);
    spec.privateDict = CffInt(-10) + CffInt(10) + CffInt(490) + CffInt(15) + CffOp(6) +  // BlueValues
                       CffInt(80) + CffOp(10) +                                          // StdHW
                       CffInt(70) + CffInt(10) + CffEsc(12) +                            // StemSnapH
                       CffReal("0.04") + CffEsc(9) + CffInt(1) + CffEsc(14) +            // BlueScale, ForceBold
                       CffInt(20) + CffOp(19) +                                          // Subrs
                       CffReal("250.5") + CffOp(20) + CffInt(600) + CffOp(21);
    auto ff = Parse(BuildCff(spec));
    ASSERT_TRUE(ff);
    EXPECT_EQ(ff->getName()->toStdString(), "Sample-Regular");
    EXPECT_FALSE(ff->isCidKeyed());
    const CffTopDict &top = ff->getTopDict();
    EXPECT_EQ(top.firstOp, 12 * 256 + 0);
    EXPECT_EQ(top.copyright, 391);
    EXPECT_EQ(top.fontBBox[0], -50);
    EXPECT_EQ(top.fontBBox[3], 900);
    EXPECT_DOUBLE_EQ(top.italicAngle, 1.25);
    EXPECT_DOUBLE_EQ(top.underlinePosition, -0.0025);
    EXPECT_DOUBLE_EQ(top.underlineThickness, 50);
    EXPECT_EQ(top.isFixedPitch, 1);
    EXPECT_TRUE(top.hasFontMatrix);
    EXPECT_DOUBLE_EQ(top.fontMatrix[3], 0.002);
    EXPECT_EQ(top.charstringType, 2);
    EXPECT_EQ(ff->getGlyphCount(), 3);

    ASSERT_EQ(ff->getFdCount(), 1);
    const CffPrivateDict *pd = ff->getPrivateDict(0);
    ASSERT_TRUE(pd);
    ASSERT_EQ(pd->nBlueValues, 4);
    EXPECT_EQ(pd->blueValues[0], -10);
    EXPECT_EQ(pd->blueValues[1], 0);
    EXPECT_EQ(pd->blueValues[2], 490);
    EXPECT_EQ(pd->blueValues[3], 505);
    EXPECT_TRUE(pd->hasStdHW);
    EXPECT_FALSE(pd->hasStdVW);
    ASSERT_EQ(pd->nStemSnapH, 2);
    EXPECT_DOUBLE_EQ(pd->stemSnapH[1], 80);
    EXPECT_DOUBLE_EQ(pd->blueScale, 0.04);
    EXPECT_TRUE(pd->forceBold);
    EXPECT_EQ(pd->blueFuzz, 1);
    EXPECT_DOUBLE_EQ(pd->expansionFactor, 0.06);
    EXPECT_DOUBLE_EQ(pd->defaultWidthX, 250.5);
    EXPECT_TRUE(pd->defaultWidthXIsReal);
    EXPECT_DOUBLE_EQ(pd->nominalWidthX, 600);
    EXPECT_FALSE(pd->nominalWidthXIsReal);
    EXPECT_EQ(pd->subrsOffset, top.privateOffset + 20);

    // Predefined charset and encoding.
    EXPECT_EQ(ff->getEncoding(), tavro::fonttables::kStandardEncoding);
    EXPECT_EQ(ff->getCharsetValue(2), 2);
    int n = -1;
    EXPECT_EQ(ff->getCidToGidMap(&n), nullptr);
    EXPECT_EQ(n, 0);
}

TEST(FontProgType1C, StrayLeadingByte) {
    std::string cff = BuildCff(CffSpec{});
    auto ff = Parse("\x25" + cff);
    ASSERT_TRUE(ff);
    EXPECT_EQ(ff->getName()->toStdString(), "TestFont");
    EXPECT_EQ(ff->getGlyphCount(), 3);
}

TEST(FontProgType1C, CidKeyed) {
    CffSpec spec = CidSpec();
    spec.glyphCount = 6;
    // Format 2: .notdef, then CIDs 10..12 and 40..41.
    spec.charset = "\x02" + BE16(10) + BE16(2) + BE16(40) + BE16(1);
    spec.fontDicts = {"", CffReal("0.0005") + CffInt(0) + CffInt(0) + CffReal("0.0005") + CffInt(0) + CffInt(0) +
                              CffEsc(7)};
    spec.fdPrivates = {CffInt(11) + CffOp(20), CffInt(22) + CffOp(20)};
    // Format 3: glyphs 0..3 on dict 0, 4..5 on dict 1.
    spec.fdSelect = "\x03" + BE16(2) + BE16(0) + std::string(1, 0) + BE16(4) + "\x01" + BE16(6);
    std::string bytes = BuildCff(spec);
    auto ff = Parse(bytes);
    ASSERT_TRUE(ff);
    EXPECT_TRUE(ff->isCidKeyed());
    EXPECT_EQ(ff->getEncoding(), nullptr);
    EXPECT_EQ(ff->getTopDict().registrySID, 391);
    EXPECT_EQ(ff->getTopDict().orderingSID, 392);
    ASSERT_EQ(ff->getFdCount(), 2);
    EXPECT_EQ(ff->getFdOfGlyph(3), 0);
    EXPECT_EQ(ff->getFdOfGlyph(4), 1);
    EXPECT_DOUBLE_EQ(ff->getPrivateDict(0)->defaultWidthX, 11);
    EXPECT_FALSE(ff->getPrivateDict(0)->hasFontMatrix);
    EXPECT_DOUBLE_EQ(ff->getPrivateDict(1)->defaultWidthX, 22);
    EXPECT_TRUE(ff->getPrivateDict(1)->hasFontMatrix) << "kept with that dictionary's record";
    EXPECT_DOUBLE_EQ(ff->getPrivateDict(1)->fontMatrix[0], 0.0005);

    std::vector<int> map = CidMap(*ff);
    ASSERT_EQ(map.size(), 42u);
    EXPECT_EQ(map[0], 0);
    EXPECT_EQ(map[10], 1);
    EXPECT_EQ(map[12], 3);
    EXPECT_EQ(map[13], 0);
    EXPECT_EQ(map[41], 5);

    // FDSelect format 0 and a range running past the glyphs.
    spec.fdSelect = std::string("\x00\x00\x01\x01\x00\x01\x01", 7);
    ff = Parse(BuildCff(spec));
    ASSERT_TRUE(ff);
    EXPECT_EQ(ff->getFdOfGlyph(1), 1);
    EXPECT_EQ(ff->getFdOfGlyph(3), 0);
    spec.fdSelect = "\x03" + BE16(1) + BE16(0) + std::string(1, 0) + BE16(7);
    EXPECT_FALSE(Parse(BuildCff(spec)));
}

TEST(FontProgType1C, CidKeyedWithoutFdArray) {
    CffSpec spec = CidSpec();
    spec.charset = std::string(1, 0) + BE16(5) + BE16(3);
    auto ff = Parse(BuildCff(spec));
    ASSERT_TRUE(ff);
    ASSERT_EQ(ff->getFdCount(), 1);
    EXPECT_EQ(ff->getPrivateDict(0)->blueShift, 7) << "defaults";
    EXPECT_EQ(ff->getFdOfGlyph(2), 0);
    std::vector<int> map = CidMap(*ff);
    ASSERT_EQ(map.size(), 6u);
    EXPECT_EQ(map[5], 1);
    EXPECT_EQ(map[3], 2);
}

TEST(FontProgType1C, GlobalSubrBias) {
    const struct { int count, bias; } cases[] = {{0, 107}, {1239, 107}, {1240, 1131}, {33899, 1131}, {33900, 32768}};
    for (const auto &c : cases) {
        CffSpec spec;
        spec.globalSubrs.assign(size_t(c.count), std::string("\x0b", 1));
        auto ff = Parse(BuildCff(spec));
        ASSERT_TRUE(ff) << c.count;
        EXPECT_EQ(ff->getGlobalSubrBias(), c.bias) << c.count;
    }
}

TEST(FontProgType1C, Charsets) {
    CffSpec spec;
    spec.glyphCount = 4;
    spec.charset = "\x01" + BE16(100) + "\x02";
    auto ff = Parse(BuildCff(spec));
    ASSERT_TRUE(ff);
    EXPECT_EQ(ff->getCharsetValue(0), 0);
    EXPECT_EQ(ff->getCharsetValue(1), 100);
    EXPECT_EQ(ff->getCharsetValue(3), 102);

    spec.charset = "\x02" + BE16(7) + BE16(0) + BE16(300) + BE16(5);
    ff = Parse(BuildCff(spec));
    ASSERT_TRUE(ff);
    EXPECT_EQ(ff->getCharsetValue(1), 7);
    EXPECT_EQ(ff->getCharsetValue(2), 300);
    EXPECT_EQ(ff->getCharsetValue(3), 301) << "ranges stop at the last glyph";

    spec.charset = "";
    spec.charsetOffset = 1;  // Expert
    ff = Parse(BuildCff(spec));
    ASSERT_TRUE(ff);
    EXPECT_EQ(ff->getCharsetValue(1), 1);
    EXPECT_EQ(ff->getCharsetValue(2), 229);

    spec.charsetOffset = 1 << 20;  // beyond the data
    EXPECT_FALSE(Parse(BuildCff(spec)));
}

TEST(FontProgType1C, Encodings) {
    CffSpec spec;
    spec.glyphCount = 4;
    spec.strings = {"myglyph"};
    spec.charset = std::string(1, 0) + BE16(34) + BE16(35) + BE16(391);  // A, B, myglyph
    // Format 0 with a supplement: codes 65, 66, 67, then code 65 gets "C".
    spec.encoding = "\x80\x03\x41\x42\x43\x01\x41" + BE16(36);
    auto ff = Parse(BuildCff(spec));
    ASSERT_TRUE(ff);
    const char *const *enc = ff->getEncoding();
    ASSERT_TRUE(enc);
    EXPECT_STREQ(enc[65], "C");
    EXPECT_STREQ(enc[66], "B");
    EXPECT_STREQ(enc[67], "myglyph");
    EXPECT_EQ(enc[68], nullptr);

    // Format 1: codes 254..257 for glyphs 1, 2, 3, ...: code 256 (glyph 3)
    // is skipped, and the range ends after the last glyph.
    spec.encoding = std::string("\x01\x01\xFE\x03", 4);
    ff = Parse(BuildCff(spec));
    ASSERT_TRUE(ff);
    enc = ff->getEncoding();
    EXPECT_STREQ(enc[254], "A");
    EXPECT_STREQ(enc[255], "B");
    EXPECT_EQ(enc[0], nullptr);

    spec.encoding = "";
    spec.encodingOffset = 1;
    ff = Parse(BuildCff(spec));
    ASSERT_TRUE(ff);
    EXPECT_EQ(ff->getEncoding(), tavro::fonttables::kExpertEncoding);

    // A glyph whose SID has no string fails the font.
    spec.encoding = std::string("\x00\x01\x41", 3);
    spec.charset = std::string(1, 0) + BE16(400) + BE16(35) + BE16(36);
    EXPECT_FALSE(Parse(BuildCff(spec)));
}

TEST(FontProgType1C, MalformedPrograms) {
    // Offset size 5 in the Name INDEX.
    std::string cff = BuildCff(CffSpec{});
    ASSERT_EQ(cff[6], 1);
    std::string bad = cff;
    bad[6] = 5;
    EXPECT_FALSE(Parse(bad));

    // A font dictionary whose Private operator has one operand.
    CffSpec spec = CidSpec();
    spec.fontDicts = {"", CffInt(10) + CffOp(18)};
    EXPECT_FALSE(Parse(BuildCff(spec)));

    // No CharStrings.
    std::string noCharStrings = std::string("\x01\x00\x04\x01", 4) + CffIndexBytes({"F"}) +
                                CffIndexBytes({CffInt(0) + CffOp(0)}) + CffIndexBytes({}) + CffIndexBytes({});
    EXPECT_FALSE(Parse(noCharStrings));

    // Every truncation fails or parses without reading outside the data.
    cff = BuildCff(CidSpec());
    for (size_t n = 0; n < cff.size(); ++n) {
        std::string cut = cff.substr(0, n);
        auto ff = Parse(cut);
        if (ff) {
            EXPECT_LE(ff->getCharStringsIndex().end, int64_t(n));
        }
    }
    EXPECT_FALSE(Parse(""));
}

namespace {

// Turns the CFF of an OpenType font into a CID-keyed one (glyph i gets CID
// 2i, two font dictionaries split the glyphs at the middle) and saves both
// the bare CFF and the OpenType font.
const char kDumpScript[] = R"(
import sys
from fontTools.ttLib import TTFont
f = TTFont(sys.argv[1])
cff = f['CFF '].cff
td = cff.topDictIndex[0]
print("name", cff.fontNames[0])
print("glyphs", len(td.CharStrings))
print("bbox", *[int(v) for v in td.FontBBox])
p = td.Private
print("blues", *[int(v) for v in getattr(p, 'BlueValues', [])])
print("widths", p.defaultWidthX, p.nominalWidthX)
enc = td.Encoding
if isinstance(enc, str):
    print("encoding", enc)
else:
    for code, name in enumerate(enc):
        if name != '.notdef':
            print("e", code, name)
)";

const char *kOtf = "/usr/share/fonts/opentype/urw-base35/NimbusSans-Regular.otf";

std::unique_ptr<FontProgType1C> CffOfOpenType(const FontProgTrueType &otf) {
    const uint8_t *start;
    int len;
    if (!otf.getCffBlock(&start, &len)) return nullptr;
    return std::unique_ptr<FontProgType1C>(FontProgType1C::makeFromBuffer(start, len));
}

}  // namespace

TEST(FontProgType1CReference, InstalledFontsAgreeWithFontTools) {
    REQUIRE_TOOL("fonttools");
    const std::string python = FontToolsPython();
    TempDir dir;
    int found = 0;
    for (const char *path : {kOtf, "/usr/share/fonts/opentype/urw-base35/StandardSymbolsPS.otf",
                             "/usr/share/fonts/opentype/urw-base35/C059-BdIta.otf"}) {
        std::string bytes;
        if (!ReadFileBytes(path, &bytes)) continue;
        ++found;
        SCOPED_TRACE(path);
        std::unique_ptr<FontProgTrueType> otf(FontProgTrueType::makeFromFile(path, 0));
        ASSERT_TRUE(otf);
        auto ff = CffOfOpenType(*otf);
        ASSERT_TRUE(ff);

        std::string out;
        ASSERT_EQ(RunTool(CommandLine({python, dir.writeFile("dump.py", kDumpScript), path}), &out), 0);
        std::istringstream in(out);
        std::string kind;
        const char *const *enc = ff->getEncoding();
        ASSERT_TRUE(enc);
        while (in >> kind) {
            if (kind == "name") {
                std::string name;
                in >> name;
                EXPECT_EQ(ff->getName()->toStdString(), name);
            } else if (kind == "glyphs") {
                int n;
                in >> n;
                EXPECT_EQ(ff->getGlyphCount(), n);
            } else if (kind == "bbox") {
                for (int i = 0; i < 4; ++i) {
                    int v;
                    in >> v;
                    EXPECT_EQ(int(ff->getTopDict().fontBBox[i]), v);
                }
            } else if (kind == "blues") {
                std::string rest;
                std::getline(in, rest);
                std::istringstream vs(rest);
                int v, i = 0;
                while (vs >> v) EXPECT_EQ(ff->getPrivateDict(0)->blueValues[i++], v);
                EXPECT_EQ(ff->getPrivateDict(0)->nBlueValues, i);
            } else if (kind == "widths") {
                double d, n;
                in >> d >> n;
                EXPECT_DOUBLE_EQ(ff->getPrivateDict(0)->defaultWidthX, d);
                EXPECT_DOUBLE_EQ(ff->getPrivateDict(0)->nominalWidthX, n);
            } else if (kind == "encoding") {
                std::string which;
                in >> which;
                EXPECT_EQ(enc, which == "StandardEncoding" ? tavro::fonttables::kStandardEncoding
                                                           : tavro::fonttables::kExpertEncoding);
            } else if (kind == "e") {
                int code;
                std::string name;
                in >> code >> name;
                ASSERT_TRUE(enc[code]) << code;
                EXPECT_EQ(std::string(enc[code]), name) << code;
            }
        }
    }
    if (!found) GTEST_SKIP() << "no installed OpenType fonts";
}

TEST(FontProgType1CReference, CidKeyedFromFontTools) {
    REQUIRE_TOOL("fonttools");
    const std::string python = FontToolsPython();
    std::string bytes;
    if (!ReadFileBytes(kOtf, &bytes)) GTEST_SKIP() << "fonts-urw-base35 not installed";
    TempDir dir;
    std::string cffPath = dir.file("cid.cff"), otfPath = dir.file("cid.otf");
    std::string out;
    ASSERT_EQ(RunTool(CommandLine({python, "-c", kToCidKeyedScript, kOtf, cffPath, otfPath}) + " 2>&1", &out), 0)
        << out;
    int glyphs = atoi(out.c_str());
    ASSERT_GT(glyphs, 10);

    EXPECT_EQ(IdentifyFontFile(cffPath.c_str()), FontFileKind::CffCid);
    EXPECT_EQ(IdentifyFontFile(otfPath.c_str()), FontFileKind::OpenTypeCffCid);

    std::unique_ptr<FontProgType1C> bare(FontProgType1C::makeFromFile(cffPath.c_str()));
    std::unique_ptr<FontProgTrueType> otf(FontProgTrueType::makeFromFile(otfPath.c_str(), 0));
    ASSERT_TRUE(bare && otf);
    auto inner = CffOfOpenType(*otf);
    ASSERT_TRUE(inner);
    for (FontProgType1C *ff : {bare.get(), inner.get()}) {
        EXPECT_TRUE(ff->isCidKeyed());
        EXPECT_EQ(ff->getGlyphCount(), glyphs);
        EXPECT_EQ(ff->getFdCount(), 2);
        EXPECT_EQ(ff->getFdOfGlyph(0), 0);
        EXPECT_EQ(ff->getFdOfGlyph(glyphs - 1), 1);
        std::vector<int> map = CidMap(*ff);
        ASSERT_EQ(int(map.size()), 2 * (glyphs - 1) + 1);
        for (int i = 1; i < glyphs; ++i) ASSERT_EQ(map[2 * i], i) << i;
        EXPECT_EQ(map[1], 0);
    }
}
