#include "content/font/GfxFont.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>

#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "content/EngineConfig.h"
#include "content/font/BuiltinFontTables.h"
#include "content/font/CodeToUnicodeMap.h"
#include "content/font/FontProgTrueType.h"
#include "content/font/FontSource.h"
#include "content/font/GfxFontTable.h"
#include "core/DynString.h"
#include "core/EngineFiles.h"
#include "core/RefKeyedCache.h"
#include "core/XRefTable.h"
#include "document/DocCatalog.h"
#include "document/DocPage.h"
#include "support/Corpus.h"
#include "support/Fixtures.h"
#include "support/FontBuilder.h"
#include "support/PdfBuilder.h"
#include "support/Require.h"
#include "support/TempDir.h"
#include "support/engine/DocumentTestUtil.h"
#include "support/engine/EngineMessages.h"
#include "support/engine/FontTestUtil.h"
#include "support/engine/TestEngineConfig.h"

using namespace tavro::test;
using tavro::ScopedValue;

namespace {

std::string TrueTypeProgram(const std::vector<CmapSubtable> &cmaps, const SfntTables &extra = {}) {
    SfntTables tables = {{"cmap", CmapTable(cmaps)}};
    tables.insert(tables.end(), extra.begin(), extra.end());
    return BuildSfnt(0x00010000, TrueTypeFace(4, tables));
}

// Documents made of the given objects, with a configuration that knows the
// program's CMaps and the Korean CID-to-Unicode list.
class FontTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string res = tavro::test::SourcePath("resources/Resource");
        config = testConfig.load("cMapDir Adobe-Korea1 \"" + res + "/CMap\"\n" + "cidToUnicode Adobe-Korea1 \"" + res +
                                 "/ToUnicode/Adobe-Korea1.cidToUnicode\"\n");
    }
    void TearDown() override { doc.reset(); }
    XRefTable *open() {
        b.addPageTree(1, "");
        doc = OpenPdfBytes(b.build());
        xref = doc->getXRef();
        return xref;
    }
    PDFDict *dictOf(int num, PDFValue *holder) {
        xref->fetch(num, 0, holder);
        return holder->isDict() ? holder->getDict() : nullptr;
    }
    // The font of object num (the document is opened on first use).
    FontPtr font(int num) {
        if (!xref) open();
        return FontOfObject(xref, num);
    }
    Gfx8BitFont *simple(const FontPtr &f) { return static_cast<Gfx8BitFont *>(f.get()); }
    GfxCIDFont *cid(const FontPtr &f) { return static_cast<GfxCIDFont *>(f.get()); }
    std::vector<uint32_t> unicodeOf(const GfxFont *f, const std::string &bytes, int *used = nullptr) {
        uint32_t code, u[8];
        int n;
        double dx, dy, ox, oy;
        const int k = f->GetNextChar(bytes.data(), int(bytes.size()), &code, u, 8, &n, &dx, &dy, &ox, &oy);
        if (used) *used = k;
        return std::vector<uint32_t>(u, u + n);
    }

    TestEngineConfig testConfig;
    EngineConfig *config = nullptr;
    PdfBuilder b;
    std::unique_ptr<EngineDocument> doc;
    XRefTable *xref = nullptr;
    EngineMessages msgs;
};

}  // namespace

TEST_F(FontTest, AStandardAliasWithoutProgramUsesTheStandardMetricsAndEncoding) {
    const int bare = b.addObject("<< /Type /Font /Subtype /TrueType /BaseFont /Arial,Bold >>");
    const int program = b.addStream("", TrueTypeProgram({{3, 1, CmapFormat4({{0xFFFF, 0xFFFF, 1, 0}})}}));
    const int embedded = b.addObject("<< /Type /Font /Subtype /TrueType /BaseFont /Arial,Bold /FontDescriptor << "
                                     "/Flags 32 /FontFile2 " +
                                     std::to_string(program) + " 0 R >> >>");
    FontPtr f = font(bare);
    ASSERT_TRUE(f && f->isValid);
    Gfx8BitFont *s = simple(f);
    EXPECT_EQ(s->base14Alias, 5);  // Helvetica-Bold
    EXPECT_EQ(f->kind, fontTrueType);
    EXPECT_DOUBLE_EQ(f->ascent, 0.718);
    EXPECT_DOUBLE_EQ(f->fontBBox[2], 1.003);
    EXPECT_STREQ(s->getGlyphName(0x27), "quoteright");  // StandardEncoding
    EXPECT_TRUE(s->hasEncodingEntry);
    EXPECT_DOUBLE_EQ(s->getWidth('A'), 0.722);
    EXPECT_DOUBLE_EQ(s->getWidth(' '), 0.278);
    EXPECT_DOUBLE_EQ(s->largestWidth, 1.0);  // "emdash"

    FontPtr e = font(embedded);
    ASSERT_TRUE(e && e->isValid);
    EXPECT_STREQ(simple(e)->getGlyphName(0x27), "quotesingle");  // WinAnsiEncoding
    EXPECT_FALSE(simple(e)->hasEncodingEntry);
    EXPECT_EQ(e->getEmbeddedFileRef().num, program);
}

