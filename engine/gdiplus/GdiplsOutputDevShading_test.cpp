// Shadings and tiling patterns on the GDI+ device's own pixels drawn as one
// fill each, against the interpreter's pieces and cells one at a time.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/EngineConfig.h"
#include "gdiplus/GdiplsOutputDev.h"
#include "support/ImageCompare.h"
#include "support/Require.h"
#include "support/engine/DocumentTestUtil.h"
#include "support/engine/GdiplsPageRender.h"
#include "support/engine/ReferencePages.h"
#include "support/engine/ShadingPages.h"

using namespace tavro;
using namespace tavro::test;

namespace {

const uint8_t kWhitePaper[4] = {255, 255, 255, 0};

// The device as it drew before it took shadings and patterns whole: the
// interpreter's strips, bands, cells and mesh pieces, each its own fill.
class PieceDevice : public GdiplsOutputDev {
public:
    PieceDevice() : GdiplsOutputDev(kWhitePaper) {}
    bool handlesShadings() override { return false; }
    bool handlesTilingPatterns() override { return false; }
};

RgbImage Render(EngineDocument *doc, GdiplsOutputDev *dev, int dpi) {
    dev->startDocument(doc->getXRef(), nullptr);
    dev->setTarget(nullptr, GdiplsTargetMode::Screen);
    return DrawPage(doc, 1, dev, dpi);
}

// Page 1 drawn with whole fills against the pieces.
ImageDifference WholeAgainstPieces(EngineDocument *doc, int dpi) {
    GdiplsOutputDev whole(kWhitePaper);
    PieceDevice pieces;
    return CompareImages(Render(doc, &whole, dpi), Render(doc, &pieces, dpi), 48);
}

// Pages the reference comparisons do not have: what one gradient fill must
// get right that strips got by construction.
std::vector<ShadingPageCase> MoreGradientPages() {
    const std::string axial =
        "/ShadingType 2 /ColorSpace /DeviceRGB /Coords [40 30 160 170] " + std::string(kRedToBlue);
    const std::string radial =
        "/ShadingType 3 /ColorSpace /DeviceRGB /Coords [60 60 15 140 140 30] " + std::string(kGreenToYellow);
    std::vector<ShadingPageCase> pages;
    // A skewing matrix tilts the lines of one colour against the axis.
    pages.push_back({"axial-skewed", ShadingPageSpec(axial + " /Extend [true true]", "q 1 0 0.6 1 -40 0 cm /S0 sh Q")});
    // One end extended, the other not.
    pages.push_back({"axial-one-end", ShadingPageSpec(axial + " /Extend [false true]")});
    pages.push_back({"radial-one-end", ShadingPageSpec(radial + " /Extend [true false]")});
    // A ball: the first circle a point, its extension empty; and a cone
    // whose extension leaves the page.
    pages.push_back({"radial-ball", ShadingPageSpec("/ShadingType 3 /ColorSpace /DeviceRGB /Coords [80 120 0 100 100 "
                                                    "100] " +
                                                    std::string(kRedToBlue) + " /Extend [true false]")});
    pages.push_back({"radial-cone-one-end", ShadingPageSpec("/ShadingType 3 /ColorSpace /DeviceRGB /Coords [50 60 10 "
                                                            "90 100 14] " +
                                                            std::string(kGreenToYellow) + " /Extend [false true]")});
    return pages;
}

// A radial shading at half opacity and an axial one multiplied, over a
// backdrop: one object each, where overlapping pieces each added their
// opacity. Compared with Ghostscript: mutool darkens the half-opaque
// shading where the multiplied one does not reach.
RenderFixture TransparentShadingsPage() {
    const std::string axial =
        "/ShadingType 2 /ColorSpace /DeviceRGB /Coords [40 30 160 170] " + std::string(kRedToBlue);
    const std::string radial =
        "/ShadingType 3 /ColorSpace /DeviceRGB /Coords [60 60 15 140 140 30] " + std::string(kGreenToYellow);
    ShadingPdfSpec spec = ShadingPageSpec(radial + " /Extend [true true]",
                                          "0 0 1 rg 0 0 100 200 re f q /G0 gs /S0 sh Q q /G1 gs /S1 sh Q");
    spec.resources =
        "/Shading << /S0 5 0 R /S1 << " + axial + " >> >> /ExtGState << /G0 << /ca 0.5 >> /G1 << /BM /Multiply >> >>";
    return {"shadings-transparent", spec.build(), true};
}

// Steps of no whole number of pixels in any block.
ShadingPageCase OddStepsPage() {
    return {"tiling-odd-steps",
            TilingPageSpec("/PaintType 1 /BBox [0 0 7.31 9.07] /XStep 7.31 /YStep 9.07",
                           "1 0 0 rg 0 0 3.5 4.5 re f 0 0 1 rg 3.5 4.5 3.5 4.5 re f 0 g 0.5 w 0 0 m 7.31 9.07 l S",
                           "/Pattern cs /P0 scn 10 10 180 180 re f")};
}

// Boxes larger than the steps: later cells over earlier ones, in the order
// the page paints them.
ShadingPageCase OverlappingCellsPage() {
    return {"tiling-overlapping",
            TilingPageSpec("/PaintType 1 /BBox [0 0 12 12] /XStep 10 /YStep 10",
                           "1 0 0 rg 0 0 6 6 re f 0 0 1 rg 6 6 6 6 re f 0 g 0.5 w 0 0 m 12 12 l S",
                           "/Pattern cs /P0 scn 10 10 180 180 re f")};
}

// Mesh shadings are one smooth mesh fill where the pieces were flat (the
// reference comparisons hold them).
bool IsMesh(const std::string &name) {
    return name == "gouraud" || name == "lattice" || name == "coons" || name == "tensor";
}

}  // namespace

