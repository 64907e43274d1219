#include "ui/print/PdfPrintJob.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdlib>

#include "gdiplus/GpGraphics.h"
#include "gdiplus/GpPdfDocument.h"
#include "gdiplus/GpTextFaces.h"
#include "support/Fixtures.h"
#include "support/Require.h"
#include "support/TempDir.h"
#include "support/platform/RecordingLp.h"

namespace plat {
namespace {

using tavro::test::CommandLine;
using tavro::test::RecordingLp;
using tavro::test::RunTool;
using tavro::test::SpoolFiles;

std::string Tool(std::initializer_list<std::string_view> args) {
    std::string out;
    EXPECT_EQ(RunTool(CommandLine(args) + " 2>&1", &out), 0) << out;
    return out;
}

// Draws a page: a black bar and the words over it.
void DrawPage(PrintJob &job, double w, double h, const std::string &words) {
    Graphics *g = job.beginPage(w, h, 300);
    ASSERT_TRUE(g);
    EXPECT_EQ(g->GetWidth(), int(std::lround(w * 300 / 72)));
    g->FillRectangle(SolidBrush(0xFF000000), RectF{100, 100, 600, 80});
    job.addText(PdfTextRun{words, 100, 300, 50, 500, 0});
    EXPECT_TRUE(job.endPage());
}

TEST(PdfPrintJobReference, VectorPagesKeepTheirSizesAndText) {
    REQUIRE_TOOL("mutool", "qpdf");
    tavro::test::TempDir dir;
    PdfPrinterBackend backend;
    PrintJobOptions options;
    options.outputFile = dir.file("out.pdf");
    std::unique_ptr<PrintJob> job = backend.begin(options);
    ASSERT_TRUE(job);
    DrawPage(*job, 595.28, 841.89, "first printed page");
    DrawPage(*job, 792, 612, "landscape sheet");
    EXPECT_EQ(job->beginPage(0, 100, 300), nullptr);  // no usable size
    ASSERT_TRUE(job->end());
    Tool({"qpdf", "--check", options.outputFile});
    const std::string info = Tool({"mutool", "info", options.outputFile});
    EXPECT_NE(info.find("Pages: 2"), std::string::npos) << info;
    EXPECT_NE(info.find("[ 0 0 595.28 841.89 ]"), std::string::npos) << info;
    EXPECT_NE(info.find("[ 0 0 792 612 ]"), std::string::npos) << info;
    const std::string text = Tool({"mutool", "draw", "-F", "txt", options.outputFile});
    EXPECT_NE(text.find("first printed page"), std::string::npos) << text;
    EXPECT_NE(text.find("landscape sheet"), std::string::npos) << text;
}

// Glyphs shown on pages of a print job are text in a subset of their
// program, embedded once for every page that shows it, whether the
// program comes from bytes or from a file; where no faces are (a bitmap)
// or the program is no font, nothing is drawn and the caller draws the
// glyphs itself, and the page goes on.
TEST(PdfPrintJobReference, GlyphsAreTextInOneSubsetOfTheirProgram) {
    REQUIRE_TOOL("mutool", "qpdf");
    const char *font = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
    std::string bytes;
    if (!tavro::test::ReadFileBytes(font, &bytes)) GTEST_SKIP() << "fonts-dejavu not installed";
    FontProgram inMemory;
    inMemory.data = reinterpret_cast<const uint8_t *>(bytes.data());
    inMemory.size = bytes.size();
    inMemory.key = 7;
    FontProgram inFile;
    inFile.path = font;
    const std::string junk = "not a font";
    FontProgram broken;
    broken.data = reinterpret_cast<const uint8_t *>(junk.data());
    broken.size = junk.size();
    // 40 pixels an em at 300 dpi; glyphs 36 and 37 are A and B.
    const Matrix em(40, 0, 0, 40, 0, 0);
    const GlyphPosition ab[2] = {{36, 100, 300}, {37, 124, 300}};

    tavro::test::TempDir dir;
    PdfPrinterBackend backend;
    PrintJobOptions options;
    options.outputFile = dir.file("out.pdf");
    std::unique_ptr<PrintJob> job = backend.begin(options);
    ASSERT_TRUE(job);
    for (const FontProgram *program : {&inMemory, &inFile, &inMemory}) {
        Graphics *g = job->beginPage(612, 792, 300);
        ASSERT_TRUE(g);
        EXPECT_TRUE(g->ShowsText());
        EXPECT_EQ(g->ShowGlyphs(*program, em, ab, 2, U"AB", 0xFF000000), Ok);
        EXPECT_EQ(g->ShowGlyphs(broken, em, ab, 2, U"AB", 0xFF000000), NotImplemented);
        EXPECT_EQ(g->ShowGlyphs(*program, Matrix(0, 0, 0, 0, 0, 0), ab, 2, U"AB", 0xFF000000), NotImplemented);
        EXPECT_EQ(g->FillRectangle(SolidBrush(0xFF000000), RectF{100, 400, 600, 80}), Ok);
        EXPECT_TRUE(job->endPage());
    }
    ASSERT_TRUE(job->end());
    const std::string check = Tool({"qpdf", "--check", options.outputFile});
    EXPECT_EQ(check.find("WARNING"), std::string::npos) << check;
    const std::string text = Tool({"mutool", "draw", "-F", "txt", options.outputFile});
    size_t pages = 0;
    for (size_t at = text.find("AB\n"); at != std::string::npos; at = text.find("AB\n", at + 1)) ++pages;
    EXPECT_EQ(pages, 3u) << text;
    // One embedded program for the bytes (pages 1 and 3), one for the file.
    const std::string fonts = Tool({"mutool", "info", "-F", options.outputFile});
    EXPECT_NE(fonts.find("Fonts (2)"), std::string::npos) << fonts;
    EXPECT_NE(fonts.find("DejaVuSansMono"), std::string::npos) << fonts;

    std::unique_ptr<Bitmap> bitmap = Bitmap::Create(50, 50, PixelFormat32bppARGB);
    std::unique_ptr<Graphics> onBitmap = Graphics::FromImage(bitmap.get());
    EXPECT_FALSE(onBitmap->ShowsText());
    EXPECT_EQ(onBitmap->ShowGlyphs(inFile, em, ab, 2, U"AB", 0xFF000000), NotImplemented);
}

TEST(PdfPrintJob, AFailedOrAbortedJobKeepsTheOldFile) {
    tavro::test::TempDir dir;
    const std::string path = dir.writeFile("out.pdf", "old bytes");
    PdfPrinterBackend backend;
    PrintJobOptions options;
    options.outputFile = path;
    for (bool draw : {true, false}) {
        std::unique_ptr<PrintJob> job = backend.begin(options);
        ASSERT_TRUE(job);
        if (draw) {
            DrawPage(*job, 612, 792, "never kept");
            job->abort();
        } else {
            EXPECT_FALSE(job->end());  // no page: nothing to print
        }
        std::string bytes;
        ASSERT_TRUE(tavro::test::ReadFileBytes(path, &bytes));
        EXPECT_EQ(bytes, "old bytes");
    }
    DIR *d = opendir(dir.path().c_str());
    int entries = 0;
    while (dirent *e = readdir(d)) entries += e->d_name[0] != '.';
    closedir(d);
    EXPECT_EQ(entries, 1);  // no temporary file left
}

TEST(PdfPrintJobReference, QueueJobsGoToLpWithTheirOptionsAndLeaveNoSpoolFile) {
    REQUIRE_TOOL("qpdf");
    PdfPrinterBackend backend;
    PrintJobOptions options;
    options.printer = "q";
    options.copies = 2;
    options.duplex = DuplexLongEdge;
    options.documentName = "report";
    {
        RecordingLp lp(0);
        std::unique_ptr<PrintJob> job = backend.begin(options);
        ASSERT_TRUE(job);
        DrawPage(*job, 612, 792, "queued words");
        EXPECT_EQ(SpoolFiles().size(), 1u);
        ASSERT_TRUE(job->end());
        const std::string args = lp.args();
        const std::string file = args.substr(args.rfind("\n", args.size() - 2) + 1);
        EXPECT_EQ(args, "-d\nq\n-n\n2\n-t\nreport\n-o\ncollate=true\n-o\nsides=two-sided-long-edge\n--\n" + file);
        EXPECT_TRUE(SpoolFiles().empty());
        Tool({"qpdf", "--check", lp.job()});
    }
    {
        RecordingLp lp(1);
        std::unique_ptr<PrintJob> job = backend.begin(options);
        ASSERT_TRUE(job);
        DrawPage(*job, 612, 792, "refused");
        EXPECT_FALSE(job->end());
        EXPECT_EQ(job->error(), "lp: The printer or class does not exist.");
        EXPECT_TRUE(SpoolFiles().empty());
    }
    options.printer = "-oevil";
    EXPECT_EQ(backend.begin(options), nullptr);
}

TEST(PdfPrintJob, QueueNamesAndPaper) {
    struct Case {
        const char *name;
        bool ok;
    } cases[] = {{"q", true},   {"Office_Laser-2", true}, {"q/duplex", true}, {"", false},
                 {"-d", false}, {"a b", false},           {"a#b", false},     {"a\tb", false},
                 {"/x", false}, {"a/b/c", false},         {"a'b", false},     {"x/", false}};
    for (const Case &c : cases) EXPECT_EQ(IsValidQueueName(c.name), c.ok) << c.name;
    EXPECT_FALSE(IsValidQueueName(std::string(128, 'q')));
    const char *old = std::getenv("LC_ALL");
    const std::string saved = old ? old : "";
    setenv("LC_ALL", "en_US.UTF-8", 1);
    EXPECT_EQ(DefaultPdfPaper().widthPt, 612);
    setenv("LC_ALL", "de_DE.UTF-8", 1);
    EXPECT_NEAR(DefaultPdfPaper().heightPt, 841.89, 0.01);
    EXPECT_EQ(DefaultPdfPaper().dpi, 600);
    if (old)
        setenv("LC_ALL", saved.c_str(), 1);
    else
        unsetenv("LC_ALL");
}

}  // namespace
}  // namespace plat