TEST_F(FontTest, NameAndWeightChooseTheSubstituteStyle) {
    const struct {
        const char *name, *descriptor;
        const char *substitute;  // the standard face drawn in its place
    } cases[] = {
        {"Verdana-Bold", "/Flags 32", "Helvetica-Bold"},
        {"Verdana", "/Flags 32 /FontWeight 700", "Helvetica-Bold"},
        {"Verdana", "/Flags 32 /FontWeight 400", "Helvetica"},
        {"Georgia,BoldItalic", "/Flags 34", "Times-BoldItalic"},
        {"Georgia-Italic", "/Flags 34", "Times-Italic"},
        {"Consolas", "/Flags 33 /FontWeight 600", "Courier-Bold"},
    };
    std::vector<int> nums;
    for (const auto &c : cases)
        nums.push_back(b.addObject("<< /Type /Font /Subtype /TrueType /BaseFont /" + std::string(c.name) +
                                   " /FontDescriptor << " + c.descriptor + " >> >>"));
    for (size_t i = 0; i < nums.size(); ++i) {
        FontPtr f = font(nums[i]);
        ASSERT_TRUE(f && f->isValid) << cases[i].name;
        EXPECT_STREQ(tavro::kSubstituteFontNames[tavro::SubstituteFontIndex(f->substituteFlags())], cases[i].substitute)
            << cases[i].name << " " << cases[i].descriptor;
    }
}

TEST_F(FontTest, EncodingsDifferencesAndNumericGlyphNames) {
    const int mac = b.addObject("<< /Subtype /Type1 /BaseFont /Foo /Encoding /MacRomanEncoding >>");
    const int diffs = b.addObject("<< /Subtype /Type1 /BaseFont /Foo /Encoding << /BaseEncoding /WinAnsiEncoding "
                                  "/Differences [ 65 /A /B 300 /C /D (bad) 1 /g31 /uni20AC /Cdot ] >> >>");
    const int hex = b.addObject("<< /Subtype /Type1 /BaseFont /Foo /Encoding << "
                                "/Differences [ 1 /xab /x1F /1F /g31 /index1234 ] >> >>");
    FontPtr m = font(mac);
    EXPECT_TRUE(simple(m)->usesMacRoman);
    EXPECT_STREQ(simple(m)->getGlyphName(0xD7), "lozenge");

    msgs.clear();
    FontPtr d = font(diffs);
    Gfx8BitFont *s = simple(d);
    EXPECT_STREQ(s->getGlyphName(65), "A");
    EXPECT_STREQ(s->getGlyphName(66), "B");
    EXPECT_STREQ(s->getGlyphName(67), "C");  // from WinAnsi: the /C and /D past 255 are dropped
    EXPECT_STREQ(s->getGlyphName(0x80), "Euro");
    EXPECT_TRUE(msgs.has("Wrong type in font encoding resource differences (string)")) << msgs.joined();
    EXPECT_EQ(unicodeOf(d.get(), "\x01"), (std::vector<uint32_t>{0x1F}));  // g31: decimal
    EXPECT_EQ(unicodeOf(d.get(), "\x02"), (std::vector<uint32_t>{0x20AC}));
    EXPECT_EQ(unicodeOf(d.get(), "\x03"), (std::vector<uint32_t>{0x010A}));  // a known name
    EXPECT_EQ(unicodeOf(d.get(), "A"), (std::vector<uint32_t>{'A'}));

    // "xab" has hex letters: the font's names are hexadecimal.
    FontPtr h = font(hex);
    EXPECT_EQ(unicodeOf(h.get(), "\x02"), (std::vector<uint32_t>{0x1F}));
    EXPECT_EQ(unicodeOf(h.get(), "\x03"), (std::vector<uint32_t>{0x1F}));
    EXPECT_EQ(unicodeOf(h.get(), "\x04"), (std::vector<uint32_t>{0x31}));
    EXPECT_EQ(unicodeOf(h.get(), "\x05"), (std::vector<uint32_t>{5}));  // no value: the code itself
}

