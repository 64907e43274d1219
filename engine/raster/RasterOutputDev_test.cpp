// The raster output device: pages against the reference renderer, the page
// bitmap's life, state notifications, transparency groups and soft masks.
#include "raster/RasterOutputDev.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "content/ContentInterpreter.h"
#include "content/Function.h"
#include "content/GfxColorSpace.h"
#include "content/GfxDrawState.h"
#include "content/GfxPathData.h"
#include "content/GfxResourceScope.h"
#include "core/EngineError.h"
#include "core/XRefTable.h"
#include "raster/RasterClipRegion.h"
#include "raster/RasterPixmap.h"
#include "support/Corpus.h"
#include "support/Fixtures.h"
#include "support/ImageCompare.h"
#include "support/PdfBuilder.h"
#include "support/Require.h"
#include "support/TempDir.h"
#include "support/engine/DocumentTestUtil.h"
#include "support/engine/EngineMessages.h"
#include "support/engine/PageRender.h"
#include "support/engine/ReferencePages.h"
#include "support/engine/RenderFixtures.h"

using namespace tavro;
using namespace tavro::test;

namespace {

const uint8_t kWhite[3] = {255, 255, 255};
const std::vector<int> kWhitePixel = {255, 255, 255};
const std::vector<int> kBlackPixel = {0, 0, 0};
const std::vector<int> kRedPixel = {255, 0, 0};
const std::vector<int> kBluePixel = {0, 0, 255};

// Channel differences the device may show against the reference: the two
// anti-alias shapes differ along edges, never in flat areas.
ImageTolerance VectorTolerance() {
    ImageTolerance t;
    t.meanLimit = 1.5;
    t.channelLimit = 96;
    t.outlierShare = 0.001;
    return t;
}

TEST(RasterOutputDevReference, VectorPagesMatchReference) {
    REQUIRE_TOOL("mutool", "gs");
    const auto tolerance = [](const RenderFixture &c, int) {
        ImageTolerance t = VectorTolerance();
        // Ghostscript's anti-aliasing places more edge pixels elsewhere.
        if (c.ghostscriptReference) t.outlierShare = 0.005;
        return t;
    };
    ExpectPagesMatchReference(
        VectorFixtures(), {72, 150, 300}, [](EngineDocument *doc, int dpi) { return RenderPageRgb(doc, 1, dpi); },
        tolerance, "");
}

// Exact pixels at 150 dpi (page y grows upwards; 1 point is 150/72 pixels).
TEST(RasterOutputDev, PixelProbes) {
    struct Probe {
        const char *content;
        int x, y;
        uint8_t r, g, b;
    };
    const Probe probes[] = {
        // Inside a red rectangle, and just outside its right edge.
        {"1 0 0 rg 20 20 100 100 re f", 200, 300, 255, 0, 0},
        {"1 0 0 rg 20 20 100 100 re f", 251, 300, 255, 255, 255},
        // A clip ending on 120 points (250 pixels and rounding noise) leaves
        // column 250 alone.
        {"q 20 20 100 100 re W n 1 0 0 rg 0 0 200 200 re f Q", 250, 300, 255, 255, 255},
        {"q 20 20 100 100 re W n 1 0 0 rg 0 0 200 200 re f Q", 249, 300, 255, 0, 0},
        // The hole of an even-odd fill, and the same path filled nonzero.
        {"0 0 1 rg 20 20 m 180 20 l 180 180 l 20 180 l h 60 60 m 140 60 l 140 140 l 60 140 l h f*", 208, 208, 255, 255,
         255},
        {"0 0 1 rg 20 20 m 180 20 l 180 180 l 20 180 l h 60 60 m 140 60 l 140 140 l 60 140 l h f", 208, 208, 0, 0, 255},
        // Gray fill and a stroke's middle.
        {"0.5 g 0 0 200 200 re f", 10, 10, 128, 128, 128},
        {"0 1 0 RG 10 w 0 100 m 200 100 l S", 100, 208, 0, 255, 0},
    };
    for (const Probe &p : probes) {
        auto doc = OpenPdfBytes(PageDocument(p.content, 200, 200));
        ASSERT_TRUE(doc->isOk());
        const RgbImage image = RenderPageRgb(doc.get(), 1, 150);
        ASSERT_EQ(image.width, 417);
        const uint8_t *px = image.at(p.x, p.y);
        EXPECT_EQ(std::vector<int>({px[0], px[1], px[2]}), std::vector<int>({p.r, p.g, p.b}))
            << p.content << " at " << p.x << "," << p.y;
    }
}

// A form whose content has one Q too many: the page's clip around it still
// holds for what the page draws after it.
TEST(RasterOutputDev, FormWithUnmatchedRestoreKeepsTheCallersClip) {
    for (const RenderFixture &c : VectorFixtures()) {
        if (std::string(c.name) != "unmatchedQ") continue;
        auto doc = OpenPdfBytes(c.pdf);
        const RgbImage image = RenderPageRgb(doc.get(), 1, 72);
        const uint8_t *outside = image.at(20, 20), *inside = image.at(100, 100);
        EXPECT_EQ(std::vector<int>({outside[0], outside[1], outside[2]}), kWhitePixel);
        EXPECT_EQ(std::vector<int>({inside[0], inside[1], inside[2]}), kRedPixel);
        return;
    }
    FAIL() << "no unmatchedQ page";
}

// A device over a page of w x h points at 72 dpi, drawn directly (not
// through an interpreter): the state is the page's own.
struct DirectPage {
    double box[4];
    std::unique_ptr<GfxDrawState> state;
    std::unique_ptr<RasterOutputDev> dev;

