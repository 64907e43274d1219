// Page content wrapping on the real files of the corpus: the first page of
// each gets a pen field appended, its contents merged and the pen field
// taken out again; saved, it draws as it did and qpdf finds nothing new.
#include <gtest/gtest.h>

#include <string>

#include "support/Corpus.h"
#include "support/Fixtures.h"
#include "support/ImageCompare.h"
#include "support/Require.h"
#include "support/TempDir.h"
#include "support/engine/PageRender.h"
#include "support/writer/EditSession.h"
#include "writer/XPDObj.h"

using namespace tavro::test;

namespace {

constexpr double kDpi = 18;

bool SameImage(const RgbImage &a, const RgbImage &b) {
    if (a.width != b.width || a.height != b.height) return false;
    const ImageDifference d = CompareImages(a, b, 8);
    return d.outliers == 0;
}

}  // namespace

TEST(PageContentCorpusReference, PenFieldsComeAndGoOnRealPages) {
    REQUIRE_TOOL("qpdf");
    REQUIRE_CORPUS();
    const std::vector<std::string> files = CorpusPdfFiles();
    TempDir dir;
    int edited = 0;
    for (const std::string &file : files) {
        auto s = OpenForEdit(file);
        // Files that need a password are no page content to edit.
        if (!s || s->doc->getPageCount() < 1) {
            EXPECT_FALSE(CorpusFileShouldOpen(file)) << file << " does not open";
            EXPECT_TRUE(s == nullptr || s->xref()->isEncrypted()) << file;
            continue;
        }
        const RgbImage before = RenderPageRgb(s->doc, 1, kDpi);
        ASSERT_TRUE(s->editor->AppendPageContent(1, nullptr, "q 0 0 1 rg 0 0 20 20 re f Q",
                                                 CDocUpdateEditor::kPenFieldTag, false))
            << file;
        EXPECT_FALSE(SameImage(RenderPageRgb(s->doc, 1, kDpi), before)) << file << ": the square is not drawn";
        ASSERT_TRUE(s->editor->RemovePenFieldContent(1, nullptr, nullptr, true)) << file;
        s->editor->RefreshPageContents(1, nullptr);
        EXPECT_TRUE(SameImage(RenderPageRgb(s->doc, 1, kDpi), before)) << file;
        const std::string saved = dir.file("saved.pdf");
        ASSERT_EQ(s->editor->Save(saved.c_str(), true), 1) << file;
        if (QpdfProblems(file).empty()) {
            EXPECT_EQ(QpdfProblems(saved), "") << file;
        }
        auto reopened = OpenForEdit(saved);
        ASSERT_TRUE(reopened) << file;
        EXPECT_TRUE(SameImage(RenderPageRgb(reopened->doc, 1, kDpi), before)) << file;
        ++edited;
    }
    EXPECT_GT(edited, 0);
}
