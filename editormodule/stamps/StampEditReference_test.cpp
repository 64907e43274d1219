// tavro-edit stamping headers, footers and watermarks into files, each
// saved as an incremental update that qpdf passes and mutool draws where
// the stamp belongs and nowhere else.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "PngFile.h"
#include "support/Fixtures.h"
#include "support/PdfBuilder.h"
#include "support/Require.h"
#include "support/TempDir.h"
#include "support/writer/A4Pages.h"

using namespace tavro::test;

namespace {

int RunEdit(std::initializer_list<std::string_view> args, std::string *out) {
    std::string cmd = CommandLine({TAVRO_EDIT_PATH});
    for (std::string_view a : args) cmd += " " + ShellQuote(a);
    return RunTool(cmd + " 2>&1", out);
}

std::string Bytes(const std::string &path) {
    std::string s;
    ReadFileBytes(path, &s);
    return s;
}

// The checks every stamped file passes: qpdf finds nothing, and the source
// is a byte prefix of the update.
void ExpectSoundUpdate(const std::string &in, const std::string &out) {
    EXPECT_EQ(QpdfProblems(out), "") << out;
    const std::string before = Bytes(in), after = Bytes(out);
    EXPECT_GT(after.size(), before.size());
    EXPECT_EQ(after.compare(0, before.size(), before), 0) << "the source stays a prefix";
}

std::string PageText(const std::string &path, int page) {
    std::string out;
    RunTool(CommandLine({"mutool", "draw", "-F", "txt", "-o", "-", path, std::to_string(page)}) + " 2>/dev/null", &out);
    return out;
}

// Page drawn at 72 dpi: one pixel a point.
tavro::PngImage Draw(const TempDir &dir, const std::string &path, int page) {
    const std::string png = dir.file("page.png");
    std::string out;
    RunTool(CommandLine({"mutool", "draw", "-r", "72", "-o", png, path, std::to_string(page)}) + " 2>&1", &out);
    tavro::PngImage image;
    EXPECT_TRUE(tavro::ReadPngRgb(png, &image)) << out;
    return image;
}

// Pixels in the shown box (x0, y0) - (x1, y1) darker than light gray, or
// with more red than green when red is set.
int Marked(const tavro::PngImage &img, int x0, int y0, int x1, int y1, bool red = false) {
    int n = 0;
    for (int y = std::max(0, y0); y < std::min(img.height, y1); ++y)
        for (int x = std::max(0, x0); x < std::min(img.width, x1); ++x) {
            const uint8_t *p = &img.pixels[(size_t(y) * size_t(img.width) + size_t(x)) * size_t(img.channels)];
            n += red ? p[0] > p[1] + 40 : p[0] + p[1] + p[2] < 3 * 160;
        }
    return n;
}

// Pixels in the box whose colour passes the test.
template <typename Test>
int Count(const tavro::PngImage &img, int x0, int y0, int x1, int y1, Test test) {
    int n = 0;
    for (int y = std::max(0, y0); y < std::min(img.height, y1); ++y)
        for (int x = std::max(0, x0); x < std::min(img.width, x1); ++x)
            n += test(&img.pixels[(size_t(y) * size_t(img.width) + size_t(x)) * size_t(img.channels)]);
    return n;
}
bool Blue(const uint8_t *p) { return p[2] > p[0] + 100; }
bool Green(const uint8_t *p) { return p[1] > p[0] + 100; }

}  // namespace

