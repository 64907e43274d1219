#pragma once
// The fault pages drawn by one of our devices against the reference
// renderers (header only: users link the engine).
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "support/Fixtures.h"
#include "support/ImageCompare.h"
#include "support/MutoolRender.h"
#include "support/TempDir.h"
#include "support/engine/DocumentTestUtil.h"
#include "support/engine/FaultPages.h"
#include "support/engine/TestEngineConfig.h"

namespace tavro::test {

// The configuration of the application: its CMaps, the installed fonts and
// a font folder of its own (empty), which makes the collections' default
// faces be looked for.
class FaultPagesTest : public ::testing::Test {
protected:
    void SetUp() override { config.load(ProgramResourceConfig())->addSystemFontDirs(fonts.path().c_str()); }
    TestEngineConfig config;
    TempDir fonts;
};

// Every fault page at 72 and 150 dpi, within its tolerance (the layer
// tolerance for the GDI+-layer device, layer true) with the mean limit
// raised by extraMean (a device that places glyphs at whole pixels); the
// images of a failure are kept under prefix. The caller requires the
// tools the pages are made and drawn with (mutool, gs, opj_compress).
inline void ExpectFaultPagesMatchReference(const std::function<RgbImage(EngineDocument *, int dpi)> &render,
                                           const std::string &prefix, double extraMean = 0, bool layer = false) {
    TempDir dir;
    for (const FaultPage &f : FaultPages()) {
        const RenderFixture &page = f.page;
        const std::string path =
            dir.writeFile(std::string(page.name) + ".pdf", f.referencePdf.empty() ? page.pdf : f.referencePdf);
        auto doc = OpenPdfFile(dir, page.pdf, "page.pdf");
        ASSERT_TRUE(doc->isOk()) << page.name;
        for (int dpi : {72, 150}) {
            SCOPED_TRACE(std::string(page.name) + " at " + std::to_string(dpi));
            RgbImage theirs;
            std::string error;
            ASSERT_TRUE(page.ghostscriptReference ? GhostscriptRenderRgb(path, 1, dpi, &theirs, &error)
                                                  : MutoolRenderRgb(path, 1, dpi, &theirs, &error))
                << error;
            RgbImage ours = render(doc.get(), dpi);
            if (f.substituteFace || f.onBlocks) {
                ours = BlockAverage(ours, SubstituteBlock(dpi));
                theirs = BlockAverage(theirs, SubstituteBlock(dpi));
            }
            ImageTolerance tolerance = layer && f.layerTolerance ? *f.layerTolerance : f.tolerance;
            tolerance.meanLimit += extraMean;
            const ComparisonResult r =
                CompareWithReference(ours, theirs, tolerance, prefix + page.name + "-" + std::to_string(dpi));
            EXPECT_TRUE(r.ok) << r.message;
        }
    }
}

}  // namespace tavro::test
