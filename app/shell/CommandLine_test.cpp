#include "shell/CommandLine.h"

#include <gtest/gtest.h>

namespace {

using tavro::CommandLineValues;

CommandLineValues Parse(std::vector<std::string> args) {
    args.insert(args.begin(), "TavroReader");
    CommandLineValues v;
    tavro::ParseArguments(args, v);
    return v;
}

TEST(CommandLine, ReadsPathsSwitchesAndBatchModes) {
    struct Case {
        std::vector<std::string> args;
        std::string path;
        int batch;
        std::string target;
        bool memoryOpen;
    } cases[] = {
        {{"/home/u/a.pdf"}, "/home/u/a.pdf", 0, "", false},
        {{"a.pdf", "annot_export", "/tmp/out.fdf"}, "a.pdf", 1, "/tmp/out.fdf", false},
        {{"a.pdf", "ANNOT_DEL", "b.pdf"}, "a.pdf", 2, "b.pdf", false},
        // Without the target there is no batch mode, and the mode word is
        // an ordinary (second, ignored) argument.
        {{"a.pdf", "annot_export"}, "a.pdf", 0, "", false},
        {{"a.pdf", "annot_other", "t"}, "a.pdf", 0, "", false},
        {{"/OPENMEM", "/home/u/a.pdf"}, "/home/u/a.pdf", 0, "", true},
        // Anything appended makes it no switch: it is a path.
        {{"/openmemx"}, "/openmemx", 0, "", false},
        {{"/openmem:"}, "/openmem:", 0, "", false},
        // A switch name inside an argument does not count.
        {{"x/openmem"}, "x/openmem", 0, "", false},
    };
    for (const Case &c : cases) {
        CommandLineValues v = Parse(c.args);
        SCOPED_TRACE(c.args[0]);
        EXPECT_EQ(v.documentPath, c.path);
        EXPECT_EQ(v.batchMode, c.batch);
        EXPECT_EQ(v.target, c.target);
        EXPECT_EQ(v.memoryOpen, c.memoryOpen);
    }
}

TEST(CommandLine, SwitchValuesKeepCaseAndLoseQuotesWhereTheyShould) {
    CommandLineValues v = Parse({"/home/u/a.pdf", "/MergeFile:\"/tmp/My File.pdf\"", "/Title:\"Quoted Title\"",
                                 "/FAKE_PDF:\"\"Show.pdf\"\"", "/convert_pdf:src.docx"});
    EXPECT_EQ(v.documentPath, "/home/u/a.pdf");
    EXPECT_EQ(v.mergeFile, "/tmp/My File.pdf");
    EXPECT_EQ(v.title, "\"Quoted Title\"");
    EXPECT_EQ(v.displayPath, "Show.pdf");
    EXPECT_EQ(v.convertSource, "src.docx");

    EXPECT_EQ(Parse({"/Title:Annual Report"}).title, "Annual Report");
    CommandLineValues empty = Parse({"a.pdf", "/title:"});
    EXPECT_EQ(empty.title, "");
    EXPECT_EQ(empty.documentPath, "a.pdf");
    // A later switch replaces the earlier value.
    EXPECT_EQ(Parse({"/title:one", "/title:two"}).title, "two");
}

TEST(CommandLine, PageAndPrintSwitches) {
    // The form another instance is started with for a remote link.
    CommandLineValues v = Parse({"/home/u/a b.pdf", "/page:3"});
    EXPECT_EQ(v.documentPath, "/home/u/a b.pdf");
    EXPECT_EQ(v.startPage, 3);
    for (const char *bad : {"/page:", "/page:0", "/page:-2", "/page:3x", "/page:99999999999"})
        EXPECT_EQ(Parse({"a.pdf", bad}).startPage, 0) << bad;

    CommandLineValues p = Parse({"/p", "a.pdf"});
    EXPECT_TRUE(p.print);
    EXPECT_EQ(p.documentPath, "a.pdf");
    CommandLineValues pt = Parse({"/pt", "a.pdf", "Office Printer"});
    EXPECT_TRUE(pt.printTo);
    EXPECT_EQ(pt.documentPath, "a.pdf");
    EXPECT_EQ(pt.printerName, "Office Printer");
}

TEST(CommandLine, FirstOpenValuesAreCleared) {
    tavro::SetProgramArguments({"TavroReader", "a.pdf", "/openmem", "/title:T", "/fake_pdf:f", "/mergefile:m"});
    EXPECT_EQ(ParseCommandLine(), 1);
    tavro::ClearFirstOpenValues();
    const CommandLineValues &v = tavro::CommandLine();
    EXPECT_FALSE(v.memoryOpen);
    EXPECT_EQ(v.title, "");
    EXPECT_EQ(v.displayPath, "");
    EXPECT_EQ(v.mergeFile, "m");
    tavro::CommandLine() = {};
}

}  // namespace
