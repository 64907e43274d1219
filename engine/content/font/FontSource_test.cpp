#include "content/font/FontSource.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "content/EngineConfig.h"
#include "core/DynStringPtr.h"
#include "core/EngineFiles.h"
#include "core/XRefTable.h"
#include "support/FontBuilder.h"
#include "support/PdfBuilder.h"
#include "support/TempDir.h"
#include "support/engine/DocumentTestUtil.h"
#include "support/engine/EngineMessages.h"
#include "support/engine/FontTestUtil.h"
#include "support/engine/TestEngineConfig.h"

using namespace tavro::test;
using tavro::ScopedValue;

namespace {

using SourcePtr = std::unique_ptr<FontSourceInfo>;

const char kType1[] = "%!PS-AdobeFont-1.0: Stand-in\n";

std::string TrueTypeFile(const std::string &family, const std::string &ps) {
    return BuildSfnt(0x00010000, TrueTypeFace(2, {{"name", NameTable(EnglishNames(family, "Regular", ps))}}));
}

// Fonts of a document whose configuration names font files made here.
class FontSourceTest : public ::testing::Test {
protected:
    void TearDown() override { doc.reset(); }
    void configure(const std::string &text) { config = testConfig.load(text); }
    void open() {
        b.addPageTree(1, "");
        doc = OpenPdfBytes(b.build());
        xref = doc->getXRef();
    }
    FontPtr font(int num) {
        if (!xref) open();
        return FontOfObject(xref, num);
    }
    SourcePtr source(int num) {
        FontPtr f = font(num);
        return SourcePtr(f ? f->FindFontSource(xref) : nullptr);
    }
    int simpleFont(const std::string &name, int flags) {
        return b.addObject("<< /Subtype /TrueType /BaseFont /" + name + " /FontDescriptor << /Flags " +
                           std::to_string(flags) + " >> >>");
    }
    int koreanFont(const std::string &name, int flags, const std::string &extra = "") {
        return b.addObject("<< /Subtype /Type0 /BaseFont /" + name +
                           " /Encoding /Identity-H /DescendantFonts [ << /Subtype /CIDFontType2 "
                           "/CIDSystemInfo << /Registry (Adobe) /Ordering (Korea1) >> /FontDescriptor << /Flags " +
                           std::to_string(flags) + " >> " + extra + " >> ] >>");
    }

    TestEngineConfig testConfig;
    TempDir files;
    EngineConfig *config = nullptr;
    PdfBuilder b;
    std::unique_ptr<EngineDocument> doc;
    XRefTable *xref = nullptr;
    EngineMessages msgs;
};

}  // namespace

TEST_F(FontSourceTest, AnEmbeddedProgramComesFirstAndAWrongObjectIsSkipped) {
    configure("fontFile Helvetica " + files.writeFile("helv.pfa", kType1) + "\n");
    const int program = b.addStream("", BuildSfnt(0x00010000, TrueTypeFace(2)));
    const int embedded = b.addObject("<< /Subtype /TrueType /BaseFont /Some /FontDescriptor << /FontFile2 " +
                                     std::to_string(program) + " 0 R >> >>");
    const int notStream = b.addObject("42");
    const int wrong = b.addObject("<< /Subtype /TrueType /BaseFont /Helvetica /FontDescriptor << /FontFile2 " +
                                  std::to_string(notStream) + " 0 R >> >>");
    SourcePtr s = source(embedded);
    ASSERT_TRUE(s);
    EXPECT_FALSE(s->isFile);
    EXPECT_EQ(s->kind, fontTrueType);
    EXPECT_EQ(s->embeddedRef.num, program);

    s = source(wrong);
    EXPECT_TRUE(msgs.has("Embedded font object is wrong type")) << msgs.joined();
    ASSERT_TRUE(s);
    EXPECT_TRUE(s->isFile);
    EXPECT_EQ(s->kind, fontType1);
    EXPECT_EQ(s->substituteIndex, -1);
}

TEST_F(FontSourceTest, SimpleFontsFallBackToTheStandardFontOfTheirClass) {
    std::string text;
    for (const char *name : {"Helvetica", "Times-BoldItalic", "Helvetica-Bold"})
        text += std::string("fontFile ") + name + " " + files.writeFile(std::string(name) + ".pfa", kType1) + "\n";
    configure(text + "fontFile Arial,Bold " + files.writeFile("cff.bin", "not a font") + "\n");
    const int verdana = simpleFont("Verdana", 32);
    const int boldItalicSerif = simpleFont("Verdana", 0x40042);
    const int aliased = simpleFont("Arial,Bold", 32);  // its own entry is no font: the alias's standard name
    struct Case {
        int num;
        int index;
        const char *message;
    } cases[] = {
        {verdana, 4, "Substituting font 'Helvetica' for 'Verdana'"},
        {boldItalicSerif, 11, "Substituting font 'Times-BoldItalic' for 'Verdana'"},
    };
    for (const Case &c : cases) {
        msgs.clear();
        SourcePtr s = source(c.num);
        ASSERT_TRUE(s) << c.index;
        EXPECT_TRUE(s->isFile);
        EXPECT_EQ(s->substituteIndex, c.index);
        EXPECT_TRUE(msgs.has(c.message)) << msgs.joined();
    }
    // The alias's own entry is no font file; its standard name has one.
    msgs.clear();
    SourcePtr s = source(aliased);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->substituteIndex, -1);
    EXPECT_NE(std::string(s->path->getCString()).find("Helvetica-Bold.pfa"), std::string::npos);
    EXPECT_TRUE(msgs.all().empty()) << msgs.joined();
}

