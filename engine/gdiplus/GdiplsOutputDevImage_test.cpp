// Images on the GDI+ device: the image pages against the reference
// renderer, the image cache across renders, and the image parallelogram.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "content/GfxDrawState.h"
#include "gdiplus/GdiplsMaskRaster.h"
#include "gdiplus/GdiplsOutputDev.h"
#include "support/MutoolRender.h"
#include "support/Require.h"
#include "support/engine/DocumentTestUtil.h"
#include "support/engine/GdiplsPageRender.h"
#include "support/engine/ImageFixtures.h"
#include "support/engine/PageRender.h"
#include "support/engine/ReferencePages.h"

using namespace tavro;
using namespace tavro::test;

namespace {

const uint8_t kWhitePaper[4] = {255, 255, 255, 0};
constexpr double kReductionMeanSlack = 4;
constexpr double kReductionOutliers = 0.10;

}  // namespace

// Images are sampled by the drawing layer's filter (the reference's
// differs), so the limits are the raster device's plus one.
TEST(GdiplsOutputDevImageReference, InlineImagePagesMatchReference) {
    REQUIRE_TOOL("mutool");
    ImageTolerance t = ImageToleranceForPages();
    t.meanLimit += 1;
    ExpectPagesMatchReference(
        InlineImagePages(), {72, 150}, [](EngineDocument *doc, int dpi) { return RenderPageGdiplus(doc, 1, dpi); }, t,
        "gdiplus-image-");
}

// Every image XObject page, drawn twice by one device: the second time
// comes from the cache and converts nothing again. Reduced images go
// through the drawing layer's filter, which spreads sample edges wider
// than the reference's: mean limits 4 above the raster device's, a tenth
// of the pixels apart. Left out: the two bilevel pages of single-pixel
// detail, which the device places at whole pixels (images go into integer
// parallelograms) and the reference at a third of a pixel, blurring every
// dot (mean 34); they are compared on whole pixels in
// GdiplsOutputDevImageDraw.BilevelImagesOnWholePixelsMatchReference.
TEST(GdiplsOutputDevImageReference, ImageXObjectPagesMatchReference) {
    REQUIRE_TOOL("mutool", "opj_compress", "tiffcp");
    TempDir dir;
    const std::set<std::string> placedOffPixels = {"jbig2", "ccitt-g4"};
    for (const XObjectCase &c : XObjectCases(dir)) {
        if (placedOffPixels.count(c.name)) continue;
        const std::string bytes = XObjectPage(c.content, c.streams, c.resources);
        const std::string path = dir.writeFile(c.name + ".pdf", bytes);
        auto doc = OpenPdfBytes(bytes);
        ASSERT_TRUE(doc->isOk()) << c.name;
        GdiplsOutputDev dev(kWhitePaper);
        dev.startDocument(doc->getXRef(), nullptr);
        std::vector<int> dpis = c.dpis;
        dpis.push_back(c.dpis.front());
        std::vector<plat::Bitmap *> kept;
        for (size_t i = 0; i < dpis.size(); ++i) {
            const int dpi = dpis[i];
            RgbImage theirs;
            std::string error;
            ASSERT_TRUE(MutoolRenderRgb(path, 1, dpi, &theirs, &error)) << error;
            const RgbImage ours = DrawPage(doc.get(), 1, &dev, dpi);
            ImageTolerance t = ImageToleranceForPages();
            t.meanLimit = c.meanLimit + kReductionMeanSlack;
            t.outlierShare = kReductionOutliers;
            const ComparisonResult r =
                CompareWithReference(ours, theirs, t, "gdiplus-xobject-" + c.name + "-" + std::to_string(dpi));
            EXPECT_TRUE(r.ok) << c.name << " at " << dpi << ": " << r.message;
            std::vector<plat::Bitmap *> now;
            for (const char *name : {"img-5", "imgm-5X"})
                if (plat::Bitmap *b = dev.getImageCache()->find(name)) now.push_back(b);
            if (i > 0) {
                EXPECT_EQ(now, kept) << c.name << ": converted again";
            }
            kept = now;
        }
    }
}