TEST_F(FontTest, WidthsFirstCharMissingWidthAndFixedPitch) {
    const int shortWidths = b.addObject("<< /Subtype /Type1 /BaseFont /Foo /FirstChar 32 /LastChar 40 "
                                        "/Widths [ 500 600 /x ] /FontDescriptor << /Flags 32 /MissingWidth 250 >> >>");
    const int fixed =
        b.addObject("<< /Subtype /Type1 /BaseFont /Foo /FirstChar 300 /LastChar 2 /Widths [ 600 600 600 ] >>");
    const int type3 = b.addObject("<< /Subtype /Type3 /FontMatrix [ 0.01 0 0 0.01 0 0 ] /FontBBox [ 0 0 100 100 ] "
                                  "/CharProcs << /a 5 0 R >> /Encoding << /Differences [ 0 /HFTa /a ] >> "
                                  "/FirstChar 0 /LastChar 1 /Widths [ 50 70 ] >>");
    const int serifBold =
        b.addObject("<< /Subtype /TrueType /BaseFont /Unknown /FontDescriptor << /Flags 262178 >> >>");
    FontPtr s = font(shortWidths);
    EXPECT_DOUBLE_EQ(simple(s)->getWidth(32), 0.5);
    EXPECT_DOUBLE_EQ(simple(s)->getWidth(33), 0.6);
    EXPECT_DOUBLE_EQ(simple(s)->getWidth(34), 0.25);  // not a number
    EXPECT_DOUBLE_EQ(simple(s)->getWidth(35), 0.25);  // past the array
    EXPECT_FALSE(s->flags & fontFixedPitch);

    FontPtr f = font(fixed);  // FirstChar out of range reads as 0
    EXPECT_TRUE(f->flags & fontFixedPitch);
    EXPECT_DOUBLE_EQ(simple(f)->getWidth(2), 0.6);
    EXPECT_DOUBLE_EQ(simple(f)->getWidth(3), 0);

    FontPtr t = font(type3);
    Gfx8BitFont *t3 = simple(t);
    EXPECT_DOUBLE_EQ(t3->getWidth(1), 0.7);
    EXPECT_DOUBLE_EQ(t3->largestWidth, 1);  // "HFT" at code 0
    EXPECT_DOUBLE_EQ(t->fontBBox[2], 100);
    ScopedValue proc;
    EXPECT_TRUE(t3->getCharProc(1, &proc)->isRef());
    ScopedValue none;
    EXPECT_TRUE(t3->getCharProc(2, &none)->isNull());
    EXPECT_EQ(t->FindFontSource(xref), nullptr);

    // No Widths: the substitute's widths (Times-Bold for serif + bold).
    FontPtr sb = font(serifBold);
    EXPECT_DOUBLE_EQ(simple(sb)->getWidth('A'), 0.722);
    EXPECT_DOUBLE_EQ(simple(sb)->getWidth('i'), 0.278);
}

TEST_F(FontTest, ToUnicodeStreamsRefineGlyphNames) {
    const int cmap = b.addStream("", "2 beginbfchar <41> <0042> <42> <00660069> endbfchar");
    const int f1 = b.addObject("<< /Subtype /Type1 /BaseFont /Foo /ToUnicode " + std::to_string(cmap) + " 0 R >>");
    const int f2 = b.addObject("<< /Subtype /Type1 /BaseFont /Foo /ToUnicode /Identity-H >>");
    FontPtr f = font(f1);
    EXPECT_EQ(unicodeOf(f.get(), "A"), (std::vector<uint32_t>{'B'}));
    EXPECT_EQ(unicodeOf(f.get(), "B"), (std::vector<uint32_t>{'f', 'i'}));
    EXPECT_EQ(unicodeOf(f.get(), "C"), (std::vector<uint32_t>{'C'}));
    FontPtr g = font(f2);
    EXPECT_EQ(unicodeOf(g.get(), "'"), (std::vector<uint32_t>{0x2019}));  // quoteright, not the identity
}

