// Tiling patterns and shadings on the GDI+ device: cells drawn once and
// copied or drawn one by one, the printing modes' region list, and pages
// against the reference renderer.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "content/ContentInterpreter.h"
#include "content/EngineConfig.h"
#include "content/GfxDrawState.h"
#include "content/GfxResourceScope.h"
#include "core/DynString.h"
#include "document/EngineDocument.h"
#include "gdiplus/GdiplsOutputDev.h"
#include "support/Corpus.h"
#include "support/Fixtures.h"
#include "support/ImageCompare.h"
#include "support/Require.h"
#include "support/TempDir.h"
#include "support/engine/DocumentTestUtil.h"
#include "support/engine/EngineMessages.h"
#include "support/engine/GdiplsPageRender.h"
#include "support/engine/RenderFixtures.h"
#include "support/engine/ShadingPages.h"

using namespace tavro;
using namespace tavro::test;

namespace {

const uint8_t kWhitePaper[4] = {255, 255, 255, 0};

// Counts the fills of the cell content and whether they went to the page.
class TilingProbe : public GdiplsOutputDev {
public:
    TilingProbe() : GdiplsOutputDev(kWhitePaper) {}
    void fillPath(GfxDrawState *state) override {
        (getCanvas() == page ? pageFills : offscreenFills)++;
        GdiplsOutputDev::fillPath(state);
    }
    GdiplsCanvas *page = nullptr;
    int offscreenFills = 0, pageFills = 0;
};

// Tiling fills as the pattern code hands them to the device: a red square
// of 5 x 5 units in a cell of 10 x 10 units, on a 400 x 250 point page.
struct TilingPage {
    TempDir dir;
    std::unique_ptr<EngineDocument> doc;
    TilingProbe dev;
    GfxResourceScope *cellScope = nullptr;
    std::unique_ptr<ContentInterpreter> interp;
    PDFValue cell;
    std::unique_ptr<plat::Bitmap> lentBitmap;
    std::unique_ptr<plat::Graphics> lent;

    explicit TilingPage(GdiplsTargetMode mode = GdiplsTargetMode::Screen, AbortCheckFn abort = nullptr) {
        doc = OpenPdfFile(dir, PageDocument("", 400, 250, "", {"stream:\n1 0 0 rg 0 0 5 5 re f"}));
        dev.startDocument(doc->getXRef(), nullptr);
        if (mode != GdiplsTargetMode::Screen) {
            lentBitmap = plat::Bitmap::Create(400, 250, plat::PixelFormat32bppARGB);
            lent = plat::Graphics::FromImage(lentBitmap.get());
        }
        dev.setTarget(lent.get(), mode);
        cellScope = new GfxResourceScope(doc->getXRef(), nullptr, nullptr, nullptr);
        const double box[4] = {0, 0, 400, 250};
        interp = std::make_unique<ContentInterpreter>(doc.get(), &dev, 1, cellScope, box, nullptr, 0,
                                                      RecordMode::Direct, abort, nullptr, 72.0, 72.0);
        dev.page = dev.getCanvas();
        cell.initRef(5, 0);
    }
    ~TilingPage() {
        interp.reset();
        cellScope->release();
    }
    void fill(double scale, int columns, int rows) {
        const double matrix[6] = {scale, 0, 0, scale, 0, 0};
        const double cellBox[4] = {0, 0, 10, 10};
        dev.fillTilingPattern(interp->getState(), interp.get(), &cell, 1, cellScope, matrix, cellBox, 0, 0, columns,
                              rows, 10, 10);
    }
    plat::ARGB pixel(int x, int y) const {
        plat::ARGB c = 0;
        dev.getCanvas()->getBitmap()->getImage()->GetPixel(x, y, &c);
        return c;
    }
};

}  // namespace

TEST(GdiplsPattern, SmallCellsAreDrawnOnceAndRepeated) {
    // 40 x 25 = 1000 cells of 10 x 10 pixels: the content runs for the few
    // cells that reach one tile, off the page.
    TilingPage p;
    ASSERT_NE(p.dev.page, nullptr);
    p.fill(1, 40, 25);
    EXPECT_GE(p.dev.offscreenFills, 1);
    EXPECT_LE(p.dev.offscreenFills, 9);
    EXPECT_EQ(p.dev.pageFills, 0);
    EXPECT_EQ(p.dev.getCanvas(), p.dev.page);
    // Cell (0, 0) at the bottom left, cell (39, 24) at the top right; the
    // rest of each cell stays white.
    EXPECT_EQ(p.pixel(2, 247), 0xFFFF0000u);
    EXPECT_EQ(p.pixel(392, 7), 0xFFFF0000u);
    EXPECT_EQ(p.pixel(7, 247), 0xFFFFFFFFu);
    EXPECT_EQ(p.pixel(2, 242), 0xFFFFFFFFu);
    // The state's clip box is the page's again afterwards.
    EXPECT_EQ(p.interp->getState()->clipXMax, 400);
    EXPECT_EQ(p.interp->getState()->clipYMax, 250);
}

