// Groups and soft masks on the GDI+ device: isolated and non-isolated
// groups under a blend mode, group opacity, knockout groups, and a soft
// mask ending with the state that installed it.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "content/GfxColorSpace.h"
#include "content/GfxDrawState.h"
#include "gdiplus/GdiplsOutputDev.h"
#include "support/Fixtures.h"
#include "support/ImageCompare.h"
#include "support/MutoolRender.h"
#include "support/Require.h"
#include "support/TempDir.h"
#include "support/engine/DocumentTestUtil.h"
#include "support/engine/GdiplsPageRender.h"
#include "support/engine/RenderFixtures.h"

using namespace tavro;
using namespace tavro::test;

TEST(GdiplsOutputDevGroupReference, GroupPagesMatchReference) {
    REQUIRE_TOOL("mutool", "gs");
    const std::string background = "0 0.6 0 rg 0 0 100 100 re f 1 1 0 rg 100 0 100 100 re f ";
    // Two overlapping Multiply squares in a group of the given kind.
    const std::string squares = "/M gs 1 0 0 rg 20 20 100 60 re f 0 0 1 rg 80 30 100 60 re f";
    const std::string form = "stream:/Type /XObject /Subtype /Form /BBox [0 0 200 100] "
                             "/Resources << /ExtGState << /M 6 0 R >> >> /Group << /S /Transparency ";
    const std::string multiply = "<< /BM /Multiply >>";
    // Half-transparent fill, stroke and stencil mask crossing each other:
    // in a knockout group each hides what it covers of the ones before.
    const std::string crossing = "/M gs 1 0 0 rg 20 20 100 60 re f 0 0 1 RG 8 w 10 50 m 190 50 l S "
                                 "0 0.5 0 rg q 60 0 0 60 90 20 cm BI /IM true /W 8 /H 8 /BPC 1 ID "
                                 "\xf0\xf0\xf0\xf0\x0f\x0f\x0f\x0f EI Q";
    // A soft mask of a white left half installed inside q ... Q: the
    // rectangle after Q is drawn whole.
    const std::string maskGroup = "stream:/Type /XObject /Subtype /Form /BBox [0 0 200 100] "
                                  "/Group << /S /Transparency /CS /DeviceGray >>\n1 g 0 0 100 100 re f";
    // A mask group over the left half only: beyond its box the mask is the
    // backdrop colour's luminosity (white), or for an alpha mask nothing,
    // through an inverting transfer.
    const std::string leftMask = "stream:/Type /XObject /Subtype /Form /BBox [0 0 100 100] "
                                 "/Group << /S /Transparency /CS /DeviceGray >>\n0.5 g 0 0 100 100 re f";
    const std::string inverse = "<< /FunctionType 2 /Domain [0 1] /C0 [1] /C1 [0] /N 1 >>";
    const struct {
        const char *name;
        std::string content;
        std::vector<std::string> objects;
        std::string resources;
        // The reference ignores the transfer functions of alpha masks.
        bool ghostscript = false;
    } cases[] = {
        {"isolated", background + "/G Do", {form + "/I true >>\n" + squares, multiply}, "/XObject << /G 5 0 R >>"},
        {"non-isolated", background + "/G Do", {form + "/I false >>\n" + squares, multiply}, "/XObject << /G 5 0 R >>"},
        {"knockout",
         background + "/G Do",
         {form + "/I true /K true >>\n" + crossing, "<< /ca 0.5 /CA 0.5 >>"},
         "/XObject << /G 5 0 R >>"},
        // Two half-transparent images overlapping in a knockout group: the
        // second hides the first where it covers it, and only there.
        {"knockout-images",
         background + "/G Do",
         {form + "/I true /K true >>\n/M gs q 100 0 0 60 20 20 cm BI /W 2 /H 1 /CS /RGB /BPC 8 /F /AHx ID "
                 "ff0000ffff00> EI Q q 100 0 0 60 80 30 cm BI /W 2 /H 1 /CS /RGB /BPC 8 /F /AHx ID 0000ff00ffff> EI Q",
          "<< /ca 0.5 >>"},
         "/XObject << /G 5 0 R >>"},
        {"knockout-multiply",
         background + "/G Do",
         {form + "/I true /K true >>\n" + squares, multiply},
         "/XObject << /G 5 0 R >>"},
        {"mask-beyond-its-box",
         background + "q /S gs 0 0 1 rg 0 0 200 100 re f Q",
         {leftMask, "<< /SMask << /S /Luminosity /G 5 0 R /BC [1] >> >>"},
         "/ExtGState << /S 6 0 R >>"},
        {"alpha-mask-beyond-its-box",
         background + "q /S gs 0 0 1 rg 0 0 200 100 re f Q",
         {leftMask, "<< /SMask << /S /Alpha /G 5 0 R /TR 7 0 R >> >>", inverse},
         "/ExtGState << /S 6 0 R >>",
         true},
        // Multiply squares in a non-isolated group inside another one, over
        // the page where the outer group painted nothing.
        {"nested-non-isolated",
         background + "/G Do",
         {"stream:/Type /XObject /Subtype /Form /BBox [0 0 200 100] /Resources << /XObject << /In 6 0 R >> >> "
          "/Group << /S /Transparency >>\n0 0 1 rg 0 0 20 20 re f /In Do",
          "stream:/Type /XObject /Subtype /Form /BBox [0 0 200 100] /Resources << /ExtGState << /M 7 0 R >> >> "
          "/Group << /S /Transparency >>\n" +
              squares,
          multiply},
         "/XObject << /G 5 0 R >>"},
        {"group-opacity",
         background + "/H gs /G Do",
         {form + "/I true >>\n" + squares, multiply, "<< /ca 0.5 >>"},
         "/XObject << /G 5 0 R >> /ExtGState << /H 7 0 R >>"},
        {"mask-until-pop",
         background + "q /S gs 0 0 1 rg 0 0 200 50 re f Q 1 0 0 rg 0 50 200 20 re f",
         {maskGroup, "<< /SMask << /S /Luminosity /G 5 0 R >> >>"},
         "/ExtGState << /S 6 0 R >>"},
    };
    TempDir dir;
    for (const auto &c : cases) {
        const std::string bytes = PageDocument(c.content, 200, 100, c.resources, c.objects);
        const std::string path = dir.writeFile(std::string(c.name) + ".pdf", bytes);
        auto doc = OpenPdfFile(dir, bytes, "page.pdf");
        ASSERT_TRUE(doc->isOk()) << c.name;
        RgbImage theirs;
        std::string error;
        ASSERT_TRUE(c.ghostscript ? GhostscriptRenderRgb(path, 1, 72, &theirs, &error)
                                  : MutoolRenderRgb(path, 1, 72, &theirs, &error))
            << error;
        ImageTolerance t;
        t.meanLimit = 0.75;
        t.channelLimit = 128;
        t.outlierShare = 0.004;
        const ComparisonResult r =
            CompareWithReference(RenderPageGdiplus(doc.get(), 1, 72), theirs, t, std::string("gdiplus-") + c.name);
        EXPECT_TRUE(r.ok) << c.name << ": " << r.message;
    }
}

