// Runs the tavro-book program: a book's window drawn headless against the
// page as tavro-render draws it, and every corpus file opened in a book.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "PngFile.h"
#include "support/Corpus.h"
#include "support/Fixtures.h"
#include "support/ImageCompare.h"
#include "support/ManyPagesDoc.h"
#include "support/PdfBuilder.h"
#include "support/Require.h"
#include "support/ShadedPathsPage.h"
#include "support/TempDir.h"

using tavro::PngImage;
using tavro::test::CommandLine;
using tavro::test::CorpusFolder;
using tavro::test::PdfBuilder;
using tavro::test::RgbImage;
using tavro::test::RunTool;
using tavro::test::TempDir;

namespace {

constexpr uint8_t kBackdrop = 40;
// A pixel differs when a channel is this far off; the drawn page matches
// when at most kMaxDifferingShare of its pixels differ. The book draws
// the same bitmap the renderer makes, so only tile seams may differ.
constexpr int kPixelTolerance = 24;
constexpr double kMaxDifferingShare = 0.001;

// A stand-in for the corpus file: four A4 pages of strokes and filled bars.
std::string FourPages() {
    std::string content = "0 0 0 RG 0.7 w ";
    for (int i = 0; i < 40; ++i)
        content += std::to_string(60 + i * 12) + " 80 m " + std::to_string(100 + i * 11) + " 760 l S ";
    for (int i = 0; i < 30; ++i)
        content +=
            "0.2 0.3 0.6 rg " + std::to_string(70 + i * 15) + " " + std::to_string(100 + i * 20) + " 7.5 3.3 re f ";
    PdfBuilder b;
    b.addPageTree(4, content);
    b.replaceAll("/MediaBox [0 0 612 792]", "/MediaBox [0 0 595.28 841.89]");
    return b.build();
}

struct Drawn {
    PngImage image;
    int zoom = 0;
    int left = 0, top = 0, right = 0, bottom = 0;
};

bool DrawBook(const std::string &pdf, int mode, const std::string &png, Drawn *out) {
    std::string text;
    const std::string cmd = CommandLine(
        {TAVRO_BOOK_PATH, "--mode", std::to_string(mode), "--size", "1000x1200", "--zoom", "auto", "-o", png, pdf});
    if (RunTool(cmd + " 2>&1", &text) != 0) {
        ADD_FAILURE() << text;
        return false;
    }
    const size_t zoom = text.find("zoom: "), rect = text.find("page 1: ");
    if (zoom == std::string::npos || rect == std::string::npos ||
        sscanf(text.c_str() + zoom, "zoom: %d", &out->zoom) != 1 ||
        sscanf(text.c_str() + rect, "page 1: %d %d %d %d", &out->left, &out->top, &out->right, &out->bottom) != 4) {
        ADD_FAILURE() << text;
        return false;
    }
    std::string error;
    EXPECT_TRUE(tavro::ReadPngRgb(png, &out->image, &error)) << error;
    return !out->image.pixels.empty();
}

const uint8_t *At(const PngImage &image, int x, int y) {
    return &image.pixels[(size_t(y) * size_t(image.width) + size_t(x)) * 3];
}

// The share of the reference's pixels that differ from the drawn image
// with the reference placed at (left, top).
double DifferingShare(const PngImage &drawn, const PngImage &ref, int left, int top) {
    size_t differing = 0, total = 0;
    for (int y = 0; y < ref.height; ++y) {
        for (int x = 0; x < ref.width; ++x) {
            const int dx = left + x, dy = top + y;
            if (dx < 0 || dy < 0 || dx >= drawn.width || dy >= drawn.height) continue;
            ++total;
            const uint8_t *a = At(drawn, dx, dy), *b = At(ref, x, y);
            for (int c = 0; c < 3; ++c) {
                if (std::abs(int(a[c]) - int(b[c])) > kPixelTolerance) {
                    ++differing;
                    break;
                }
            }
        }
    }
    return total ? double(differing) / double(total) : 1.0;
}

bool IsBackdrop(const PngImage &image, int x, int y) {
    const uint8_t *p = At(image, x, y);
    return p[0] == kBackdrop && p[1] == kBackdrop && p[2] == kBackdrop;
}

TEST(TavroBookDrawCorpus, PageMatchesTheRendererInBothBitmapModes) {
    REQUIRE_CORPUS();
    TempDir tmp;
    std::string pdf;
    const std::string corpus = CorpusFolder();
    if (!corpus.empty())
        pdf = corpus + "/py-pdf-sample-files/004-pdflatex-4-pages_pdflatex-4-pages.pdf";
    else
        pdf = tmp.writeFile("four.pdf", FourPages());
    // Mode 1 draws whole-page bitmaps, mode 3 tiles.
    for (int mode : {1, 3}) {
        SCOPED_TRACE(mode);
        Drawn drawn;
        ASSERT_TRUE(DrawBook(pdf, mode, tmp.path() + "/view.png", &drawn));
        const std::string dpi = std::to_string(drawn.zoom * 96 / 100.0);
        const std::string ref = tmp.path() + "/page.png";
        std::string text;
        ASSERT_EQ(RunTool(CommandLine({TAVRO_RENDER_PATH, "-r", dpi, "-p", "1", "-o", ref, pdf}) + " 2>&1", &text), 0)
            << text;
        PngImage page;
        ASSERT_TRUE(tavro::ReadPngRgb(ref, &page));
        EXPECT_NEAR(drawn.right - drawn.left, page.width, 1);
        EXPECT_NEAR(drawn.bottom - drawn.top, page.height, 1);
        EXPECT_LE(DifferingShare(drawn.image, page, drawn.left, drawn.top), kMaxDifferingShare);
        // The comparison sees a page one pixel off.
        EXPECT_GT(DifferingShare(drawn.image, page, drawn.left + 1, drawn.top), kMaxDifferingShare);
        EXPECT_GT(DifferingShare(drawn.image, page, drawn.left, drawn.top + 1), kMaxDifferingShare);

        const int midX = (drawn.left + drawn.right) / 2, midY = (drawn.top + drawn.bottom) / 2;
        EXPECT_TRUE(IsBackdrop(drawn.image, drawn.left - 2, midY));
        EXPECT_TRUE(IsBackdrop(drawn.image, drawn.right + 1, midY));
        if (drawn.top >= 2) {
            EXPECT_TRUE(IsBackdrop(drawn.image, midX, drawn.top - 2));
        }
        EXPECT_TRUE(IsBackdrop(drawn.image, 0, 0) || mode == 3);
    }
}

// The files' page counts by mutool, or ERR for a file it cannot open.
std::vector<std::pair<std::string, std::string>> CorpusPageCounts(const std::string &corpus) {
    std::vector<std::pair<std::string, std::string>> rows;
    std::ifstream tsv(corpus + "/pages.tsv");
    std::string line;
    std::getline(tsv, line);  // heading
    while (std::getline(tsv, line)) {
        const size_t tab = line.find('\t');
        if (tab != std::string::npos) rows.emplace_back(line.substr(0, tab), line.substr(tab + 1));
    }
    return rows;
}

// Form widgets are drawn over the page as the window draws them: the
// text field's yellow face and its value.
TEST(TavroBookDraw, FormWidgetsAreDrawnAsInTheWindow) {
    TempDir tmp;
    PdfBuilder b;
    b.addObjectAt(1, 0, "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [5 0 R] >> >>");
    b.addObjectAt(2, 0, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    b.addObjectAt(3, 0, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Annots [5 0 R] >>");
    b.addObjectAt(4, 0, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    b.addObjectAt(5, 0,
                  "<< /Type /Annot /Subtype /Widget /FT /Tx /T (name) /V (Typed) /Rect [20 100 280 200] /P 3 0 R "
                  "/AP << /N 6 0 R >> >>");
    b.addStreamAt(6, 0, "/Type /XObject /Subtype /Form /BBox [0 0 260 100] /Resources << /Font << /Helv 4 0 R >> >>",
                  "1 1 0 rg 0 0 260 100 re f BT /Helv 40 Tf 0 0 1 rg 10 30 Td (Typed) Tj ET");
    b.setTrailer("Root", "1 0 R");
    const std::string pdf = tmp.writeFile("form.pdf", b.build());
    Drawn d;
    ASSERT_TRUE(DrawBook(pdf, 1, tmp.file("form.png"), &d));
    const double sx = double(d.right - d.left) / 300, sy = double(d.bottom - d.top) / 300;
    auto page = [&](double x, double y) { return At(d.image, d.left + int(x * sx), d.top + int((300 - y) * sy)); };
    const uint8_t *face = page(250, 110);
    EXPECT_GT(face[0], 200);
    EXPECT_GT(face[1], 200);
    EXPECT_LT(face[2], 80) << "the widget's yellow face";
    const uint8_t *outside = page(150, 250);
    EXPECT_GT(outside[2], 200) << "white around it";
}

TEST(TavroBookInfoCorpus, EveryCorpusFileOpensOrSaysWhy) {
    REQUIRE_CORPUS();
    const std::string corpus = CorpusFolder();
    TempDir tmp;
    const auto rows = CorpusPageCounts(corpus);
    ASSERT_FALSE(rows.empty());
    for (const auto &[file, pages] : rows) {
        std::string text;
        const int status = RunTool("TMPDIR=" + CommandLine({tmp.path()}) + " " +
                                       CommandLine({TAVRO_BOOK_PATH, "--info", corpus + "/" + file}) + " 2>&1",
                                   &text);
        ASSERT_LT(status, 128) << file << " crashed: " << text;
        if (status == 0) {
            int count = -1;
            ASSERT_EQ(sscanf(text.c_str(), "pages: %d", &count), 1) << file << text;
            // Where mutool opens the file the counts agree; the book may
            // recover pages of a file mutool refuses.
            if (tavro::test::CorpusPagesRecovered(file)) {
                EXPECT_GT(count, 0) << file;
            } else if (pages != "ERR") {
                EXPECT_EQ(std::to_string(count), pages) << file;
            }
        } else {
            EXPECT_FALSE(tavro::test::CorpusFileShouldOpen(file)) << file << " does not open: " << text;
            EXPECT_EQ(text.rfind("error: ", 0), 0u) << file << ": " << text;
            EXPECT_GT(text.size(), sizeof("error: \n")) << file;
        }
    }
    // Closed books leave no temporary folder behind.
    std::string left;
    RunTool("find " + CommandLine({tmp.path()}) + " -mindepth 1 -not -type d", &left);
    EXPECT_EQ(left, "");
}

// Prints with tavro-book and reads the result back with mutool and qpdf:
// the words kept as text, the pages asked for, the sheet and its turn.
TEST(TavroBookPrintReference, PrintsToAPdfFileAndToAQueue) {
    REQUIRE_TOOL("mutool", "qpdf");
    TempDir dir;
    PdfBuilder b;
    b.addPageTree(3, "BT /F1 24 Tf 72 700 Td (Printed words) Tj ET");
    const std::string in = dir.writeFile("in.pdf", b.build());
    const std::string out = dir.file("out.pdf");
    std::string text;
    ASSERT_EQ(
        RunTool(CommandLine({TAVRO_BOOK_PATH, "--print", out, "--pages", "2-3", "--paper", "a4", "--landscape", in}) +
                    " 2>&1",
                &text),
        0)
        << text;
    EXPECT_EQ(text, "printed: 2\n");
    ASSERT_EQ(RunTool(CommandLine({"qpdf", "--check", out}) + " 2>&1", &text), 0) << text;
    RunTool(CommandLine({"mutool", "info", out}) + " 2>&1", &text);
    EXPECT_NE(text.find("Pages: 2"), std::string::npos) << text;
    EXPECT_NE(text.find("[ 0 0 841.89 595.28 ]"), std::string::npos) << text;
    RunTool(CommandLine({"mutool", "draw", "-F", "txt", out}) + " 2>&1", &text);
    EXPECT_NE(text.find("Printed words"), std::string::npos) << text;
    // As images: no words.
    ASSERT_EQ(RunTool(CommandLine({TAVRO_BOOK_PATH, "--print", out, "--as-image", "100", in}) + " 2>&1", &text), 0);
    RunTool(CommandLine({"mutool", "draw", "-F", "txt", out}) + " 2>&1", &text);
    EXPECT_EQ(text.find("Printed"), std::string::npos) << text;

    // A queue job goes to lp (a recording one first on PATH).
    const std::string lp = dir.writeFile("bin/lp", "#!/bin/sh\nprintf '%s ' \"$@\" > \"$(dirname \"$0\")/args\"\n");
    chmod(lp.c_str(), 0755);
    const std::string env = "PATH=" + CommandLine({dir.file("bin") + ":" + getenv("PATH")}) + " ";
    ASSERT_EQ(
        RunTool(env + CommandLine({TAVRO_BOOK_PATH, "--queue", "q", "--copies", "2", "--duplex", "long", in}) + " 2>&1",
                &text),
        0)
        << text;
    std::string args;
    ASSERT_TRUE(dir.readFile("bin/args", &args));
    EXPECT_EQ(args.rfind("-d q -n 2 -o collate=true -o sides=two-sided-long-edge -- ", 0), 0u) << args;
    // Names the spooler cannot take are refused before anything runs.
    EXPECT_EQ(RunTool(env + CommandLine({TAVRO_BOOK_PATH, "--queue", "-x", in}) + " 2>&1", &text), 2);
}

// An image every page draws is embedded once in the printed file, and the
// printed pages look as the source's do.
TEST(TavroBookPrintReference, AnImageSharedByPagesIsEmbeddedOnce) {
    REQUIRE_TOOL("mutool", "qpdf");
    TempDir dir;
    const std::string in = dir.writeFile("in.pdf", tavro::test::ManyPagesDocument(3));
    const std::string out = dir.file("out.pdf");
    std::string text;
    ASSERT_EQ(RunTool(CommandLine({TAVRO_BOOK_PATH, "--print", out, "--paper", "letter", in}) + " 2>&1", &text), 0)
        << text;
    EXPECT_EQ(RunTool(CommandLine({"qpdf", "--check", out}) + " 2>&1", &text), 0) << text;
    RunTool(CommandLine({"mutool", "info", "-I", out}) + " 2>&1", &text);
    EXPECT_NE(text.find("Images (1)"), std::string::npos) << text;
    for (int page = 1; page <= 3; ++page) {
        RgbImage source, printed;
        ASSERT_TRUE(tavro::test::MutoolRenderRgb(in, page, 72, &source, &text)) << text;
        ASSERT_TRUE(tavro::test::MutoolRenderRgb(out, page, 72, &printed, &text)) << text;
        EXPECT_LE(tavro::test::CompareImages(printed, source, 64).mean, 2) << page;
    }
}

// Paths filled with triangle-mesh, axial, radial and patch-mesh shadings
// print as shadings, not as thousands of flat pieces: the printed page of many
// meshes stays near the source's size, and each looks as the source does
// (an axis extended at one end only, colours through a stitched function).
TEST(TavroBookPrintReference, MeshAxialRadialAndPatchShadingsPrintAsShadings) {
    REQUIRE_TOOL("mutool", "qpdf");
    TempDir dir;
    PdfBuilder axial;
    axial.addPageTree(1, "q 72 100 468 200 re W n /Sh sh Q q 1 0 0 1 0 400 cm 72 0 468 200 re W n /Sh sh Q");
    axial.replaceAll("/Font << /F1 ", "/Shading << /Sh << /ShadingType 2 /ColorSpace /DeviceRGB /Coords [150 0 450 "
                                      "0] /Extend [true false] /Function << /FunctionType 3 /Domain [0 1] /Bounds "
                                      "[0.5] /Encode [0 1 0 1] /Functions [<< /FunctionType 2 /Domain [0 1] /C0 [1 0 "
                                      "0] /C1 [0 1 0] /N 1 >> << /FunctionType 2 /Domain [0 1] /C0 [0 1 0] /C1 [0 0 "
                                      "1] /N 2 >>] >> >> >> /Font << /F1 ");
    // Radial: circles not extended (the inner one stays unpainted), and
    // extended under a transform that makes them ellipses.
    PdfBuilder radial;
    radial.addPageTree(1, "q 72 100 468 250 re W n /R1 sh Q q 2 0 0 1 0 400 cm 36 0 234 250 re W n /R2 sh Q");
    radial.replaceAll("/Font << /F1 ",
                      "/Shading << /R1 << /ShadingType 3 /ColorSpace /DeviceRGB /Coords [200 220 10 300 220 120] "
                      "/Extend [false false] /Function << /FunctionType 2 /Domain [0 1] /C0 [1 1 0] /C1 [0 0 1] /N 1 "
                      ">> >> /R2 << /ShadingType 3 /ColorSpace /DeviceRGB /Coords [150 120 0 150 120 100] /Extend "
                      "[true true] /Function << /FunctionType 2 /Domain [0 1] /C0 [1 0 0] /C1 [0 0.5 0] /N 2 >> >> "
                      ">> /Font << /F1 ");
    // A Coons patch with curved sides and four corner colours.
    std::string mesh(1, '\0');
    auto coordinate = [](double v, double range) {
        const int c = int(v / range * 65535);
        return std::string{char(c >> 8), char(c & 0xFF)};
    };
    const double points[12][2] = {{100, 100}, {150, 180}, {250, 60},  {300, 120}, {360, 200}, {340, 300},
                                  {300, 380}, {230, 330}, {150, 420}, {100, 360}, {60, 260},  {120, 180}};
    for (const auto &p : points) mesh += coordinate(p[0], 612) + coordinate(p[1], 792);
    mesh += std::string("\xFF\0\0\0\xFF\0\0\0\xFF\xFF\xFF\0", 12);
    PdfBuilder patch;
    const int patchShading = patch.addStream("/ShadingType 6 /ColorSpace /DeviceRGB /BitsPerCoordinate 16 "
                                             "/BitsPerComponent 8 /BitsPerFlag 8 /Decode [0 612 0 792 0 1 0 1 0 1]",
                                             mesh);
    patch.addPageTree(1, "q 0 0 612 792 re W n /P sh Q");
    patch.replaceAll("/Font << /F1 ", "/Shading << /P " + std::to_string(patchShading) + " 0 R >> /Font << /F1 ");
    const struct {
        const char *name;
        std::string pdf;
        bool sizeBound;
    } cases[] = {{"meshes", tavro::test::ShadedPathsPage(6, 4), true},
                 {"axial", axial.build(), false},
                 {"radial", radial.build(), false},
                 {"patch", patch.build(), false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string in = dir.writeFile("in.pdf", c.pdf);
        const std::string out = dir.file("out.pdf");
        std::string text;
        ASSERT_EQ(RunTool(CommandLine({TAVRO_BOOK_PATH, "--print", out, "--paper", "a4", in}) + " 2>&1", &text), 0)
            << text;
        EXPECT_EQ(RunTool(CommandLine({"qpdf", "--check", out}) + " 2>&1", &text), 0) << text;
        struct stat source {
        }, printed{};
        ASSERT_EQ(stat(in.c_str(), &source), 0);
        ASSERT_EQ(stat(out.c_str(), &printed), 0);
        if (c.sizeBound) {
            EXPECT_LE(double(printed.st_size), 1.5 * double(source.st_size));
        }
        // As shadings of the page or of patterns.
        std::string shadings;
        RunTool(CommandLine({"mutool", "info", "-P", "-S", out}) + " 2>&1", &shadings);
        EXPECT_TRUE(shadings.find("Shading") != std::string::npos || shadings.find("Axial") != std::string::npos ||
                    shadings.find("Radial") != std::string::npos)
            << shadings;
        RgbImage theirSource, theirPrint;
        ASSERT_TRUE(tavro::test::MutoolRenderRgb(in, 1, 72, &theirSource, &text)) << text;
        ASSERT_TRUE(tavro::test::MutoolRenderRgb(out, 1, 72, &theirPrint, &text)) << text;
        EXPECT_LE(tavro::test::CompareImages(theirPrint, theirSource, 64).mean, 2);
        RgbImage ourSource, ourPrint;
        for (const auto &[pdf, image] : {std::pair{in, &ourSource}, std::pair{out, &ourPrint}}) {
            const std::string png = dir.file("page.png");
            ASSERT_EQ(RunTool(CommandLine({TAVRO_RENDER_PATH, "-r", "72", "-o", png, pdf}) + " 2>&1", &text), 0)
                << text;
            PngImage read;
            ASSERT_TRUE(tavro::ReadPngRgb(png, &read, &text)) << text;
            *image = RgbImage{read.width, read.height, read.pixels};
        }
        EXPECT_LE(tavro::test::CompareImages(ourPrint, ourSource, 64).mean, 2);
    }
}

// A page of text in a standard font and in a Type 3 font prints the first
// as text and the second as drawn glyphs with searchable words over them:
// every word reads back once.
TEST(TavroBookPrintReference, WordsOfType3FontsAreSearchableOnceBesideText) {
    REQUIRE_TOOL("mutool", "qpdf");
    TempDir dir;
    PdfBuilder b;
    const int a = b.addStream("", "600 0 0 0 500 700 d1 0 0 500 700 re f");
    const int t3 = b.addObject("<< /Type /Font /Subtype /Type3 /FontBBox [0 0 1000 1000] /FontMatrix [0.001 0 0 "
                               "0.001 0 0] /CharProcs << /A " +
                               std::to_string(a) +
                               " 0 R >> /Encoding << /Type /Encoding /Differences [65 /A] >> /FirstChar 65 /LastChar "
                               "65 /Widths [600] /Resources << >> >>");
    b.addPageTree(1, "BT /F1 24 Tf 72 700 Td (Plain words) Tj ET BT /T3 24 Tf 72 600 Td (AAA) Tj ET");
    b.replaceAll("/Font << /F1 ", "/Font << /T3 " + std::to_string(t3) + " 0 R /F1 ");
    const std::string in = dir.writeFile("in.pdf", b.build());
    const std::string out = dir.file("out.pdf");
    std::string text;
    ASSERT_EQ(RunTool(CommandLine({TAVRO_BOOK_PATH, "--print", out, "--paper", "letter", in}) + " 2>&1", &text), 0)
        << text;
    EXPECT_EQ(RunTool(CommandLine({"qpdf", "--check", out}) + " 2>&1", &text), 0) << text;
    RunTool(CommandLine({"mutool", "draw", "-F", "txt", out}) + " 2>/dev/null", &text);
    for (const char *word : {"Plain words", "AAA"}) {
        const size_t at = text.find(word);
        EXPECT_NE(at, std::string::npos) << word << ": " << text;
        EXPECT_EQ(text.find(word, at + 1), std::string::npos) << word << ": " << text;
    }
}

// Corpus files of text printed to a file: the words go as text in subsets
// of the document's own fonts, so the file stays near the source's size,
// reads back with the same words, and looks as the source does in either
// renderer (each compared with itself: the two renderers' glyphs differ).
TEST(TavroBookPrintCorpusReference, TextFilesPrintAsTextInTheirFonts) {
    REQUIRE_CORPUS();
    REQUIRE_TOOL("mutool", "qpdf");
    constexpr double kMaxSizeRatio = 1.5;
    constexpr double kMaxMeanDifference = 2;
    constexpr int kDpi = 100;
    const struct {
        const char *file;
        const char *paper;
    } cases[] = {
        {"004-pdflatex-4-pages_pdflatex-4-pages.pdf", "a4"},
        {"006-pdflatex-outline_pdflatex-outline.pdf", "a4"},
        {"021-pdfa_crazyones-pdfa.pdf", "letter"},
        {"026-latex-multicolumn_multicolumn.pdf", "a4"},
    };
    TempDir dir;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        const std::string in = CorpusFolder() + "/py-pdf-sample-files/" + c.file;
        const std::string out = dir.file("printed.pdf");
        std::string text;
        ASSERT_EQ(RunTool(CommandLine({TAVRO_BOOK_PATH, "--print", out, "--paper", c.paper, in}) + " 2>&1", &text), 0)
            << text;
        struct stat source {
        }, printed{};
        ASSERT_EQ(stat(in.c_str(), &source), 0);
        ASSERT_EQ(stat(out.c_str(), &printed), 0);
        EXPECT_LE(double(printed.st_size), kMaxSizeRatio * double(source.st_size));
        EXPECT_EQ(RunTool(CommandLine({"qpdf", "--check", out}) + " 2>&1", &text), 0) << text;
        EXPECT_EQ(text.find("WARNING"), std::string::npos) << text;
        std::string sourceText, printedText;
        RunTool(CommandLine({"mutool", "draw", "-F", "txt", in}) + " 2>/dev/null", &sourceText);
        RunTool(CommandLine({"mutool", "draw", "-F", "txt", out}) + " 2>/dev/null", &printedText);
        EXPECT_EQ(printedText, sourceText);

        RgbImage theirSource, theirPrint;
        ASSERT_TRUE(tavro::test::MutoolRenderRgb(in, 1, kDpi, &theirSource, &text)) << text;
        ASSERT_TRUE(tavro::test::MutoolRenderRgb(out, 1, kDpi, &theirPrint, &text)) << text;
        const tavro::test::ImageDifference theirs = tavro::test::CompareImages(theirPrint, theirSource, 64);
        EXPECT_TRUE(theirs.sameSize);
        EXPECT_LE(theirs.mean, kMaxMeanDifference);
        RgbImage screen, ourPrint;
        for (const auto &[pdf, image] : {std::pair{in, &screen}, std::pair{out, &ourPrint}}) {
            const std::string png = dir.file("page.png");
            ASSERT_EQ(RunTool(CommandLine({TAVRO_RENDER_PATH, "-r", std::to_string(kDpi), "-p", "1", "-o", png, pdf}) +
                                  " 2>&1",
                              &text),
                      0)
                << text;
            PngImage read;
            ASSERT_TRUE(tavro::ReadPngRgb(png, &read, &text)) << text;
            *image = RgbImage{read.width, read.height, read.pixels};
        }
        const tavro::test::ImageDifference ours = tavro::test::CompareImages(ourPrint, screen, 64);
        EXPECT_TRUE(ours.sameSize);
        EXPECT_LE(ours.mean, kMaxMeanDifference);
    }
}

}  // namespace

TEST(TavroBookRedactReference, APatternIsFoundMarkedAppliedAndSavedWithoutTheAddress) {
    REQUIRE_TOOL("qpdf");
    TempDir dir;
    PdfBuilder b;
    b.addPageTree(2, "BT /F1 14 Tf 20 700 Td (write to john.smith@x.com today) Tj ET");
    const std::string in = dir.writeFile("mail.pdf", b.build()), out = dir.file("out.pdf");
    std::string text;
    ASSERT_EQ(RunTool(CommandLine({TAVRO_BOOK_PATH, in, "--redact-pattern", "0", "--mark", "all", "--apply-redactions",
                                   "--remove", "2", "--save", out}),
                      &text),
              0)
        << text;
    EXPECT_NE(text.find("     to [john.smith@x.com] today"), std::string::npos) << text;
    EXPECT_NE(text.find("found on 2 pages"), std::string::npos) << text;
    EXPECT_NE(text.find("marked: 2"), std::string::npos) << text;
    ASSERT_EQ(RunTool(CommandLine({"qpdf", "--check", out}), &text), 0) << text;
    const std::string qdf = dir.file("qdf.pdf");
    ASSERT_EQ(RunTool(CommandLine({"qpdf", "--qdf", "--object-streams=disable", out, qdf}), &text), 0) << text;
    std::ifstream saved(qdf, std::ios::binary);
    std::stringstream bytes;
    bytes << saved.rdbuf();
    EXPECT_EQ(bytes.str().find("smith"), std::string::npos);
    // Arguments it does not take.
    EXPECT_EQ(RunTool(CommandLine({TAVRO_BOOK_PATH, in, "--redact-pattern", "7"}), &text), 2);
    EXPECT_EQ(RunTool(CommandLine({TAVRO_BOOK_PATH, in, "--redact-find", "x", "--remove", "13"}), &text), 2);
}