TEST_F(FontTest, KindFollowsTheEmbeddedProgram) {
    CffSpec cidSpec;
    cidSpec.topDictPrefix = CffInt(391) + CffInt(392) + CffInt(0) + CffEsc(30);
    cidSpec.strings = {"Adobe", "Identity"};
    cidSpec.fontDicts = {""};
    cidSpec.fdSelect = std::string("\x00", 1) + std::string(3, '\0');
    struct Case {
        std::string subtype, descendant, fileKey, fileDict, data;
        GfxFontKind kind;
        const char *message;
    } cases[] = {
        {"Type1", "", "FontFile", "", "%!PS-AdobeFont-1.0: X\n", fontType1, nullptr},
        {"Type1", "", "FontFile3", "/Subtype /Type1C", BuildCff(CffSpec()), fontType1C, nullptr},
        {"TrueType", "", "FontFile3", "/Subtype /Type1C", BuildCff(CffSpec()), fontType1C,
         "Mismatch between font type and embedded font file"},
        {"Type1", "", "FontFile2", "", TrueTypeProgram({}), fontTrueType,
         "Mismatch between font type and embedded font file"},
        {"TrueType", "", "FontFile3", "/Subtype /OpenType", BuildSfnt(0x00010000, TrueTypeFace(2)), fontTrueType,
         "Mismatch between font type and embedded font file"},
        {"Type1", "", "FontFile", "", "garbage", fontType1, "Embedded font file may be invalid"},
        {"Type1", "", "FontFile3", "/Subtype /Weird", "x", fontType1, "Unknown font type 'Weird'"},
        {"Type0", "CIDFontType0", "FontFile3", "/Subtype /CIDFontType0C", BuildCff(cidSpec), fontCIDType0C, nullptr},
        {"Type0", "CIDFontType2", "FontFile2", "", TrueTypeProgram({}), fontCIDType2, nullptr},
        {"Foo", "", "", "", "", fontUnknown, "Unknown font type: 'Foo'"},
        {"MMType1", "", "FontFile", "", "%!FontType1-1.0: X\n", fontType1, nullptr},
    };
    std::vector<int> nums;
    for (const Case &c : cases) {
        std::string descriptor = "/FontDescriptor << /Flags 4 ";
        if (!c.fileKey.empty())
            descriptor += "/" + c.fileKey + " " + std::to_string(b.addStream(c.fileDict, c.data)) + " 0 R ";
        descriptor += ">>";
        std::string dict = "<< /Type /Font /Subtype /" + c.subtype + " /BaseFont /X ";
        if (!c.descendant.empty())
            dict += "/Encoding /Identity-H /DescendantFonts [ << /Subtype /" + c.descendant +
                    " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> " + descriptor +
                    " >> ] >>";
        else
            dict += descriptor + " >>";
        nums.push_back(b.addObject(dict));
    }
    open();
    for (size_t i = 0; i < nums.size(); ++i) {
        msgs.clear();
        ScopedValue v;
        ObjRef ref;
        EXPECT_EQ(GfxFont::DetectKind(xref, dictOf(nums[i], &v), &ref), cases[i].kind) << i;
        if (cases[i].message)
            EXPECT_TRUE(msgs.has(cases[i].message)) << i << ": " << msgs.joined();
        else
            EXPECT_TRUE(msgs.all().empty()) << i << ": " << msgs.joined();
    }
    FontPtr cidFont = font(nums[8]);
    ASSERT_TRUE(cidFont && cidFont->isValid);
    EXPECT_TRUE(cidFont->IsCIDFont());
}

