// Runs the tavro-edit program: incremental saves of the real files that
// other programs wrote, and its edits and error exits.
#include <sys/stat.h>

#include <string>

#include <gtest/gtest.h>

#include "support/Corpus.h"
#include "support/DataDirectory.h"
#include "support/Fixtures.h"
#include "support/PdfBuilder.h"
#include "support/TempDir.h"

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

// qpdf's warning and error lines, without the file name they start with.
int QpdfProblemCount(const std::string &path) {
    std::string out;
    RunTool(CommandLine({"qpdf", "--check", path}) + " 2>&1", &out);
    int n = 0;
    for (size_t p = 0; (p = out.find("WARNING", p)) != std::string::npos; ++p) ++n;
    for (size_t p = 0; (p = out.find("ERROR", p)) != std::string::npos; ++p) ++n;
    return n;
}

TEST(TavroEdit, EditsTheRealFilesIncrementally) {
    const std::vector<std::string> files = CorpusPdfFiles();
    if (files.empty()) GTEST_SKIP() << "no corpus";
    if (!HaveTool("qpdf") || !HaveTool("mutool") || !HaveTool("xmllint")) GTEST_SKIP() << "reference tools missing";
    TempDir dir;
    int edited = 0;
    for (const std::string &in : files) {
        const std::string out = dir.file("out.pdf");
        std::string log;
        if (RunEdit({in, out, "--info", "Title=Edited by tavro-edit"}, &log) != 0) {
            // Only documents that open (no password known here) are edited.
            EXPECT_NE(log.find("cannot open the document"), std::string::npos) << in << ": " << log;
            continue;
        }
        ++edited;
        const std::string original = Bytes(in);
        EXPECT_EQ(Bytes(out).compare(0, original.size(), original), 0) << in;
        EXPECT_LE(QpdfProblemCount(out), QpdfProblemCount(in)) << in;
        std::string info;
        RunTool(CommandLine({"mutool", "show", out, "trailer/Info"}) + " 2>/dev/null", &info);
        EXPECT_NE(info.find("/Title (Edited by tavro-edit)"), std::string::npos) << in << ": " << info;
        std::string xml;
        EXPECT_EQ(RunTool(CommandLine({"mutool", "show", "-b", out, "Root/Metadata"}) +
                              " 2>/dev/null | xmllint --noout - 2>&1",
                          &xml),
                  0)
            << in << ": " << xml;
    }
    EXPECT_GT(edited, 0);
}

TEST(TavroEdit, PrivateDataDirectoryAndErrors) {
    TempDir dir;
    const std::string pdf = PdfBuilder::minimalDocument(1, "");
    const std::string in = dir.writeFile("in.pdf", WithDataDirectory(pdf, {"tags"}, {"ColoredBookmark:{0}"}));
    const std::string data = dir.writeFile("data.xml", "<fields><f name=\"a\">1</f></fields>");
    std::string out;
    ASSERT_EQ(RunEdit({in, dir.file("with-data.pdf"), "--put-data", data}, &out), 0) << out;
    ASSERT_EQ(RunEdit({dir.file("with-data.pdf"), "--get-data", dir.file("back.xml")}, &out), 0) << out;
    EXPECT_EQ(Bytes(dir.file("back.xml")), Bytes(data));
    ASSERT_EQ(RunEdit({in, "--data-dir"}, &out), 0) << out;
    EXPECT_NE(out.find("ColoredBookmark " + std::to_string(DataBlockOffset(Bytes(in), "tags")) + " 4"),
              std::string::npos)
        << out;
    // In place, then the record chains on the next save.
    const std::string before = Bytes(in);
    ASSERT_EQ(RunEdit({in, "--info", "Author=A", "--remove-thumbnails"}, &out), 0) << out;
    EXPECT_EQ(Bytes(in).compare(0, before.size(), before), 0);
    EXPECT_GT(Bytes(in).size(), before.size());

    EXPECT_EQ(RunEdit({dir.file("missing.pdf"), "--info", "Title=x"}, &out), 1);
    EXPECT_NE(out.find("error:"), std::string::npos) << out;
    EXPECT_EQ(RunEdit({in, dir.file("no/such/folder/out.pdf"), "--info", "Title=x"}, &out), 1);
    EXPECT_NE(out.find("cannot save"), std::string::npos) << out;
    EXPECT_EQ(RunEdit({in, "--get-data", dir.file("none.xml")}, &out), 1);
    EXPECT_EQ(RunEdit({in, "--bogus"}, &out), 2);
}

}  // namespace
