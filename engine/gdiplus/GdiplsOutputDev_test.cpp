// The GDI+ output device: capability answers, target modes, the page life
// cycle, state slots, and pages against the reference renderer.
#include "gdiplus/GdiplsOutputDev.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "content/Function.h"
#include "content/GfxColorSpace.h"
#include "content/GfxDrawState.h"
#include "content/GfxPathData.h"
#include "core/DynString.h"
#include "core/Memory.h"
#include "support/Corpus.h"
#include "support/Fixtures.h"
#include "support/ImageCompare.h"
#include "support/Require.h"
#include "support/TempDir.h"
#include "support/engine/DocumentTestUtil.h"
#include "support/engine/EngineMessages.h"
#include "support/engine/FaultPages.h"
#include "support/engine/GdiplsPageRender.h"
#include "support/engine/PageRender.h"
#include "support/engine/ReferencePages.h"
#include "support/engine/RenderFixtures.h"
#include "support/engine/TestEngineConfig.h"

using namespace tavro;
using namespace tavro::test;

namespace {

const uint8_t kWhitePaper[4] = {255, 255, 255, 0};
const uint8_t kNoPaper[4] = {255, 255, 255, 255};

// A device-space state for a 40 x 20 point page at 72 dpi.
std::unique_ptr<GfxDrawState> PageState() {
    const double box[4] = {0, 0, 40, 20};
    auto s = std::make_unique<GfxDrawState>(box, 0, true, nullptr, 72, 72);
    s->setFillColorSpace(GfxColorSpace::getDeviceSpace(nullptr, csDeviceRGB));
    s->setStrokeColorSpace(GfxColorSpace::getDeviceSpace(nullptr, csDeviceRGB));
    return s;
}

plat::ARGB Pixel(GdiplsBitmap &b, int x, int y) {
    plat::ARGB c = 0;
    b.getImage()->GetPixel(x, y, &c);
    return c;
}

// A lent 32-bit surface and its graphics.
struct LentTarget {
    std::unique_ptr<plat::Bitmap> bitmap = plat::Bitmap::Create(40, 20, plat::PixelFormat32bppARGB);
    std::unique_ptr<plat::Graphics> graphics = plat::Graphics::FromImage(bitmap.get());
};

}  // namespace

TEST(GdiplsOutputDev, CapabilityAnswers) {
    GdiplsOutputDev dev(kWhitePaper);
    EXPECT_TRUE(dev.isTopDown());
    EXPECT_TRUE(dev.wantsGlyphCalls());
    EXPECT_TRUE(dev.handlesTilingPatterns());
    EXPECT_FALSE(dev.handlesFormReferences());
    EXPECT_FALSE(dev.takesImageXObjects());
    EXPECT_TRUE(dev.interpretsType3Glyphs());
    EXPECT_TRUE(dev.needsNonText());
    EXPECT_FALSE(dev.needsHiddenCharCount());
    EXPECT_TRUE(dev.acceptPageSlice(nullptr, 72, 72, 0, false, false, 0, 0, 1, 1, false, nullptr, nullptr));
    EXPECT_TRUE(dev.acceptImage(nullptr, nullptr));
    EXPECT_FALSE(dev.useEmptySoftMask(nullptr));
    EXPECT_TRUE(dev.isObjectVisible(0, 0, 1, 1, 0, nullptr, nullptr, nullptr));
    EXPECT_FALSE(dev.wantsOperatorTrace());
    EXPECT_TRUE(dev.isOk());
    dev.cancel();
    EXPECT_FALSE(dev.isOk());
}