    DirectPage(double w, double h, int mode = kRasterRGB8, const uint8_t *paper = kWhite)
        : box{0, 0, w, h}, state(std::make_unique<GfxDrawState>(box, 0, true, nullptr, 72, 72)),
          dev(std::make_unique<RasterOutputDev>(mode, paper, true, true)) {
        dev->startDocument(nullptr, nullptr, nullptr);
    }
    void begin() {
        dev->beginPage(1, state.get());
        dev->allStateChanged(state.get());
    }
    // Fills the rectangle (user space, y up) in an RGB colour.
    void fillRect(double x0, double y0, double x1, double y1, double r, double g, double b) {
        setFillRgb(r, g, b);
        state->moveTo(x0, y0);
        state->getPath()->lineTo(x1, y0);
        state->getPath()->lineTo(x1, y1);
        state->getPath()->lineTo(x0, y1);
        state->closePath();
        dev->fillPath(state.get());
        state->clearPath();
    }
    void setFillRgb(double r, double g, double b) {
        state->setFillColorSpace(GfxColorSpace::getDeviceSpace(nullptr, csDeviceRGB));
        state->fillColor = {};
        state->fillColor.c[0] = DoubleToColorComp(r);
        state->fillColor.c[1] = DoubleToColorComp(g);
        state->fillColor.c[2] = DoubleToColorComp(b);
        dev->fillColorChanged(state.get());
    }
    RasterPixmap *bitmap() const { return dev->getBitmap(); }
    std::vector<int> pixel(int x, int y) const {
        uint8_t c[3] = {};
        bitmap()->getPixel(x, y, c);
        return {c[0], c[1], c[2]};
    }
    int alpha(int x, int y) const { return bitmap()->getAlphaRow(y)[x]; }
};

TEST(RasterOutputDev, PageBitmapSizeReuseAndHandOut) {
    // Below one pixel: one pixel.
    DirectPage tiny(0.4, 0.4);
    tiny.begin();
    EXPECT_EQ(tiny.bitmap()->getWidth(), 1);
    EXPECT_EQ(tiny.bitmap()->getHeight(), 1);

    DirectPage page(20, 10);
    page.begin();
    RasterPixmap *first = page.bitmap();
    EXPECT_EQ(first->getWidth(), 20);
    EXPECT_EQ(first->getHeight(), 10);
    page.fillRect(0, 0, 10, 10, 1, 0, 0);
    page.dev->finishPage();
    EXPECT_EQ(page.pixel(2, 2), kRedPixel);
    EXPECT_EQ(page.pixel(15, 2), kWhitePixel);
    EXPECT_EQ(page.alpha(15, 2), 255) << "finishPage flattens over the paper";

    // The same size again keeps the bitmap; without clearing, the second
    // page draws over the first.
    page.dev->clearToPaper = false;
    page.begin();
    EXPECT_EQ(page.bitmap(), first);
    page.fillRect(10, 0, 20, 10, 0, 0, 1);
    page.dev->finishPage();
    EXPECT_EQ(page.pixel(2, 2), kRedPixel);
    EXPECT_EQ(page.pixel(15, 2), kBluePixel);

    // The paper colour is the page's background, and what half-transparent
    // paint is flattened over.
    const uint8_t paper[3] = {200, 100, 50};
    DirectPage tinted(4, 4, kRasterRGB8, paper);
    tinted.begin();
    tinted.state->fillOpacity = 0.5;
    tinted.dev->fillOpacityChanged(tinted.state.get());
    tinted.fillRect(0, 0, 2, 4, 0, 0, 0);
    tinted.dev->finishPage();
    EXPECT_EQ(tinted.pixel(3, 1), std::vector<int>({200, 100, 50}));
    EXPECT_EQ(tinted.pixel(0, 1), std::vector<int>({100, 50, 25}));

    // takeBitmap hands the page out, then a 1 x 1 stand-in; clearing is on
    // again afterwards.
    std::unique_ptr<RasterPixmap> taken = page.dev->takeBitmap();
    EXPECT_EQ(taken.get(), first);
    EXPECT_TRUE(page.dev->clearToPaper);
    std::unique_ptr<RasterPixmap> standIn = page.dev->takeBitmap();
    EXPECT_EQ(standIn->getWidth(), 1);
    EXPECT_EQ(standIn->getHeight(), 1);
    EXPECT_EQ(standIn->getAlpha(), nullptr);
}

TEST(RasterOutputDev, TransparencyKeptOrFlattened) {
    // keepTransparent: cleared to the paper with alpha 0, and not flattened.
    DirectPage page(4, 4);
    page.dev->keepTransparent = true;
    page.begin();
    page.fillRect(0, 0, 2, 4, 1, 0, 0);
    page.dev->finishPage();
    EXPECT_EQ(page.alpha(0, 0), 255);
    EXPECT_EQ(page.alpha(3, 0), 0);

    // A bitmap of the owner's drawn over without clearing: its alpha is made
    // opaque at the page start unless it is to stay transparent.
    auto owned = std::make_unique<RasterPixmap>(4, 4, 1, kRasterRGB8, true, true);
    memset(owned->getData(), 0x40, size_t(owned->getRowSize()) * 4);
    memset(owned->getAlpha(), 0, 16);
    DirectPage over(4, 4);
    over.dev->setBitmap(std::move(owned));
    over.dev->clearToPaper = false;
    over.begin();
    EXPECT_EQ(over.alpha(1, 1), 255);
    EXPECT_EQ(over.pixel(1, 1), std::vector<int>({0x40, 0x40, 0x40}));
}

TEST(RasterOutputDev, MonoDeviceDrawsWithoutAntialiasOrAlpha) {
    DirectPage page(8, 8, kRasterMono1);
    page.begin();
    EXPECT_FALSE(page.dev->getVectorAntialias());
    EXPECT_EQ(page.bitmap()->getAlpha(), nullptr);
    page.fillRect(0, 0, 4, 8, 0, 0, 0);
    page.dev->finishPage();
    uint8_t c[3];
    page.bitmap()->getPixel(1, 1, c);
    EXPECT_EQ(c[0], 0);
    page.bitmap()->getPixel(6, 1, c);
    EXPECT_EQ(c[0], 255);
}

// A function parsed from PDF source (one reference for the caller).
Function *ParseFunction(const std::string &text) {
    ScopedValue v;
    ParseValueText(nullptr, text, &v);
    return Function::parse(&v.get(), nullptr).release();
}

TEST(RasterOutputDev, StateNotifications) {
    DirectPage page(10, 10);
    page.begin();
    RasterDrawParams *params = page.dev->getRaster()->getState();

    // Dashes: the first 20 values, negatives as 0.
    auto *dashes = static_cast<double *>(malloc(25 * sizeof(double)));
    for (int i = 0; i < 25; ++i) dashes[i] = i == 3 ? -2 : i + 1;
    page.state->setLineDash(dashes, 25, 1.5);
    page.dev->lineDashChanged(page.state.get());
    ASSERT_EQ(params->dashCount, 20);
    EXPECT_EQ(params->dashArray[3], 0);
    EXPECT_EQ(params->dashArray[19], 20);
    EXPECT_EQ(params->dashPhase, 1.5);

    // Transfer functions: one inverting function serves all four tables; a
    // function of two outputs leaves them at identity; answers outside 0..1
    // are held to the byte's range.
    auto setTransfer = [&](const char *text) {
        Function *f = ParseFunction(text);
        ASSERT_NE(f, nullptr) << text;
        Function *funcs[4] = {f, nullptr, nullptr, nullptr};
        page.state->setTransfer(funcs);
        page.dev->transferChanged(page.state.get());
    };
    setTransfer("<< /FunctionType 2 /Domain [0 1] /C0 [1] /C1 [0] /N 1 >>");
    EXPECT_EQ(params->transferRed[0], 255);
    EXPECT_EQ(params->transferGray[255], 0);
    setTransfer("<< /FunctionType 2 /Domain [0 1] /C0 [1 0] /C1 [0 1] /N 1 >>");
    for (int i : {0, 100, 255}) {
        EXPECT_EQ(params->transferRed[i], i);
        EXPECT_EQ(params->transferGray[i], i);
    }
    setTransfer("<< /FunctionType 2 /Domain [0 1] /C0 [2] /C1 [-1] /N 1 >>");
    EXPECT_EQ(params->transferRed[0], 255);
    EXPECT_EQ(params->transferRed[255], 0);

    // Blend mode and opacities reach the raster.
    page.state->blendMode = 1;
    page.dev->blendModeChanged(page.state.get());
    EXPECT_NE(params->blendFunction, nullptr);
    page.state->fillOpacity = 0.5;
    page.dev->fillOpacityChanged(page.state.get());
    EXPECT_EQ(params->fillAlpha, 0.5);

    // Visibility: an empty clip box answers no without asking the raster.
    EXPECT_TRUE(page.dev->isObjectVisible(1, 1, 5, 5, visibleArea, nullptr, page.state.get(), nullptr));
    EXPECT_FALSE(page.dev->isObjectVisible(50, 50, 60, 60, visibleArea, nullptr, page.state.get(), nullptr));
    page.state->clipXMin = 5;
    page.state->clipXMax = 4;
    EXPECT_FALSE(page.dev->isObjectVisible(1, 1, 5, 5, visibleArea, nullptr, page.state.get(), nullptr));
}

// Device calls of a group as the interpreter makes them around a form.
TEST(RasterOutputDev, GroupsStartFromTheirBackdropAndComposite) {
    DirectPage page(20, 10);
    page.begin();
    page.fillRect(0, 0, 20, 10, 1, 0, 0);
    RasterPixmap *pageBitmap = page.bitmap();
    GfxColorSpace *rgb = GfxColorSpace::getDeviceSpace(nullptr, csDeviceRGB);

    // A box reaching past the right edge ends at the page edge; a
    // non-isolated group starts with the page's pixels at alpha 0.
    const double box[4] = {15, 0, 30, 10};
    page.dev->beginGroup(page.state.get(), box, rgb, false, false, false);
    RasterPixmap *group = page.bitmap();
    ASSERT_NE(group, pageBitmap);
    EXPECT_EQ(group->getWidth(), 5);
    EXPECT_EQ(group->getHeight(), 10);
    EXPECT_EQ(page.pixel(0, 0), kRedPixel);
    EXPECT_EQ(page.alpha(0, 0), 0);
    EXPECT_EQ(page.dev->getOffscreenDepth(), 1);
    // Drawing in page coordinates lands at the group's offset.
    page.fillRect(17, 0, 18, 10, 0, 0, 1);
    EXPECT_EQ(page.pixel(2, 5), kBluePixel);
    page.dev->endGroup(page.state.get());
    EXPECT_EQ(page.bitmap(), pageBitmap);
    EXPECT_EQ(page.dev->getOffscreenDepth(), 0);
    EXPECT_EQ(page.state->getCTM()[4], 0) << "the state's shift is undone";
    page.dev->compositeGroup(page.state.get(), box);
    EXPECT_EQ(page.pixel(17, 5), kBluePixel);
    EXPECT_EQ(page.pixel(16, 5), kRedPixel);

    // An isolated group starts transparent black.
    const double inside[4] = {2, 2, 6, 6};
    page.dev->beginGroup(page.state.get(), inside, rgb, true, false, false);
    EXPECT_EQ(page.pixel(0, 0), kBlackPixel);
    EXPECT_EQ(page.alpha(0, 0), 0);
    page.dev->endGroup(page.state.get());
    page.dev->compositeGroup(page.state.get(), inside);
    EXPECT_EQ(page.pixel(3, 5), kRedPixel) << "nothing drawn in the group changes nothing";
    rgb->release();
}

// The mask installed in the raster's current state.
std::vector<int> MaskRow(RasterOutputDev &dev, int y) {
    const RasterPixmap *mask = dev.getRaster()->getState()->softMask;
    if (!mask) return {};
    const uint8_t *row = mask->getRow(y);
    return std::vector<int>(row, row + mask->getWidth());
}

TEST(RasterOutputDev, SoftMasksFromGroups) {
    GfxColorSpace *rgb = GfxColorSpace::getDeviceSpace(nullptr, csDeviceRGB);
    const double box[4] = {0, 0, 8, 2};
    const int32_t black[3] = {0, 0, 0};
    Function *invert = ParseFunction("<< /FunctionType 2 /Domain [0 1] /C0 [1] /C1 [0] /N 1 >>");
    ASSERT_NE(invert, nullptr);
    struct Case {
        const char *name;
        bool alpha;
        Function *transfer;
        double opacity;
        std::vector<int> row;  // the mask where the group painted x 0..3 white
    } cases[] = {
        {"luminosity", false, nullptr, 1, {255, 255, 255, 255, 0, 0, 0, 0}},
        {"luminosity inverted", false, invert, 1, {0, 0, 0, 0, 255, 255, 255, 255}},
        {"alpha ignores colour", true, nullptr, 0.5, {128, 128, 128, 128, 0, 0, 0, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DirectPage page(8, 2);
        page.begin();
        page.dev->beginGroup(page.state.get(), box, rgb, true, false, true);
        page.state->fillOpacity = c.opacity;
        page.dev->fillOpacityChanged(page.state.get());
        page.fillRect(0, 0, 4, 2, 1, 1, 1);
        page.dev->endGroup(page.state.get());
        page.state->fillOpacity = 1;
        page.dev->fillOpacityChanged(page.state.get());
        page.dev->applySoftMask(page.state.get(), box, c.alpha, c.transfer, black);
        EXPECT_EQ(MaskRow(*page.dev, 1), c.row);
        // Painting under the mask shows only where it lets through.
        page.fillRect(0, 0, 8, 2, 0, 0, 1);
        const int x = c.row[0] ? 1 : 6;
        EXPECT_EQ(page.pixel(x, 1)[2], 255);
        EXPECT_EQ(page.pixel(7 - x, 1)[0], 255) << "masked out: the paper stays";
        page.dev->removeSoftMask(page.state.get());
        EXPECT_EQ(page.dev->getRaster()->getState()->softMask, nullptr);
    }
    Function::Release(invert);

    // An empty soft mask hides everything drawn under it.
    DirectPage hidden(8, 2);
    hidden.begin();
    EXPECT_TRUE(hidden.dev->useEmptySoftMask(hidden.state.get()));
    hidden.fillRect(0, 0, 8, 2, 0, 0, 0);
    EXPECT_EQ(hidden.pixel(3, 1), kWhitePixel);

    // A soft-mask group with an RGB blending space on a gray device is drawn
    // in RGB; the device returns to gray afterwards.
    DirectPage gray(8, 2, kRasterMono8);
    gray.begin();
    gray.dev->beginGroup(gray.state.get(), box, rgb, true, false, true);
    EXPECT_EQ(gray.dev->getColorMode(), kRasterRGB8);
    EXPECT_EQ(gray.bitmap()->getMode(), kRasterRGB8);
    gray.fillRect(0, 0, 2, 2, 1, 1, 1);
    gray.dev->endGroup(gray.state.get());
    EXPECT_EQ(gray.dev->getColorMode(), kRasterMono8);
    gray.dev->applySoftMask(gray.state.get(), box, false, nullptr, black);
    EXPECT_EQ(MaskRow(*gray.dev, 0), std::vector<int>({255, 255, 0, 0, 0, 0, 0, 0}));
    rgb->release();
}

// Notes whether the cell content is drawn off the page (into a cell
// bitmap) or straight onto it.
class TilingProbeDev : public RasterOutputDev {
public:
    TilingProbeDev() : RasterOutputDev(kRasterRGB8, kWhite, true, true) {}
    void fillPath(GfxDrawState *state) override {
        (getOffscreenDepth() > 0 ? offscreenFills : pageFills)++;
        RasterOutputDev::fillPath(state);
    }
    int offscreenFills = 0, pageFills = 0;
};

// Tiling fills as the pattern code hands them to the device: a red square
// of 5 x 5 units in a cell stepped by 10, over a page of 100 x 100 points.
struct TilingPage {
    TempDir dir;
    std::unique_ptr<EngineDocument> doc;
    TilingProbeDev dev;
    GfxResourceScope *cellScope = nullptr;
    std::unique_ptr<ContentInterpreter> interp;
    PDFValue cell;

    TilingPage() {
        doc = OpenPdfFile(dir, PageDocument("", 100, 100, "", {"stream:\n1 0 0 rg 0 0 5 5 re f"}));
        dev.startDocument(doc->getXRef(), nullptr, nullptr);
        cellScope = new GfxResourceScope(doc->getXRef(), nullptr, nullptr, nullptr);
        const double box[4] = {0, 0, 100, 100};
        interp = std::make_unique<ContentInterpreter>(doc.get(), &dev, 1, cellScope, box, nullptr, 0,
                                                      RecordMode::Direct, nullptr, nullptr, 72.0, 72.0);
        cell.initRef(5, 0);
    }
    ~TilingPage() {
        interp.reset();
        cellScope->release();
    }
    void fill(double scale, int columns, int rows, double step = 10) {
        const double matrix[6] = {scale, 0, 0, scale, 0, 0};
        const double cellBox[4] = {0, 0, 10, 10};
        dev.fillTilingPattern(interp->getState(), interp.get(), &cell, 1, cellScope, matrix, cellBox, 0, 0, columns,
                              rows, step, step);
    }
    std::vector<int> pixel(int x, int y) const {
        uint8_t c[3] = {};
        dev.getBitmap()->getPixel(x, y, c);
        return {c[0], c[1], c[2]};
    }
};

TEST(RasterOutputDev, TilingCellsStampedOrDrawnOneByOne) {
    // Small cells: drawn once off the page and stamped 4 x 4 times. Row 0 of
    // the cells is at the bottom of the page (device rows 95..99).
    TilingPage small;
    small.fill(1, 4, 4);
    EXPECT_EQ(small.dev.offscreenFills, 1);
    EXPECT_EQ(small.dev.pageFills, 0);
    EXPECT_EQ(small.pixel(2, 97), kRedPixel);
    EXPECT_EQ(small.pixel(32, 67), kRedPixel);
    EXPECT_EQ(small.pixel(7, 97), kWhitePixel);
    EXPECT_EQ(small.pixel(42, 97), kWhitePixel) << "four columns only";
    // The state's clip box is the page's again afterwards.
    EXPECT_EQ(small.interp->getState()->clipXMax, 100);
    EXPECT_EQ(small.interp->getState()->clipYMax, 100);

    // Cells left of the page keep the grid: a cell starting at x = -3 puts
    // its square on pixels -3..1 (positions are rounded, not truncated).
    TilingPage left;
    const double shifted[6] = {1, 0, 0, 1, -3, 0};
    const double cellBox[4] = {0, 0, 10, 10};
    left.dev.fillTilingPattern(left.interp->getState(), left.interp.get(), &left.cell, 1, left.cellScope, shifted,
                               cellBox, 0, 0, 2, 1, 10, 10);
    EXPECT_EQ(left.pixel(1, 97), kRedPixel);
    EXPECT_EQ(left.pixel(2, 97), kWhitePixel);
    EXPECT_EQ(left.pixel(8, 97), kRedPixel);

    // A cell of 1000 x 1000 pixels is still stamped; 1001 x 1000 cells are
    // drawn through the interpreter, one per cell.
    struct Size {
        double sx, sy;
        bool stamped;
    } sizes[] = {{100, 100, true}, {100.1, 100, false}};
    for (const Size &z : sizes) {
        TilingPage big;
        const double matrix[6] = {z.sx, 0, 0, z.sy, 0, 0};
        const double bigCellBox[4] = {0, 0, 10, 10};
        big.dev.fillTilingPattern(big.interp->getState(), big.interp.get(), &big.cell, 1, big.cellScope, matrix,
                                  bigCellBox, 0, 0, 2, 1, 10, 10);
        EXPECT_EQ(big.dev.offscreenFills, z.stamped ? 1 : 0) << z.sx;
        EXPECT_EQ(big.dev.pageFills, z.stamped ? 0 : 2) << z.sx;
    }

    // Nothing, and at once: a cell box of no width and a step of 0.
    TilingPage none;
    none.fill(0, 4, 4);
    none.fill(1, 4, 4, 0);
    EXPECT_EQ(none.dev.offscreenFills + none.dev.pageFills, 0);
    EXPECT_EQ(none.pixel(2, 97), kWhitePixel);

    // More work than the bound (a billion copies), and cells smaller than a
    // pixel: the cell is drawn once and its average colour fills the area
    // (the fault pages compare the colour with the reference's).
    TilingPage many;
    EngineMessages messages;
    many.fill(1, 1 << 15, 1 << 15, 1e-3);
    EXPECT_TRUE(messages.has("Tiling pattern of too many cells"));
    EXPECT_EQ(many.dev.offscreenFills, 1);
    EXPECT_EQ(many.pixel(2, 97), kRedPixel);
    TilingPage tiny;
    tiny.fill(0.05, 50, 50, 10);
    EXPECT_EQ(tiny.dev.offscreenFills, 1);
    EXPECT_NE(tiny.pixel(10, 90), kWhitePixel);
    EXPECT_EQ(tiny.pixel(40, 60), kWhitePixel) << "beyond the cells";
}

// Cells a few pixels apart (a step of 2.5 pixels, a red square of 1.25) are
// drawn together in blocks, off the page, and show the cell's mean colour
// (a quarter red) however their edges fall on pixels; every kind of fill
// stops when the abort callback asks.
TEST(RasterOutputDev, TilingCellsAFewPixelsApartAndAbort) {
    TilingPage fine;
    fine.fill(0.25, 40, 40);
    EXPECT_GT(fine.dev.offscreenFills, 1);
    EXPECT_EQ(fine.dev.pageFills, 0);
    // Over the paper, as the page's end flattens it.
    double sum[3] = {0, 0, 0};
    for (int y = 80; y < 100; ++y)
        for (int x = 0; x < 20; ++x) {
            const std::vector<int> p = fine.pixel(x, y);
            const double a = fine.dev.getBitmap()->getAlphaRow(y)[x] / 255.0;
            for (int k = 0; k < 3; ++k) sum[k] += p[k] * a + 255 * (1 - a);
        }
    EXPECT_NEAR(sum[0] / 400, 255, 2);
    EXPECT_NEAR(sum[1] / 400, 191, 4);
    EXPECT_NEAR(sum[2] / 400, 191, 4);

    const double scales[] = {1, 0.25, 100.1};
    for (double scale : scales) {
        TilingPage stopped;
        stopped.dev.abortCheck = [](void *) { return 1; };
        stopped.fill(scale, 40, 40);
        EXPECT_EQ(stopped.dev.pageFills, 0) << scale;
        EXPECT_EQ(stopped.pixel(2, 97), kWhitePixel) << scale;
        EXPECT_EQ(stopped.pixel(0, 99), kWhitePixel) << scale;
    }
}

// Pages of real files: every one renders; sizes that differ from mutool's
// (a fault of the page model, or of mutool) are listed.
TEST(RasterOutputDevCorpusReference, PagesOfRealFiles) {
    REQUIRE_TOOL("mutool");
    REQUIRE_CORPUS();
    const std::vector<std::string> files = CorpusPdfFiles();
    constexpr int kPagesPerFile = 3;
    constexpr int kDpi = 36;
    int pages = 0, compared = 0;
    double sum = 0;
    for (const std::string &path : files) {
        EngineMessages quiet;
        EngineDocument doc(DynString::fromCStr(path.c_str()), nullptr, nullptr, nullptr);
        if (!doc.isOk()) {
            EXPECT_FALSE(tavro::test::CorpusFileShouldOpen(path)) << path << " does not open";
            continue;
        }
        for (int n = 1; n <= doc.getPageCount() && n <= kPagesPerFile; ++n) {
            const RgbImage ours = RenderPageRgb(&doc, n, kDpi);
            ++pages;
            RgbImage theirs;
            std::string error;
            if (!MutoolRenderRgb(path, n, kDpi, &theirs, &error)) continue;
            const ImageDifference d = CompareImages(ours, theirs, 64);
            if (!d.sameSize)
                std::printf("size differs: %s page %d: %dx%d, mutool %dx%d\n", path.c_str(), n, ours.width, ours.height,
                            theirs.width, theirs.height);
            sum += d.mean;
            ++compared;
        }
    }
    EXPECT_GT(pages, 0);
    std::printf("corpus: %zu files, %d pages rendered, mean channel difference %.2f over %d\n", files.size(), pages,
                compared ? sum / compared : 0.0, compared);
    // Edge anti-aliasing and glyph hinting at 36 dpi differ by about 3 of 255
    // on average; one page in ten drawn wrongly (a lost image, a wrong
    // colour) lifts the mean past 5, which a reader would see.
    constexpr double kAcceptedMeanDifference = 5;
    if (compared > 0) {
        EXPECT_LT(sum / compared, kAcceptedMeanDifference);
    }
}

// Render jobs of one document on two threads, each with its own device,
// sharing the document, the font engine and the Type 3 caches.
TEST(RasterOutputDev, DevicesOnTwoThreadsShareOneDocument) {
    // Shared counts change under the process's lock, as the application
    // installs it at start-up.
    struct CountLock {
        RefCountLock *lock = NewRefCountLock();
        CountLock() { SetRefCountLock(lock); }
        ~CountLock() {
            SetRefCountLock(nullptr);
            DeleteRefCountLock(lock);
        }
    } countLock;
    std::string pdf;
    for (const RenderFixture &c : VectorFixtures())
        if (std::string(c.name) == "groups") pdf = c.pdf;
    auto doc = OpenPdfBytes(pdf);
    ASSERT_TRUE(doc->isOk());
    // The document's fetch lock, as its owner gives it one.
    std::recursive_mutex fetchLock;
    doc->getXRef()->setFetchLock(&fetchLock);
    RasterOutputDev first(kRasterRGB8, kWhite, true, true);
    first.startDocument(doc->getXRef(), nullptr, nullptr);
    RasterOutputDev second(kRasterRGB8, kWhite, true, true);
    second.startDocument(doc->getXRef(), first.getFontEngine(), first.getT3Caches());
    EXPECT_EQ(second.getFontEngine(), first.getFontEngine());
    std::vector<uint8_t> results[2];
    auto job = [&](RasterOutputDev *dev, std::vector<uint8_t> *out) {
        for (int round = 0; round < 5; ++round) {
            doc->getPage(1)->display(dev, 0, 0, false, 1, 1, 0, nullptr, nullptr, 72, 72);
            RasterPixmap *b = dev->getBitmap();
            out->assign(b->getData(), b->getData() + static_cast<size_t>(b->getRowSize()) * b->getHeight());
        }
    };
    std::thread a(job, &first, &results[0]);
    std::thread b(job, &second, &results[1]);
    a.join();
    b.join();
    EXPECT_FALSE(results[0].empty());
    EXPECT_EQ(results[0], results[1]);
}

}  // namespace
