// sh and pattern painting through whole pages, seen by a device that draws
// no shadings itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "document/DocPage.h"
#include "document/EngineDocument.h"
#include "support/engine/EngineMessages.h"
#include "support/engine/ShadingTestDoc.h"

using namespace tavro::test;

namespace {

constexpr FixedColorComp kOne = kColorCompOne;
const char *kGrayRamp = "/ShadingType 2 /ColorSpace /DeviceGray /Coords [0 0 200 0] "
                        "/Function << /FunctionType 2 /Domain [0 1] /C0 [0] /C1 [1] /N 1 >>";

// Draws page 1 of spec on a piece device (direct dispatch unless a record
// mode is given).
struct PageRun {
    explicit PageRun(const ShadingPdfSpec &spec, int opListMode = -1) {
        dev.cull = true;
        doc = OpenPdfBytes(spec.build());
        doc->getPage(1)->display(&dev, 0, 0, false, 1, 0, opListMode, nullptr, nullptr, 72, 72);
    }
    int count(const std::string &call) const { return dev.count(call); }
    bool has(const std::string &prefix) const {
        return std::any_of(dev.calls.begin(), dev.calls.end(),
                           [&](const std::string &c) { return c.compare(0, prefix.size(), prefix) == 0; });
    }
    EngineMessages log;
    PieceDev dev;
    std::unique_ptr<EngineDocument> doc;
};

ShadingPdfSpec ShPage(const std::string &content, const std::string &extra = "") {
    ShadingPdfSpec spec = ShadingSpec(std::string(kGrayRamp) + " " + extra);
    spec.content = content;
    return spec;
}

// A page filling 0 0 100 50 with the tiling pattern /P0 (object 5).
ShadingPdfSpec TilingPage(const std::string &entries, const std::string &cell,
                          const std::string &content = "/Pattern cs /P0 scn 0 0 100 50 re f") {
    ShadingPdfSpec spec;
    spec.resources = "/Pattern << /P0 5 0 R >> /ColorSpace << /UP [/Pattern /DeviceRGB] >>";
    spec.addStream("/PatternType 1 /TilingType 1 /Resources << >> " + entries, cell);
    spec.content = content;
    return spec;
}

const char *kCell10 = "/PaintType 1 /BBox [0 0 10 10] /XStep 10 /YStep 10";

}  // namespace

TEST(ContentPatternFill, ShPaintsInsideABracketAndLeavesTheState) {
    PageRun run(ShPage("1 0 0 rg /S0 sh 0 0 10 10 re f"));
    EXPECT_TRUE(run.log.all().empty()) << run.log.joined();
    ASSERT_GT(run.dev.pieces.size(), 10u);
    // The shading's pieces, then the rectangle in the colour set before sh.
    EXPECT_EQ(run.dev.pieces.back().color.c[0], kOne);
    EXPECT_EQ(run.dev.pieces.back().color.c[1], 0);
    EXPECT_EQ(run.count("pushState"), run.count("popState"));
    // Recorded and replayed, the same pieces.
    PageRun recorded(ShPage("1 0 0 rg /S0 sh 0 0 10 10 re f"), 1);
    EXPECT_EQ(recorded.dev.pieces.size(), run.dev.pieces.size());
}