TEST(GdiplsOutputDev, ShadingsAndRegionsFollowTheTargetMode) {
    struct Case {
        GdiplsTargetMode mode;
        bool shadings;             // handlesShadings (the own pixels draw them)
        bool shadingUnderOpacity;  // handlesShadings at fill opacity 0.5
        bool records;              // recordClipRegion answers true
        bool ownList;              // beginPage makes a region list
    };
    const Case cases[] = {
        {GdiplsTargetMode::Screen, true, true, false, false},
        {GdiplsTargetMode::PrintUsageThumbnail, true, true, true, false},
        {GdiplsTargetMode::PrinterDirect, false, true, true, false},
        {GdiplsTargetMode::PrintAsImage, true, true, false, false},
        {GdiplsTargetMode::PostScriptPrinter, false, true, true, true},
        {GdiplsTargetMode::OtherPrinter, false, true, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        LentTarget lent;
        GdiplsOutputDev dev(kWhitePaper);
        const bool ownBitmap = c.mode == GdiplsTargetMode::Screen || c.mode == GdiplsTargetMode::PrintUsageThumbnail ||
                               c.mode == GdiplsTargetMode::PrintAsImage;
        dev.setTarget(ownBitmap ? nullptr : lent.graphics.get(), c.mode);
        EXPECT_EQ(dev.getTargetMode(), c.mode);
        auto state = PageState();
        dev.beginPage(1, state.get());
        EXPECT_EQ(dev.handlesShadings(), c.shadings);
        state->fillOpacity = 0.5;
        dev.fillOpacityChanged(state.get());
        EXPECT_EQ(dev.handlesShadings(), c.shadingUnderOpacity);
        EXPECT_EQ(dev.getRegionList() != nullptr, c.ownList);
        EXPECT_EQ(dev.recordClipRegion(), c.records);
        if (c.ownList) {
            ASSERT_EQ(dev.getRegionList()->size(), 1u);
            EXPECT_EQ((*dev.getRegionList())[0].Width, 40);
        }
    }
    // A lent list receives the rectangles and is taken back by its owner.
    LentTarget lent;
    GdiplsRegionList mine;
    GdiplsOutputDev dev(kWhitePaper);
    dev.setTarget(lent.graphics.get(), GdiplsTargetMode::PrinterDirect);
    dev.setRegionList(&mine);
    auto state = PageState();
    dev.beginPage(1, state.get());
    EXPECT_TRUE(dev.recordClipRegion());
    EXPECT_EQ(mine.size(), 1u);
    dev.setRegionList(nullptr);
}

TEST(GdiplsOutputDev, PageLifeCycle) {
    auto state = PageState();
    {
        // Paper of four 255 bytes leaves the bitmap unpainted.
        GdiplsOutputDev dev(kNoPaper);
        dev.beginPage(1, state.get());
        auto b = dev.takeBitmap();
        ASSERT_TRUE(b);
        EXPECT_EQ(b->width, 40);
        EXPECT_EQ(Pixel(*b, 3, 3), 0u);
        EXPECT_FALSE(dev.takeBitmap());  // the canvas went with the bitmap
    }
    GdiplsOutputDev dev(kWhitePaper);
    dev.beginPage(1, state.get());
    GdiplsCanvas *first = dev.getCanvas();
    // Draw something, then a second page of the same size: same canvas,
    // cleared again.
    state->fillColor.c[0] = kColorCompOne;
    dev.fillColorChanged(state.get());
    state->moveTo(0, 0);
    state->getPath()->lineTo(40, 0);
    state->getPath()->lineTo(40, 20);
    state->closePath();
    dev.fillPath(state.get());
    EXPECT_EQ(Pixel(*first->getBitmap(), 30, 5), 0xFFFF0000u);
    dev.beginPage(2, state.get());
    EXPECT_EQ(dev.getCanvas(), first);
    EXPECT_EQ(Pixel(*first->getBitmap(), 30, 5), 0xFFFFFFFFu);
    EXPECT_EQ(first->getState()->fillColor[0], 0);  // colours reset for the page
    // Another size makes another canvas; no state gives a 1 x 1 page.
    dev.beginPage(3, nullptr);
    EXPECT_EQ(dev.getCanvas()->getWidth(), 1);
    // Drawing into a lent graphics hands out nothing and drops the canvas.
    LentTarget lent;
    dev.setTarget(lent.graphics.get(), GdiplsTargetMode::PrinterDirect);
    EXPECT_FALSE(dev.getCanvas());
    dev.beginPage(1, state.get());
    EXPECT_FALSE(dev.takeBitmap());
    EXPECT_FALSE(dev.getCanvas());
    // A cancelled device hands out nothing either.
    dev.setTarget(nullptr, GdiplsTargetMode::Screen);
    dev.beginPage(1, state.get());
    dev.cancel();
    EXPECT_FALSE(dev.takeBitmap());
}

TEST(GdiplsOutputDev, StateSlots) {
    GdiplsOutputDev dev(kWhitePaper);
    auto state = PageState();
    dev.beginPage(1, state.get());
    GdiplsCanvasState *s = dev.getCanvas()->getState();
    // Line style in device units: scale sqrt(((a + c)^2 + (b + d)^2) / 2).
    state->setCTM(3, 0, 0, 1, 0, 0);
    state->lineWidth = 2;
    double *dashes = static_cast<double *>(AllocArray(3, sizeof(double)));
    dashes[0] = 0.1;
    dashes[1] = 4;
    dashes[2] = 6;
    state->setLineDash(dashes, 3, 1);
    dev.matrixChanged(state.get(), 3, 0, 0, 1, 0, 0);
    const double scale = std::sqrt(5.0);
    EXPECT_DOUBLE_EQ(s->lineWidth, 2 * scale);
    ASSERT_EQ(s->dashCount, 3);
    EXPECT_DOUBLE_EQ(s->dashArray[0], 1);  // raised to one pixel
    EXPECT_DOUBLE_EQ(s->dashArray[1], 4 * scale);
    EXPECT_DOUBLE_EQ(s->dashPhase, scale);
    state->lineCap = 2;
    state->lineJoin = 1;
    state->miterLimit = 3;
    dev.allStateChanged(state.get());
    EXPECT_EQ(s->lineCap, 2);
    EXPECT_EQ(s->lineJoin, 1);
    EXPECT_EQ(s->miterLimit, 3);
    // 16.16 colours to bytes, rounded.
    state->fillColor.c[0] = 0x8000;
    state->fillColor.c[1] = kColorCompOne;
    state->fillColor.c[2] = 0;
    dev.fillColorChanged(state.get());
    EXPECT_EQ(s->fillColor[0], 128);
    EXPECT_EQ(s->fillColor[1], 255);
    // Opacities are stored as given under any blend mode, neither
    // compounded (Multiply) nor dropped (Lighten).
    for (int mode : {1, 5}) {
        state->blendMode = mode;
        dev.blendModeChanged(state.get());
        state->fillOpacity = 0.5;
        dev.fillOpacityChanged(state.get());
        dev.fillOpacityChanged(state.get());
        EXPECT_DOUBLE_EQ(s->fillOpacity, 0.5) << mode;
    }
    state->blendMode = 0;
    dev.blendModeChanged(state.get());
    state->strokeOpacity = 0.25;
    dev.strokeOpacityChanged(state.get());
    EXPECT_DOUBLE_EQ(s->strokeOpacity, 0.25);
    // Colour-space kinds and the font flag.
    state->setFillColorSpace(GfxColorSpace::getDeviceSpace(nullptr, csDeviceCMYK));
    dev.fillColorSpaceChanged(state.get());
    EXPECT_EQ(s->fillColorSpaceKind, csDeviceCMYK);
    dev.pushState(state.get());
    EXPECT_NE(dev.getCanvas()->getState(), s);
    dev.popState(state.get());
    EXPECT_EQ(dev.getCanvas()->getState(), s);
    EXPECT_TRUE(dev.isFontOutOfDate());
    // Visible boxes are measured against the canvas alone.
    state->setCTM(1, 0, 0, 1, 0, 0);
    const double inside[4] = {39.5, 5, 60, 8}, outside[4] = {41, 0, 60, 8};
    EXPECT_TRUE(dev.isBoxVisible(state.get(), inside));
    EXPECT_FALSE(dev.isBoxVisible(state.get(), outside));
}

TEST(GdiplsOutputDev, TransferFunctionsApplyToRgbColours) {
    // f(x) = 1 - x for the first `count` components; fills go through the
    // tables only when the first three are present or one serves all, in
    // the device RGB of their colour whatever its space (as on the raster
    // device).
    struct Case {
        int count;
        ColorSpaceKind space;
        bool inverted;
    };
    const Case cases[] = {{4, csDeviceRGB, true},
                          {3, csDeviceRGB, true},
                          {2, csDeviceRGB, false},
                          {1, csDeviceRGB, true},
                          {4, csDeviceCMYK, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.count) + " " + std::to_string(c.space));
        GdiplsOutputDev dev(kWhitePaper);
        auto state = PageState();
        dev.beginPage(1, state.get());
        Function *functions[4] = {};
        for (int i = 0; i < c.count; ++i) {
            PDFValue v;
            ParseValueText(nullptr, "<< /FunctionType 2 /Domain [0 1] /C0 [1] /C1 [0] /N 1 >>", &v);
            functions[i] = Function::parse(&v, nullptr, 0).release();  // setTransfer takes them
            v.clear();
            ASSERT_TRUE(functions[i]);
        }
        state->setTransfer(functions);
        dev.transferChanged(state.get());
        state->setFillColorSpace(GfxColorSpace::getDeviceSpace(nullptr, c.space));
        dev.fillColorSpaceChanged(state.get());
        // Red: (1, 0, 0) in RGB, (0, 1, 1, 0) in CMYK.
        state->fillColor = ColorValue{};
        if (c.space == csDeviceRGB) {
            state->fillColor.c[0] = kColorCompOne;
        } else {
            state->fillColor.c[1] = kColorCompOne;
            state->fillColor.c[2] = kColorCompOne;
        }
        dev.fillColorChanged(state.get());
        // A copy: the canvas and its state go with the bitmap taken below.
        uint8_t bytes[3];
        std::copy_n(dev.getCanvas()->getState()->fillColor, 3, bytes);
        const plat::ARGB plain = plat::MakeARGB(255, bytes[0], bytes[1], bytes[2]);
        state->moveTo(0, 0);
        state->getPath()->lineTo(40, 0);
        state->getPath()->lineTo(40, 20);
        state->getPath()->lineTo(0, 20);
        state->closePath();
        dev.fillPath(state.get());
        auto page = dev.takeBitmap();
        const plat::ARGB inverted =
            plat::MakeARGB(255, uint8_t(255 - bytes[0]), uint8_t(255 - bytes[1]), uint8_t(255 - bytes[2]));
        const plat::ARGB got = Pixel(*page, 20, 10), want = c.inverted ? inverted : plain;
        for (int shift : {0, 8, 16})
            EXPECT_NEAR(int((got >> shift) & 0xFF), int((want >> shift) & 0xFF), 1) << std::hex << got;
    }
}

