// A page with a font the document does not embed opens a handful of font
// files: the installed fonts are known from the font configuration's
// cache, not from their files.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "content/font/FontFileOpen.h"
#include "support/Require.h"
#include "support/engine/FaultPageCheck.h"
#include "support/engine/PageRender.h"
#include "support/engine/RenderFixtures.h"

using namespace tavro::test;

namespace {

class RasterFontOpens : public FaultPagesTest {
protected:
    // Font files opened while the page of bytes is drawn.
    uint64_t opensToDraw(const std::string &pdf) {
        auto doc = OpenPdfFile(dir, pdf, "page.pdf");
        EXPECT_TRUE(doc->isOk());
        const uint64_t before = tavro::FontFileOpenCount();
        RenderPageRgb(doc.get(), 1, 72);
        return tavro::FontFileOpenCount() - before;
    }
    TempDir dir;
};

// Opening the substitute to tell its kind, and the font engine's faces.
constexpr uint64_t kHandful = 5;

std::string FaultPagePdf(const std::string &name) {
    for (const FaultPage &f : FaultPages())
        if (f.page.name == name) return f.page.pdf;
    ADD_FAILURE() << "no fault page " << name;
    return std::string();
}

}  // namespace

using RasterFontOpensReference = RasterFontOpens;

TEST_F(RasterFontOpensReference, OneNonEmbeddedTrueTypeFontOpensAHandfulOfFiles) {
    REQUIRE_TOOL("opj_compress", "fonttools");
    const std::string simple = PageDocument(
        "BT /F1 24 Tf 10 40 Td (Hello) Tj ET", 200, 100, "/Font << /F1 5 0 R >>",
        {"<< /Type /Font /Subtype /TrueType /BaseFont /Verdana /Encoding /WinAnsiEncoding /FontDescriptor << "
         "/Type /FontDescriptor /FontName /Verdana /Flags 32 /FontBBox [-200 -200 1000 900] /ItalicAngle 0 "
         "/Ascent 900 /Descent -200 /CapHeight 700 /StemV 80 >> >>"});
    EXPECT_LE(opensToDraw(simple), kHandful);
    EXPECT_LE(opensToDraw(FaultPagePdf("identity-arial-bold")), kHandful);
}

// A Japanese font through a CMap: the collection's candidates are tested
// from the configuration's character sets, and only the face chosen is
// opened for its class (serif, fixed pitch).
TEST_F(RasterFontOpensReference, ACollectionFontOpensOnlyTheFacesItChooses) {
    REQUIRE_TOOL("opj_compress", "fonttools");
    EXPECT_LE(opensToDraw(FaultPagePdf("cid-h-cmap")), kHandful);
}

// Fonts of a page that stand for one installed file (a standard font under
// several encodings) share the face the font engine opened for the first.
TEST_F(RasterFontOpens, FontsNamingOneFileShareItsFace) {
    const char *kHelvetica = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /%s >>";
    std::vector<std::string> helveticas;
    for (const char *encoding : {"WinAnsiEncoding", "MacRomanEncoding", "StandardEncoding"}) {
        char font[128];
        snprintf(font, sizeof font, kHelvetica, encoding);
        helveticas.push_back(font);
    }
    const std::string page =
        PageDocument("BT /F1 12 Tf 10 70 Td (One) Tj /F2 12 Tf 0 -20 Td (Two) Tj /F3 12 Tf 0 -20 Td "
                     "(Three) Tj ET",
                     200, 100, "/Font << /F1 5 0 R /F2 6 0 R /F3 7 0 R >>", helveticas);
    const std::string one =
        PageDocument("BT /F1 12 Tf 10 70 Td (One) Tj ET", 200, 100, "/Font << /F1 5 0 R >>", {helveticas[0]});
    opensToDraw(one);  // what the process keeps of the configuration
    const uint64_t alone = opensToDraw(one);
    EXPECT_EQ(opensToDraw(page), alone);
}
