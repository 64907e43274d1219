// Runs the tavro-write program: rewrites that tavro-render and qpdf read,
// and the error exits.
#include <gtest/gtest.h>

#include <string>

#include "support/Fixtures.h"
#include "support/PdfBuilder.h"
#include "support/Require.h"
#include "support/TempDir.h"

using tavro::test::CommandLine;
using tavro::test::PdfBuilder;
using tavro::test::RunTool;
using tavro::test::TempDir;

namespace {

int RunWrite(std::initializer_list<std::string_view> args, std::string *out) {
    std::string cmd = CommandLine({TAVRO_WRITE_PATH});
    for (std::string_view a : args) cmd += " " + tavro::test::ShellQuote(a);
    return RunTool(cmd + " 2>&1", out);
}

TEST(TavroWriteReference, RewritesCompactsAndEncrypts) {
    REQUIRE_TOOL("qpdf");
    TempDir dir;
    const std::string in = dir.writeFile("in.pdf", PdfBuilder::minimalDocument(3, "BT /F1 12 Tf (x) Tj ET"));
    std::string out;
    EXPECT_EQ(RunWrite({in, dir.file("full.pdf")}, &out), 0) << out;
    EXPECT_EQ(RunWrite({in, dir.file("compact.pdf"), "--compact"}, &out), 0) << out;
    EXPECT_EQ(RunWrite({in, dir.file("enc.pdf"), "--encrypt", "aes-256", "--user", "u", "--owner", "o"}, &out), 0)
        << out;
    EXPECT_EQ(RunWrite({dir.file("enc.pdf"), dir.file("dec.pdf"), "--password", "o", "--decrypt"}, &out), 0) << out;
    std::string info;
    RunTool(CommandLine({TAVRO_RENDER_PATH, "--info", dir.file("compact.pdf")}), &info);
    EXPECT_NE(info.find("pages: 3"), std::string::npos) << info;
    for (const char *name : {"full.pdf", "compact.pdf", "dec.pdf"})
        EXPECT_EQ(RunTool(CommandLine({"qpdf", "--check", dir.file(name)}) + " > /dev/null 2>&1", &out), 0) << name;
    EXPECT_EQ(
        RunTool(CommandLine({"qpdf", "--check", "--password=u", dir.file("enc.pdf")}) + " > /dev/null 2>&1", &out), 0);
}

TEST(TavroWriteReference, EncryptionGrantsTheListedPermissionsOnly) {
    REQUIRE_TOOL("qpdf");
    TempDir dir;
    const std::string in = dir.writeFile("in.pdf", PdfBuilder::minimalDocument(1, "BT ET"));
    struct Case {
        const char *list;  // null: no --permissions
        const char *expectedP;
    };
    for (const Case &c : {Case{nullptr, "P = -3904"}, Case{"", "P = -3904"}, Case{"print,copy", "P = -3884"},
                          Case{"print,modify,copy,annotate,fill,extract,assemble,print-high", "P = -4"}}) {
        const std::string enc = dir.file("enc.pdf");
        std::string out;
        if (c.list) {
            ASSERT_EQ(
                RunWrite({in, enc, "--encrypt", "rc4-128", "--user", "u", "--owner", "o", "--permissions", c.list},
                         &out),
                0)
                << out;
        } else {
            ASSERT_EQ(RunWrite({in, enc, "--encrypt", "rc4-128", "--user", "u", "--owner", "o"}, &out), 0) << out;
        }
        RunTool(CommandLine({"qpdf", "--show-encryption", "--password=u", enc}) + " 2>&1", &out);
        EXPECT_NE(out.find(c.expectedP), std::string::npos) << (c.list ? c.list : "none") << out;
    }
    std::string out;
    EXPECT_EQ(RunWrite({in, dir.file("x.pdf"), "--encrypt", "rc4-128", "--permissions", "print,everything"}, &out), 2);
    EXPECT_NE(out.find("print-high"), std::string::npos) << out;  // the usage names them
}

TEST(TavroWriteReference, PlainRewritesCompressUnfilteredStreamsUnlessAskedToKeepThem) {
    REQUIRE_TOOL("qpdf");
    TempDir dir;
    std::string content;
    for (int i = 0; i < 40; ++i) content += "BT /F1 12 Tf 72 " + std::to_string(700 - 15 * i) + " Td (line) Tj ET\n";
    const std::string in = dir.writeFile("in.pdf", PdfBuilder::minimalDocument(2, content));
    std::string out, kept, packed;
    ASSERT_EQ(RunWrite({in, dir.file("kept.pdf"), "--keep-streams"}, &out), 0) << out;
    ASSERT_EQ(RunWrite({in, dir.file("packed.pdf")}, &out), 0) << out;
    ASSERT_TRUE(dir.readFile("kept.pdf", &kept) && dir.readFile("packed.pdf", &packed));
    EXPECT_EQ(kept.find("/FlateDecode"), std::string::npos);
    EXPECT_NE(packed.find("/FlateDecode"), std::string::npos);
    EXPECT_LT(packed.size() * 2, kept.size());
    std::string source;
    RunTool(CommandLine({TAVRO_RENDER_PATH, "--text", in}), &source);
    EXPECT_NE(source.find("line line"), std::string::npos) << source;
    for (const char *name : {"kept.pdf", "packed.pdf"}) {
        EXPECT_EQ(RunTool(CommandLine({"qpdf", "--check", dir.file(name)}) + " > /dev/null 2>&1", &out), 0) << name;
        RunTool(CommandLine({TAVRO_RENDER_PATH, "--text", dir.file(name)}), &out);
        EXPECT_EQ(out, source) << name;
    }
}

TEST(TavroWrite, FailuresExitWithOne) {
    TempDir dir;
    std::string out;
    EXPECT_EQ(RunWrite({dir.file("missing.pdf"), dir.file("out.pdf")}, &out), 1);
    EXPECT_EQ(out.rfind("error: ", 0), 0u) << out;
    const std::string in = dir.writeFile("in.pdf", PdfBuilder::minimalDocument(1, "BT ET"));
    EXPECT_EQ(RunWrite({in, dir.file("no/such/folder/out.pdf")}, &out), 1);
    EXPECT_NE(out.find("error: cannot create the output file"), std::string::npos) << out;
    EXPECT_EQ(RunWrite({in}, &out), 2);  // usage
}

}  // namespace