TEST(GdiplsPattern, CellsAFewPixelsApartShowTheirMeanColourAndFillsStopWhenAborted) {
    // A step of 2.5 pixels, a red square of 1.25: drawn in blocks off the
    // page, a quarter red wherever the cells' edges fall.
    TilingPage p;
    p.fill(0.25, 160, 100);
    EXPECT_GT(p.dev.offscreenFills, 1);
    EXPECT_EQ(p.dev.pageFills, 0);
    double green = 0, red = 0;
    for (int y = 200; y < 240; ++y)
        for (int x = 0; x < 40; ++x) {
            const plat::ARGB c = p.pixel(x, y);
            const double a = (c >> 24) / 255.0;
            red += ((c >> 16) & 0xFF) * a + 255 * (1 - a);
            green += ((c >> 8) & 0xFF) * a + 255 * (1 - a);
        }
    EXPECT_NEAR(red / 1600, 255, 2);
    EXPECT_NEAR(green / 1600, 191, 4);

    // Copied cells, blocks and cells drawn one by one all stop at once.
    for (double scale : {1.0, 0.25, 200.0}) {
        TilingPage stopped(GdiplsTargetMode::Screen, [](void *) { return 1; });
        stopped.fill(scale, 2, 2);
        EXPECT_EQ(stopped.dev.pageFills, 0) << scale;
        EXPECT_EQ(stopped.pixel(2, 247), 0xFFFFFFFFu) << scale;
    }
}

TEST(GdiplsPattern, CopiesCoveringTooManyPixelsFillTheirAverageColour) {
    // 10,000 copies of a 900 x 900 pixel cell: billions of pixels, mostly
    // off a small page. The cell is drawn once and its average colour (a
    // quarter of it is red) fills the cells' area, never nothing.
    tavro::test::EngineMessages messages;
    TilingPage p;
    p.fill(90, 100, 100);
    EXPECT_EQ(p.dev.offscreenFills, 1);
    EXPECT_EQ(p.dev.pageFills, 0);
    EXPECT_TRUE(messages.has("Tiling pattern of too many cells"));
    EXPECT_EQ(p.pixel(100, 200), 0xFFFFC0C0u);
}

TEST(GdiplsPattern, HugeCellsAreDrawnCellByCell) {
    // Cells of 2000 x 2000 pixels: the content runs once per cell, on the
    // page canvas.
    TilingPage p;
    p.fill(200, 2, 2);
    EXPECT_EQ(p.dev.offscreenFills, 0);
    EXPECT_EQ(p.dev.pageFills, 4);
    EXPECT_EQ(p.pixel(100, 200), 0xFFFF0000u);
    // A degenerate cell draws nothing.
    TilingPage flat;
    flat.fill(0, 4, 4);
    EXPECT_EQ(flat.dev.offscreenFills + flat.dev.pageFills, 0);
}

TEST(GdiplsPattern, RegionModesRecordInsteadOfDrawing) {
    // Modes 3 and 4 record the clip bounds and do not draw the pattern.
    for (GdiplsTargetMode mode : {GdiplsTargetMode::PostScriptPrinter, GdiplsTargetMode::OtherPrinter}) {
        SCOPED_TRACE(static_cast<int>(mode));
        TilingPage p(mode);
        ASSERT_NE(p.dev.getRegionList(), nullptr);
        p.fill(1, 4, 4);
        EXPECT_EQ(p.dev.offscreenFills + p.dev.pageFills, 0);
        ASSERT_EQ(p.dev.getRegionList()->size(), 1u);
        EXPECT_EQ((*p.dev.getRegionList())[0].Width, 400);
        // So do shadings, which the device is asked for under transparency.
        EXPECT_TRUE(p.dev.fillAxialShading(p.interp->getState(), nullptr));
        EXPECT_EQ(p.dev.getRegionList()->size(), 2u);
    }
}

// Shadings through the interpreter's subdivision and tiling patterns
// through the cell bitmaps. The limits are the raster device's, widened a
// little (mean + 0.5, outliers + 10 %): the layer's aliased piece edges and
// whole-pixel cell positions snap a few more edge pixels the other way.
TEST(GdiplsPatternReference, ShadingAndPatternPagesMatchReference) {
    REQUIRE_TOOL("mutool");
    EngineConfig config(nullptr);
    config.addSystemFontDirs(nullptr);
    SetEngineConfig(&config);
    ExpectShadingPagesMatchReference([](EngineDocument *doc, int dpi) { return RenderPageGdiplus(doc, 1, dpi); },
                                     "gdiplus-", 0.5, 1.1);
    SetEngineConfig(nullptr);
}

// Pages of the corpus with shadings and patterns, with the raster device's
// whole-page limits, the mean widened by what placing glyphs at whole
// pixels adds on a page of text (the text comparison's limit): these pages
// are mostly text, and a reader sees no fault in glyphs half a pixel off. A
// lost or wrongly coloured shading still lifts the mean or the outliers
// past these limits.
TEST(GdiplsPatternCorpusReference, CorpusShadingPagesMatchReference) {
    REQUIRE_TOOL("mutool");
    REQUIRE_CORPUS();
    const std::string corpus = CorpusFolder();
    const char *file = "py-pdf-sample-files/009-pdflatex-geotopo_GeoTopo-komprimiert.pdf";
    ImageTolerance t;
    constexpr double kRasterPageMean = 4;
    constexpr double kWholePixelGlyphs = 3.2;
    t.meanLimit = kRasterPageMean + kWholePixelGlyphs;
    t.channelLimit = 96;
    t.outlierShare = 0.03;
    const std::string path = corpus + "/" + file;
    auto doc = std::make_unique<EngineDocument>(DynString::fromCStr(path.c_str()), nullptr, nullptr, nullptr);
    ASSERT_TRUE(doc->isOk()) << path << " does not open";
    for (int page : {3, 16, 31, 56}) {
        SCOPED_TRACE(page);
        RgbImage theirs;
        std::string error;
        ASSERT_TRUE(MutoolRenderRgb(path, page, 72, &theirs, &error)) << error;
        const RgbImage ours = RenderPageGdiplus(doc.get(), page, 72);
        const ComparisonResult r =
            CompareWithReference(ours, theirs, t, "gdiplus-corpus-shading-" + std::to_string(page));
        EXPECT_TRUE(r.ok) << r.message;
    }
}