TEST(GdiplsShading, GradientsAndFunctionsMatchTheStripsTheyReplace) {
    std::vector<ShadingPageCase> cases = ShadingPages();
    for (ShadingPageCase &c : MoreGradientPages()) cases.push_back(c);
    for (const ShadingPageCase &c : cases) {
        if (IsMesh(c.name)) continue;
        SCOPED_TRACE(c.name);
        auto doc = OpenPdfBytes(c.spec.build());
        ASSERT_TRUE(doc && doc->isOk());
        for (int dpi : {72, 150}) {
            SCOPED_TRACE(dpi);
            const ImageDifference d = WholeAgainstPieces(doc.get(), dpi);
            ASSERT_TRUE(d.sameSize);
            // Strips have one colour each and aliased edges (a circle's
            // outline polygons); the gradient stays within a colour step
            // or two of them.
            EXPECT_LT(d.mean, 1.0);
            EXPECT_LT(d.outliers, 0.002);
        }
    }
}

TEST(GdiplsShading, TilesMatchTheCellsTheyReplace) {
    std::vector<ShadingPageCase> cases = TilingPages();
    cases.push_back(OddStepsPage());
    cases.push_back(OverlappingCellsPage());
    // The text page's font is a system face.
    EngineConfig config(nullptr);
    config.addSystemFontDirs(nullptr);
    SetEngineConfig(&config);
    for (const ShadingPageCase &c : cases) {
        SCOPED_TRACE(c.name);
        auto doc = OpenPdfBytes(c.spec.build());
        ASSERT_TRUE(doc && doc->isOk());
        // A rotated lattice's tile is resampled where cells were placed on
        // whole pixels one by one; along the axes (the large cell at 150 dpi
        // too large for a tile) the pixels stay the cells'.
        const bool rotated = std::string(c.name) == "tiling-rotated";
        // A tile of steps off whole pixels is stretched a little to them.
        const bool odd = std::string(c.name) == OddStepsPage().name;
        for (int dpi : {72, 150}) {
            // Steps under 8 pixels make a finer tile, where cells were drawn
            // anti-aliased against their own clips, losing coverage.
            if (odd && dpi == 72) continue;
            SCOPED_TRACE(dpi);
            const ImageDifference d = WholeAgainstPieces(doc.get(), dpi);
            ASSERT_TRUE(d.sameSize);
            EXPECT_LT(d.mean, rotated ? 3.0 : odd ? 1.0 : 0.25);
            EXPECT_LT(d.outliers, rotated ? 0.03 : 0.001);
        }
    }
    SetEngineConfig(nullptr);
}

TEST(GdiplsShadingReference, TransparentShadingsMatchReference) {
    REQUIRE_TOOL("gs");
    ExpectPagesMatchReference(
        {TransparentShadingsPage()}, {72, 150},
        [](EngineDocument *doc, int dpi) { return RenderPageGdiplus(doc, 1, dpi); }, ShadingTolerance(150), "gdiplus-");
}

// Triangles whose parameter goes through functions that are not linear (a
// cube, and a stitching of two ramps) are split until they are linear over
// each part, one mesh fill in all.
TEST(GdiplsShadingReference, ParameterisedTrianglesMatchReference) {
    REQUIRE_TOOL("mutool");
    const std::string data = MeshBytes({0, 10, 10, 0, 0, 190, 20, 128, 0, 90, 190, 255, 1, 190, 190, 64});
    const std::string entries = "/ShadingType 4 /BitsPerFlag 8 /ColorSpace /DeviceRGB /BitsPerCoordinate 8 "
                                "/BitsPerComponent 8 /Decode [0 255 0 255 0 1] /Function ";
    const std::string cube = "<< /FunctionType 2 /Domain [0 1] /C0 [1 0 0] /C1 [0 0 1] /N 3 >>";
    const std::string stitched =
        "<< /FunctionType 3 /Domain [0 1] /Bounds [0.4] /Encode [0 1 0 1] /Functions [<< /FunctionType 2 /Domain "
        "[0 1] /C0 [1 0 0] /C1 [0 1 0] /N 1 >> << /FunctionType 2 /Domain [0 1] /C0 [0 1 0] /C1 [0 0 1] /N 1 >>] >>";
    ExpectPagesMatchReference(
        {{"gouraud-cube", ShadingPageSpec(entries + cube, "/S0 sh", &data).build()},
         {"gouraud-stitched", ShadingPageSpec(entries + stitched, "/S0 sh", &data).build()}},
        {72, 150}, [](EngineDocument *doc, int dpi) { return RenderPageGdiplus(doc, 1, dpi); }, ShadingTolerance(150),
        "gdiplus-");
}