TEST(ContentPatternFill, ShDrawsNothingUnknownHiddenOrOutsideItsBBox) {
    {
        PageRun run(ShPage("/S9 sh"));
        EXPECT_TRUE(run.log.has("Unknown shading 'S9'"));
        EXPECT_TRUE(run.dev.pieces.empty());
    }
    {
        // The BBox lies beside the page: nothing; inside it: clipped to it.
        PageRun outside(ShPage("/S0 sh", "/BBox [300 0 400 100]"));
        EXPECT_TRUE(outside.dev.pieces.empty());
        PageRun inside(ShPage("/S0 sh", "/BBox [10 10 50 50]"));
        EXPECT_TRUE(inside.has("clipToPath 10,10 50,10 50,50 10,50"));
        EXPECT_FALSE(inside.dev.pieces.empty());
    }
    {
        // The Background is not painted by sh: no piece of its colour.
        PageRun run(ShPage("/S0 sh", "/Background [0.123]"));
        for (const Piece &p : run.dev.pieces) EXPECT_NE(p.color.c[0], tavro::DoubleToColorComp(0.123));
    }
    {
        // Inside optional content that is off.
        ShadingPdfSpec spec = ShPage("/OC /Off BDC /S0 sh EMC");
        spec.catalogExtra = "/OCProperties << /OCGs [6 0 R] /D << /OFF [6 0 R] >> >>";
        spec.resources += " /Properties << /Off 6 0 R >>";
        spec.add("<< /Type /OCG /Name (off) >>");
        PageRun run(spec);
        EXPECT_TRUE(run.dev.pieces.empty());
        EXPECT_TRUE(run.log.all().empty()) << run.log.joined();
    }
    {
        ShadingPdfSpec spec = ShPage("/S0 sh");
        auto doc = OpenPdfBytes(spec.build());
        PieceDev textOnly;
        textOnly.nonText = false;
        doc->getPage(1)->display(&textOnly, 0, 0, false, 1, 0, -1, nullptr, nullptr, 72, 72);
        EXPECT_TRUE(textOnly.pieces.empty());
    }
}

TEST(ContentPatternFill, TilingCellsCoverTheLatticeThatMeetsTheClip) {
    struct Case {
        const char *name;
        std::string entries;
        size_t cells;
    };
    const Case cases[] = {
        // Clip 0..100 x 0..50 in pattern space: columns -1 to 10, rows -1
        // to 5.
        {"steps 10", kCell10, 12 * 7},
        {"negative steps", "/PaintType 1 /BBox [10 10 0 0] /XStep -10 /YStep -10", 12 * 7},
        {"zero step", "/PaintType 1 /BBox [0 0 10 10] /XStep 0 /YStep 10", 0},
        // A tiny step over the area: stopped at the cell limit.
        {"tiny step", "/PaintType 1 /BBox [0 0 10 10] /XStep 0.001 /YStep 0.001", 10000},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PageRun run(TilingPage(c.entries, "0 0 5 5 re f"));
        EXPECT_EQ(run.dev.pieces.size(), c.cells);
        EXPECT_TRUE(run.log.all().empty()) << run.log.joined();
    }
    // A device that tiles by itself gets the whole lattice in one call.
    ShadingPdfSpec spec = TilingPage("/PaintType 1 /BBox [0 0 10 10] /XStep -10 /YStep 10", "0 0 5 5 re f");
    auto doc = OpenPdfBytes(spec.build());
    PieceDev tiler;
    tiler.tiles = true;
    doc->getPage(1)->display(&tiler, 0, 0, false, 1, 0, -1, nullptr, nullptr, 72, 72);
    EXPECT_EQ(tiler.count("fillTilingPattern"), 1);
    EXPECT_EQ(std::vector<int>(tiler.lattice, tiler.lattice + 4), (std::vector<int>{-1, -1, 11, 6}));
    EXPECT_EQ(tiler.steps[0], 10);
    EXPECT_TRUE(tiler.pieces.empty());
}