TEST_F(FontTest, CompositeFontsReadWidthsVerticalMetricsAndGlyphMaps) {
    const int gidMap = b.addStream("", std::string("\x00\x00\x00\x07\x00\x09", 6));
    const int h = b.addObject(
        "<< /Subtype /Type0 /BaseFont /CIDTest /Encoding /Identity-H /DescendantFonts [ << /Subtype /CIDFontType2 "
        "/CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) >> /DW 1000 "
        "/W [ 1 [ 500 /x 600 ] 10 20 700 (junk) 30 ] /CIDToGIDMap " +
        std::to_string(gidMap) + " 0 R >> ] >>");
    const int v = b.addObject(
        "<< /Subtype /Type0 /BaseFont /CIDTest /Encoding /Identity-V /DescendantFonts [ << /Subtype /CIDFontType0 "
        "/CIDSystemInfo << /Registry (Adobe) /Ordering (Korea1) >> /DW2 [ 800 -900 ] "
        "/W2 [ 1 5 -1000 250 880 10 [ -500 100 400 -600 200 300 ] ] >> ] >>");
    FontPtr f = font(h);
    ASSERT_TRUE(f && f->isValid);
    GfxCIDFont *c = cid(f);
    double w = 0;
    EXPECT_TRUE(c->getWidth(1, &w));
    EXPECT_DOUBLE_EQ(w, 0.5);
    EXPECT_TRUE(c->getWidth(2, &w));  // the name did not take a CID
    EXPECT_DOUBLE_EQ(w, 0.6);
    EXPECT_TRUE(c->getWidth(15, &w));
    EXPECT_DOUBLE_EQ(w, 0.7);
    EXPECT_FALSE(c->getWidth(25, &w));
    EXPECT_DOUBLE_EQ(w, 1.0);
    EXPECT_TRUE(msgs.has("Bad widths array in Type 0 font")) << msgs.joined();
    EXPECT_FALSE(c->hasUniformWidths());
    ASSERT_EQ(c->cidToGlyphLength, 3);
    EXPECT_EQ(c->cidToGlyph[2], 9);
    EXPECT_FALSE(c->unicodeByCode);
    int used = 0;
    EXPECT_EQ(unicodeOf(f.get(), std::string("\x00\x02", 2), &used), (std::vector<uint32_t>{2}));
    EXPECT_EQ(used, 2);
    EXPECT_STREQ(c->getCollection()->getCString(), "Adobe-Identity");

    FontPtr g = font(v);
    ASSERT_TRUE(g && g->isValid);
    GfxCIDFont *vc = cid(g);
    EXPECT_EQ(g->GetWritingMode(), 1);
    double adv, ox, oy;
    EXPECT_TRUE(vc->getVerticalMetrics(11, &adv, &ox, &oy));  // inside the second range
    EXPECT_DOUBLE_EQ(adv, -0.6);
    EXPECT_DOUBLE_EQ(oy, 0.3);
    EXPECT_FALSE(vc->getVerticalMetrics(7, &adv, &ox, &oy));
    EXPECT_DOUBLE_EQ(adv, -0.9);
    EXPECT_DOUBLE_EQ(ox, 0.5);
    EXPECT_DOUBLE_EQ(oy, 0.8);
    EXPECT_TRUE(vc->hasUniformWidths());
    // Korean CIDs through the collection's list: CID 1 is the space.
    EXPECT_EQ(unicodeOf(g.get(), std::string("\x00\x01", 2)), (std::vector<uint32_t>{0x20}));
    uint32_t code, u[4];
    int n;
    double dx, dy;
    g->GetNextChar("\x00\x0A", 2, &code, u, 4, &n, &dx, &dy, &ox, &oy);
    EXPECT_DOUBLE_EQ(dx, 0);
    EXPECT_DOUBLE_EQ(dy, -0.5);
}

TEST_F(FontTest, BrokenCompositeFontsFailWithTheirMessages) {
    struct Case {
        std::string dict;
        const char *message;
    } cases[] = {
        {"/Encoding /Identity-H /DescendantFonts [ ]", "Missing or empty DescendantFonts entry in Type 0 font"},
        {"/Encoding /Identity-H /DescendantFonts [ 5 ]", "Bad descendant font in Type 0 font"},
        {"/Encoding /Identity-H /DescendantFonts [ << /Subtype /CIDFontType2 >> ]",
         "Missing CIDSystemInfo dictionary in Type 0 descendant font"},
        {"/Encoding /Identity-H /DescendantFonts [ << /Subtype /CIDFontType2 /CIDSystemInfo << /Registry /Adobe "
         "/Ordering (Identity) >> >> ]",
         "Invalid CIDSystemInfo dictionary in Type 0 descendant font"},
        {"/DescendantFonts [ << /Subtype /CIDFontType2 /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) >> "
         ">> ]",
         "Missing Encoding entry in Type 0 font"},
        {"/Encoding /NoSuchCMap /DescendantFonts [ << /Subtype /CIDFontType2 /CIDSystemInfo << /Registry (Adobe) "
         "/Ordering (Korea1) >> >> ]",
         "Unknown CMap 'NoSuchCMap' for character collection 'Adobe-Korea1'"},
    };
    std::vector<int> nums;
    for (const Case &c : cases) nums.push_back(b.addObject("<< /Subtype /Type0 /BaseFont /Broken " + c.dict + " >>"));
    open();
    for (size_t i = 0; i < nums.size(); ++i) {
        msgs.clear();
        FontPtr f = font(nums[i]);
        if (f) {
            EXPECT_FALSE(f->isValid) << i;
        }
        EXPECT_TRUE(msgs.has(cases[i].message)) << i << ": " << msgs.joined();
    }
}

