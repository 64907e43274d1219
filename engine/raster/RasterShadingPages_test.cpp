// Pages with every kind of shading and pattern made here, drawn by the
// raster device and compared with the reference renderer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/EngineConfig.h"
#include "core/DynString.h"
#include "document/EngineDocument.h"
#include "support/Corpus.h"
#include "support/Fixtures.h"
#include "support/ImageCompare.h"
#include "support/Require.h"
#include "support/TempDir.h"
#include "support/engine/DocumentTestUtil.h"
#include "support/engine/PageRender.h"
#include "support/engine/ShadingPages.h"
#include "support/engine/SystemFontsTest.h"

using namespace tavro;
using namespace tavro::test;

namespace {

// Text filled with patterns needs the installed base fonts.
using RasterShadingPages = tavro::test::SystemFontsTest;

}  // namespace

using RasterShadingPagesReference = RasterShadingPages;

TEST_F(RasterShadingPagesReference, ShadingsAndPatternsMatchReference) {
    REQUIRE_TOOL("mutool");
    ExpectShadingPagesMatchReference([](EngineDocument *document, int dpi) { return RenderPageRgb(document, 1, dpi); },
                                     "");
}

// Pages of the corpus with shadings and patterns: the drawing around them
// (text, strokes) differs a little more, so the limits are those of whole
// pages.
using RasterShadingPagesCorpusReference = RasterShadingPages;

TEST_F(RasterShadingPagesCorpusReference, CorpusShadingPagesMatchReference) {
    REQUIRE_TOOL("mutool");
    REQUIRE_CORPUS();
    const std::string corpus = CorpusFolder();
    struct Page {
        const char *file;
        int page;
    };
    const Page pages[] = {{"py-pdf-sample-files/009-pdflatex-geotopo_GeoTopo-komprimiert.pdf", 3},
                          {"py-pdf-sample-files/009-pdflatex-geotopo_GeoTopo-komprimiert.pdf", 16},
                          {"py-pdf-sample-files/009-pdflatex-geotopo_GeoTopo-komprimiert.pdf", 31},
                          {"py-pdf-sample-files/009-pdflatex-geotopo_GeoTopo-komprimiert.pdf", 56}};
    ImageTolerance t;
    t.meanLimit = 4;
    t.channelLimit = 96;
    t.outlierShare = 0.03;
    for (const Page &p : pages) {
        const std::string path = corpus + "/" + p.file;
        SCOPED_TRACE(path + " page " + std::to_string(p.page));
        auto document = std::make_unique<EngineDocument>(DynString::fromCStr(path.c_str()), nullptr, nullptr, nullptr);
        if (!document->isOk()) {
            ADD_FAILURE() << path << " does not open";
            continue;
        }
        RgbImage theirs;
        std::string error;
        ASSERT_TRUE(MutoolRenderRgb(path, p.page, 72, &theirs, &error)) << error;
        const RgbImage ours = RenderPageRgb(document.get(), p.page, 72);
        const ComparisonResult r = CompareWithReference(ours, theirs, t, "corpus-shading-" + std::to_string(p.page));
        EXPECT_TRUE(r.ok) << r.message;
    }
}