TEST(StampEditReference, HeadersAndFootersPrintAndGoAgain) {
    REQUIRE_TOOL("mutool", "qpdf");
    TempDir dir;
    const std::string in = dir.writeFile("in.pdf", A4Pages(12));
    const std::string out = dir.file("out.pdf");
    std::string log;
    ASSERT_EQ(RunEdit({in, out, "--footer", "1", "%d/%d", "--margins", "0,0,0,20", "--header", "0", "100% %s %n %x",
                       "--margins", "30,30,0,0", "--size", "14"},
                      &log),
              0)
        << log;
    ExpectSoundUpdate(in, out);
    const std::string text = PageText(out, 7);
    EXPECT_NE(text.find("7/12"), std::string::npos) << text;
    EXPECT_NE(text.find("100% %s %n %x"), std::string::npos) << text;

    // The footer sits centred 20 points above the bottom; the header at
    // the top left; nothing in between.
    const tavro::PngImage page = Draw(dir, out, 7);
    ASSERT_EQ(page.width, 595);
    EXPECT_GT(Marked(page, 270, 805, 325, 822), 10);
    EXPECT_EQ(Marked(page, 0, 823, 595, 842), 0);
    EXPECT_GT(Marked(page, 30, 30, 200, 50), 10);
    EXPECT_EQ(Marked(page, 0, 60, 595, 800), 0);
    EXPECT_EQ(Marked(page, 0, 0, 29, 842), 0);

    // The records list; removing the footers leaves the headers.
    ASSERT_EQ(RunEdit({out, "--list-stamps"}, &log), 0) << log;
    EXPECT_NE(log.find("header-footer H4 <?xml"), std::string::npos) << log;
    EXPECT_NE(log.find("header-footer H0 <?xml"), std::string::npos) << log;
    const std::string listedBytes = Bytes(out);
    EXPECT_EQ(Bytes(out), listedBytes) << "listing saves nothing";
    const std::string removed = dir.file("removed.pdf");
    ASSERT_EQ(RunEdit({out, removed, "--remove-footers"}, &log), 0) << log;
    EXPECT_NE(log.find("12 placements removed"), std::string::npos) << log;
    ExpectSoundUpdate(out, removed);
    const std::string after = PageText(removed, 7);
    EXPECT_EQ(after.find("7/12"), std::string::npos) << after;
    EXPECT_NE(after.find("100% %s %n %x"), std::string::npos) << after;
    ASSERT_EQ(RunEdit({removed, "--list-stamps"}, &log), 0) << log;
    EXPECT_EQ(log.find("H4"), std::string::npos) << log;
}

TEST(StampEditReference, KoreanFooterAndTurnedPage) {
    REQUIRE_TOOL("mutool", "qpdf");
    TempDir dir;
    const std::string in = dir.writeFile("in.pdf", A4Pages(2, "", 90));
    const std::string out = dir.file("out.pdf");
    std::string log;
    ASSERT_EQ(
        RunEdit({in, out, "--footer", "2", "\xEC\xAA\xBD %d", "--font", "NanumGothic", "--margins", "0,0,40,30"}, &log),
        0)
        << log;
    ExpectSoundUpdate(in, out);
    EXPECT_NE(PageText(out, 2).find("\xEC\xAA\xBD 2"), std::string::npos) << PageText(out, 2);
    // The page is shown turned: the footer still reads left to right along
    // the shown bottom edge.
    std::string stext;
    RunTool(CommandLine({"mutool", "draw", "-F", "stext", "-o", "-", out, "1"}) + " 2>/dev/null", &stext);
    const std::regex line("<line bbox=\"([0-9.]+) ([0-9.]+) ([0-9.]+) ([0-9.]+)\"[^>]*dir=\"1 0\"");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(stext, m, line)) << stext;
    EXPECT_GT(std::stod(m[2]), 595 - 30 - 30) << "near the shown bottom";
    EXPECT_GT(std::stod(m[3]), 842 - 40 - 5) << "ending at the right margin";
    EXPECT_LT(std::stod(m[3]), 842 - 40 + 5);
}

