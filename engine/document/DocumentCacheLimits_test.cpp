// The document's caches stay under their byte limits however many pages
// are drawn, and what a drawn page parsed is let go once it leaves them: a
// long document whose every page brings its own resources, each page drawn
// once, as a long scroll draws them.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "content/Function.h"
#include "content/GfxColorSpace.h"
#include "content/GfxExtGState.h"
#include "content/GfxOpList.h"
#include "content/GfxPattern.h"
#include "content/GfxResourceScope.h"
#include "content/GfxShading.h"
#include "content/GfxXObject.h"
#include "core/XRefTable.h"
#include "document/DocCatalog.h"
#include "document/DocPage.h"
#include "document/EngineDocument.h"
#include "raster/RasterOutputDev.h"
#include "support/PdfBuilder.h"
#include "support/engine/DocumentTestUtil.h"

namespace {

using tavro::test::PdfBuilder;

// More pages than any limited cache holds of one page's resources (the
// function cache fills first by count, the XObject cache last).
constexpr int kPages = 560;
// Matrices per page: 560 pages record more than the operator-list limit.
constexpr int kMatricesPerPage = 400;
constexpr double kDpi = 4;
// The operator-list mode of the viewer's screen renders: record and cache.
constexpr int kRecordLists = 1;

struct PageObjects {
    int function = 0;
};

// Each page has its own function, shading, shading pattern, colour space,
// graphics state and form, and a content of many operators.
std::string ResourcefulPages(int pageCount, PageObjects *first) {
    PdfBuilder b;
    auto ref = [](int n) { return std::to_string(n) + " 0 R"; };
    std::string matrices;
    for (int i = 0; i < kMatricesPerPage; ++i) matrices += "1 0 0 1 0 0 cm\n";
    const int pages = b.addObject("");
    std::string kids;
    for (int n = 1; n <= pageCount; ++n) {
        const std::string shade = "0." + std::to_string(n % 10);
        const int function =
            b.addObject("<< /FunctionType 2 /Domain [0 1] /C0 [1 " + shade + " 0] /C1 [0 0 1] /N 1 >>");
        if (n == 1) first->function = function;
        const int shading = b.addObject("<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 100 0] /Function " +
                                        ref(function) + " >>");
        const int pattern = b.addObject("<< /PatternType 2 /Shading " + ref(shading) + " >>");
        const int space = b.addObject("[/CalRGB << /WhitePoint [0.9505 1 1.089] /Gamma [" + shade + "1 1 1] >>]");
        const int state = b.addObject("<< /Type /ExtGState /ca 0." + std::to_string(1 + n % 9) + " >>");
        const int form = b.addStream("/Type /XObject /Subtype /Form /BBox [0 0 100 100]", "0 0 50 50 re f");
        const std::string content = "q " + matrices + "/GS gs /CS cs 0.5 0.5 0.5 sc 0 0 20 20 re f /Fm Do " +
                                    "/Pattern cs /P scn 20 20 20 20 re f /Sh sh Q";
        const int stream = b.addStream("", content, true);
        kids += ref(b.addObject("<< /Type /Page /Parent " + ref(pages) +
                                " /MediaBox [0 0 100 100] /Resources << /Shading << /Sh " + ref(shading) +
                                " >> /Pattern << /P " + ref(pattern) + " >> /ColorSpace << /CS " + ref(space) +
                                " >> /ExtGState << /GS " + ref(state) + " >> /XObject << /Fm " + ref(form) +
                                " >> >> /Contents " + ref(stream) + " >>")) +
                " ";
    }
    b.addObjectAt(pages, 0, "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pageCount) + " >>");
    const int cat = b.addObject("<< /Type /Catalog /Pages " + ref(pages) + " >>");
    b.setTrailer("Root", ref(cat));
    return b.build();
}

struct CacheFigures {
    const char *name;
    int32_t limit;
    int64_t total;
    int count;
};

template <class T>
CacheFigures FiguresOf(const char *name, RefKeyedCache<T> *cache) {
    if (!cache) return {name, 0, 0, 0};
    return {name, cache->getByteLimit(), cache->getByteTotal(), cache->getCount()};
}

TEST(DocumentCacheLimits, EveryCacheStaysUnderItsLimitAndLetsDrawnPagesGo) {
    PageObjects first;
    std::unique_ptr<EngineDocument> doc = tavro::test::OpenPdfBytes(ResourcefulPages(kPages, &first));
    ASSERT_TRUE(doc && doc->isOk());
    XRefTable *xref = doc->getXRef();
    PDFValue functionRef;
    functionRef.initRef(first.function, 0);
    tavro::FunctionPtr firstFunction;

    const uint8_t white[3] = {255, 255, 255};
    RasterOutputDev dev(tavro::kRasterRGB8, white, true, true);
    dev.startDocument(xref, nullptr, nullptr);
    for (int n = 1; n <= kPages; ++n) {
        doc->getCatalog()->getPage(n)->display(&dev, 0, 0, false, 1, 1, kRecordLists, nullptr, nullptr, kDpi, kDpi);
        dev.takeBitmap();
        // Held here from when page 1 parsed it: the cache's hit.
        if (n == 1) firstFunction = Function::parse(&functionRef, xref, 0);
    }

    const CacheFigures caches[] = {
        FiguresOf("operator lists", GfxOpList::cacheOf(xref)),
        FiguresOf("page scopes", GfxResourceScope::pageCacheOf(xref)),
        FiguresOf("functions", Function::cacheOf(xref)),
        FiguresOf("shadings", GfxShading::cacheOf(xref)),
        FiguresOf("patterns", GfxPattern::cacheOf(xref)),
        FiguresOf("colour spaces", GfxColorSpace::cacheOf(xref)),
        FiguresOf("graphics states", GfxExtGState::cacheOf(xref)),
        FiguresOf("XObjects", GfxXObject::cacheOf(xref)),
    };
    for (const CacheFigures &c : caches) {
        EXPECT_GT(c.limit, 0) << c.name;
        EXPECT_LE(c.total, c.limit) << c.name;
        // Each page brought its own entries: the limit was reached.
        EXPECT_GT(c.count, 0) << c.name;
        EXPECT_LT(c.count, kPages) << c.name;
    }
    // Page 1's function left its cache, its shading and page 1's scope:
    // nothing but this test holds it.
    ASSERT_NE(firstFunction, nullptr);
    EXPECT_EQ(firstFunction->getRefCount(), 1);
}

}  // namespace
