// The module's entry points through tavro-module, a host of our own that
// answers the dialogs from its command line: the results hosts see and the
// files the module produces.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "support/Corpus.h"
#include "support/Fixtures.h"
#include "support/NumberedPages.h"
#include "support/Require.h"
#include "support/TempDir.h"

namespace {

using tavro::test::CommandLine;
using tavro::test::RunTool;

class TavroModuleToolReference : public ::testing::Test {
protected:
    // What tavro-module prints for the arguments.
    std::string Run(std::initializer_list<std::string_view> args) {
        std::string out;
        EXPECT_EQ(
            RunTool(CommandLine({TAVRO_BIN_DIR "/tavro-module"}) + " " + CommandLine(args) + " 2>/dev/null", &out), 0);
        return out;
    }
    static std::string PathOf(const std::string &out) {
        const size_t at = out.find("path ");
        return at == std::string::npos ? std::string() : out.substr(at + 5, out.find('\n', at) - at - 5);
    }
    tavro::test::TempDir dir;
    const std::string report = dir.writeFile("report.pdf", tavro::test::NumberedPages(5));
};

TEST_F(TavroModuleToolReference, PageChangesReportWhatTheyProduced) {
    REQUIRE_TOOL("mutool");
    const std::string kept = dir.file("deleted.pdf");
    const std::string deleted = Run({"ShowDeletePage", report, "2", "--out", kept});
    ASSERT_EQ(deleted.rfind("result 2\n", 0), 0u) << deleted;
    EXPECT_NE(PathOf(deleted), "");
    EXPECT_EQ(tavro::test::MutoolPageCount(kept), 4);
    // Cancelled, the extraction produced nothing: 3, or 255 without a buffer.
    EXPECT_EQ(Run({"ShowExportPage", report, "--press", "2"}), "result 3\n");
    EXPECT_EQ(Run({"ShowExportPage", report, "--no-buffer"}), "result 255\n");
    // Pages 2 to 4 each into a file of their own: the folder is reported.
    const std::string folder = dir.file("pages");
    mkdir(folder.c_str(), 0700);
    EXPECT_EQ(Run({"ShowExportPage", report, "--set", "3018=2", "--set", "3019=4", "--set", "3020=1", "--press", "4001",
                   "--file", folder}),
              "result 2\npath " + folder + "\n");
    for (int p = 2; p <= 4; ++p)
        EXPECT_EQ(tavro::test::MutoolPageCount(folder + "/report_" + std::to_string(p) + ".pdf"), 1);
    // The host's book: confirmed without a file is 1.
    EXPECT_EQ(Run({"ShowImportPage_Ex", report, "1"}), "result 1\n");
    EXPECT_EQ(Run({"ShowImportPage_Ex", report, "1", "--file", report}), "result 2\nfile " + report + "\n");
}

TEST_F(TavroModuleToolReference, TheOutlineEditorKeepsItsTextUntilApplied) {
    REQUIRE_TOOL("mutool");  // the host's book
    EXPECT_EQ(Run({"ShowInputBM_Ex_InputString", report, "", "--press", "2"}), "result 1\n");
    // Redo throws the typed text away; the text handed back keeps CR LF.
    const std::string initial = "Intro     1\r\nEnd     2";
    EXPECT_EQ(
        Run({"ShowInputBM_Ex_InputString", report, initial, "--set", "3041=typed", "--press", "3042", "--press", "1"}),
        "result 2\ntext " + initial + "\n");
    EXPECT_EQ(Run({"ShowInputBM_Ex_InputString", report, "", "--press", "1"}), "result 2\ntext \n");
    // On the file: Apply writes a copy (here with no outline, as the text
    // holds none); Cancel writes nothing.
    EXPECT_EQ(Run({"ShowInputBM", report, "--press", "1"}).rfind("result 2\npath ", 0), 0u);
    EXPECT_EQ(Run({"ShowInputBM", report, "--press", "2"}), "result 1\n");
    EXPECT_EQ(tavro::test::MutoolPageCount(report), 5);
}

TEST_F(TavroModuleToolReference, TwoProcessesUseTheModuleAtOnce) {
    REQUIRE_TOOL("mutool");
    const std::string first = dir.file("first.txt"), second = dir.file("second.txt");
    auto tool = [&](const std::string &keep) {
        return CommandLine({TAVRO_BIN_DIR "/tavro-module", "ShowDuplicatePage", report, "1", "--out", keep});
    };
    std::string ignored;
    ASSERT_EQ(RunTool(tool(first + ".pdf") + " >" + CommandLine({first}) + " 2>/dev/null & " + tool(second + ".pdf") +
                          " >" + CommandLine({second}) + " 2>/dev/null; wait",
                      &ignored),
              0);
    std::string paths[2];
    for (int i = 0; i < 2; ++i) {
        const std::string &file = i == 0 ? first : second;
        std::string out;
        ASSERT_TRUE(tavro::test::ReadFileBytes(file, &out));
        ASSERT_EQ(out.rfind("result 2\n", 0), 0u) << out;
        paths[i] = PathOf(out);
        EXPECT_EQ(tavro::test::MutoolPageCount(file + ".pdf"), 6);
    }
    EXPECT_NE(paths[0], paths[1]) << "each process writes into its own folder";
}

}  // namespace