// The same through a page: a graphics state with /TR.
TEST(GdiplsOutputDev, TransferFunctionsOfAPage) {
    const std::string inverse = "<< /FunctionType 2 /Domain [0 1] /C0 [1] /C1 [0] /N 1 >>";
    auto doc = OpenPdfBytes(PageDocument("/T gs 1 0 0 rg 0 0 20 20 re f", 20, 20, "/ExtGState << /T 6 0 R >>",
                                         {inverse, "<< /TR [5 0 R 5 0 R 5 0 R 5 0 R] >>"}));
    ASSERT_TRUE(doc->isOk());
    const RgbImage page = RenderPageGdiplus(doc.get(), 1, 72);
    ASSERT_EQ(page.width, 20);
    const uint8_t *p = page.at(10, 10);
    EXPECT_EQ(p[0], 0);
    EXPECT_EQ(p[1], 255);
    EXPECT_EQ(p[2], 255);
}

TEST(GdiplsOutputDev, NonMarkingAndSuppressedDrawing) {
    GdiplsOutputDev dev(kWhitePaper);
    auto state = PageState();
    dev.beginPage(1, state.get());
    std::vector<std::string> log;
    dev.getCanvas()->getGraphics()->SetCallLog(&log);
    state->moveTo(0, 0);
    state->getPath()->lineTo(40, 20);
    dev.setSuppressDrawing(1);
    dev.strokePath(state.get());
    dev.fillPath(state.get());
    EXPECT_TRUE(log.empty());
    dev.setSuppressDrawing(0);
    dev.strokePath(state.get());
    EXPECT_EQ(log.size(), 1u);
    // Clipping is not suppressed.
    dev.setSuppressDrawing(1);
    dev.clipToPath(state.get());
    EXPECT_EQ(log.size(), 2u);
}