TEST_F(FontSourceTest, InstalledFacesAreFoundByNameAndAGoneFaceGetsNoStandIn) {
    const std::string face = files.writeFile("verdana.ttf", TrueTypeFile("Verdana", "Verdana"));
    configure("fontDir " + files.path() + "\nfontFile Helvetica " + files.writeFile("h.pfa", kType1) + "\n");
    const int byPs = simpleFont("Verdana", 32);
    const int relaxed = simpleFont("Verdana,Bold", 32);
    const int cidFont = koreanFont("Verdana", 32);
    SourcePtr s = source(byPs);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->kind, fontTrueType);
    EXPECT_STREQ(s->path->getCString(), face.c_str());
    s = source(relaxed);
    ASSERT_TRUE(s);
    EXPECT_STREQ(s->path->getCString(), face.c_str());
    s = source(cidFont);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->kind, fontCIDType2);

    ASSERT_EQ(remove(face.c_str()), 0);
    msgs.clear();
    EXPECT_FALSE(source(byPs));
    EXPECT_FALSE(msgs.has("Substituting font 'Helvetica' for 'Verdana'"));
}

TEST_F(FontSourceTest, CidFontsTakeTheirCollectionsFaceByClass) {
    SfntTables face = TrueTypeFace(2);
    const std::string serif = files.writeFile("serif.ttf", BuildSfnt(0x00010000, face));
    const std::string sans = files.writeFile("sans.ttc", BuildTtc({{0x00010000, face}, {0x00010000, face}}));
    const std::string plain = files.writeFile("plain.ttf", BuildSfnt(0x00010000, face));
    configure("fontFileCC Adobe-Korea1-SERIF " + serif + "\nfontFileCC Adobe-Korea1-SANS " + sans +
              " 1\nfontFileCC Adobe-Korea1 " + plain + "\nfontFileCC Adobe-Japan1-SANS " +
              files.writeFile("t1.pfa", kType1) + "\nfontFileCC Adobe-Japan1 " + plain + "\n");
    const std::string widths = "/W [ 1 [ 500 600 700 ] ]";
    const int gothic = koreanFont("HYGothic-Medium", fontSerif, widths);
    const int myeongjo = koreanFont("HYMyeongJo", fontSerif, widths);
    const int fixed = koreanFont("Dotum", fontFixedPitch);
    const int japanese = b.addObject(
        "<< /Subtype /Type0 /BaseFont /Mincho /Encoding /Identity-H /DescendantFonts [ << /Subtype /CIDFontType2 "
        "/CIDSystemInfo << /Registry (Adobe) /Ordering (Japan1) >> /FontDescriptor << /Flags 32 >> >> ] >>");
    SourcePtr s = source(gothic);
    ASSERT_TRUE(s);
    EXPECT_STREQ(s->path->getCString(), sans.c_str());
    EXPECT_EQ(s->faceIndex, 1);
    EXPECT_TRUE(msgs.has("Substituting font '" + sans + "' for 'HYGothic-Medium'")) << msgs.joined();
    s = source(myeongjo);
    ASSERT_TRUE(s);
    EXPECT_STREQ(s->path->getCString(), serif.c_str());
    // No "-FIXED" entry: the class entry with its own face index.
    s = source(fixed);
    ASSERT_TRUE(s);
    EXPECT_STREQ(s->path->getCString(), sans.c_str());
    EXPECT_EQ(s->faceIndex, 1);
    EXPECT_EQ(s->kind, fontCIDType2);
    // A Type 1 file cannot serve a CID font: the plain collection entry.
    s = source(japanese);
    ASSERT_TRUE(s);
    EXPECT_STREQ(s->path->getCString(), plain.c_str());
}

TEST_F(FontSourceTest, AKoreanFontWithoutProgramGetsAnInstalledHangulFace) {
    if (access("/usr/share/fonts/truetype/nanum", F_OK) != 0) GTEST_SKIP() << "fonts-nanum is not installed";
    configure("");
    config->addSystemFontDirs(files.path().c_str());
    const int batang = koreanFont("Batang", fontSerif | fontNonsymbolic);
    SourcePtr s = source(batang);
    ASSERT_TRUE(s);
    EXPECT_TRUE(s->isFile);
    EXPECT_TRUE(IsCIDFontKind(s->kind));
}

TEST(StandardFontNamesTest, NormalizesFamiliesAndKnowsTheFourteenNames) {
    struct Case {
        const char *family;
        bool bold, italic;
        const char *out;
    } cases[] = {
        {"Courier", true, true, "Courier-BoldOblique"},
        {"Helvetica", false, true, "Helvetica-Oblique"},
        {"Helvetica", false, false, "Helvetica"},
        {"Times-Roman", true, false, "Times-Bold"},
        {"Times-Roman", false, false, "Times-Roman"},
        {"Times", false, true, "Times-Italic"},
        {"Times", false, false, "Times-Roman"},
        {"Times", true, true, "Times-BoldItalic"},
        {"Arial", true, false, "Arial"},
    };
    for (const Case &c : cases) {
        const tavro::DynStringPtr s(NormalizeBase14FontName(c.family, c.bold, c.italic));
        EXPECT_STREQ(s->getCString(), c.out) << c.family;
    }
    EXPECT_TRUE(IsBase14FontName("Times"));
    EXPECT_TRUE(IsBase14FontName("ZapfDingbats"));
    EXPECT_FALSE(IsBase14FontName("times"));
    EXPECT_FALSE(IsBase14FontName("Arial"));
}
