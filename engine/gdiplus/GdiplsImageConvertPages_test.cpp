// The image converters behind whole pages of the GDI+ device: image pages
// converted once per device, an image past one bitmap's limit drawn from
// its tiles, and the image pages of real files, against the reference
// renderer.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/DynString.h"
#include "document/EngineDocument.h"
#include "gdiplus/GdiplsOutputDev.h"
#include "support/Corpus.h"
#include "support/Deflate.h"
#include "support/MutoolRender.h"
#include "support/Require.h"
#include "support/engine/DocumentTestUtil.h"
#include "support/engine/EngineMessages.h"
#include "support/engine/GdiplsPageRender.h"
#include "support/engine/ImageFixtures.h"

using namespace tavro;
using namespace tavro::test;

namespace {

const uint8_t kWhitePaper[4] = {255, 255, 255, 0};

RgbImage Draw(EngineDocument *doc, GdiplsOutputDev *dev, int dpi) {
    doc->getCatalog()->getPage(1)->display(dev, 0, 0, false, 1, 1, 0, nullptr, nullptr, dpi, dpi);
    std::unique_ptr<GdiplsBitmap> bitmap = dev->takeBitmap();
    return bitmap ? ToRgbImage(*bitmap) : RgbImage();
}

}  // namespace

// Every image XObject page, drawn again by the same device (another
// resolution, then the first), converts nothing the second and third time.
TEST(GdiplsImageConvertPagesReference, ImagePagesConvertOnce) {
    REQUIRE_TOOL("opj_compress", "tiffcp");
    TempDir dir;
    int converted = 0;
    for (const XObjectCase &c : XObjectCases(dir)) {
        auto doc = OpenPdfBytes(XObjectPage(c.content, c.streams, c.resources));
        ASSERT_TRUE(doc->isOk()) << c.name;
        GdiplsOutputDev dev(kWhitePaper);
        dev.startDocument(doc->getXRef(), nullptr);
        Draw(doc.get(), &dev, 72);
        const int first = dev.getImageCache()->getConversionCount();
        converted += first > 0;
        Draw(doc.get(), &dev, 150);
        Draw(doc.get(), &dev, 72);
        EXPECT_EQ(dev.getImageCache()->getConversionCount(), first) << c.name;
    }
    EXPECT_GT(converted, 0);
}

// A device bound to another document forgets the images of the first:
// object 5 there is another image.
TEST(GdiplsImageConvertPages, AnotherDocumentHasOtherImages) {
    auto page = [](const char *colour) {
        return XObjectPage(
            "q 160 0 0 160 20 20 cm /Im5 Do Q",
            {{5, ImageDict(2, 2, "/BitsPerComponent 8 /ColorSpace /DeviceRGB") + "\n" + std::string(4, colour[0]) +
                     std::string(4, colour[1]) + std::string(4, colour[2])}});
    };
    auto red = OpenPdfBytes(page("\xFF\x00\x00")), blue = OpenPdfBytes(page("\x00\x00\xFF"));
    GdiplsOutputDev dev(kWhitePaper);
    dev.startDocument(red->getXRef(), nullptr);
    const RgbImage first = Draw(red.get(), &dev, 72);
    dev.startDocument(blue->getXRef(), nullptr);
    const RgbImage second = Draw(blue.get(), &dev, 72);
    ASSERT_FALSE(first.pixels.empty());
    ASSERT_FALSE(second.pixels.empty());
    const size_t centre = (size_t(100) * first.width + 100) * 3;
    EXPECT_NE(first.pixels[centre], second.pixels[centre]);
}

// 2400 x 2400 RGB samples (17 MB) become 2 x 2 tiles, drawn in their
// places.
TEST(GdiplsImageConvertPagesReference, TiledImageMatchesReference) {
    REQUIRE_TOOL("mutool");
    constexpr int kSide = 2400;
    const std::vector<unsigned char> pic = Picture(kSide, kSide, 3);
    const std::string data = Deflate(std::string(pic.begin(), pic.end()));
    const std::string bytes =
        XObjectPage("q 160 0 0 160 20 20 cm /Im5 Do Q",
                    {{5, ImageDict(kSide, kSide, "/BitsPerComponent 8 /ColorSpace /DeviceRGB /Filter /FlateDecode") +
                             "\n" + data}});
    TempDir dir;
    const std::string path = dir.writeFile("tiled.pdf", bytes);
    auto doc = OpenPdfBytes(bytes);
    ASSERT_TRUE(doc->isOk());
    GdiplsOutputDev dev(kWhitePaper);
    dev.startDocument(doc->getXRef(), nullptr);
    const RgbImage ours = Draw(doc.get(), &dev, 72);
    {
        GdiplsImageCache *cache = dev.getImageCache();
        std::lock_guard<std::recursive_mutex> hold(cache->getLock());
        GdiplsImageCacheEntry *e = cache->lookup(cache->findImage(5));
        ASSERT_TRUE(e) << "converted by the cache";
        EXPECT_EQ(e->tileRows, 2);
        EXPECT_EQ(e->tileColumns, 2);
    }
    RgbImage theirs;
    std::string error;
    ASSERT_TRUE(MutoolRenderRgb(path, 1, 72, &theirs, &error)) << error;
    ImageTolerance t = ImageToleranceForPages();
    t.meanLimit = 6;
    t.outlierShare = 0.1;
    const ComparisonResult r = CompareWithReference(ours, theirs, t, "gdiplus-tiled-image");
    EXPECT_TRUE(r.ok) << r.message;
}

// The image pages of real files, twice through one device: within the
// reference's tolerance, and nothing converted the second time.
TEST(GdiplsImageConvertPagesCorpusReference, CorpusImagePagesMatchReference) {
    REQUIRE_TOOL("mutool");
    REQUIRE_CORPUS();
    const std::string corpus = CorpusFolder();
    // As for the raster device, plus the drawing layer's own reduction
    // filter.
    constexpr double kFilterSlack = 2;
    int converted = 0;
    for (const CorpusImagePage &f : CorpusImagePages()) {
        const std::string path = corpus + "/" + f.file;
        EngineMessages quiet;
        EngineDocument doc(DynString::fromCStr(path.c_str()), nullptr, nullptr, nullptr);
        if (!doc.isOk()) {
            ADD_FAILURE() << path << " does not open";
            continue;
        }
        RgbImage theirs;
        std::string error;
        ASSERT_TRUE(MutoolRenderRgb(path, 1, 72, &theirs, &error)) << error;
        GdiplsOutputDev dev(kWhitePaper);
        dev.startDocument(doc.getXRef(), nullptr);
        int first = 0;
        for (int pass = 0; pass < 2; ++pass) {
            const RgbImage ours = Draw(&doc, &dev, 72);
            ImageTolerance t = ImageToleranceForPages();
            t.meanLimit = f.meanLimit + kFilterSlack;
            t.outlierShare = 0.06;
            std::string name = f.file;
            name = "gdiplus-corpus-" + name.substr(name.find('/') + 1);
            const ComparisonResult r = CompareWithReference(ours, theirs, t, name);
            EXPECT_TRUE(r.ok) << f.file << " pass " << pass << ": " << r.message;
            if (pass == 0) first = dev.getImageCache()->getConversionCount();
        }
        EXPECT_EQ(dev.getImageCache()->getConversionCount(), first) << f.file;
        converted += first > 0;
    }
    EXPECT_GT(converted, 0);
}
