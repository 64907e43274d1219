// Text on the GDI+ device: the text pages against the reference renderer,
// the Type 3 glyph caches and the text clip.
#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "content/EngineConfig.h"
#include "content/GfxDrawState.h"
#include "gdiplus/GdiplsOutputDev.h"
#include "support/Fixtures.h"
#include "support/ImageCompare.h"
#include "support/MutoolRender.h"
#include "support/Require.h"
#include "support/TempDir.h"
#include "support/engine/DocumentTestUtil.h"
#include "support/engine/GdiplsPageRender.h"
#include "support/engine/ReferencePages.h"
#include "support/engine/RenderFixtures.h"
#include "support/engine/SystemFontsTest.h"
#include "support/engine/TextFixtures.h"

using namespace tavro;
using namespace tavro::test;

namespace {

const uint8_t kWhitePaper[4] = {255, 255, 255, 0};
constexpr double kWholePixelMeanLimit = 3.2;

// Counts the Type 3 glyph procedures that ran with d1.
class CountingDevice : public GdiplsOutputDev {
public:
    CountingDevice() : GdiplsOutputDev(kWhitePaper) {}
    void glyphBoxSet(GfxDrawState *s, double wx, double wy, double a, double b, double c, double d) override {
        ++boxSets;
        GdiplsOutputDev::glyphBoxSet(s, wx, wy, a, b, c, d);
    }
    int boxSets = 0;
};

int NotWhite(const RgbImage &image) {
    int n = 0;
    for (size_t i = 0; i + 2 < image.pixels.size(); i += 3)
        n += image.pixels[i] != 255 || image.pixels[i + 1] != 255 || image.pixels[i + 2] != 255;
    return n;
}

class GdiplsText : public SystemFontsTest {
protected:
    RgbImage draw(GdiplsOutputDev *dev, double dpi = 72) { return DrawPage(doc.get(), 1, dev, dpi); }
};

}  // namespace

// Glyph bitmaps are placed at whole pixels (the reference places them at
// fractions), which moves glyph edges by up to a pixel at 72 dpi: mean up
// to 3.0 there. Pattern-filled text takes its colours from the
// interpreter's shading subdivision (mean 2.6, no outliers).
using GdiplsTextReference = GdiplsText;

TEST_F(GdiplsTextReference, TextPagesMatchReference) {
    REQUIRE_TOOL("mutool");
    if (access(kDejaVuMono, R_OK) != 0) GTEST_SKIP() << "fonts-dejavu not installed";
    ImageTolerance tolerance = TextTolerance();
    tolerance.meanLimit = kWholePixelMeanLimit;
    ExpectPagesMatchReference(
        TextPages(), {72, 144}, [](EngineDocument *d, int dpi) { return RenderPageGdiplus(d, 1, dpi); }, tolerance,
        "gdiplus-");
}

// Glyphs (small bitmaps, large outlines, emboldened fill-and-stroke) and
// strokes blend with the page under a blend mode; in a knockout group,
// half-transparent glyphs hide what they cover of the text before them.
TEST_F(GdiplsTextReference, GlyphsAndStrokesBlendAndKnockOut) {
    REQUIRE_TOOL("mutool");
    const std::string background = "0 0.6 0 rg 0 0 100 100 re f 1 1 0 rg 100 0 100 100 re f "
                                   "0.2 0.3 0.9 rg 0 40 200 20 re f ";
    const std::string blended = "/M gs 0.9 0.2 0.6 rg BT /F1 18 Tf 6 70 Td (Multiplied text) Tj ET "
                                "/D gs 1 1 1 rg 0.9 0.9 0.9 RG 0.6 w BT 2 Tr /F1 14 Tf 6 45 Td (Difference) Tj "
                                "0 Tr /F1 60 Tf 100 8 Td (Ag) Tj ET 1 1 1 RG 6 w 0 30 m 200 90 l S";
    const std::string knockout = "/K Do";
    const std::string resources = "/Font << /F1 5 0 R >> /ExtGState << /M 6 0 R /D 7 0 R /H 8 0 R >> "
                                  "/XObject << /K 9 0 R >>";
    const std::vector<std::string> objects = {
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>", "<< /BM /Multiply >>", "<< /BM /Difference >>",
        "<< /ca 0.5 >>",
        "stream:/Type /XObject /Subtype /Form /BBox [0 0 200 100] /Resources << /Font << /F1 5 0 R >> "
        "/ExtGState << /H 8 0 R >> >> /Group << /S /Transparency /I true /K true >>\n"
        "/H gs 1 0 0 rg BT /F1 60 Tf 20 30 Td (IIIIIIII) Tj 0 0 1 rg 2 0 Td (IIIIIIII) Tj ET"};
    for (const auto &[name, content] : {std::pair{"blended", blended}, std::pair{"knockout", knockout}}) {
        const std::string bytes = PageDocument(background + content, 200, 100, resources, objects);
        const std::string path = dir.writeFile(std::string(name) + ".pdf", bytes);
        EngineDocument *d = open(bytes);
        for (int dpi : {72, 144}) {
            SCOPED_TRACE(std::string(name) + " at " + std::to_string(dpi));
            RgbImage theirs;
            std::string error;
            ASSERT_TRUE(MutoolRenderRgb(path, 1, dpi, &theirs, &error)) << error;
            ImageTolerance tolerance = TextTolerance();
            tolerance.meanLimit = kWholePixelMeanLimit;
            if (std::string(name) == "knockout") {
                // Where the texts overlap, the earlier one showing through
                // moves a channel by a quarter of its range (measured: 2.6 %
                // of the pixels over 40 along the glyph edges, 6.6 % to
                // 8.1 % when the earlier text shows through).
                tolerance.channelLimit = 40;
                tolerance.outlierShare = 0.04;
            }
            const ComparisonResult r =
                CompareWithReference(RenderPageGdiplus(d, 1, dpi), theirs, tolerance,
                                     "gdiplus-" + std::string(name) + "-text-" + std::to_string(dpi));
            EXPECT_TRUE(r.ok) << r.message;
        }
    }
}