// Channel differences against the reference: the two anti-aliasing methods
// differ along edges, never in flat areas (measured: mean at most 0.4, and
// under 0.3 % of the pixels more than 128 apart, along the rectangle clip
// at 150 dpi, which the reference snaps to whole pixels). Dashes are no
// shorter than a pixel here, so the dotted line of the dash page ([0 10]
// with round caps) drifts by a pixel a dot: mean 1.8, 0.8 % outliers.
// Soft masks are measured from the group bitmap's colours, which the
// drawing layer keeps premultiplied, so mask bands move by a level or two
// (mean 0.5, against Ghostscript with a transfer function 0.8; without the
// masks' backdrop colours 1.1 and 2.0).
TEST(GdiplsOutputDevReference, VectorPagesMatchReference) {
    REQUIRE_TOOL("mutool", "gs");
    const auto tolerance = [](const RenderFixture &c, int) {
        const bool dotted = std::string(c.name) == "dashes";
        const bool masked = std::string(c.name).rfind("softmask", 0) == 0;
        ImageTolerance t;
        t.meanLimit = dotted ? 2.5 : masked ? 1.0 : 0.75;
        t.channelLimit = 128;
        t.outlierShare = dotted ? 0.012 : 0.004;
        return t;
    };
    ExpectPagesMatchReference(
        VectorFixtures(), {72, 150}, [](EngineDocument *doc, int dpi) { return RenderPageGdiplus(doc, 1, dpi); },
        tolerance, "gdiplus-");
}