TEST(ContentPatternFill, TilingCellsRunInThePatternsColours) {
    struct Case {
        const char *name;
        std::string entries, cell, content;
        FixedColorComp r, g, b;
    };
    const std::string uncoloured = "/PaintType 2 /BBox [0 0 10 10] /XStep 10 /YStep 10";
    const Case cases[] = {
        {"uncoloured fill", uncoloured, "0 0 5 5 re f", "/UP cs 0 1 0 /P0 scn 0 0 10 10 re f", 0, kOne, 0},
        {"uncoloured stroke", uncoloured, "0 0 5 5 re f", "/UP CS 0 0 1 /P0 SCN 2 w 0 0 m 10 10 l S", 0, 0, kOne},
        // A coloured cell starts in DeviceGray with the components as they
        // were (given here with the pattern).
        {"coloured", kCell10, "0 0 5 5 re f", "/UP cs 0.25 0.5 0 /P0 scn 0 0 10 10 re f",
         tavro::DoubleToColorComp(0.25), tavro::DoubleToColorComp(0.5), 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PageRun run(TilingPage(c.entries, c.cell, c.content));
        ASSERT_FALSE(run.dev.pieces.empty());
        const ColorValue &color = run.dev.pieces[0].color;
        EXPECT_EQ(color.c[0], c.r);
        EXPECT_EQ(color.c[1], c.g);
        EXPECT_EQ(color.c[2], c.b);
    }
    // Filling runs the cell with line width 0; stroking clips to the
    // stroke's box.
    PageRun fill(TilingPage(kCell10, "0 0 m 5 5 l S", "/Pattern cs /P0 scn 0 0 10 10 re f"));
    EXPECT_TRUE(fill.has("lineWidthChanged 0"));
    PageRun stroke(TilingPage(kCell10, "0 0 5 5 re f", "/Pattern CS /P0 SCN 0 0 m 10 10 l S"));
    EXPECT_EQ(stroke.count("clipToStrokedPath"), 1);
}

// A cell that paints with its own pattern, directly or through a form in
// the cell, reports the loop and draws only the outer cells.
TEST(ContentPatternFill, ACellPaintingItsOwnPatternReportsTheLoop) {
    const std::string selfRef = "/Pattern << /P0 5 0 R >>";
    const std::string nested = "/Pattern cs /P0 scn 0 0 5 5 re f";
    struct Case {
        const char *name;
        std::string resources, cell;
    };
    const Case cases[] = {
        {"direct", selfRef, "0 0 5 5 re f " + nested},
        {"through a form", "/XObject << /F 6 0 R >>", "0 0 5 5 re f /F Do"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ShadingPdfSpec spec;
        spec.resources = selfRef;
        spec.addStream("/PatternType 1 /TilingType 1 /Resources << " + c.resources + " >> " + kCell10, c.cell);
        spec.addStream("/Subtype /Form /BBox [0 0 10 10] /Resources << " + selfRef + " >>", nested);
        spec.content = "/Pattern cs /P0 scn 0 0 100 50 re f";
        PageRun run(spec);
        EXPECT_EQ(run.dev.pieces.size(), 12u * 7u);
        EXPECT_TRUE(run.log.has("Loop in content streams")) << run.log.joined();
        EXPECT_EQ(run.count("pushState"), run.count("popState"));
    }
}

// A cell that paints with another tiling pattern goes on with its own
// content once the inner cells are drawn, in every outer cell.
TEST(ContentPatternFill, ACellPaintingAnotherPatternResumesItsOwnContent) {
    ShadingPdfSpec spec;
    spec.resources = "/Pattern << /P0 5 0 R >>";
    spec.addStream(std::string("/PatternType 1 /TilingType 1 /Resources << /Pattern << /P1 6 0 R >> >> ") + kCell10,
                   "1 0 0 rg 0 0 5 5 re f /Pattern cs /P1 scn 0 0 4 4 re f 0 0 1 rg 6 6 2 2 re f");
    spec.addStream("/PatternType 1 /TilingType 1 /Resources << >> /PaintType 1 /BBox [0 0 2 2] /XStep 2 /YStep 2",
                   "0 1 0 rg 0 0 1 1 re f");
    spec.content = "/Pattern cs /P0 scn 0 0 100 50 re f";
    PageRun run(spec);
    size_t red = 0, green = 0, blue = 0;
    for (const auto &piece : run.dev.pieces) {
        red += piece.color.c[0] == kOne;
        green += piece.color.c[1] == kOne;
        blue += piece.color.c[2] == kOne;
    }
    const size_t outerCells = 12 * 7;
    EXPECT_EQ(red, outerCells);
    EXPECT_EQ(blue, outerCells);
    EXPECT_GT(green, 0u);
    EXPECT_EQ(green % outerCells, 0u);
    EXPECT_EQ(run.dev.pieces.size(), red + green + blue);
    EXPECT_TRUE(run.log.all().empty()) << run.log.joined();
}

TEST(ContentPatternFill, SingularMatricesDrawNothing) {
    PageRun tiling(TilingPage(kCell10, "0 0 5 5 re f", "q 0 0 0 0 0 0 cm /Pattern cs /P0 scn 0 0 10 10 re f Q"));
    EXPECT_TRUE(tiling.log.has("Singular matrix in tiling pattern fill"));
    EXPECT_TRUE(tiling.dev.pieces.empty());
    EXPECT_EQ(tiling.count("pushState"), tiling.count("popState"));

    PageRun cellMatrix(TilingPage(std::string(kCell10) + " /Matrix [0 0 0 0 0 0]", "0 0 5 5 re f"));
    EXPECT_TRUE(cellMatrix.log.has("Singular matrix in tiling pattern fill"));
    EXPECT_TRUE(cellMatrix.dev.pieces.empty());

    ShadingPdfSpec spec;
    spec.resources = "/Pattern << /P0 5 0 R >>";
    spec.add(std::string("<< /PatternType 2 /Shading << ") + kGrayRamp + " >> >>");
    spec.content = "q 0 0 0 0 0 0 cm /Pattern cs /P0 scn 0 0 10 10 re f Q";
    PageRun shading(spec);
    EXPECT_TRUE(shading.log.has("Singular matrix in shading pattern fill"));
    EXPECT_TRUE(shading.dev.pieces.empty());
    EXPECT_EQ(shading.count("pushState"), shading.count("popState"));
}

TEST(ContentPatternFill, ShadingPatternsFillPathsStrokesTextAndMasks) {
    ShadingPdfSpec spec;
    spec.resources = "/Pattern << /P0 5 0 R >> /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >>";
    spec.add(std::string("<< /PatternType 2 /Shading << ") + kGrayRamp + " /Background [0.5] >> >>");
    {
        // The Background fills the clip box first, then the shading.
        spec.content = "/Pattern cs /P0 scn 20 20 50 50 re f";
        PageRun run(spec);
        ASSERT_GT(run.dev.pieces.size(), 2u);
        EXPECT_EQ(run.dev.pieces[0].color.c[0], kOne / 2);
        EXPECT_TRUE(run.has("clipToPath 20,20 70,20 70,70 20,70"));
        EXPECT_NE(run.dev.pieces[1].color.c[0], kOne / 2);
    }
    {
        spec.content = "/Pattern CS /P0 SCN 5 w 20 20 m 100 80 l S";
        PageRun run(spec);
        EXPECT_EQ(run.count("clipToStrokedPath"), 1);
        EXPECT_GT(run.dev.pieces.size(), 2u);
    }
    {
        // Text: the text clip limits the pattern, which adds no clip path.
        spec.content = "BT /F1 20 Tf /Pattern cs /P0 scn 10 10 Td (AB) Tj ET";
        PageRun run(spec);
        EXPECT_GT(run.dev.pieces.size(), 2u);
        EXPECT_FALSE(run.has("clipToPath"));
    }
    {
        // An image mask: the mask is installed, then the pattern painted
        // over the unit square of the image, which does not outlive the
        // image: the f after Q has no path.
        spec.content = "q 40 0 0 40 10 10 cm /Pattern cs /P0 scn BI /IM true /W 2 /H 2 ID \xc0\x40 EI Q f";
        PageRun run(spec);
        const auto mask = std::find(run.dev.calls.begin(), run.dev.calls.end(), "maskFromImageMask");
        ASSERT_NE(mask, run.dev.calls.end());
        EXPECT_TRUE(std::any_of(mask, run.dev.calls.end(),
                                [](const std::string &c) { return c.compare(0, 8, "fillPath") == 0; }));
        EXPECT_TRUE(run.log.has("No path in fill")) << run.log.joined();
    }
}
