// tavro-form's XFDF transfers: a form's values and a page's annotations go
// out to a file xmllint accepts and into a fresh copy, which qpdf checks
// and the tool lists with the same values.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/Fixtures.h"
#include "support/Require.h"
#include "support/TempDir.h"
#include "support/forms/FormFixtures.h"

using namespace tavro::test;

namespace {

int Tool(const std::vector<std::string> &args, std::string *out) {
    std::string line = ShellQuote(TAVRO_FORM_PATH);
    for (const std::string &a : args) line += " " + ShellQuote(a);
    return RunTool(line + " 2>&1", out);
}

}  // namespace

TEST(XfdfToolReference, ExportsAndImportsFormValuesAndAnnotations) {
    REQUIRE_TOOL("xmllint", "qpdf");
    TempDir dir;
    const std::string pdf = dir.writeFile("form.pdf", MakeFormFixture());
    const std::string filled = dir.file("filled.pdf");
    std::string out;
    ASSERT_EQ(Tool({pdf, "-o", filled, "--set", "name=Zo\xC3\xAB"}, &out), 0) << out;
    const std::string xfdf = dir.file("form.xfdf");
    ASSERT_EQ(Tool({filled, "--export-xfdf", xfdf, "--fields"}, &out), 0) << out;
    EXPECT_EQ(RunTool(CommandLine({"xmllint", "--noout", xfdf}) + " 2>&1", &out), 0) << out;

    // A square added by hand beside the exported fields.
    std::string text;
    ASSERT_TRUE(ReadFileBytes(xfdf, &text));
    const size_t fields = text.find("<fields>");
    ASSERT_NE(fields, std::string::npos);
    text.insert(fields, "<annots><square page=\"0\" rect=\"300,300,400,350\" color=\"#0000FF\" name=\"sq\"/></annots>");
    ASSERT_TRUE(WriteFileBytes(xfdf, text));

    const std::string copy = dir.writeFile("copy.pdf", MakeFormFixture());
    const std::string imported = dir.file("imported.pdf");
    ASSERT_EQ(Tool({copy, "-o", imported, "--import-xfdf", xfdf}, &out), 0) << out;
    EXPECT_EQ(out.substr(0, 2), "1 ");
    std::string before, after;
    ASSERT_EQ(Tool({filled, "--list"}, &before), 0);
    ASSERT_EQ(Tool({imported, "--list"}, &after), 0);
    EXPECT_EQ(after, before);
    EXPECT_NE(after.find("Zo\xC3\xAB"), std::string::npos);
    EXPECT_EQ(RunTool(CommandLine({"qpdf", "--check", imported}) + " >/dev/null 2>&1", &out), 0);

    // The annotation comes out again; nothing is written from a file that
    // is no XFDF.
    const std::string again = dir.file("again.xfdf");
    ASSERT_EQ(Tool({imported, "--export-xfdf", again, "--annots"}, &out), 0) << out;
    ASSERT_TRUE(ReadFileBytes(again, &text));
    EXPECT_NE(text.find("name=\"sq\""), std::string::npos);
    const std::string bad = dir.writeFile("bad.xfdf", "<xfdf><fields>");
    EXPECT_NE(Tool({copy, "-o", dir.file("none.pdf"), "--import-xfdf", bad}, &out), 0);
    EXPECT_FALSE(ReadFileBytes(dir.file("none.pdf"), &text));
}