TEST_F(FontTest, TrueTypeCodesMapToGlyphsThroughTheRightCmap) {
    const std::string program = TrueTypeProgram(
        {{3, 1,
          CmapFormat4({{0x41, 0x41, 1 - 0x41, 0}, {0x20AC, 0x20AC, (2 - 0x20AC) & 0xFFFF, 0}, {0xFFFF, 0xFFFF, 1, 0}})},
         {3, 0, CmapFormat4({{0xF041, 0xF041, (3 - 0xF041) & 0xFFFF, 0}, {0xFFFF, 0xFFFF, 1, 0}})}},
        {{"post", PostTable2({0, 0, 0, 258}, {"custom"})}});
    const int plain = b.addObject("<< /Subtype /TrueType /BaseFont /Foo /FontDescriptor << /Flags 4 >> >>");
    const int win = b.addObject("<< /Subtype /TrueType /BaseFont /Foo /Encoding << /BaseEncoding "
                                "/WinAnsiEncoding /Differences [ 66 /custom ] >> /FontDescriptor << /Flags 32 >> >>");
    const std::unique_ptr<FontProgTrueType> holder =
        FontProgTrueType::makeFromBuffer(reinterpret_cast<const uint8_t *>(program.data()), int(program.size()), 0);
    ASSERT_NE(holder, nullptr);
    FontProgTrueType *tt = holder.get();
    FontPtr p = font(plain);
    int *m = simple(p)->buildCodeToGidMap(tt);
    EXPECT_EQ(m[0x41], 3);  // no Encoding: the symbol cmap, retried at 0xF000 + code
    delete[] m;
    FontPtr w = font(win);
    m = simple(w)->buildCodeToGidMap(tt);
    EXPECT_EQ(m[0x41], 1);  // through Unicode
    EXPECT_EQ(m[0x80], 2);  // Euro
    EXPECT_EQ(m[0x42], 3);  // "custom" from the post table
    EXPECT_EQ(m[0x43], 0);  // a name without a glyph
    delete[] m;
}

