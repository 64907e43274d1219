#include "content/GfxResourceScope.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "content/GfxColorSpace.h"
#include "content/GfxExtGState.h"
#include "content/GfxPattern.h"
#include "content/GfxShading.h"
#include "content/GfxXObject.h"
#include "core/DynString.h"
#include "core/StrHash.h"
#include "document/DocPage.h"
#include "document/EngineDocument.h"
#include "document/OptContentConfig.h"
#include "support/Corpus.h"
#include "support/Require.h"
#include "support/engine/DocumentTestUtil.h"
#include "support/engine/EngineMessages.h"
#include "support/engine/ResourceTestDoc.h"

using namespace tavro::test;
using tavro::ResourceScopePtr;

TEST(GfxResourceScope, PreParsesEveryTable) {
    PdfBuilder b;
    b.addObject("<< /Type /Catalog /Pages 2 0 R /OCProperties << /OCGs [4 0 R] /D << >> >> >>");
    b.addObject("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    b.addObject("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 10 10] /Resources 5 0 R >>");
    b.addObject("<< /Type /OCG /Name (L) >>");
    b.addObject("<< /XObject << /Im 6 0 R /Bad 7 0 R /None 4 0 R >> /ColorSpace << /CS0 [/CalRGB << >>] "
                "/DeviceRGB /DeviceGray /Bad /Foo >> /Pattern << /P 8 0 R >> /Shading << /Sh 9 0 R >> "
                "/ExtGState << /GS << /LW 3 >> >> /Properties << /MC0 4 0 R /MC1 << /Type /Foo >> >> "
                "/Font << >> >>");                                                                       // 5
    b.addStream("/Subtype /Image /Width 1 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 8", "x");  // 6
    b.addStream("/Subtype /Image /Width 0 /Height 1", "x");                                              // 7
    b.addObject("<< /PatternType 2 /Shading 9 0 R >>");                                                  // 8
    b.addObject("<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 1 0] /Function /Identity >>");    // 9
    b.setTrailer("Root", "1 0 R");
    auto doc = OpenPdfBytes(b.build());
    ASSERT_TRUE(doc->isOk());
    const PDFValue *res = doc->getPage(1)->getResourceDict();
    ASSERT_NE(res, nullptr);
    const ObjRef page{3, 0};
    EngineMessages log;
    ResourceScopePtr scope(new GfxResourceScope(doc->getXRef(), res->getDict(), &page, nullptr));
    EXPECT_EQ(scope->getOwner(), page);

    ASSERT_NE(scope->findXObject("Im"), nullptr);
    EXPECT_EQ(scope->findXObject("Im")->getKind(), xobjImage);
    // An unusable image stays as its placeholder; a value that is no
    // stream is left out.
    ASSERT_NE(scope->findXObject("Bad"), nullptr);
    EXPECT_EQ(scope->findXObject("Bad")->getKind(), xobjPlaceholder);
    EXPECT_EQ(scope->findXObject("None"), nullptr);

    tavro::ColorSpacePtr cs = scope->lookupColorSpace("CS0");
    ASSERT_NE(cs, nullptr);
    EXPECT_EQ(cs->getKind(), csCalRGB);
    // A device name is never taken from the resources.
    EXPECT_NE(scope->findColorSpace("DeviceRGB"), nullptr);
    EXPECT_EQ(scope->lookupColorSpace("DeviceRGB"), nullptr);
    EXPECT_EQ(scope->lookupColorSpace("Bad"), nullptr);

    ASSERT_NE(scope->findPattern("P"), nullptr);
    EXPECT_EQ(static_cast<GfxShadingPattern *>(scope->findPattern("P"))->getShading(), scope->findShading("Sh"));
    ASSERT_NE(scope->findExtGState("GS"), nullptr);
    EXPECT_EQ(scope->findExtGState("GS")->getLineWidth(), 3);
    ASSERT_NE(scope->findProperties("MC0"), nullptr);
    EXPECT_EQ(scope->findProperties("MC1"), nullptr);
    EXPECT_EQ(scope->findXObject("Nope"), nullptr);
    EXPECT_TRUE(log.has("Bad color space 'Foo'"));

    // Without a dictionary every table is absent.
    ResourceScopePtr empty(new GfxResourceScope(doc->getXRef(), nullptr, nullptr, nullptr));
    EXPECT_FALSE(empty->hasOwner());
    EXPECT_EQ(empty->findXObject("Im"), nullptr);
    EXPECT_EQ(empty->lookupColorSpace("CS0"), nullptr);
}

