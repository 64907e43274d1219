// Pages drawn straight onto the paper: which keep the alpha plane, and that
// the others come out as they do with it.
#include "content/PageBackdrop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

#include "document/DocCatalog.h"
#include "document/DocPage.h"
#include "document/EngineDocument.h"
#include "raster/RasterOutputDev.h"
#include "raster/RasterPixmap.h"
#include "support/PdfBuilder.h"
#include "support/engine/DocumentTestUtil.h"
#include "support/engine/PageRender.h"

using namespace tavro;
using namespace tavro::test;

namespace {

// A device that does not look at the page: every page keeps its alpha plane
// and is flattened over the paper at its end.
class AlphaPlaneDevice : public RasterOutputDev {
public:
    using RasterOutputDev::RasterOutputDev;
    bool acceptPageSlice(DocPage *, double, double, int, bool, bool, int, int, int, int, bool, AbortCheckFn,
                         void *) override {
        return true;
    }
};

struct Drawn {
    RgbImage image;
    bool alphaPlane = false;
};

struct Difference {
    int worst = 0;
    size_t count = 0;  // channel values that differ
};

Difference Compare(const RgbImage &a, const RgbImage &b) {
    Difference d;
    if (a.pixels.size() != b.pixels.size()) return {256, a.pixels.size()};
    for (size_t i = 0; i < a.pixels.size(); ++i) {
        const int v = std::abs(int(a.pixels[i]) - int(b.pixels[i]));
        d.worst = std::max(d.worst, v);
        d.count += v != 0;
    }
    return d;
}

Drawn Draw(EngineDocument *doc, RasterOutputDev &device) {
    device.startDocument(doc->getXRef(), nullptr, nullptr);
    doc->getCatalog()->getPage(1)->display(&device, 0, 0, false, 1, 1, 0, nullptr, nullptr, 100, 100);
    std::unique_ptr<RasterPixmap> bitmap = device.takeBitmap();
    return {ToRgbImage(*bitmap), bitmap->getAlpha() != nullptr};
}

// One page with the resources (PDF source of the dictionary's entries) and
// content given; form is the body of a form XObject /X0 when not empty.
std::string PageDoc(const std::string &resources, const std::string &content, const std::string &formDict = "",
                    const std::string &formContent = "") {
    PdfBuilder b;
    const int pages = b.addObject("null");  // the page tree, written last
    const int font = b.addObject("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    std::string xobjects;
    if (!formDict.empty())
        xobjects =
            "/XObject << /X0 " +
            std::to_string(b.addStream("/Type /XObject /Subtype /Form /BBox [0 0 200 200] " + formDict, formContent)) +
            " 0 R >> ";
    const int contents = b.addStream("", content);
    const int page =
        b.addObject("<< /Type /Page /Parent " + std::to_string(pages) + " 0 R /MediaBox [0 0 200 200] /Contents " +
                    std::to_string(contents) + " 0 R /Resources << /Font << /F1 " + std::to_string(font) + " 0 R >> " +
                    xobjects + resources + " >> >>");
    b.addObjectAt(pages, 0, "<< /Type /Pages /Kids [" + std::to_string(page) + " 0 R] /Count 1 >>");
    const int catalog = b.addObject("<< /Type /Catalog /Pages " + std::to_string(pages) + " 0 R >>");
    b.setTrailer("Root", std::to_string(catalog) + " 0 R");
    return b.build();
}

// Text, shapes of two colours over each other, half-transparent paint.
const char kPaint[] = "1 0 0 rg 20 20 100 60 re f 0 0 1 rg 0.3 w 60 40 m 150 170 l 30 160 l h f "
                      "BT /F1 24 Tf 0 g 25 100 Td (Waves) Tj 0.2 0.6 0.3 rg 0 -40 Td (over) Tj ET "
                      "/G0 gs 0 0.5 0 rg 70 30 90 90 re f";

struct Case {
    const char *name;
    std::string resources, formDict;
    bool alphaPlane;
};

class PageBackdrop : public ::testing::TestWithParam<Case> {};

TEST_P(PageBackdrop, PagesThatReadNoBackdropAreDrawnOntoThePaperWithTheSamePixels) {
    const Case &c = GetParam();
    const std::string content = std::string(kPaint) + (c.formDict.empty() ? "" : " /X0 Do");
    std::unique_ptr<EngineDocument> doc =
        OpenPdfBytes(PageDoc(c.resources, content, c.formDict, c.formDict.empty() ? "" : std::string(kPaint)));
    ASSERT_TRUE(doc && doc->isOk());
    const uint8_t white[3] = {255, 255, 255};
    RasterOutputDev device(kRasterRGB8, white, true, true);
    AlphaPlaneDevice flattened(kRasterRGB8, white, true, true);
    const Drawn ours = Draw(doc.get(), device);
    EXPECT_EQ(ours.alphaPlane, c.alphaPlane);
    if (!c.alphaPlane) {
        const Drawn reference = Draw(doc.get(), flattened);
        ASSERT_TRUE(reference.alphaPlane);
        // Where edges or half-transparent paints of different colours meet,
        // the flattened pixel was rounded once more or less: by 1 at most,
        // on few pixels.
        const Difference d = Compare(ours.image, reference.image);
        EXPECT_LE(d.worst, 1);
        EXPECT_LE(d.count * 200, ours.image.pixels.size());
    }
}

const std::string kHalf = "/ExtGState << /G0 << /ca 0.5 /CA 0.5 >> >>";

INSTANTIATE_TEST_SUITE_P(
    Cases, PageBackdrop,
    ::testing::Values(Case{"PlainAndHalfTransparent", kHalf, "", false},
                      Case{"MultiplyOverWhitePaper", "/ExtGState << /G0 << /ca 0.5 /BM /Multiply >> >>", "", false},
                      Case{"IsolatedGroup", kHalf, "/Group << /S /Transparency /I true >>", false},
                      Case{"ScreenBlend", "/ExtGState << /G0 << /BM /Screen >> >>", "", true},
                      Case{"BlendArray", "/ExtGState << /G0 << /BM [/Overlay /Normal] >> >>", "", true},
                      Case{"SoftMask", "/ExtGState << /G0 << /SMask << /S /Luminosity /G 99 0 R >> >> >>", "", true},
                      Case{"NonIsolatedGroup", kHalf, "/Group << /S /Transparency >>", true},
                      Case{"KnockoutGroup", kHalf, "/Group << /S /Transparency /I true /K true >>", true},
                      Case{"BlendInsideAForm", kHalf, "/Resources << /ExtGState << /G0 << /BM /Difference >> >> >>",
                           true}),
    [](const auto &caseInfo) { return std::string(caseInfo.param.name); });

TEST(PageBackdropScan, InkOfOneColourComesOutExactlyAsFlattened) {
    // Text, shapes over each other and their anti-aliased edges, all black.
    std::unique_ptr<EngineDocument> doc =
        OpenPdfBytes(PageDoc("", "0.4 w 20 20 100 60 re f 60 40 m 150 170 l 30 160 l h f 20 20 m 180 150 l S "
                                 "BT /F1 24 Tf 25 100 Td (Waves) Tj -3 -2 Td (Waves) Tj 0 -40 Td (over) Tj ET"));
    ASSERT_TRUE(doc && doc->isOk());
    const uint8_t white[3] = {255, 255, 255};
    RasterOutputDev device(kRasterRGB8, white, true, true);
    AlphaPlaneDevice flattened(kRasterRGB8, white, true, true);
    const Drawn ours = Draw(doc.get(), device), reference = Draw(doc.get(), flattened);
    EXPECT_FALSE(ours.alphaPlane);
    EXPECT_EQ(Compare(ours.image, reference.image).count, 0u);
}

TEST(PageBackdropScan, TintedPaperKeepsTheBackdropForMultiply) {
    std::unique_ptr<EngineDocument> doc =
        OpenPdfBytes(PageDoc("/ExtGState << /G0 << /BM /Multiply >> >>", "/G0 gs 0 0 1 rg 0 0 50 50 re f"));
    ASSERT_TRUE(doc && doc->isOk());
    DocPage *page = doc->getCatalog()->getPage(1);
    EXPECT_FALSE(PageNeedsBackdrop(page, doc->getXRef(), true));
    EXPECT_TRUE(PageNeedsBackdrop(page, doc->getXRef(), false));
}

TEST(PageBackdropScan, TheKeptAnswerFollowsNewResources) {
    std::unique_ptr<EngineDocument> doc = OpenPdfBytes(PageDoc(kHalf, "/G0 gs 0 0 1 rg 0 0 50 50 re f"));
    ASSERT_TRUE(doc && doc->isOk());
    DocPage *page = doc->getCatalog()->getPage(1);
    XRefTable *xref = doc->getXRef();
    EXPECT_FALSE(PageNeedsBackdrop(page, xref, true));
    EXPECT_FALSE(PageNeedsBackdrop(page, xref, true));
    ScopedValue screen, plain;
    ParseValueText(xref, "<< /ExtGState << /G0 << /BM /Screen >> >> >>", &screen);
    page->setResources(&screen.get());
    EXPECT_TRUE(PageNeedsBackdrop(page, xref, true));
    ParseValueText(xref, "<< /ExtGState << /G0 << /ca 0.5 >> >> >>", &plain);
    page->setResources(&plain.get());
    EXPECT_FALSE(PageNeedsBackdrop(page, xref, true));
}

}  // namespace