TEST_F(FontTest, FontTablesShareFontsThroughTheCacheAndKeepItBounded) {
    const int indirect = b.addObject("<< /Subtype /Type1 /BaseFont /Helvetica >>");
    // A font written as a stream object is read from the stream's dictionary.
    const int asStream = b.addStream("/Type /Font /Subtype /Type1 /BaseFont /Times-Bold", "");
    const int fontDict = b.addObject("<< /F1 " + std::to_string(indirect) +
                                     " 0 R /F2 << /Subtype /Type1 "
                                     "/BaseFont /Courier >> /F3 7 /F4 (string) /F5 " +
                                     std::to_string(asStream) + " 0 R >>");
    open();
    RefKeyedCache<GfxFont> *cache = GfxFont::cacheOf(xref);
    ScopedValue fd;
    PDFDict *fonts = dictOf(fontDict, &fd);
    const ObjRef owner{fontDict, 0};
    GfxFontTable *t1 = new GfxFontTable(xref, &owner, fonts);
    EXPECT_TRUE(msgs.has("font resource is not a dictionary"));
    ASSERT_EQ(t1->getFontCount(), 3);
    EXPECT_EQ(t1->lookup("F1")->objectId, (ObjRef{indirect, 0}));
    EXPECT_STREQ(t1->lookup("F5")->baseName->getCString(), "Times-Bold");
    EXPECT_EQ(t1->lookup("F2")->objectId, (ObjRef{0x7FFFFF + fontDict, 100001}));
    EXPECT_EQ(t1->lookup("F9"), nullptr);
    // Re-reading the page's resources keys each font as before.
    for (int i = 0; i < 1000; ++i) {
        GfxFontTable again(xref, &owner, fonts);
        ASSERT_EQ(again.lookup("F2"), t1->lookup("F2"));
    }
    EXPECT_EQ(cache->getCount(), 3);
    delete t1;

    // The first key given to an ownerless direct font never meets the key of
    // entry 0 of a Font dictionary owned by object 1.
    auto directFonts = [&](const char *baseFont) {
        PDFValue fontsValue, f, sub, name;
        fontsValue.initDict(xref);
        f.initDict(xref);
        f.getDict()->set("Subtype", *sub.initName("Type1"));
        f.getDict()->set("BaseFont", *name.initName(baseFont));
        fontsValue.getDict()->set("F1", f);
        return fontsValue;
    };
    PDFValue owned = directFonts("Courier"), ownerless = directFonts("Symbol");
    const ObjRef first{1, 0};
    GfxFontTable ownedTable(xref, &first, owned.getDict());
    GfxFontTable ownerlessTable(xref, nullptr, ownerless.getDict());
    EXPECT_STREQ(ownedTable.getFont(0)->baseName->getCString(), "Courier");
    EXPECT_STREQ(ownerlessTable.getFont(0)->baseName->getCString(), "Symbol");
    owned.clear();
    ownerless.clear();

    // A direct Font dictionary without an owner: each rebuilt dictionary is
    // new, yet the cache holds only the fonts of the living ones.
    for (int i = 0; i < 1000; ++i) {
        PDFValue fontsValue = directFonts("Times-Roman");
        GfxFontTable table(xref, nullptr, fontsValue.getDict());
        ASSERT_EQ(table.getFontCount(), 1);
        // The same living dictionary reuses its font.
        GfxFontTable again(xref, nullptr, fontsValue.getDict());
        EXPECT_EQ(again.getFont(0), table.getFont(0));
        fontsValue.clear();
    }
    // The page's three, the owned Courier and the last Times: the Symbol
    // font left with its dictionary (its table still holds the font).
    EXPECT_EQ(cache->getCount(), 5);
    EXPECT_EQ(tavro::DirectFontKeys::cacheOf(xref)->getCount(), 1);
    EXPECT_STREQ(ownerlessTable.getFont(0)->baseName->getCString(), "Symbol");
}

namespace {

// A stand-in for the content interpreter's scopes: a Type 3 font's resources
// pre-parse their fonts.
struct TestScope {
    GfxFontTable *fonts;
};
GfxResourceScope *MakeTestScope(XRefTable *xref, const PDFValue *resources) {
    ScopedValue f;
    resources->dictGetResolved("Font", &f);
    auto *scope = new TestScope{f->isDict() ? new GfxFontTable(xref, nullptr, f->getDict()) : nullptr};
    return reinterpret_cast<GfxResourceScope *>(scope);
}
void ReleaseTestScope(GfxResourceScope *scope) {
    auto *s = reinterpret_cast<TestScope *>(scope);
    delete s->fonts;
    delete s;
}
const tavro::Type3ScopeHooks kTestHooks = {MakeTestScope, ReleaseTestScope};

}  // namespace

TEST_F(FontTest, AType3FontWhoseResourcesNameItselfIsMadeOnce) {
    // Object numbers are fixed so the font can name itself.
    b.addObjectAt(20, 0, "<< /F1 21 0 R >>");
    b.addObjectAt(21, 0,
                  "<< /Subtype /Type3 /FontMatrix [ 0.001 0 0 0.001 0 0 ] /CharProcs << >> "
                  "/Resources << /Font 20 0 R >> /Encoding << /Differences [ 0 /a ] >> >>");
    open();
    tavro::SetType3ScopeHooks(&kTestHooks);
    ScopedValue fd;
    {
        GfxFontTable table(xref, nullptr, dictOf(20, &fd));
        ASSERT_EQ(table.getFontCount(), 1);
        EXPECT_EQ(msgs.count("Loop detected in font resources (F1)"), 1) << msgs.joined();
        auto *t3 = static_cast<Gfx8BitFont *>(table.getFont(0));
        ASSERT_NE(t3->type3Resources, nullptr);
        EXPECT_EQ(reinterpret_cast<TestScope *>(t3->type3Resources)->fonts->getFontCount(), 0);
    }
    EXPECT_EQ(GfxFont::cacheOf(xref)->getCount(), 1);
    doc.reset();  // the cached font drops its scope through the hooks
    tavro::SetType3ScopeHooks(nullptr);
}

