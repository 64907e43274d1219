// Images on the raster device: pages with images against the reference
// renderer, and the routes' particular behaviours.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "raster/RasterOutputDev.h"
#include "raster/RasterPixmap.h"
#include "support/DocumentTestUtil.h"
#include "support/Fixtures.h"
#include "support/ImageCompare.h"
#include "support/PageRender.h"
#include "support/PdfBuilder.h"
#include "support/TempDir.h"

using namespace tavro;
using namespace tavro::test;

namespace {

std::string PageDocument(const std::string &content, int width, int height, const std::string &resources = "",
                         const std::vector<std::pair<int, std::string>> &objects = {}) {
    PdfBuilder b;
    b.addObjectAt(1, 0, "<< /Type /Catalog /Pages 2 0 R >>");
    b.addObjectAt(2, 0, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    b.addObjectAt(3, 0,
                  "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + std::to_string(width) + " " +
                      std::to_string(height) + "] /Contents 4 0 R /Resources << " + resources + " >> >>");
    b.addStreamAt(4, 0, "", content);
    for (const auto &o : objects) b.addObjectAt(o.first, 0, o.second);
    b.setTrailer("Root", "1 0 R");
    return b.build();
}

// Hex samples of a w x h image whose sample (x, y) is f(x, y).
template <typename F>
std::string HexSamples(int count, F f) {
    static const char *digits = "0123456789abcdef";
    std::string s;
    for (int i = 0; i < count; ++i) {
        const int v = f(i) & 0xFF;
        s += digits[v >> 4];
        s += digits[v & 15];
    }
    return s + ">";
}

ImageTolerance ImageToleranceForPages() {
    ImageTolerance t;
    t.meanLimit = 2.0;
    t.channelLimit = 96;
    // Sample edges on half pixels round either way: a row of edge pixels.
    t.outlierShare = 0.02;
    return t;
}

struct PageCase {
    const char *name;
    std::string content;
};

std::vector<PageCase> InlineImageCases() {
    const std::string gradient = HexSamples(16 * 16, [](int i) { return (i % 16) * 16 + (i / 16); });
    const std::string rgb = HexSamples(8 * 8 * 3, [](int i) { return (i % 3 == 0) ? (i / 3 % 8) * 32 : (i * 7); });
    const std::string bits1 = HexSamples(2 * 16, [](int i) { return (i / 2) % 2 ? 0xF0 : 0x3C; });
    const std::string bits4 = HexSamples(4 * 8, [](int i) { return i * 37; });
    const std::string bits16 = HexSamples(4 * 4 * 2, [](int i) { return i * 29; });
    return {
        {"gray-scaled", "q 150 0 0 120 20 30 cm BI /W 16 /H 16 /BPC 8 /CS /G /F /AHx ID " + gradient + " EI Q"},
        {"gray-shrunk", "q 7 0 0 5 20 30 cm BI /W 16 /H 16 /BPC 8 /CS /G /F /AHx ID " + gradient + " EI Q"},
        {"rgb-rotated", "q 0 90 -120 0 160 20 cm BI /W 8 /H 8 /BPC 8 /CS /RGB /F /AHx ID " + rgb + " EI Q"},
        {"rgb-sheared", "q 100 30 40 90 30 40 cm BI /W 8 /H 8 /BPC 8 /CS /RGB /F /AHx ID " + rgb + " EI Q"},
        {"rgb-flipped", "q -150 0 0 -100 180 150 cm BI /W 8 /H 8 /BPC 8 /CS /RGB /F /AHx ID " + rgb + " EI Q"},
        {"mask", "0 0.5 1 rg q 160 0 0 128 20 32 cm BI /IM true /W 16 /H 16 /F /AHx ID " + bits1 + " EI Q"},
        {"mask-decode",
         "1 0 0 rg q 160 0 0 128 20 32 cm BI /IM true /W 16 /H 16 /D [1 0] /F /AHx ID " + bits1 + " EI Q"},
        {"bits4-decode", "q 160 0 0 100 20 30 cm BI /W 8 /H 8 /BPC 4 /CS /G /D [1 0] /F /AHx ID " + bits4 + " EI Q"},
        {"bits16", "q 160 0 0 100 20 30 cm BI /W 4 /H 4 /BPC 16 /CS /G /F /AHx ID " + bits16 + " EI Q"},
        {"clipped", "q 40 40 m 180 60 l 100 180 l h W n 170 0 0 150 10 20 cm BI /W 8 /H 8 /BPC 8 /CS /RGB /F /AHx ID " +
                        rgb + " EI Q"},
    };
}

TEST(RasterOutputDevImage, InlineImagePagesMatchReference) {
    if (!HaveTool("mutool")) GTEST_SKIP() << "mutool not installed";
    TempDir dir;
    for (const PageCase &c : InlineImageCases()) {
        const std::string bytes = PageDocument(c.content, 200, 200);
        const std::string path = dir.writeFile(std::string(c.name) + ".pdf", bytes);
        auto doc = OpenPdfFile(dir, bytes, "page.pdf");
        ASSERT_TRUE(doc->isOk());
        for (int dpi : {72, 150}) {
            RgbImage theirs;
            std::string error;
            ASSERT_TRUE(MutoolRenderRgb(path, 1, dpi, &theirs, &error)) << error;
            const RgbImage ours = RenderPageRgb(doc.get(), 1, dpi);
            const ComparisonResult r = CompareWithReference(ours, theirs, ImageToleranceForPages(),
                                                            std::string("image-") + c.name + "-" + std::to_string(dpi));
            EXPECT_TRUE(r.ok) << c.name << " at " << dpi << ": " << r.message;
        }
    }
}

}  // namespace

namespace {

// Colours the reference converts differently (CMYK) are checked against our
// own fills of the same colours.
TEST(RasterOutputDevImage, CmykImageMatchesFillsOfItsColours) {
    const std::string image = "q 100 0 0 100 0 0 cm BI /W 2 /H 1 /BPC 8 /CS /CMYK /F /AHx ID ff00004080c00010> EI Q";
    auto doc = OpenPdfBytes(PageDocument(image, 100, 100));
    auto fills = OpenPdfBytes(
        PageDocument("1 0 0 0.25098 k 0 0 50 100 re f 0.50196 0.75294 0 0.062745 k 50 0 50 100 re f", 100, 100));
    const RgbImage a = RenderPageRgb(doc.get(), 1, 72), b = RenderPageRgb(fills.get(), 1, 72);
    for (int x : {10, 90}) {
        const uint8_t *p = a.at(x, 50), *q = b.at(x, 50);
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(p[k], q[k], 1) << x;
    }
}

}  // namespace