// Every page of the real files: its resources pre-parse without a crash,
// and the images and forms they name are usable.
TEST(GfxResourceScopeCorpus, CorpusPagesPreParse) {
    REQUIRE_CORPUS();
    const std::vector<std::string> files = tavro::test::CorpusPdfFiles();
    int pages = 0, xobjects = 0, placeholders = 0;
    std::string unusable;
    for (const std::string &path : files) {
        EngineMessages quiet;
        EngineDocument doc(DynString::fromCStr(path.c_str()), nullptr, nullptr, nullptr);
        if (!doc.isOk()) {
            EXPECT_FALSE(tavro::test::CorpusFileShouldOpen(path)) << path << " does not open";
            continue;
        }
        for (int p = 1; p <= doc.getPageCount() && p <= 50; ++p) {
            const PDFValue *res = doc.getPage(p)->getResourceDict();
            if (!res) continue;
            ++pages;
            ResourceScopePtr scope(new GfxResourceScope(doc.getXRef(), res->getDict(), nullptr, nullptr));
            tavro::ScopedValue xobj;
            res->dictGetResolved("XObject", &xobj);
            if (!xobj->isDict()) continue;
            for (int i = 0; i < xobj->getDict()->getLength(); ++i) {
                GfxXObject *x = scope->findXObject(xobj->getDict()->getKey(i));
                if (!x) continue;
                ++xobjects;
                if (x->getKind() == xobjPlaceholder) {
                    ++placeholders;
                    unusable +=
                        std::filesystem::path(path).filename().string() + " " + xobj->getDict()->getKey(i) + "; ";
                }
            }
        }
    }
    EXPECT_GT(pages, 0);
    EXPECT_GT(xobjects, 0);
    EXPECT_EQ(placeholders, 0) << unusable;
}

// Render threads build and drop scopes under the document's lock (the
// document's dictionaries are not shared across threads otherwise) and use
// the parsed objects without it, all at once.
TEST(GfxResourceScope, ScopesOfOneDocumentOnSeveralThreads) {
    PdfBuilder b;
    b.addObject("<< /Type /Catalog /Pages 2 0 R /OCProperties << /OCGs [4 0 R] /D << >> >> >>");
    b.addObject("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    b.addObject("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 10 10] /Resources 5 0 R >>");
    b.addObject("<< /Type /OCG /Name (L) >>");
    b.addObject("<< /XObject << /Im 6 0 R /Fm 7 0 R >> /ColorSpace << /CS 8 0 R >> /Shading << /Sh 9 0 R >> "
                "/ExtGState << /GS 10 0 R >> /Properties << /MC 4 0 R >> >>");                               // 5
    b.addStream("/Subtype /Image /Width 1 /Height 1 /ColorSpace 8 0 R /BitsPerComponent 8 /OC 4 0 R", "x");  // 6
    b.addStream("/Subtype /Form /BBox [0 0 1 1] /Resources 5 0 R", "");                                      // 7
    b.addObject("[/Separation /Spot /DeviceRGB 11 0 R]");                                                    // 8
    b.addObject("<< /ShadingType 2 /ColorSpace 8 0 R /Coords [0 0 1 0] /Function /Identity >>");             // 9
    b.addObject("<< /SMask << /S /Luminosity /G 7 0 R >> /CA 0.5 >>");                                       // 10
    // A sampled tint transform: its evaluation cache is shared by the threads.
    b.addStream("/FunctionType 0 /Domain [0 1] /Range [0 1 0 1 0 1] /Size [2] /BitsPerSample 8",
                std::string("\xff\xff\xff\xff\x00\x00", 6));  // 11
    b.setTrailer("Root", "1 0 R");
    auto doc = OpenPdfBytes(b.build());
    ASSERT_TRUE(doc->isOk());
    const PDFValue *res = doc->getPage(1)->getResourceDict();
    ASSERT_NE(res, nullptr);
    EngineMessages quiet;
    std::atomic<int> failures{0};
    std::atomic<bool> stop{false};
    OptContentGroup *layer = doc->getOptContentConfig()->findGroup(4, 0);
    std::thread toggler([&] {
        for (int i = 0; !stop; ++i) layer->setState(i % 2 == 0);
    });
    std::mutex documentLock;
    std::vector<std::thread> threads;
    for (int t = 0; t < 6; ++t) {
        threads.emplace_back([&] {
            for (int round = 0; round < 20; ++round) {
                std::unique_lock<std::mutex> hold(documentLock);
                ResourceScopePtr scope(new GfxResourceScope(doc->getXRef(), res->getDict(), nullptr, nullptr));
                hold.unlock();
                GfxXObject *im = scope->findXObject("Im");
                GfxColorSpace *cs = scope->findColorSpace("CS");
                if (!im || im->getKind() != xobjImage || !cs || !scope->findShading("Sh") ||
                    !scope->findExtGState("GS") || !scope->findProperties("MC")) {
                    ++failures;
                } else {
                    ColorValue c = {};
                    c.c[0] = kColorCompOne;
                    RGBValue rgb;
                    cs->toRGB(&c, &rgb);
                    if (rgb.r != kColorCompOne) ++failures;
                    scope->findProperties("MC")->isVisible();
                }
                hold.lock();
                scope.reset();
            }
        });
    }
    for (std::thread &t : threads) t.join();
    stop = true;
    toggler.join();
    EXPECT_EQ(failures, 0);
    // The caches hold one entry per object.
    EXPECT_EQ(GfxXObject::cacheOf(doc->getXRef())->getCount(), 2);
    EXPECT_EQ(GfxExtGState::cacheOf(doc->getXRef())->getCount(), 1);
}
