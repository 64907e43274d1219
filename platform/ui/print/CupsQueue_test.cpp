#include "ui/print/CupsQueue.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "gdiplus/GpGraphics.h"
#include "support/Fixtures.h"
#include "support/Require.h"
#include "support/platform/PrivateCupsd.h"
#include "ui/print/PdfPrintJob.h"

namespace plat {
namespace {

using tavro::test::PrivateCupsd;

// cups-pdf turns a job into a file within seconds; a loaded machine gets a
// minute.
constexpr int kOutputPolls = 600;
constexpr auto kPollStep = std::chrono::milliseconds(100);
constexpr char kQueue[] = "tavro-pdf";
constexpr char kCupsPdfDriver[] = "/usr/share/ppd/cups-pdf/CUPS-PDF_noopt.ppd";

void DrawPage(PrintJob &job) {
    Graphics *g = job.beginPage(612, 792, 150);
    ASSERT_TRUE(g);
    g->FillRectangle(SolidBrush(0xFF000000), RectF{100, 100, 600, 80});
    EXPECT_TRUE(job.endPage());
}

// cups-pdf writes a job of root's to ~/PDF under a name that begins with
// the job's title; empty until it is there.
std::string CupsPdfOutput(const std::string &title) {
    const passwd *user = getpwuid(geteuid());
    const std::string folder = std::string(user ? user->pw_dir : "/root") + "/PDF/";
    std::string found;
    if (DIR *d = opendir(folder.c_str())) {
        while (dirent *e = readdir(d))
            if (std::string(e->d_name).rfind(title, 0) == 0) found = folder + e->d_name;
        closedir(d);
    }
    return found;
}

TEST(CupsQueueReference, AStoppedQueueCountsItsJobAndTheStartedOnePrintsBothPages) {
    REQUIRE_TOOL("mutool", "cupsd", "lpadmin", "lp", "cupsenable", "cupsdisable");
    PrivateCupsd cupsd;
    if (!cupsd.failure().empty()) GTEST_SKIP() << cupsd.failure();
    std::string out;
    ASSERT_EQ(cupsd.run(std::string("lpadmin -p ") + kQueue + " -E -v cups-pdf:/ -P " + kCupsPdfDriver, &out), 0)
        << out;
    ASSERT_EQ(cupsd.run(std::string("cupsdisable ") + kQueue, &out), 0) << out;

    const std::string title = "tavrocups" + std::to_string(getpid());
    PdfPrinterBackend backend;
    PrintJobOptions options;
    options.printer = kQueue;
    options.documentName = title;
    std::unique_ptr<PrintJob> job = backend.begin(options);
    ASSERT_TRUE(job);
    DrawPage(*job);
    DrawPage(*job);
    ASSERT_TRUE(job->end()) << job->error();
    // Held by the stopped queue.
    EXPECT_EQ(QueuedJobCount(kQueue), 1);
    EXPECT_EQ(QueuedJobCount("no-such-queue"), 0);
    EXPECT_EQ(QueuedJobCount(""), 0);

    ASSERT_EQ(cupsd.run(std::string("cupsenable ") + kQueue, &out), 0) << out;
    for (int i = 0; i < kOutputPolls && (QueuedJobCount(kQueue) > 0 || CupsPdfOutput(title).empty()); ++i)
        std::this_thread::sleep_for(kPollStep);
    const std::string pdf = CupsPdfOutput(title);
    ASSERT_FALSE(pdf.empty()) << cupsd.log();
    std::string info;
    EXPECT_EQ(tavro::test::RunTool(tavro::test::CommandLine({"mutool", "info", pdf}) + " 2>&1", &info), 0) << info;
    EXPECT_NE(info.find("Pages: 2"), std::string::npos) << info;
    EXPECT_EQ(QueuedJobCount(kQueue), 0);
    unlink(pdf.c_str());
}

}  // namespace
}  // namespace plat
