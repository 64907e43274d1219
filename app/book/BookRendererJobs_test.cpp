#include <gtest/gtest.h>

#include <functional>

#include "book/BookRenderer.h"
#include "book/ViewerSettings.h"
#include "support/book/BookRenderTestHost.h"
#include "support/engine/TestEngineConfig.h"

namespace {

using tavro::BookRenderer;
using tavro::test::BookRenderTestHost;
using tavro::test::PagesOfSize;

using Book = tavro::test::RenderBook;

TEST(RenderJobs, AutomaticZoomFitsTheMemoryLimit) {
    tavro::test::TestEngineConfig config;
    config.load("");
    Book a4;
    ASSERT_TRUE(a4.host.open(PagesOfSize(2, 595, 842)));
    EXPECT_EQ(a4.jobs.AutomaticZoom(1), 100);
    Book huge;
    ASSERT_TRUE(huge.host.open(PagesOfSize(1, 14400, 14400)));
    tavro::ViewSettings().MaxPageImageSizeMB = 1;
    EXPECT_EQ(a4.jobs.AutomaticZoom(1), 60);
    // Even at 5 % too large: no job.
    EXPECT_EQ(huge.jobs.AutomaticZoom(1), 0);
    huge.jobs.RequestPageBitmaps(1, 1, true, true, 0);
    EXPECT_EQ(huge.jobs.GetRenderJobCount(), 0);
    tavro::ViewSettings().MaxPageImageSizeMB = -3;
    a4.jobs.RequestPageBitmaps(1, 1, true, true, 0);
    EXPECT_EQ(a4.jobs.GetRenderJobCount(), 0);
    tavro::ResetViewSettings();
    // A0 at 6400 %: 203,000 x 287,000 pixels are refused, not wrapped.
    Book a0;
    ASSERT_TRUE(a0.host.open(PagesOfSize(1, 2384, 3370)));
    EXPECT_FALSE(a0.jobs.RenderPageBitmap(1, 6400, nullptr, nullptr, true));
    EXPECT_EQ(a0.pages.GetCount(), 0);
    EXPECT_TRUE(a0.jobs.RenderPageBitmap(1, 10, nullptr, nullptr, true));
}

// Kind, first page and cancel flag of each listed job.
std::string Jobs(BookRenderer &r) {
    std::string out;
    for (const auto &j : r.GetJobStates())
        out += std::to_string(int(j.kind)) + ":" + std::to_string(j.firstPage) + (j.cancelled ? "x " : " ");
    return out;
}

TEST(RenderJobs, RequestsQueueAndCancelByLevelAndVisibility) {
    tavro::test::TestEngineConfig config;
    config.load("");
    struct Step {
        const char *what;
        std::function<void(Book &)> act;
        const char *jobs;  // kind:page, x when cancelled
    };
    const std::vector<std::vector<Step>> tables = {
        {{"a page job", [](Book &b) { b.jobs.RequestPageBitmaps(2, 2, true, true, 100); }, "0:2 "},
         {"the same again", [](Book &b) { b.jobs.RequestPageBitmaps(2, 2, true, true, 100); }, "0:2 "},
         {"cancelled", [](Book &b) { b.jobs.CancelRenderJobs(2); }, "0:2x "},
         {"the same after the cancel", [](Book &b) { b.jobs.RequestPageBitmaps(2, 2, true, true, 100); }, "0:2x 0:2 "}},
        {{"an automatic page job", [](Book &b) { b.jobs.RequestPageBitmaps(1, 1, true, true, 0); }, "0:1 "},
         {"a zoomed one", [](Book &b) { b.jobs.RequestPageBitmaps(3, 3, true, true, 50); }, "0:1x 0:3 "},
         {"page 3 scrolls away",
          [](Book &b) {
              b.host.setVisible({1, 2});
              b.jobs.RequestPageBitmaps(2, 2, true, true, 50);
          },
          "0:1x 0:3x 0:2 "},
         {"another visible page", [](Book &b) { b.jobs.RequestPageBitmaps(1, 1, true, true, 50); },
          "0:1x 0:3x 0:2 0:1 "}},
        {{"an automatic page job", [](Book &b) { b.jobs.RequestPageBitmaps(1, 1, true, true, 0); }, "0:1 "},
         {"thumbnails cancel it", [](Book &b) { b.jobs.RequestThumbnails(1, 3, 100); }, "0:1x 2:1 "},
         {"new thumbnails replace the old", [](Book &b) { b.jobs.RequestThumbnails(2, 3, 100); }, "0:1x 2:1x 2:2 "}},
        {{"an automatic page job", [](Book &b) { b.jobs.RequestPageBitmaps(1, 1, true, true, 0); }, "0:1 "},
         {"a zoomed one", [](Book &b) { b.jobs.RequestPageBitmaps(2, 2, true, true, 50); }, "0:1x 0:2 "},
         {"thumbnails", [](Book &b) { b.jobs.RequestThumbnails(1, 3, 100); }, "0:1x 0:2 2:1 "},
         {"annotations", [](Book &b) { b.jobs.RequestAnnotLoad(3); }, "0:1x 0:2 2:1x 8:1 "},
         {"an area",
          [](Book &b) {
              b.jobs.RequestAreaBitmap(1, 0, {0, 0, 100, 100});
          },
          "0:1x 0:2 2:1x 8:1 1:1 "},
         {"every job of every page", [](Book &b) { b.jobs.CancelPageJobs(0); }, "0:1x 0:2x 2:1x 8:1x 1:1x "}},
    };
    for (const auto &table : tables) {
        Book b;
        ASSERT_TRUE(b.host.open(PagesOfSize(3, 300, 400)));
        b.host.holdWorkers(true);
        for (const Step &s : table) {
            s.act(b);
            EXPECT_EQ(Jobs(b.jobs), s.jobs) << s.what;
        }
        b.host.holdWorkers(false);
        b.jobs.WaitRenderJobs();
        EXPECT_EQ(b.jobs.GetRenderJobCount(), 0);
    }
}

TEST(RenderJobs, WorkersFillTheCachesAndTellTheWindow) {
    tavro::test::TestEngineConfig config;
    config.load("");
    Book b;
    ASSERT_TRUE(b.host.open(PagesOfSize(3, 300, 400)));
    b.jobs.RequestPageBitmaps(1, 3, true, true, 100);
    b.jobs.RequestAnnotLoad(3);
    b.jobs.RequestThumbnails(3, 1, 100);
    b.jobs.WaitRenderJobs();
    EXPECT_EQ(b.jobs.GetRenderJobCount(), 0);
    EXPECT_EQ(b.pages.GetCount(), 3);
    EXPECT_EQ(b.thumbnails.GetCount(), 3);
    EXPECT_EQ(b.host.annotLoads.load(), 3);
    EXPECT_EQ(b.host.postedAnnotEvents(), std::vector<intptr_t>{0xA00001});
    EXPECT_GE(b.host.invalidations.load(), 3);
    // A synchronous request renders before it returns.
    b.pages.Clear();
    b.jobs.RequestPageBitmaps(2, 1, false, false, 50);
    EXPECT_EQ(b.pages.GetCount(), 2);
}

TEST(RenderJobs, CancelledAnnotationLoadingPostsOnce) {
    Book b;
    ASSERT_TRUE(b.host.open(PagesOfSize(3, 300, 400)));
    b.host.holdWorkers(true);
    b.jobs.RequestAnnotLoad(3);
    b.jobs.CancelRenderJobs(2);
    b.host.holdWorkers(false);
    b.jobs.WaitRenderJobs();
    EXPECT_EQ(b.host.postedAnnotEvents(), std::vector<intptr_t>{0xA00000});
    EXPECT_LE(b.host.annotLoads.load(), 1);
}

}  // namespace