// A d1 glyph runs its procedure once per font and matrix, on later pages
// too; a d0 glyph draws straight onto the page every time; printing never
// caches.
TEST_F(GdiplsText, Type3GlyphsAreCachedPerFontAndMatrix) {
    open(TextPage("0 0 1 rg BT /T3 20 Tf 10 60 Td (aaaa) Tj /T3 30 Tf 0 -40 Td (aab) Tj ET"));
    CountingDevice dev;
    dev.startDocument(doc->getXRef(), nullptr);
    const RgbImage first = draw(&dev);
    EXPECT_EQ(dev.boxSets, 2);
    EXPECT_GT(NotWhite(first), 0);
    const RgbImage second = draw(&dev);
    EXPECT_EQ(dev.boxSets, 2);
    EXPECT_EQ(first.pixels, second.pixels);

    CountingDevice printing;
    printing.startDocument(doc->getXRef(), nullptr);
    printing.setTarget(nullptr, GdiplsTargetMode::PrintAsImage);
    const RgbImage printed = draw(&printing);
    EXPECT_EQ(printing.boxSets, 6);
    // Drawn straight onto the page, the glyphs cover what the cache gives.
    EXPECT_NEAR(NotWhite(printed), NotWhite(first), NotWhite(first) / 10);
}

// Nine matrices of one Type 3 font: the first cache was dropped, so its
// glyph runs again while the latest one is still cached.
TEST_F(GdiplsText, NinthMatrixDropsTheLeastRecentCache) {
    std::string content = "BT";
    for (int size = 10; size < 19; ++size) content += " /T3 " + std::to_string(size) + " Tf 1 0 Td (a) Tj";
    open(TextPage(content + " ET"));
    CountingDevice dev;
    dev.startDocument(doc->getXRef(), nullptr);
    draw(&dev);
    EXPECT_EQ(dev.boxSets, 9);
    open(TextPage("BT /T3 10 Tf 1 0 Td (a) Tj /T3 18 Tf 9 0 Td (a) Tj ET"));
    dev.startDocument(doc->getXRef(), nullptr);
    draw(&dev);
    EXPECT_EQ(dev.boxSets, 11) << "a new document starts with no caches";
}

// Clip-only text paints nothing itself and clips what follows to the
// glyphs by the nonzero rule.
TEST_F(GdiplsText, ClipTextLimitsLaterPainting) {
    if (access(kDejaVuMono, R_OK) != 0) GTEST_SKIP() << "fonts-dejavu not installed";
    open(TextPage("BT 7 Tr /F4 60 Tf 10 20 Td (II) Tj ET"));
    GdiplsOutputDev onlyClip(kWhitePaper);
    onlyClip.startDocument(doc->getXRef(), nullptr);
    EXPECT_EQ(NotWhite(draw(&onlyClip)), 0);

    open(TextPage("BT 7 Tr /F4 60 Tf 10 20 Td (II) Tj ET 0 0 0 rg 0 0 200 100 re f"));
    GdiplsOutputDev clipped(kWhitePaper);
    clipped.startDocument(doc->getXRef(), nullptr);
    const int painted = NotWhite(draw(&clipped));
    EXPECT_GT(painted, 200);
    EXPECT_LT(painted, 200 * 100 / 4);
}

// Spacing that throws glyphs far beyond the canvas's int coordinates draws
// the first glyph and nothing else (no out-of-range conversions).
TEST_F(GdiplsText, GlyphsThrownFarOffTheCanvasAreSkipped) {
    if (access(kDejaVuMono, R_OK) != 0) GTEST_SKIP() << "fonts-dejavu not installed";
    const std::string huge = "1" + std::string(30, '0');
    open(TextPage("BT /F4 60 Tf 10 20 Td (I) Tj " + huge + " Tz " + huge + " Tc (II) Tj -" + huge + " Tc (I) Tj ET"));
    GdiplsOutputDev dev(kWhitePaper);
    dev.startDocument(doc->getXRef(), nullptr);
    EXPECT_GT(NotWhite(draw(&dev)), 0);
}
