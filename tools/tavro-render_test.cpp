// Runs the tavro-render program on files made here and by the reference
// tools.
#include <dirent.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "PngFile.h"
#include "support/Corpus.h"
#include "support/Fixtures.h"
#include "support/PdfBuilder.h"
#include "support/Require.h"
#include "support/SharedPagesDoc.h"
#include "support/TempDir.h"

using tavro::test::CommandLine;
using tavro::test::CorpusFolder;
using tavro::test::PdfBuilder;
using tavro::test::RunTool;
using tavro::test::SharedResourcesDocument;
using tavro::test::TempDir;

namespace {

int Info(const std::string &path, std::string *out, const char *password = nullptr) {
    std::string cmd = password ? CommandLine({TAVRO_RENDER_PATH, "--info", path, "--password", password})
                               : CommandLine({TAVRO_RENDER_PATH, "--info", path});
    return RunTool(cmd + " 2>&1", out);
}

// Pages of different sizes, an inherited crop box and rotation, labels.
std::string LabelledDocument() {
    PdfBuilder b;
    b.setVersion("1.5");
    const int content = b.addStream("", "0 0 m 100 100 l S", true);
    const int pages = b.addObject("");
    const int mid = b.addObject("");
    const std::string parentMid = "/Parent " + std::to_string(mid) + " 0 R";
    const int p1 = b.addObject("<< /Type /Page /Parent " + std::to_string(pages) + " 0 R /Contents " +
                               std::to_string(content) + " 0 R >>");
    const int p2 = b.addObject("<< /Type /Page " + parentMid + " /Contents " + std::to_string(content) + " 0 R >>");
    const int p3 = b.addObject("<< /Type /Page " + parentMid + " /Rotate -90 /MediaBox [0 0 200.5 100.125] >>");
    b.addObjectAt(mid, 0,
                  "<< /Type /Pages /Parent " + std::to_string(pages) + " 0 R /Kids [" + std::to_string(p2) + " 0 R " +
                      std::to_string(p3) + " 0 R] /Count 2 /CropBox [10 10 310.333 410] /Rotate 180 >>");
    b.addObjectAt(pages, 0,
                  "<< /Type /Pages /Kids [" + std::to_string(p1) + " 0 R " + std::to_string(mid) +
                      " 0 R] /Count 3 /MediaBox [0 0 612 792] >>");
    const int cat = b.addObject("<< /Type /Catalog /Pages " + std::to_string(pages) +
                                " 0 R /PageLabels << /Nums [0 << /S /R >> 1 << /P <FEFF00DF002D> /S /a >>] >> >>");
    b.setTrailer("Root", std::to_string(cat) + " 0 R");
    return b.build();
}

const char kLabelledInfo[] = "pages: 3\n"
                             "page 1: 612 x 792 rotate 0 label I\n"
                             "page 2: 300.33 x 400 rotate 180 label \xc3\x9f-a\n"
                             "page 3: 190.5 x 90.13 rotate 270 label \xc3\x9f-b\n"
                             "encrypted: no\n";

TEST(TavroRenderInfo, RunsLeaveNoTemporaryFolderBehind) {
    TempDir tmp;
    const std::string pdf = tmp.writeFile("doc.pdf", PdfBuilder::minimalDocument(1, "0 0 m 5 5 l S"));
    const std::string user = tmp.path() + "/tavro-" + std::to_string(geteuid());
    // A folder of an instance that is gone (no such process), as a killed
    // run leaves it: the next run's start sweeps it.
    ASSERT_EQ(RunTool("mkdir -p " + CommandLine({user + "/999999999-abcdef"}), nullptr), 0);
    // Half of the runs end in an error (a file that is no PDF).
    const std::string junk = tmp.writeFile("junk.pdf", "no PDF here\n");
    for (int i = 0; i < 20; ++i) {
        std::string out;
        RunTool("TMPDIR=" + CommandLine({tmp.path()}) + " " +
                    CommandLine({TAVRO_RENDER_PATH, "--info", i % 2 ? junk : pdf}) + " 2>&1",
                &out);
    }
    std::vector<std::string> left;
    if (DIR *d = opendir(user.c_str())) {
        while (dirent *e = readdir(d))
            if (e->d_name[0] != '.') left.push_back(e->d_name);
        closedir(d);
    }
    EXPECT_TRUE(left.empty()) << left.front();
}

TEST(TavroRenderInfoCorpus, CorpusPageCountsMatchMutool) {
    REQUIRE_CORPUS();
    const std::string corpus = CorpusFolder();
    std::ifstream tsv(corpus + "/pages.tsv");
    std::string line;
    std::getline(tsv, line);  // header
    int checked = 0;
    while (std::getline(tsv, line)) {
        const size_t tab = line.find('\t');
        if (tab == std::string::npos) continue;
        const std::string file = line.substr(0, tab), count = line.substr(tab + 1);
        // mutool opens one file with no page at all, which is not opened
        // here (a document whose page tree yields no page).
        if (count == "ERR" || !tavro::test::CorpusFileShouldOpen(file)) continue;
        SCOPED_TRACE(file);
        std::string out;
        EXPECT_EQ(Info(corpus + "/" + file, &out), 0) << out;
        const size_t at = out.find("pages: ");
        ASSERT_NE(at, std::string::npos) << out;
        if (tavro::test::CorpusPagesRecovered(file))
            EXPECT_GT(std::stoi(out.substr(at + 7)), 0);
        else
            EXPECT_EQ(std::stoi(out.substr(at + 7)), std::stoi(count));
        ++checked;
    }
    EXPECT_GT(checked, 0);
}

TEST(TavroRenderInfo, BundledSample) {
    std::string out;
    ASSERT_EQ(Info(tavro::test::SourcePath("resources/samples/sample.pdf"), &out), 0) << out;
    EXPECT_EQ(out, "pages: 3\n"
                   "page 1: 612 x 792 rotate 0 label i\n"
                   "page 2: 612 x 792 rotate 0 label A-1\n"
                   "page 3: 595.28 x 841.89 rotate 90 label A-2\n"
                   "encrypted: no\n"
                   "repaired: no\n");
    EXPECT_EQ(RunTool(CommandLine({TAVRO_RENDER_PATH, "--can-open"}), &out), 0);
}

TEST(TavroRenderInfo, OwnFilesAndDamage) {
    TempDir dir;
    std::string out;
    const std::string doc = dir.writeFile("labels.pdf", LabelledDocument());
    ASSERT_EQ(Info(doc, &out), 0) << out;
    EXPECT_EQ(out, std::string(kLabelledInfo) + "repaired: no\n");

    PdfBuilder b;
    b.addPageTree(2, "");
    b.corruptXrefOffsets(5);
    ASSERT_EQ(Info(dir.writeFile("damaged.pdf", b.build()), &out), 0) << out;
    EXPECT_EQ(out, "pages: 2\n"
                   "page 1: 612 x 792 rotate 0 label -\n"
                   "page 2: 612 x 792 rotate 0 label -\n"
                   "encrypted: no\n"
                   "repaired: yes\n");
}

TEST(TavroRenderInfo, NotAPdf) {
    TempDir dir;
    std::string out;
    EXPECT_EQ(Info(dir.writeFile("notes.txt", "Just some words.\n"), &out), 1);
    EXPECT_EQ(out,
              "error: cannot read the cross-reference table (not a PDF file, or badly damaged) (Couldn't read xref "
              "table)\n");
    EXPECT_EQ(Info(dir.file("missing.pdf"), &out), 1);
    EXPECT_EQ(out.rfind("error: cannot open the file (Couldn't open file '", 0), 0u) << out;
    EXPECT_EQ(RunTool(CommandLine({TAVRO_RENDER_PATH}) + " 2>&1", &out), 2);
}

TEST(TavroRenderInfoReference, GhostscriptOutput) {
    REQUIRE_TOOL("gs");
    TempDir dir;
    const std::string ps =
        dir.writeFile("pages.ps", "%!PS\n"
                                  "<< /PageSize [300 400] >> setpagedevice\n"
                                  "newpath 10 10 moveto 290 390 lineto stroke showpage\n"
                                  "<< /PageSize [595 842] >> setpagedevice\n"
                                  "/Helvetica findfont 20 scalefont setfont 72 700 moveto (A4) show showpage\n"
                                  "<< /PageSize [612 792] >> setpagedevice showpage\n");
    const std::string pdf = dir.file("gs.pdf");
    std::string out;
    ASSERT_EQ(RunTool(CommandLine({"gs", "-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-dAutoRotatePages=/None",
                                   "-sDEVICE=pdfwrite", "-o", pdf, ps}) +
                          " 2>&1",
                      &out),
              0)
        << out;
    ASSERT_EQ(Info(pdf, &out), 0) << out;
    EXPECT_EQ(out, "pages: 3\n"
                   "page 1: 300 x 400 rotate 0 label -\n"
                   "page 2: 595 x 842 rotate 0 label -\n"
                   "page 3: 612 x 792 rotate 0 label -\n"
                   "encrypted: no\n"
                   "repaired: no\n");
}

TEST(TavroRenderInfoReference, QpdfRewrites) {
    REQUIRE_TOOL("qpdf");
    TempDir dir;
    const std::string doc = dir.writeFile("labels.pdf", LabelledDocument());
    struct {
        const char *name;
        std::vector<std::string> args;
        const char *password;
        const char *encrypted;
    } cases[] = {
        {"qdf", {"--qdf"}, nullptr, "no"},
        {"object streams", {"--object-streams=generate"}, nullptr, "no"},
        {"aes-256", {"--encrypt", "u", "o", "256", "--"}, "u", "yes"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string outPath = dir.file(std::string(c.name) + ".pdf");
        std::string cmd = "qpdf";
        for (const std::string &a : c.args) cmd += " " + tavro::test::ShellQuote(a);
        cmd += " " + CommandLine({doc, outPath}) + " 2>&1";
        std::string out;
        ASSERT_EQ(RunTool(cmd, &out), 0) << out;
        ASSERT_EQ(Info(outPath, &out, c.password), 0) << out;
        std::string expected = kLabelledInfo;
        expected.replace(expected.rfind("no"), 2, c.encrypted);
        EXPECT_EQ(out, expected + "repaired: no\n");
        if (c.password) {
            EXPECT_EQ(Info(outPath, &out, "wrong"), 1);
            EXPECT_EQ(out,
                      "error: the document is encrypted and the password is missing or wrong (Incorrect password)\n");
        }
    }
}

// Renders pages to PNG: one page with -p, every page with %d, and a page
// drawn with an error reported on standard error with exit status 0.
TEST(TavroRenderPages, WritesPngPages) {
    TempDir dir;
    PdfBuilder b;
    const int red = b.addStream("", "1 0 0 rg 0 0 72 72 re f");
    const int broken = b.addStream("", "0 0 1 rg 0 0 36 36 re f BT /F9 12 Tf ET 1 0 0 rg 0 0 72 m bogus");
    const int pages = b.addObject("");
    const int p1 = b.addObject("<< /Type /Page /Parent " + std::to_string(pages) +
                               " 0 R /MediaBox [0 0 72 36] /Contents " + std::to_string(red) + " 0 R >>");
    const int p2 = b.addObject("<< /Type /Page /Parent " + std::to_string(pages) +
                               " 0 R /MediaBox [0 0 36 72] /Contents " + std::to_string(broken) + " 0 R >>");
    b.addObjectAt(pages, 0,
                  "<< /Type /Pages /Kids [" + std::to_string(p1) + " 0 R " + std::to_string(p2) + " 0 R] /Count 2 >>");
    const int cat = b.addObject("<< /Type /Catalog /Pages " + std::to_string(pages) + " 0 R >>");
    b.setTrailer("Root", std::to_string(cat) + " 0 R");
    const std::string pdf = dir.writeFile("two.pdf", b.build());
    auto render = [&](std::initializer_list<std::string_view> extra, std::string *out) {
        std::string cmd = CommandLine({TAVRO_RENDER_PATH});
        for (std::string_view a : extra) cmd += " " + tavro::test::ShellQuote(a);
        return RunTool(cmd + " 2>&1", out);
    };
    std::string out;
    tavro::PngImage png;

    ASSERT_EQ(render({"-r", "144", "-p", "1", "-o", dir.file("one.png"), pdf}, &out), 0) << out;
    ASSERT_TRUE(tavro::ReadPngRgb(dir.file("one.png"), &png));
    EXPECT_EQ(png.width, 144);
    EXPECT_EQ(png.height, 72);
    EXPECT_EQ(png.pixels[0], 255);
    EXPECT_EQ(png.pixels[1], 0);

    // The second page's missing font and unknown operator are reported,
    // a line each; the page was drawn.
    EXPECT_EQ(render({"-r", "72", "-o", dir.file("p-%d.png"), pdf}, &out), 0) << out;
    EXPECT_NE(out.find("warning: page 2: Unknown operator 'bogus'\n"), std::string::npos) << out;
    const size_t font = out.find("warning: page 2:");
    EXPECT_NE(font, out.find("warning: page 2: Unknown operator")) << "the font's line comes first: " << out;
    ASSERT_TRUE(tavro::ReadPngRgb(dir.file("p-1.png"), &png));
    EXPECT_EQ(png.width, 72);
    ASSERT_TRUE(tavro::ReadPngRgb(dir.file("p-2.png"), &png));
    EXPECT_EQ(png.width, 36);
    EXPECT_EQ(png.height, 72);
    const uint8_t *bottomLeft = png.pixels.data() + (size_t(71) * 36) * 3;
    EXPECT_EQ(bottomLeft[2], 255) << "the blue square before the error is drawn";

    EXPECT_EQ(render({"-p", "3", "-o", dir.file("none.png"), pdf}, &out), 1);
    EXPECT_NE(out.find("page 3 does not exist"), std::string::npos) << out;
    EXPECT_EQ(render({"-r", "0", "-o", dir.file("x.png"), pdf}, &out), 2);

    // The GDI+ device draws the same page; an unknown device is refused.
    ASSERT_EQ(render({"--device", "gdiplus", "-r", "144", "-p", "1", "-o", dir.file("gdi.png"), pdf}, &out), 0) << out;
    ASSERT_TRUE(tavro::ReadPngRgb(dir.file("gdi.png"), &png));
    EXPECT_EQ(png.width, 144);
    EXPECT_EQ(png.height, 72);
    EXPECT_EQ(png.pixels[0], 255);
    EXPECT_EQ(png.pixels[1], 0);
    EXPECT_EQ(render({"--device", "gdi", "-o", dir.file("x.png"), pdf}, &out), 2);

    // -o - draws every page on either device and writes no file; the
    // drawing's warnings and a missing page still tell.
    TempDir quiet;
    for (const char *device : {"raster", "gdiplus"}) {
        SCOPED_TRACE(device);
        const std::string cmd = "cd " + CommandLine({quiet.path()}) + " && " +
                                CommandLine({TAVRO_RENDER_PATH, "--device", device, "-r", "72", "-o", "-"});
        EXPECT_EQ(RunTool(cmd + " " + CommandLine({pdf}) + " 2>&1", &out), 0) << out;
        EXPECT_NE(out.find("warning: page 2:"), std::string::npos) << out;
        EXPECT_EQ(RunTool(cmd + " -p 3 " + CommandLine({pdf}) + " 2>&1", &out), 1) << out;
    }
    std::vector<std::string> written;
    if (DIR *d = opendir(quiet.path().c_str())) {
        while (dirent *e = readdir(d))
            if (e->d_name[0] != '.') written.push_back(e->d_name);
        closedir(d);
    }
    EXPECT_TRUE(written.empty()) << written.front();
}

// The file's bytes; empty when it cannot be read.
std::string FileBytes(const std::string &path) {
    std::string bytes;
    tavro::test::ReadFileBytes(path, &bytes);
    return bytes;
}

// Pages rendered on several threads of one document are the ones one
// thread writes, with the same error lines; a thread sanitizer build of the
// tool fails the run on any race.
TEST(TavroRenderPagesCorpus, ThreadsWriteTheSamePages) {
    REQUIRE_CORPUS();
    TempDir dir;
    std::vector<std::pair<std::string, int>> documents = {
        {dir.writeFile("shared.pdf", SharedResourcesDocument(12)), 12}};
    const std::string corpus = CorpusFolder();
    if (!corpus.empty()) {
        documents.push_back({corpus + "/py-pdf-sample-files/004-pdflatex-4-pages_pdflatex-4-pages.pdf", 4});
        documents.push_back({corpus + "/py-pdf-sample-files/026-latex-multicolumn_multicolumn.pdf", 3});
    }
    for (const auto &[pdf, pages] : documents) {
        SCOPED_TRACE(pdf);
        ASSERT_EQ(access(pdf.c_str(), R_OK), 0) << "missing";
        // One thread, four, and four drawing every page three times over.
        const std::vector<std::vector<std::string>> runs = {{"-j", "1"}, {"-j", "4"}, {"-j", "4", "--repeat", "3"}};
        std::vector<std::string> lines(runs.size());
        std::vector<int> status(runs.size());
        for (size_t run = 0; run < runs.size(); ++run) {
            std::string cmd = CommandLine({TAVRO_RENDER_PATH});
            for (const std::string &a : runs[run]) cmd += " " + tavro::test::ShellQuote(a);
            cmd += " " + CommandLine({"-r", "72", "-p", "1-" + std::to_string(pages), "-o",
                                      dir.file("j" + std::to_string(run) + "-%d.png"), pdf});
            status[run] = RunTool(cmd + " 2>&1", &lines[run]);
        }
        for (size_t run = 1; run < runs.size(); ++run) {
            EXPECT_EQ(status[0], status[run]) << lines[run];
            EXPECT_EQ(lines[0], lines[run]);
            for (int n = 1; n <= pages; ++n) {
                const std::string one = FileBytes(dir.file("j0-" + std::to_string(n) + ".png"));
                EXPECT_FALSE(one.empty()) << "page " << n;
                EXPECT_EQ(one, FileBytes(dir.file("j" + std::to_string(run) + "-" + std::to_string(n) + ".png")))
                    << "run " << run << " page " << n;
            }
        }
    }
    for (const char *refused : {"-j", "--repeat"}) {
        std::string out;
        EXPECT_EQ(RunTool(CommandLine({TAVRO_RENDER_PATH, refused, "0", "-o", dir.file("x.png"), documents[0].first}) +
                              " 2>&1",
                          &out),
                  2)
            << refused;
    }
}

}  // namespace

namespace {

int Text(const std::vector<std::string> &args, std::string *out) {
    std::string cmd = CommandLine({TAVRO_RENDER_PATH, "--text"});
    for (const std::string &a : args) cmd += " " + tavro::test::ShellQuote(a);
    return RunTool(cmd + " 2>/dev/null", out);
}

TEST(TavroRenderText, PrintsTheLinesOfEachPage) {
    PdfBuilder b;
    b.addObject("<< /Type /Catalog /Pages 2 0 R >>");
    b.addObject("<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 /MediaBox [0 0 300 200] "
                "/Resources << /Font << /F1 7 0 R >> >> >>");
    b.addObject("<< /Type /Page /Parent 2 0 R /Contents 5 0 R >>");
    b.addObject("<< /Type /Page /Parent 2 0 R /Contents 6 0 R >>");
    // The second line is drawn first and the first in two strings: the
    // text reads top to bottom.
    b.addStream("", "BT /F1 12 Tf 20 140 Td (second line) Tj ET "
                    "BT /F1 12 Tf 20 160 Td (Hello) Tj ( w\\366rld) Tj ET");
    b.addStream("", "BT /F1 12 Tf 20 160 Td (Page two) Tj ET");
    b.addObject("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
    b.setTrailer("Root", "1 0 R");
    TempDir tmp;
    const std::string pdf = tmp.writeFile("two.pdf", b.build());
    std::string out;
    ASSERT_EQ(Text({pdf}, &out), 0);
    EXPECT_EQ(out, "Hello w\xc3\xb6rld\nsecond line\n\fPage two\n");
    ASSERT_EQ(Text({"-p", "2", pdf}, &out), 0);
    EXPECT_EQ(out, "Page two\n");
    EXPECT_EQ(Text({"-p", "3", pdf}, &out), 1);
    EXPECT_EQ(Text({"-p", "0", pdf}, &out), 2);
}

TEST(TavroRenderText, FindPrintsEachHitWithItsPageAndBox) {
    PdfBuilder b;
    b.addObject("<< /Type /Catalog /Pages 2 0 R >>");
    b.addObject("<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 /MediaBox [0 0 300 200] "
                "/Resources << /Font << /F1 7 0 R >> >> >>");
    b.addObject("<< /Type /Page /Parent 2 0 R /Contents 5 0 R >>");
    b.addObject("<< /Type /Page /Parent 2 0 R /Contents 6 0 R >>");
    b.addStream("", "BT /F1 10 Tf 20 150 Td (Find the theme) Tj ET");
    b.addStream("", "BT /F1 10 Tf 40 100 Td (THE end) Tj ET");
    b.addObject("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
    b.setTrailer("Root", "1 0 R");
    TempDir tmp;
    const std::string pdf = tmp.writeFile("find.pdf", b.build());
    auto find = [&](const std::vector<std::string> &options) {
        std::string cmd = CommandLine({TAVRO_RENDER_PATH, "--find", "the"});
        for (const std::string &o : options) cmd += " " + o;
        std::string out;
        EXPECT_EQ(RunTool(cmd + " " + tavro::test::ShellQuote(pdf) + " 2>/dev/null", &out), 0);
        std::vector<std::string> lines;
        std::istringstream in(out);
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    };
    std::vector<std::string> all = find({});
    ASSERT_EQ(all.size(), 3u);
    // Page, then the box in user space: "the" of page 1 starts after "Find ".
    double x0, y0, x1, y1;
    int page;
    ASSERT_EQ(sscanf(all[0].c_str(), "%d %lf %lf %lf %lf", &page, &x0, &y0, &x1, &y1), 5);
    EXPECT_EQ(page, 1);
    EXPECT_NEAR(x0, 20 + 10 * (0.611 + 0.222 + 0.556 + 0.556 + 0.278), 0.5);
    EXPECT_LT(y0, 150);
    EXPECT_GT(y1, 155);
    EXPECT_EQ(all[2].substr(0, 2), "2 ");
    EXPECT_EQ(find({"--whole-word"}).size(), 2u);
    EXPECT_EQ(find({"--case"}).size(), 2u);
}

// The words of a text, with words broken by a hyphen at a line end joined.
std::vector<std::string> Words(const std::string &text) {
    std::vector<std::string> words;
    std::istringstream in(text);
    std::string line;
    bool carry = false;
    while (std::getline(in, line)) {
        std::istringstream ws(line);
        std::string w;
        while (ws >> w) {
            if (carry && !words.empty() && isalpha(uint8_t(w[0]))) {
                words.back() += w;
            } else {
                words.push_back(w);
            }
            carry = false;
        }
        if (!words.empty() && words.back().size() > 1 && words.back().back() == '-' &&
            isalpha(uint8_t(words.back()[words.back().size() - 2]))) {
            words.back().pop_back();
            carry = true;
        }
    }
    return words;
}

// Single-column pages of the corpus read word for word as mutool reads
// them (our lines flow where a sentence goes on, mutool's break where the
// page does).
TEST(TavroRenderTextCorpusReference, CorpusWordsMatchMutool) {
    REQUIRE_TOOL("mutool");
    REQUIRE_CORPUS();
    const std::string corpus = CorpusFolder();
    for (const char *file :
         {"py-pdf-sample-files/001-trivial_minimal-document.pdf",
          "py-pdf-sample-files/002-trivial-libre-office-writer_002-trivial-libre-office-writer.pdf",
          "py-pdf-sample-files/004-pdflatex-4-pages_pdflatex-4-pages.pdf",
          "py-pdf-sample-files/021-pdfa_crazyones-pdfa.pdf",
          "safedocs/Miscellaneous_Targeted_Test_PDFs_utf16LE-test.pdf", "pdf20examples/pdf20-utf8-test.pdf",
          // Korean, Japanese and Chinese lines.
          "safedocs/Unicode_passwords_baseline_unicode-test.pdf",
          "safedocs/Unicode_passwords_baseline_unicode-test-actualtext.pdf"}) {
        SCOPED_TRACE(file);
        const std::string path = corpus + "/" + file;
        std::string ours, ref;
        ASSERT_EQ(Text({path}, &ours), 0);
        ASSERT_EQ(RunTool(CommandLine({"mutool", "draw", "-q", "-F", "txt", "-o", "-", path}) + " 2>/dev/null", &ref),
                  0);
        EXPECT_EQ(Words(ours), Words(ref));
    }
}

}  // namespace

// The render tool never runs a script and does not load the script engine
// (tavro-book does: its redaction search runs the pattern script).
TEST(TavroRenderInfo, TheRenderToolLoadsNoScriptEngine) {
    REQUIRE_TOOL("ldd");
    {
        std::string libraries;
        ASSERT_EQ(RunTool(CommandLine({"ldd", TAVRO_RENDER_PATH}), &libraries), 0) << libraries;
        EXPECT_NE(libraries.find("libc.so"), std::string::npos) << libraries;
        EXPECT_EQ(libraries.find("mozjs"), std::string::npos) << libraries;
    }
    // Nor does it load the GDI+ device's drawing libraries (it has Cairo
    // and pixman linked in), nor the update editor's image encoders: the
    // render tool makes no editor.
    std::string libraries;
    ASSERT_EQ(RunTool(CommandLine({"ldd", TAVRO_RENDER_PATH}), &libraries), 0) << libraries;
    for (const char *drawing : {"libcairo", "libpixman", "libX11", "libtiff"})
        EXPECT_EQ(libraries.find(drawing), std::string::npos) << drawing << " in " << libraries;
}
