#pragma once
// Pages drawn by one of our devices against the reference renderers
// (header only: users link the engine).
#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "document/EngineDocument.h"
#include "support/ImageCompare.h"
#include "support/MutoolRender.h"
#include "support/TempDir.h"
#include "support/engine/DocumentTestUtil.h"
#include "support/engine/RenderFixtures.h"

namespace tavro::test {

using PageRenderer = std::function<RgbImage(EngineDocument *, int dpi)>;
using PageTolerance = std::function<ImageTolerance(const RenderFixture &, int dpi)>;

// Page 1 of every page drawn by render at each resolution in dpis against
// mutool, or Ghostscript where the page asks for it, within the page's
// tolerance; the images of a failure are kept under prefix, the page's
// name and the resolution. The caller requires mutool (and gs for such
// pages).
inline void ExpectPagesMatchReference(const std::vector<RenderFixture> &pages, std::initializer_list<int> dpis,
                                      const PageRenderer &render, const PageTolerance &tolerance,
                                      const std::string &prefix) {
    TempDir dir;
    for (const RenderFixture &page : pages) {
        const std::string name = page.name;
        const std::string path = dir.writeFile(name + ".pdf", page.pdf);
        auto doc = OpenPdfFile(dir, page.pdf, "page.pdf");
        ASSERT_TRUE(doc->isOk()) << name;
        for (int dpi : dpis) {
            SCOPED_TRACE(name + " at " + std::to_string(dpi));
            RgbImage theirs;
            std::string error;
            ASSERT_TRUE(page.ghostscriptReference ? GhostscriptRenderRgb(path, 1, dpi, &theirs, &error)
                                                  : MutoolRenderRgb(path, 1, dpi, &theirs, &error))
                << error;
            const RgbImage ours = render(doc.get(), dpi);
            const ComparisonResult r =
                CompareWithReference(ours, theirs, tolerance(page, dpi), prefix + name + "-" + std::to_string(dpi));
            EXPECT_TRUE(r.ok) << r.message;
        }
    }
}

// The same within one tolerance for every page.
inline void ExpectPagesMatchReference(const std::vector<RenderFixture> &pages, std::initializer_list<int> dpis,
                                      const PageRenderer &render, const ImageTolerance &tolerance,
                                      const std::string &prefix) {
    ExpectPagesMatchReference(
        pages, dpis, render, [&](const RenderFixture &, int) { return tolerance; }, prefix);
}

}  // namespace tavro::test
