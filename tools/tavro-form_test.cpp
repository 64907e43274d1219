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
#include "support/PdfBuilder.h"
#include "support/Require.h"
#include "support/TempDir.h"
#include "support/forms/FormFixtures.h"
#include "support/forms/FormScripts.h"

using tavro::test::CommandLine;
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

TEST(TavroFormCorpusReference, FillsTheCorpusForms) {
    REQUIRE_TOOL("qpdf", "mutool");
    REQUIRE_CORPUS();
    const std::string corpus = tavro::test::CorpusFolder();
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

TEST(TavroFormCorpus, FailuresExitWithAMessage) {
    REQUIRE_CORPUS();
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

namespace {

using tavro::test::FieldScripts;

struct Expected {
    std::string field;
    std::string stored;  // the value, unformatted
    std::string shown;   // on the page
};

// Fills a form that has scripts with --scripts and checks the saved file:
// qpdf accepts it, mutool shows the calculated and formatted texts on the
// page and the values stored unformatted.
void FillWithScripts(const std::string &in, const std::vector<std::string> &sets,
                     const std::vector<Expected> &expected) {
    TempDir dir;
    const std::string out = dir.file("filled.pdf");
    std::vector<std::string> args = {in, "-o", out, "--scripts"};
    for (const std::string &s : sets) args.insert(args.end(), {"--set", s});
    std::string output;
    ASSERT_EQ(RunForm(args, &output), 0) << output;
    EXPECT_EQ(output.find("script error"), std::string::npos) << output;
    EXPECT_EQ(RunTool(CommandLine({"qpdf", "--check", out}) + " 2>&1", &output), 0) << output;
    EXPECT_EQ(output.find("WARNING"), std::string::npos) << output;
    std::string text, objects;
    RunTool(CommandLine({"mutool", "draw", "-F", "txt", out}) + " 2>/dev/null", &text);
    RunTool(CommandLine({"mutool", "show", out, "grep"}) + " 2>/dev/null", &objects);
    std::map<std::string, std::string> values;
    for (const Listed &f : List(out)) values[f.name] = f.value;
    for (const Expected &e : expected) {
        SCOPED_TRACE(e.field);
        EXPECT_EQ(values[e.field], e.stored);
        EXPECT_NE(text.find(e.shown), std::string::npos) << text;
        // The field's object stores the value as it is (names are ASCII).
        std::u16string wide(e.field.begin(), e.field.end());
        bool stored = false;
        std::istringstream lines(objects);
        for (std::string line; std::getline(lines, line);)
            if ((line.find("/T(" + e.field + ")") != std::string::npos ||
                 line.find("/T" + Utf16HexPrefix(wide) + ">") != std::string::npos) &&
                line.find("/V(" + e.stored + ")") != std::string::npos)
                stored = true;
        EXPECT_TRUE(stored) << objects;
    }
}

}  // namespace

TEST(TavroFormCorpusReference, ScriptsCalculateAndFormatTheCorpusForms) {
    REQUIRE_TOOL("qpdf", "mutool");
    REQUIRE_CORPUS();
    const std::string corpus = tavro::test::CorpusFolder();
    TempDir dir;
    {
        SCOPED_TRACE("012-libreoffice-form");
        const std::string in = dir.file("libreoffice.pdf");
        ASSERT_TRUE(tavro::test::AddFormScripts(
            corpus + "/py-pdf-sample-files/012-libreoffice-form_libreoffice-form.pdf", in,
            {{"First Name_2", "AFSimple_Calculate(\"SUM\", new Array(\"First Name\", \"Last Name\"));",
              "AFNumber_Format(2, 0, 0, 0, \"$\", true);"},
             {"Birthday",
              "event.value = ratio(this.getField(\"First Name\").value, this.getField(\"First Name_2\").value);",
              "AFPercent_Format(1, 0);"}},
            {"function ratio(a, b) { return b == 0 ? 0 : a / b; }"}));
        FillWithScripts(in, {"First Name=12.5", "Last Name=7"},
                        {{"First Name_2", "19.5", "$19.50"}, {"Birthday", "0.6410256410256411", "64.1%"}});
    }
    {
        SCOPED_TRACE("010-pdflatex-forms");
        const std::string in = dir.file("pdflatex.pdf");
        ASSERT_TRUE(tavro::test::AddFormScripts(
            corpus + "/py-pdf-sample-files/010-pdflatex-forms_pdflatex-forms.pdf", in,
            {{"Name", "if (/^[0-9]+$/.test(event.value)) event.value = dayOfMarch(event.value);",
              "AFDate_FormatEx(\"mm/dd/yyyy\");"}},
            {"function dayOfMarch(n) { var d = new Date(2026, 2, Number(n));"
             " return (d.getMonth() + 1) + '/' + d.getDate() + '/' + d.getFullYear(); }"}));
        FillWithScripts(in, {"Name=5"}, {{"Name", "3/5/2026", "03/05/2026"}});
    }
}

TEST(TavroFormReference, ScriptsFillAnInvoice) {
    REQUIRE_TOOL("qpdf", "mutool");
    TempDir dir;
    const std::string blank = dir.writeFile("blank.pdf", tavro::test::MakeInvoiceFormFixture());
    const std::string money = "AFNumber_Format(2, 0, 0, 0, \"$\", true);";
    const std::string in = dir.file("invoice.pdf");
    ASSERT_TRUE(tavro::test::AddFormScripts(
        blank, in,
        {{"price1", "", money},
         {"price2", "", money},
         {"line1", "event.value = lineTotal(this.getField(\"qty1\").value, this.getField(\"price1\").value);", money},
         {"line2", "event.value = lineTotal(this.getField(\"qty2\").value, this.getField(\"price2\").value);", money},
         {"subtotal", "AFSimple_Calculate(\"SUM\", \"line1, line2\");", money},
         {"tax", "event.value = this.getField(\"subtotal\").value * taxRate;", money},
         {"total", "AFSimple_Calculate(\"SUM\", new Array(\"subtotal\", \"tax\"));", money},
         {"date", "if (event.value == \"\") event.value = util.printd(\"mmmm dd yyyy\", new Date(2026, 2, 5));",
          "AFDate_FormatEx(\"mmmm d, yyyy\");"}},
        {"var taxRate = 0.25;", "function lineTotal(q, p) { return AFMakeNumber(q) * AFMakeNumber(p); }"}));
    FillWithScripts(in, {"qty1=3", "price1=2.5", "qty2=2", "price2=10"},
                    {{"price1", "2.5", "$2.50"},
                     {"line1", "7.5", "$7.50"},
                     {"line2", "20", "$20.00"},
                     {"subtotal", "27.5", "$27.50"},
                     {"tax", "6.875", "$6.88"},
                     {"total", "34.375", "$34.38"},
                     {"date", "March 05 2026", "March 5, 2026"}});
}

// The open action's scripts, its Next chain's included, run at open after
// the document-level ones, as in the reader.
TEST(TavroForm, TheOpenActionsScriptsRunAfterTheDocumentLevelOnes) {
    TempDir dir;
    tavro::test::PdfBuilder b;
    b.addObjectAt(1, 0,
                  "<< /Type /Catalog /Pages 2 0 R /Names << /JavaScript << /Names [(a) << /S /JavaScript /JS (var "
                  "order = 'doc';) >>] >> >> /OpenAction << /S /JavaScript /JS (order += ' open';) /Next << /S "
                  "/JavaScript /JS (order += ' next';) >> >> >>");
    b.addObjectAt(2, 0, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    b.addObjectAt(3, 0, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >>");
    b.setTrailer("Root", "1 0 R");
    const std::string in = dir.writeFile("open.pdf", b.build());
    std::string out;
    ASSERT_EQ(RunForm({in, "--scripts", "--eval", "order"}, &out), 0) << out;
    EXPECT_NE(out.find("doc open next\n"), std::string::npos) << out;
}

TEST(TavroForm, ScriptsEvaluateAndRunFieldActions) {
    TempDir dir;
    const std::string blank = dir.writeFile("blank.pdf", tavro::test::MakeInvoiceFormFixture());
    const std::string in = dir.file("scripted.pdf");
    ASSERT_TRUE(tavro::test::AddFormScripts(blank, in, {{"total", "event.value = 'calc ' + event.source.name;", ""}},
                                            {"var opened = 'yes';"}));
    std::string out;
    // The document-level script ran at open; --eval prints result and error.
    ASSERT_EQ(RunForm({in, "--scripts", "--eval", "opened + ' ' + this.numFields", "--eval", "nothing.here"}, &out), 0)
        << out;
    EXPECT_NE(out.find("yes 10\n"), std::string::npos) << out;
    EXPECT_NE(out.find("error 0: \n"), std::string::npos) << out;
    EXPECT_NE(out.find("ReferenceError"), std::string::npos) << out;
    // --action runs a field's own action.
    const std::string filled = dir.file("filled.pdf");
    ASSERT_EQ(RunForm({in, "-o", filled, "--scripts", "--action", "total", "C"}, &out), 0) << out;
    bool found = false;
    for (const Listed &f : List(filled))
        if (f.name == "total") {
            EXPECT_EQ(f.value, "calc total");
            found = true;
        }
    EXPECT_TRUE(found);
    EXPECT_EQ(RunForm({in, "-o", filled, "--scripts", "--action", "qty1", "C"}, &out), 1);
    EXPECT_NE(out.find("no script"), std::string::npos) << out;
    EXPECT_EQ(RunForm({in, "--eval", "1"}, &out), 2);
}