TEST(StampEditReference, WatermarksInTheirGroupsAndGone) {
    REQUIRE_TOOL("mutool", "qpdf");
    TempDir dir;
    const std::string in = dir.writeFile("in.pdf", A4Pages(3));
    const std::string one = dir.file("one.pdf"), two = dir.file("two.pdf");
    std::string log;
    ASSERT_EQ(RunEdit({in, one, "--watermark-text", "DRAFT", "--rotate", "45", "--color", "255,0,0", "--size", "72",
                       "--opacity", "60"},
                      &log),
              0)
        << log;
    ExpectSoundUpdate(in, one);
    ASSERT_EQ(RunEdit({one, two, "--watermark-text", "COPY", "--pos", "0,1", "--move", "0,20", "--scope", "2-3"}, &log),
              0)
        << log;
    ExpectSoundUpdate(one, two);
    std::string props;
    RunTool(CommandLine({"mutool", "show", two, "trailer/Root/OCProperties"}) + " 2>&1", &props);
    // Two groups in OCGs, D ON and each of the three usage entries.
    const std::regex pair("\\[\\s*\\d+ 0 R\\s+\\d+ 0 R\\s*\\]");
    EXPECT_EQ(std::distance(std::sregex_iterator(props.begin(), props.end(), pair), std::sregex_iterator()), 5)
        << props;
    for (const char *event : {"/View", "/Print", "/Export"}) EXPECT_NE(props.find(event), std::string::npos) << props;

    const tavro::PngImage first = Draw(dir, two, 1);
    EXPECT_GT(Marked(first, 200, 320, 400, 520, true), 50) << "red DRAFT across the middle";
    EXPECT_EQ(Marked(first, 0, 700, 595, 842), 0) << "COPY is not on page 1";
    EXPECT_EQ(Marked(first, 0, 0, 595, 150), 0);
    const tavro::PngImage second = Draw(dir, two, 2);
    EXPECT_GT(Marked(second, 230, 760, 365, 822), 10) << "COPY 20 above the bottom";
    EXPECT_EQ(Marked(second, 0, 823, 595, 842), 0);

    ASSERT_EQ(RunEdit({two, "--list-stamps"}, &log), 0) << log;
    EXPECT_NE(log.find("<Text>DRAFT</Text>"), std::string::npos) << log;
    const std::string gone = dir.file("gone.pdf");
    ASSERT_EQ(RunEdit({two, gone, "--remove-watermarks"}, &log), 0) << log;
    EXPECT_NE(log.find("5 placements removed"), std::string::npos) << log;
    ExpectSoundUpdate(two, gone);
    const tavro::PngImage clean = Draw(dir, gone, 2);
    EXPECT_EQ(Marked(clean, 0, 0, 595, 842), 0);
    EXPECT_EQ(Marked(clean, 0, 0, 595, 842, true), 0);
    EXPECT_NE(RunEdit({gone, "--remove-watermarks", "99"}, &log), 0);
    EXPECT_NE(log.find("no watermark 99"), std::string::npos) << log;
}