// The first pages of the real files draw through the device into bitmaps
// of the raster device's size.
TEST(GdiplsOutputDevCorpus, PagesOfRealFiles) {
    REQUIRE_CORPUS();
    const std::vector<std::string> files = CorpusPdfFiles();
    constexpr int kPagesPerFile = 2;
    int pages = 0;
    for (const std::string &path : files) {
        EngineMessages log;
        EngineDocument doc(DynString::fromCStr(path.c_str()), nullptr, nullptr, nullptr);
        if (!doc.isOk()) {
            EXPECT_FALSE(tavro::test::CorpusFileShouldOpen(path)) << path << " does not open";
            continue;
        }
        for (int n = 1; n <= doc.getPageCount() && n <= kPagesPerFile; ++n) {
            const RgbImage ours = RenderPageGdiplus(&doc, n, 72);
            const RgbImage raster = RenderPageRgb(&doc, n, 72);
            EXPECT_EQ(ours.width, raster.width) << path << " page " << n;
            EXPECT_EQ(ours.height, raster.height) << path << " page " << n;
            ++pages;
        }
    }
    EXPECT_GT(pages, 0);
}

// Lines from hairlines to 1.5 points, along both axes at four fractions of
// a pixel, under the application's minimum width: each keeps about the
// ink across it that the reference gives it (the darkness summed across
// the line, in pixels), none drawn heavier.
TEST(GdiplsOutputDevReference, ThinLinesKeepTheInkOfTheirWidth) {
    REQUIRE_TOOL("mutool");
    TestEngineConfig config;
    config.load(ProgramResourceConfig());
    const double widths[] = {0, 0.1, 0.25, 0.5, 0.75, 1, 1.5};
    const double fractions[] = {0, 0.25, 0.5, 0.75};
    constexpr int kPageWidth = 480, kPageHeight = 144, kColumn = 64, kLength = 50, kGap = 12;
    std::string content = "0 0 0 RG";
    for (size_t i = 0; i < std::size(widths); ++i) {
        const double x0 = 10 + kColumn * double(i);
        content += " " + std::to_string(widths[i]) + " w";
        for (size_t j = 0; j < std::size(fractions); ++j) {
            const double y = 20 + kGap * double(j) + fractions[j], x = x0 + 5 + kGap * double(j) + fractions[j];
            content += " " + std::to_string(x0) + " " + std::to_string(y) + " m " + std::to_string(x0 + kLength) + " " +
                       std::to_string(y) + " l S " + std::to_string(x) + " 80 m " + std::to_string(x) + " 130 l S";
        }
    }
    TempDir dir;
    const std::string pdf = PageDocument(content, kPageWidth, kPageHeight);
    const std::string path = dir.writeFile("lines.pdf", pdf);
    auto doc = OpenPdfFile(dir, pdf, "page.pdf");
    for (int dpi : {72, 150}) {
        RgbImage theirs;
        std::string error;
        ASSERT_TRUE(MutoolRenderRgb(path, 1, dpi, &theirs, &error)) << error;
        const RgbImage ours = RenderPageGdiplus(doc.get(), 1, dpi);
        ASSERT_EQ(ours.width, theirs.width);
        ASSERT_EQ(ours.height, theirs.height);
        const double s = dpi / 72.0;
        // The darkness in a box of user space, per pixel of length.
        const auto ink = [&](const RgbImage &image, double x0, double y0, double x1, double y1, double length) {
            double sum = 0;
            for (int y = std::max(0, int(s * (kPageHeight - y1)));
                 y < std::min(image.height, int(s * (kPageHeight - y0))); ++y)
                for (int x = std::max(0, int(s * x0)); x < std::min(image.width, int(s * x1)); ++x)
                    sum += 255 - image.at(x, y)[0];
            return sum / 255 / (s * length);
        };
        for (size_t i = 0; i < std::size(widths); ++i) {
            const double x0 = 10 + kColumn * double(i);
            for (size_t j = 0; j < std::size(fractions); ++j) {
                const double y = 20 + kGap * double(j) + fractions[j], x = x0 + 5 + kGap * double(j) + fractions[j];
                const double across[2][2] = {
                    {ink(ours, x0 + 5, y - 5, x0 + 45, y + 5, 40), ink(theirs, x0 + 5, y - 5, x0 + 45, y + 5, 40)},
                    {ink(ours, x - 5, 85, x + 5, 125, 40), ink(theirs, x - 5, 85, x + 5, 125, 40)}};
                for (const auto &[mine, reference] : across)
                    EXPECT_NEAR(mine, reference, 0.1 + 0.1 * reference)
                        << widths[i] << " pt at " << dpi << " dpi, offset " << fractions[j];
            }
        }
    }
}