// The cache keeps the 20 most recently used bitmaps and hands back those
// too large to keep.
TEST(GdiplsOutputDevImage, CacheKeepsTheLatestTwenty) {
    GdiplsImageCache cache;
    for (int i = 0; i < GdiplsImageCache::kCapacity + 2; ++i) {
        EXPECT_FALSE(cache.add("img-" + std::to_string(i), CreateGdipBitmap(4, 4, plat::PixelFormat32bppARGB)));
        if (i == GdiplsImageCache::kCapacity - 1) {
            ASSERT_TRUE(cache.find("img-0"));  // used again: kept
        }
    }
    EXPECT_EQ(cache.getCount(), GdiplsImageCache::kCapacity);
    EXPECT_TRUE(cache.find("img-0"));
    EXPECT_FALSE(cache.find("img-1"));
    EXPECT_FALSE(cache.find("img-2"));
    EXPECT_TRUE(cache.find("img-21"));
    EXPECT_TRUE(cache.add("big", CreateGdipBitmap(2048, 1025, plat::PixelFormat32bppARGB)));
    EXPECT_FALSE(cache.find("big"));
}

// Integer corners of upright, mirrored, rotated and degenerate matrices.
TEST(GdiplsOutputDevImage, ImageParallelogramCorners) {
    GdiplsCanvas canvas(100, 100, 2, nullptr, false, GdiplsTargetMode::Screen);
    const struct {
        double m[6];
        bool visible;
        plat::Point p[3];
    } cases[] = {
        {{40, 0, 0, 30, 10.4, 20.6}, true, {{10, 21}, {50, 21}, {10, 51}}},
        {{-40, 0, 0, -30, 60, 70}, true, {{60, 70}, {20, 70}, {60, 40}}},
        {{0, 40, -30, 0, 50, 10}, true, {{50, 10}, {50, 50}, {20, 10}}},
        {{1e-4, 0, 0, 1e-4, 5, 5}, false, {}},
        {{40, 0, 0, 30, 500, 500}, false, {}},
    };
    for (const auto &c : cases) {
        plat::Point p[3];
        plat::Rect clipped;
        EXPECT_EQ(canvas.imageParallelogram(c.m, p, &clipped), c.visible) << c.m[0] << " " << c.m[4];
        if (!c.visible) continue;
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(p[i].X, c.p[i].X) << i;
            EXPECT_EQ(p[i].Y, c.p[i].Y) << i;
        }
    }
}

// The software mask route: the inline mask pages match the reference as
// the drawing layer's route does, and the mapping helper's ends.
TEST(GdiplsOutputDevImageReference, SoftwareMasksMatchReference) {
    REQUIRE_TOOL("mutool");
    EXPECT_EQ(tavro::NearestIndexMap(4, 2), (std::vector<int>{0, 1, 1, 1}));
    EXPECT_EQ(tavro::NearestIndexMap(3, 10), (std::vector<int>{0, 3, 9}));
    TempDir dir;
    for (const PageCase &c : InlineImageCases()) {
        if (std::string(c.name).rfind("mask", 0) != 0) continue;
        const std::string bytes = PageDocument(c.content, 200, 200);
        const std::string path = dir.writeFile(std::string(c.name) + ".pdf", bytes);
        auto doc = OpenPdfFile(dir, bytes, "page.pdf");
        GdiplsOutputDev dev(kWhitePaper);
        dev.setSoftwareMasks(true);
        dev.startDocument(doc->getXRef(), nullptr);
        RgbImage theirs;
        std::string error;
        ASSERT_TRUE(MutoolRenderRgb(path, 1, 72, &theirs, &error)) << error;
        const RgbImage ours = DrawPage(doc.get(), 1, &dev, 72);
        ImageTolerance t = ImageToleranceForPages();
        t.meanLimit += kReductionMeanSlack;
        const ComparisonResult r = CompareWithReference(ours, theirs, t, std::string("gdiplus-swmask-") + c.name);
        EXPECT_TRUE(r.ok) << c.name << ": " << r.message;
        // The softened edges show that the route was taken.
        EXPECT_NE(ours.pixels, RenderPageGdiplus(doc.get(), 1, 72).pixels) << c.name;
    }
}