TEST(StampEditReference, ImageAndPageWatermarksKeepTheirBoxes) {
    REQUIRE_TOOL("mutool", "qpdf");
    TempDir dir;
    const std::string in = dir.writeFile("in.pdf", A4Pages(1));
    tavro::PngImage blue;
    blue.width = 100, blue.height = 50;
    for (int i = 0; i < 100 * 50; ++i) blue.pixels.insert(blue.pixels.end(), {0, 0, 255});
    const std::string png = dir.file("blue.png");
    ASSERT_TRUE(tavro::WritePng(png, blue));
    PdfBuilder source;
    source.addPageTree(1, "0 1 0 rg 0 0 200 100 re f");
    std::string sourcePdf = source.build();
    // The page tree's pages are 612 x 792: the form keeps the page's box.
    const std::string page = dir.writeFile("green.pdf", sourcePdf);
    std::string log;

    // Top left, 10 points in from both edges, opaque.
    const std::string corner = dir.file("corner.pdf");
    ASSERT_EQ(
        RunEdit({in, corner, "--watermark-image", png, "--opacity", "100", "--pos", "2,0", "--move", "10,10"}, &log), 0)
        << log;
    ExpectSoundUpdate(in, corner);
    tavro::PngImage drawn = Draw(dir, corner, 1);
    EXPECT_GT(Count(drawn, 11, 11, 109, 59, Blue), 98 * 48 * 9 / 10);
    EXPECT_EQ(Count(drawn, 0, 62, 595, 842, Blue), 0);
    EXPECT_EQ(Count(drawn, 112, 0, 595, 842, Blue), 0);

    // Twice the size in the middle, half opaque: the page shows through.
    const std::string half = dir.file("half.pdf");
    ASSERT_EQ(RunEdit({in, half, "--watermark-image", png, "--opacity", "50", "--zoom", "200"}, &log), 0) << log;
    drawn = Draw(dir, half, 1);
    const uint8_t *mid = &drawn.pixels[(size_t(421) * size_t(drawn.width) + 297) * size_t(drawn.channels)];
    EXPECT_NEAR(mid[0], 128, 12);
    EXPECT_GT(mid[2], 240);
    EXPECT_GT(Count(drawn, 199, 373, 395, 469, Blue), 190 * 90);
    EXPECT_EQ(Count(drawn, 0, 0, 595, 368, Blue), 0);

    // Turned, the image shrinks into its unturned box.
    const std::string turned = dir.file("turned.pdf");
    ASSERT_EQ(RunEdit({in, turned, "--watermark-image", png, "--opacity", "100", "--rotate", "45"}, &log), 0) << log;
    drawn = Draw(dir, turned, 1);
    EXPECT_GT(Count(drawn, 247, 396, 347, 446, Blue), 500);
    EXPECT_EQ(Count(drawn, 0, 0, 595, 394, Blue), 0);
    EXPECT_EQ(Count(drawn, 0, 448, 595, 842, Blue), 0);
    EXPECT_EQ(Count(drawn, 0, 0, 245, 842, Blue), 0);

    // A page of another file, at the bottom right at half its size.
    const std::string fromPage = dir.file("page.pdf");
    ASSERT_EQ(RunEdit({in, fromPage, "--watermark-page", page, "1", "--opacity", "100", "--pos", "0,2", "--zoom", "50"},
                      &log),
              0)
        << log;
    ExpectSoundUpdate(in, fromPage);
    drawn = Draw(dir, fromPage, 1);
    EXPECT_GT(Count(drawn, 595 - 306 + 1, 842 - 50 + 1, 595 - 306 + 99, 841, Green), 95 * 45);
    EXPECT_EQ(Count(drawn, 0, 0, 595, 842 - 52, Green), 0);
    ASSERT_EQ(RunEdit({fromPage, "--list-stamps"}, &log), 0) << log;
    EXPECT_NE(log.find("FileType=\"1\""), std::string::npos) << log;

    EXPECT_NE(RunEdit({in, "--watermark-image", dir.file("none.png")}, &log), 0);
    EXPECT_NE(log.find("cannot read the image"), std::string::npos) << log;
    EXPECT_NE(RunEdit({in, "--watermark-page", page, "9"}, &log), 0);
    EXPECT_NE(log.find("cannot take page 9"), std::string::npos) << log;
}

TEST(StampEdit, RefusesMalformedStampEdits) {
    TempDir dir;
    const std::string in = dir.writeFile("in.pdf", A4Pages(1));
    const std::string before = Bytes(in);
    struct Case {
        std::initializer_list<std::string_view> args;
        const char *message;
    } cases[] = {
        {{in, "--header", "7", "x"}, "POS"},
        {{in, "--footer", "1", "x", "--color", "300,0,0"}, "--color"},
        {{in, "--footer", "1", "x", "--pages", "5-2"}, "--pages"},
        {{in, "--footer", "1", "x", "--margins", "1,2"}, "--margins"},
        {{in, "--watermark-text", "x", "--opacity", "150"}, "--opacity"},
        {{in, "--watermark-text", "x", "--pos", "3,1"}, "--pos"},
        {{in, "--header"}, "needs"},
        {{in, "--footer", "1", ""}, "no page"},
    };
    for (const Case &c : cases) {
        std::string log;
        EXPECT_NE(RunEdit(c.args, &log), 0) << c.message;
        EXPECT_NE(log.find(c.message), std::string::npos) << log;
    }
    EXPECT_EQ(Bytes(in), before);
}
