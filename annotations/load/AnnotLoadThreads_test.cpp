// The book's annotation-load worker loads every page of a long document
// while the user-interface thread hit-tests, draws and writes the models
// already loaded: each annotation gets one model (run under ThreadSanitizer
// by `make tsan`).
#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <string>
#include <vector>

#include "annotations/load/AnnotWriter.h"
#include "book/BookRenderer.h"
#include "book/CMyPDF.h"
#include "gdiplus/GpGraphics.h"
#include "support/book/AnnotModelBook.h"

namespace {

constexpr int kPages = 100;

class AnnotLoadThreadsTest : public tavro::test::AnnotModelBookTest {};

TEST_F(AnnotLoadThreadsTest, WorkerLoadsWhileTheUserInterfaceThreadWorks) {
    std::vector<std::vector<std::string>> pages;
    int first = 3 + kPages;
    for (int p = 1; p <= kPages; ++p) {
        const std::string note = std::to_string(first + 1);
        pages.push_back(
            {"<< /Type /Annot /Subtype /Square /Rect [100 100 300 200] /C [1 0 0] /NM (s" + std::to_string(p) + ") >>",
             "<< /Type /Annot /Subtype /Text /Rect [400 700 420 720] /Contents (note) >>",
             "<< /Type /Annot /Subtype /Text /Rect [400 700 420 720] /IRT " + note + " 0 R /Contents (reply) >>"});
        first += 3;
    }
    ASSERT_TRUE(OpenBytes(tavro::test::AnnotPages(pages)));
    ASSERT_EQ(int(Models().size()), 2 * kPages);
    manager()->Reset();
    ASSERT_EQ(manager()->GetCount(), 0);

    book->m_bitmaps->RequestAnnotLoad(kPages);
    std::unique_ptr<plat::Bitmap> image = plat::Bitmap::Create(150, 200, plat::PixelFormat32bppARGB);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    std::set<CTavroAnnotation *> written;
    while (manager()->GetCount() < 2 * kPages && std::chrono::steady_clock::now() < deadline) {
        const int n = manager()->GetCount();
        for (int i = 0; i < n; ++i) {
            CTavroAnnotation *m = manager()->GetAnnotation(i);
            if (!m) continue;
            manager()->HitTest(book.get(), m->page, 10, 10);
            if (written.insert(m).second) {
                m->modificationTime += 1;
                EXPECT_GT(WriteModel(*manager(), editor(), m, 1, 0), 0);
                m->RenderToImage(book.get(), image.get());
            }
        }
    }
    book->m_bitmaps->WaitRenderJobs();
    const std::vector<CTavroAnnotation *> models = Models();
    ASSERT_EQ(int(models.size()), 2 * kPages);
    std::set<int> numbers;
    for (CTavroAnnotation *m : models) numbers.insert(m->annotNumber);
    EXPECT_EQ(int(numbers.size()), 2 * kPages);
    EXPECT_EQ(manager()->LoadPageModels(0), 0);
}

}  // namespace