// Every page's fonts in the real files: each parses, decodes text and, with
// the machine's fonts, finds a source; Type 3 fonts whose resources loop are
// made once.
using FontCorpusTest = FontTest;

TEST_F(FontCorpusTest, FontsOfRealFilesParseAndFindSources) {
    REQUIRE_CORPUS();
    const std::vector<std::string> files = tavro::test::CorpusPdfFiles();
    config->addSystemFontDirs(testConfig.home.path().c_str());
    tavro::SetType3ScopeHooks(&kTestHooks);
    int fontCount = 0, withSource = 0, type3 = 0;
    std::vector<std::string> missing;
    for (const std::string &path : files) {
        DynString *name = DynString::fromCStr(path.c_str());
        EngineDocument d(name, nullptr, nullptr, nullptr);
        if (!d.isOk()) {
            EXPECT_FALSE(tavro::test::CorpusFileShouldOpen(path)) << path << " does not open";
            continue;
        }
        DocCatalog *cat = d.getCatalog();
        for (int p = 1; p <= cat->getPageCount() && p <= 20; ++p) {
            DocPage *page = cat->getPage(p);
            const PDFValue *res = page ? page->getResourceDict() : nullptr;
            ScopedValue fonts;
            if (!res || !res->dictGetResolved("Font", &fonts)->isDict()) continue;
            GfxFontTable table(d.getXRef(), cat->getPageRef(p), fonts->getDict());
            for (int i = 0; i < table.getFontCount(); ++i) {
                GfxFont *f = table.getFont(i);
                ++fontCount;
                uint32_t code, u[8];
                int n;
                double dx, dy, ox, oy;
                EXPECT_GE(f->GetNextChar("\x00\x41\x42", 3, &code, u, 8, &n, &dx, &dy, &ox, &oy), 1);
                if (f->kind == fontType3) {
                    ++type3;
                    continue;
                }
                std::unique_ptr<FontSourceInfo> source(f->FindFontSource(d.getXRef()));
                if (source)
                    ++withSource;
                else
                    missing.push_back(path + ": " + (f->baseName ? f->baseName->toStdString() : "(unnamed)"));
            }
        }
    }
    tavro::SetType3ScopeHooks(nullptr);
    EXPECT_GT(fontCount, 50);
    EXPECT_GT(type3, 0);
    EXPECT_TRUE(missing.empty()) << missing.size() << " without a source, first: " << missing.front();
    std::printf("corpus: %zu files, %d fonts, %d Type 3, %d with a source\n", files.size(), fontCount, type3,
                withSource);
}

// Render threads read the same resources at once: each gets valid fonts and
// the cache ends with one font per dictionary.
TEST_F(FontTest, ThreadsShareTheFontCache) {
    std::string entries;
    for (int i = 0; i < 8; ++i)
        entries += "/F" + std::to_string(i) + " " +
                   std::to_string(b.addObject("<< /Subtype /Type1 /BaseFont /Times-Roman /FirstChar 65 /LastChar 65 "
                                              "/Widths [ " +
                                              std::to_string(500 + i) + " ] >>")) +
                   " 0 R ";
    const int fontDict = b.addObject("<< " + entries + ">>");
    open();
    // As the renderer does: its document lock guards the fetches.
    std::recursive_mutex documentLock;
    xref->setFetchLock(&documentLock);
    PDFValue fd;
    PDFDict *fonts = dictOf(fontDict, &fd);
    std::vector<std::thread> threads;
    std::atomic<int> bad{0};
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int round = 0; round < 50; ++round) {
                GfxFontTable table(xref, nullptr, fonts);
                for (int i = 0; i < table.getFontCount(); ++i) {
                    auto *f = static_cast<Gfx8BitFont *>(table.getFont(i));
                    if (!f->isValid || f->getWidth('A') != (500 + i) * 0.001) ++bad;
                }
                if (table.getFontCount() != 8) ++bad;
            }
        });
    }
    for (std::thread &t : threads) t.join();
    fd.clear();
    xref->setFetchLock(nullptr);
    EXPECT_EQ(bad.load(), 0);
    EXPECT_EQ(GfxFont::cacheOf(xref)->getCount(), 8);
}