TEST_F(TavroModuleToolReference, SecurityLevelsAndReduceFileSize) {
    REQUIRE_TOOL("qpdf", "mutool");
    struct Case {
        const char *name;
        std::vector<std::string> sets;
        const char *password;
        const char *shows[2];
    } cases[] = {
        {"edit only", {"3049=1", "3028=edit5", "3053=edit5", "3050=0", "3051=0", "3052=0"}, "", {"R = 3", "P = -1036"}},
        {"read only", {"3048=1", "3027=read5", "3046=read5"}, "read5", {"R = 3", "P = -3392"}},
        {"aes-256",
         {"3026=256-bit AES(Acrobat 9.x)", "3048=1", "3027=read5", "3046=read5"},
         "read5",
         {"R = 6", "/V 5"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string kept = dir.file(std::string(c.name) + ".pdf");
        std::string command = CommandLine({TAVRO_BIN_DIR "/tavro-module", "ShowEncrypt", report, "--out", kept});
        for (const std::string &s : c.sets) command += " " + CommandLine({"--set", s});
        std::string out;
        ASSERT_EQ(RunTool(command + " --press 1 2>/dev/null", &out), 0);
        ASSERT_EQ(out.rfind("result 2\n", 0), 0u) << out;
        std::string shown;
        RunTool(CommandLine({"qpdf", "--show-encryption", std::string("--password=") + c.password, kept}) + " 2>&1",
                &shown);
        RunTool(CommandLine({"mutool", "show", "-p", c.password, kept, "trailer/Encrypt"}) + " 2>&1", &out);
        shown += out;
        for (const char *s : c.shows) EXPECT_NE(shown.find(s), std::string::npos) << s << "\n" << shown;
        EXPECT_EQ(RunTool(CommandLine({"qpdf", "--check", std::string("--password=") + c.password, kept}), &out), 0)
            << out;
        EXPECT_EQ(tavro::test::MutoolPageCount(kept, c.password), 5);
    }
    EXPECT_EQ(
        Run({"ShowEncrypt", report, "--set", "3048=1", "--set", "3027=abcd", "--set", "3046=abcd", "--press", "1"}),
        "message The five characters or less, does not have the same password.\nresult 1\n");
    EXPECT_EQ(Run({"ShowDecrypt", report, "--set", "1010=secret", "--press", "1"}), "result 2\npassword given\n");
    const std::string small = dir.file("small.pdf");
    EXPECT_EQ(Run({"ShowFileCompactAsW", report, "--file", small}), "result 2\npath " + small + "\n");
    EXPECT_EQ(tavro::test::QpdfProblems(small), "");
}

namespace {

class TavroModuleToolCorpusReference : public TavroModuleToolReference {
protected:
    // Placements of watermarks in the file's page contents, its streams
    // decoded by mutool.
    int Placements(const std::string &path) {
        const std::string clean = dir.file("clean.pdf");
        std::string out, bytes;
        RunTool(CommandLine({"mutool", "clean", "-d", path, clean}) + " 2>&1", &out);
        EXPECT_TRUE(tavro::test::ReadFileBytes(clean, &bytes)) << out;
        int n = 0;
        for (size_t at = bytes.find("/TAVRO_WATERMARK BMC"); at != std::string::npos;
             at = bytes.find("/TAVRO_WATERMARK BMC", at + 1))
            ++n;
        return n;
    }
};

}  // namespace

TEST_F(TavroModuleToolCorpusReference, WatermarkAndFooterDialogs) {
    REQUIRE_CORPUS();
    REQUIRE_TOOL("mutool", "qpdf");
    const std::string four =
        tavro::test::CorpusFolder() + "/py-pdf-sample-files/004-pdflatex-4-pages_pdflatex-4-pages.pdf";
    // On the host's book: the record comes back with what was typed, and
    // the host places it.
    const std::string marked = dir.file("marked.pdf");
    const std::string ex = Run({"ShowSetWatermark_Ex", four, "1", "--set", "3086=DRAFT", "--set", "3072=45", "--set",
                                "3073=30", "--press", "1", "--out", marked});
    ASSERT_EQ(ex.rfind("result 2\nrecord <?xml", 0), 0u) << ex;
    for (const char *shown : {"Rotate=\"45\"", "Alpha=\"30\"", "<Text>DRAFT</Text>"})
        EXPECT_NE(ex.find(shown), std::string::npos) << shown << "\n" << ex;
    EXPECT_EQ(tavro::test::QpdfProblems(marked), "");
    EXPECT_EQ(Placements(marked), 4);
    EXPECT_EQ(Run({"ShowSetWatermark_Ex", four, "1", "--press", "2"}), "result 1\n");

    // On a file: mode 2 is a copy without placements; a confirmed mode 0
    // or 1 produces nothing.
    const std::string removed = dir.file("removed.pdf");
    const std::string copy = Run({"ShowSetWatermark", marked, "2", "--out", removed});
    EXPECT_EQ(copy.rfind("result 2\npath ", 0), 0u) << copy;
    EXPECT_EQ(PathOf(copy).substr(PathOf(copy).size() - 4), ".pdf");
    EXPECT_EQ(Placements(removed), 0);
    EXPECT_EQ(tavro::test::QpdfProblems(removed), "");
    EXPECT_EQ(tavro::test::MutoolPageCount(removed), 4);
    EXPECT_EQ(Run({"ShowSetWatermark", marked, "0", "--press", "1"}), "result 3\n");
    EXPECT_EQ(Run({"ShowSetWatermark", four, "1", "--set", "3086=DRAFT", "--press", "1"}), "result 3\n");
    EXPECT_EQ(Run({"ShowSetWatermark", four, "1", "--set", "3086=DRAFT", "--press", "1", "--no-buffer"}),
              "result 255\n");
    EXPECT_EQ(Run({"ShowSetWatermark", four, "1", "--press", "2"}), "result 1\n");
    // An empty text is refused with its message, and the dialog stays.
    EXPECT_EQ(Run({"ShowSetWatermark", four, "1", "--press", "1", "--press", "2"}),
              "message There is no text to be inserted as a watermark. \nPlease enter the text\nresult 1\n");

    // The footer dialog on the host's book: the centre's page numbers.
    const std::string footed = dir.file("footed.pdf");
    EXPECT_EQ(Run({"ShowSetHeaderFooter", four, "1", "--set", "4023=- %d -", "--press", "4026", "--out", footed}),
              "result 2\nitem 4 - %d -\n");
    std::string text;
    RunTool(CommandLine({"mutool", "draw", "-F", "txt", "-o", "-", footed, "3"}) + " 2>/dev/null", &text);
    EXPECT_NE(text.find("- 3 -"), std::string::npos) << text;
    EXPECT_EQ(tavro::test::QpdfProblems(footed), "");
    EXPECT_EQ(Run({"ShowSetHeaderFooter", four, "0", "--set", "4022=Head", "--press", "2"}), "result 1\n");
}

TEST_F(TavroModuleToolCorpusReference, SaveAsTypeWritesPicturesAndText) {
    REQUIRE_CORPUS();
    REQUIRE_TOOL("djpeg");
    const std::string source =
        tavro::test::CorpusFolder() + "/py-pdf-sample-files/004-pdflatex-4-pages_pdflatex-4-pages.pdf";
    const std::string folder = dir.file("F");
    mkdir(folder.c_str(), 0700);
    // Pictures of pages 1 to 3 at 200 %: the A4 page's longer side doubled.
    EXPECT_EQ(Run({"ShowSaveAsDlgW", source, "report.pdf", "200", "--press", "3023", "--set", "3019=3", "--press", "1",
                   "--file", folder}),
              "result 2\npath " + folder + "\n");
    for (int p = 1; p <= 3; ++p) {
        std::string header;
        ASSERT_EQ(tavro::test::RunTool(
                      tavro::test::CommandLine({"djpeg", folder + "/report/report_" + std::to_string(p) + ".jpg"}) +
                          " | head -c 16",
                      &header),
                  0);
        EXPECT_EQ(header.substr(0, 12), "P6\n1191 1684") << p;
    }
    struct stat st;
    EXPECT_NE(stat((folder + "/report/report_4.jpg").c_str(), &st), 0);
    // Text of every page, in UTF-8.
    const std::string text = dir.file("four.txt");
    EXPECT_EQ(Run({"ShowSaveAsDlgW", source, "", "100", "1", "--press", "1", "--file", text}),
              "result 2\npath " + text + "\n");
    std::string written;
    ASSERT_TRUE(tavro::test::ReadFileBytes(text, &written));
    EXPECT_NE(written.find("Hello, here is some text without a meaning."), std::string::npos) << written.substr(0, 200);
    // No converter beside the program: string 50 names it, then Cancel.
    EXPECT_EQ(
        Run({"ShowSaveAsDlgW", source, "", "100", "4", "--press", "1", "--file", dir.file("x.hwp"), "--press", "2"}),
        "message libTavro2HWP.so not found.\nresult 1\n");
}