namespace {

const char *const kBlendModes[16] = {"Normal",     "Multiply",   "Screen",    "Overlay",   "Darken",     "Lighten",
                                     "ColorDodge", "ColorBurn",  "HardLight", "SoftLight", "Difference", "Exclusion",
                                     "Hue",        "Saturation", "Color",     "Luminosity"};

// The page drawn onto a lent target in mode (white paper under it).
RgbImage RenderOnLentTarget(EngineDocument *doc, GdiplsTargetMode mode) {
    GdiplsBitmap target(200, 200, GdiplsBitmap::kindARGB);
    std::unique_ptr<plat::Graphics> graphics = plat::Graphics::FromImage(target.getImage());
    graphics->Clear(0xFFFFFFFF);
    const uint8_t white[4] = {255, 255, 255, 0};
    GdiplsOutputDev dev(white);
    dev.startDocument(doc->getXRef(), nullptr);
    dev.setTarget(graphics.get(), mode);
    doc->getCatalog()->getPage(1)->display(&dev, 0, 0, false, 1, 1, 0, nullptr, nullptr, 72, 72);
    graphics.reset();
    return ToRgbImage(target);
}

}  // namespace

// A group bitmap covers the group's box on the canvas with a pixel's
// margin; a box wholly off the canvas still gets a 3 x 3 bitmap, which
// composites nothing visible.
TEST(GdiplsOutputDevGroup, GroupBitmapsCoverTheirBoxOnTheCanvas) {
    const struct {
        double box[4];
        int width, height;
    } cases[] = {
        {{10, 5, 30, 15}, 23, 13},
        {{100, 100, 200, 200}, 3, 3},
        {{-50, -50, 100, 100}, 42, 22},
    };
    for (const auto &c : cases) {
        const double page[4] = {0, 0, 40, 20};
        GfxDrawState state(page, 0, true, nullptr, 72, 72);
        state.setFillColorSpace(GfxColorSpace::getDeviceSpace(nullptr, csDeviceRGB));
        state.setStrokeColorSpace(GfxColorSpace::getDeviceSpace(nullptr, csDeviceRGB));
        const uint8_t white[4] = {255, 255, 255, 0};
        GdiplsOutputDev dev(white);
        dev.beginPage(1, &state);
        dev.beginGroup(&state, c.box, nullptr, true, false, false);
        EXPECT_EQ(dev.getCanvas()->getWidth(), c.width) << c.box[0];
        EXPECT_EQ(dev.getCanvas()->getHeight(), c.height) << c.box[0];
        const uint8_t red[4] = {255, 0, 0, 0};
        dev.getCanvas()->clear(red, 255);
        dev.endGroup(&state);
        dev.compositeGroup(&state, c.box);
        EXPECT_EQ(dev.getCanvas()->getWidth(), 40);
        plat::ARGB inside = 0;
        dev.getCanvas()->getBitmap()->getImage()->GetPixel(20, 10, &inside);
        EXPECT_EQ(inside, c.width == 3 ? 0xFFFFFFFFu : 0xFFFF0000u) << c.box[0];
    }
}

