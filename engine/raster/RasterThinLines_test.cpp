// Lines from no width to 2 points at three resolutions: the ink across each
// line follows the reference renderer's, whatever the line's offset from
// the pixel grid.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "support/Require.h"
#include "support/TempDir.h"
#include "support/engine/DocumentTestUtil.h"
#include "support/engine/FaultPageCheck.h"
#include "support/engine/PageRender.h"
#include "support/engine/ThinLines.h"

using namespace tavro::test;

namespace {
// With the application's configuration (its minimum line width).
class RasterThinLinesReference : public FaultPagesTest {};
}  // namespace

TEST_F(RasterThinLinesReference, InkFollowsTheWidthAsTheReferenceDraws) {
    REQUIRE_TOOL("mutool");
    const ThinLinePage page = MakeThinLinePage();
    TempDir dir;
    const std::string path = dir.writeFile("thin-lines.pdf", page.pdf);
    auto doc = OpenPdfFile(dir, page.pdf, "page.pdf");
    ASSERT_TRUE(doc->isOk());
    for (int dpi : {72, 150, 300}) {
        RgbImage theirs;
        std::string error;
        ASSERT_TRUE(MutoolRenderRgb(path, 1, dpi, &theirs, &error)) << error;
        const RgbImage ours = RenderPageRgb(doc.get(), 1, dpi);
        for (const ThinLine &line : page.lines) {
            const double a = InkAcross(ours, page, line, dpi), b = InkAcross(theirs, page, line, dpi);
            // The two rasterizers' sample grids: a tenth of a pixel, and a
            // share of the width; a diagonal crosses more samples of ours.
            const bool thin = line.width * dpi / 72 < 2;
            const double share = line.direction == ThinLine::diagonal ? 0.25 : (thin ? 0.1 : 0.16);
            EXPECT_NEAR(a, b, 0.1 + share * b) << line.width << " pt, direction " << line.direction << ", at ("
                                               << line.x0 << ", " << line.y0 << ") at " << dpi << " dpi";
        }
    }
}
