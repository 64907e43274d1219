// Runs the tavro-form program on the form files of the corpus: every field
// filled (one value in Korean), saved as an update that qpdf accepts after
// the original bytes, shown by mutool and read back by the tool.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/Corpus.h"
#include "support/Fixtures.h"
#include "support/TempDir.h"

using tavro::test::CommandLine;
using tavro::test::HaveTool;
using tavro::test::RunTool;
using tavro::test::TempDir;

namespace {

int RunForm(const std::vector<std::string> &args, std::string *out) {
    std::string cmd = CommandLine({TAVRO_FORM_PATH});
    for (const std::string &a : args) cmd += " " + tavro::test::ShellQuote(a);
    return RunTool(cmd + " 2>&1", out);
}

struct Listed {
    std::string name, type, value;
    int flags = 0;
};

std::vector<Listed> List(const std::string &path) {
    std::string out;
    EXPECT_EQ(RunForm({path, "--list"}, &out), 0) << out;
    std::vector<Listed> fields;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        std::vector<std::string> cols;
        std::istringstream in(line);
        for (std::string col; std::getline(in, col, '\t');) cols.push_back(col);
        if (cols.size() < 5) continue;
        fields.push_back({cols[1], cols[2], cols[4], std::stoi(cols[3])});
    }
    return fields;
}

// The start of a UTF-16 hex string holding text.
std::string Utf16HexPrefix(const std::u16string &text) {
    std::string hex = "<FEFF";
    char buffer[8];
    for (char16_t c : text) {
        snprintf(buffer, sizeof buffer, "%04X", unsigned(c));
        hex += buffer;
    }
    return hex;
}

constexpr int kPushButton = 0x10000;
constexpr int kRadio = 0x8000;

}  // namespace

TEST(TavroForm, FillsTheCorpusForms) {
    const std::string corpus = tavro::test::CorpusFolder();
    if (corpus.empty()) GTEST_SKIP() << "no corpus";
    if (!HaveTool("qpdf") || !HaveTool("mutool")) GTEST_SKIP() << "no qpdf or mutool";
    for (const char *name : {"py-pdf-sample-files/010-pdflatex-forms_pdflatex-forms.pdf",
                             "py-pdf-sample-files/012-libreoffice-form_libreoffice-form.pdf"}) {
        SCOPED_TRACE(name);
        const std::string in = corpus + "/" + name;
        TempDir dir;
        const std::string out = dir.file("filled.pdf");
        std::vector<std::string> args = {in, "-o", out};
        std::map<std::string, std::string> texts;
        bool korean = false;
        for (const Listed &f : List(in)) {
            if (f.type == "Tx") {
                const std::string value = korean ? "Value of " + f.name : "한국어 " + f.name;
                korean = true;
                texts[f.name] = value;
                args.insert(args.end(), {"--set", f.name + "=" + value});
            } else if (f.type == "Btn" && !(f.flags & kPushButton)) {
                args.insert(args.end(), {"--check", f.name + ((f.flags & kRadio) ? "#1" : "") + "=on"});
            } else if (f.type == "Ch") {
                args.insert(args.end(), {"--select", f.name + "=1"});
            }
        }
        std::string output;
        ASSERT_EQ(RunForm(args, &output), 0) << output;
        EXPECT_EQ(RunTool(CommandLine({"qpdf", "--check", out}) + " 2>&1", &output), 0) << output;
        EXPECT_EQ(output.find("WARNING"), std::string::npos) << output;
        std::string original, filled;
        ASSERT_TRUE(tavro::test::ReadFileBytes(in, &original));
        ASSERT_TRUE(tavro::test::ReadFileBytes(out, &filled));
        EXPECT_EQ(filled.compare(0, original.size(), original), 0) << "the original is a prefix";

        std::string text, objects;
        RunTool(CommandLine({"mutool", "draw", "-F", "txt", out}) + " 2>/dev/null", &text);
        RunTool(CommandLine({"mutool", "show", out, "grep"}) + " 2>/dev/null", &objects);
        for (const Listed &f : List(out)) {
            SCOPED_TRACE(f.name);
            if (f.type == "Tx") {
                EXPECT_EQ(f.value, texts[f.name]);
                EXPECT_NE(text.find(f.value), std::string::npos) << text;
            } else if (f.type == "Ch") {
                EXPECT_FALSE(f.value.empty());
                EXPECT_NE(text.find(f.value), std::string::npos) << text;
            } else if (f.type == "Btn" && !(f.flags & kPushButton)) {
                ASSERT_FALSE(f.value.empty());
                EXPECT_NE(objects.find("/V/" + f.value), std::string::npos);
                EXPECT_NE(objects.find("/AS/" + f.value), std::string::npos);
            }
        }
        // The Korean value is stored as UTF-16.
        EXPECT_NE(objects.find(Utf16HexPrefix(u"한국어 ")), std::string::npos);
    }
}

TEST(TavroForm, FailuresExitWithAMessage) {
    TempDir dir;
    std::string out;
    EXPECT_EQ(RunForm({dir.file("missing.pdf"), "--list"}, &out), 1);
    EXPECT_NE(out.find("error:"), std::string::npos) << out;
    const std::string corpus = tavro::test::CorpusFolder();
    if (corpus.empty()) return;
    const std::string in = corpus + "/py-pdf-sample-files/010-pdflatex-forms_pdflatex-forms.pdf";
    EXPECT_EQ(RunForm({in, "-o", dir.file("x.pdf"), "--set", "NoSuchField=1"}, &out), 1);
    EXPECT_NE(out.find("no field NoSuchField"), std::string::npos) << out;
    EXPECT_EQ(RunForm({in, "-o", dir.file("missing/x.pdf"), "--set", "Name=1"}, &out), 1);
}