// Every blend mode composites a group (half of them at opacity 0.7) over
// a backdrop of four colours, and a tiling pattern's cells are blended
// one by one: against the reference on an own bitmap, and alike on a lent
// target whose pixels are read back.
TEST(GdiplsOutputDevGroupReference, BlendModesMatchReference) {
    REQUIRE_TOOL("mutool");
    std::string content = "0 0.6 0 rg 0 0 100 200 re f 1 1 0 rg 100 0 100 200 re f "
                          "0.2 0.3 0.9 rg 0 80 200 40 re f 0.9 0.9 0.9 rg 0 160 200 40 re f ";
    std::string states;
    std::vector<std::string> objects = {
        "stream:/Type /XObject /Subtype /Form /BBox [0 0 40 40] /Group << /S /Transparency /I true >>\n"
        "0.8 0.2 0.5 rg 0 0 30 40 re f 0.1 0.7 0.9 rg 10 20 30 20 re f 1 1 1 rg 0 0 10 10 re f",
        "stream:/PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 20 20] /XStep 20 /YStep 20 "
        "/Resources << >>\n0.8 0.3 0.1 rg 0 0 14 14 re f"};
    for (int i = 0; i < 16; ++i) {
        const std::string n = std::to_string(i);
        states += "/B" + n + " " + std::to_string(7 + i) + " 0 R ";
        objects.push_back(std::string("<< /BM /") + kBlendModes[i] + (i % 2 ? " /ca 0.7" : "") + " >>");
        content += "q /B" + n + " gs 1 0 0 1 " + std::to_string(8 + (i % 4) * 48) + " " +
                   std::to_string(8 + (i / 4) * 48) + " cm /F Do Q ";
    }
    content += "q /B1 gs /Pattern cs /P scn 0 60 200 30 re f Q";
    const std::string bytes = PageDocument(
        content, 200, 200, "/XObject << /F 5 0 R >> /Pattern << /P 6 0 R >> /ExtGState << " + states + ">>", objects);
    TempDir dir;
    auto doc = OpenPdfFile(dir, bytes, "page.pdf");
    ASSERT_TRUE(doc->isOk());
    const RgbImage own = RenderPageGdiplus(doc.get(), 1, 72);
    const RgbImage lent = RenderOnLentTarget(doc.get(), GdiplsTargetMode::Screen);
    const ImageDifference same = CompareImages(own, lent, 2);
    EXPECT_TRUE(same.sameSize);
    EXPECT_LE(same.max, 2);
    const std::string path = dir.writeFile("blend.pdf", bytes);
    for (int dpi : {72, 150}) {
        RgbImage theirs;
        std::string error;
        ASSERT_TRUE(MutoolRenderRgb(path, 1, dpi, &theirs, &error)) << error;
        ImageTolerance t;
        t.meanLimit = 0.75;
        t.channelLimit = 128;
        t.outlierShare = 0.004;
        const ComparisonResult r = CompareWithReference(RenderPageGdiplus(doc.get(), 1, dpi), theirs, t,
                                                        "gdiplus-blend-groups-" + std::to_string(dpi));
        EXPECT_TRUE(r.ok) << dpi << ": " << r.message;
    }
}

// A printer's graphics cannot be read back: a Multiply group is drawn at
// 0.6 of its opacity, its near-white pixels left out.
TEST(GdiplsOutputDevGroup, BlendOnAnUnreadableTargetIsApproximated) {
    const std::string bytes = PageDocument(
        "0 0.6 0 rg 0 0 200 200 re f /M gs /F Do", 200, 200, "/XObject << /F 5 0 R >> /ExtGState << /M 6 0 R >>",
        {"stream:/Type /XObject /Subtype /Form /BBox [0 0 200 200] /Group << /S /Transparency >>\n"
         "1 0 0 rg 20 20 60 60 re f 0.97 g 120 20 60 60 re f",
         "<< /BM /Multiply >>"});
    auto doc = OpenPdfBytes(bytes);
    ASSERT_TRUE(doc->isOk());
    const RgbImage printed = RenderOnLentTarget(doc.get(), GdiplsTargetMode::PrinterDirect);
    ASSERT_EQ(printed.width, 200);
    const uint8_t *red = printed.at(50, 150), *white = printed.at(150, 150);
    EXPECT_NEAR(red[0], 153, 2);
    EXPECT_NEAR(red[1], 61, 2);
    EXPECT_EQ(red[2], 0);
    EXPECT_EQ(white[0], 0);
    EXPECT_EQ(white[1], 153);
    EXPECT_EQ(white[2], 0);
}

// On printers a shading under transparency is not subdivided: modes 3 and
// 4 record its clip bounds for the caller, mode 1 leaves it out; a tiling
// pattern in mode 3 is recorded the same way.
TEST(GdiplsOutputDevGroup, PrintersRecordTransparentShadingsAndPatterns) {
    const std::string shading = "<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 200 0] /Function << "
                                "/FunctionType 2 /Domain [0 1] /C0 [1 0 0] /C1 [0 0 1] /N 1 >> >>";
    const std::string pattern = "stream:/PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 10 10] /XStep 10 "
                                "/YStep 10 /Resources << >>\n1 0 0 rg 0 0 5 5 re f";
    const struct {
        const char *content;
        GdiplsTargetMode mode;
        size_t recorded;
    } cases[] = {
        {"20 10 100 50 re W n /A gs /S sh", GdiplsTargetMode::OtherPrinter, 1},
        {"20 10 100 50 re W n /A gs /S sh", GdiplsTargetMode::PostScriptPrinter, 1},
        {"20 10 100 50 re W n /A gs /S sh", GdiplsTargetMode::PrinterDirect, 0},
        {"/Pattern cs /P scn 20 10 100 50 re f", GdiplsTargetMode::PostScriptPrinter, 1},
    };
    TempDir dir;
    for (const auto &c : cases) {
        const std::string bytes = PageDocument(
            c.content, 200, 100, "/ExtGState << /A 5 0 R >> /Shading << /S 6 0 R >> /Pattern << /P 7 0 R >>",
            {"<< /ca 0.5 >>", shading, pattern});
        auto doc = OpenPdfFile(dir, bytes, "page.pdf");
        ASSERT_TRUE(doc->isOk());
        auto target = plat::Bitmap::Create(200, 100, plat::PixelFormat32bppARGB);
        auto graphics = plat::Graphics::FromImage(target.get());
        std::vector<std::string> log;
        graphics->SetCallLog(&log);
        const uint8_t white[4] = {255, 255, 255, 0};
        GdiplsOutputDev dev(white);
        dev.startDocument(doc->getXRef(), nullptr);
        dev.setTarget(graphics.get(), c.mode);
        // Only the region-list modes get a list.
        GdiplsRegionList regions;
        if (RecordsRegions(c.mode)) dev.setRegionList(&regions);
        doc->getCatalog()->getPage(1)->display(&dev, 0, 0, false, 1, 1, 0, nullptr, nullptr, 72, 72);
        EXPECT_EQ(regions.size(), c.recorded) << c.content << " in mode " << static_cast<int>(c.mode);
        for (const std::string &line : log) EXPECT_NE(line.rfind("FillPath", 0), 0u) << c.content << ": " << line;
        dev.setRegionList(nullptr);
    }
}
