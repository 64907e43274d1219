#include "shell/ShellHelpers.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "support/TempDir.h"
#include "tavro/ResourceStrings.h"
#include "ui/core/Prompt.h"

namespace {

using tavro::FindResourceString;
using tavro::test::TempDir;

TEST(FileFilter, ParsesPairsAndFindsTheWholePattern) {
    std::vector<std::string> entries;
    EXPECT_EQ(ParseFileFilter("PDF (*.pdf)|*.pdf|All (*.*)|*.*||", entries), 2);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0], "PDF (*.pdf)|*.pdf|");
    EXPECT_EQ(entries[1], "All (*.*)|*.*|");

    // Stops at an empty name or patterns.
    std::vector<std::string> cut;
    EXPECT_EQ(ParseFileFilter("A|*.a||*.b|C|*.c||", cut), 1);
    EXPECT_EQ(ParseFileFilter("A||B|*.b||", cut), 0);

    // "*.pdf;*.fdf" is not closed by a bar after pdf, so the second wins.
    std::vector<std::string> mixed;
    ParseFileFilter("Forms|*.pdf;*.fdf|PDF|*.pdf|All|*.*||", mixed);
    EXPECT_EQ(FindFilterIndex(mixed, "pdf"), 2);
    EXPECT_EQ(FindFilterIndex(mixed, " .PDF* "), 2);
    EXPECT_EQ(FindFilterIndex(mixed, "docx"), 1);

    std::vector<std::string> save;
    ParseFileFilter(tavro::SaveAsFilter(), save);
    EXPECT_EQ(save.size(), 3u);
    EXPECT_EQ(FindFilterIndex(save, "pdf"), 1);

    // The Open filter: every kind the dialog offers, in its order.
    std::vector<std::string> open;
    EXPECT_EQ(ParseFileFilter(FindResourceString(15), open), 9);
    EXPECT_EQ(FindFilterIndex(open, "hwp"), 6);
    EXPECT_EQ(FindFilterIndex(open, "txt"), 7);
    const std::vector<plat::FileFilter> dialog = tavro::FileFiltersFromText(FindResourceString(15));
    ASSERT_EQ(dialog.size(), 9u);
    EXPECT_EQ(dialog[7].patterns.size(), 6u);
    EXPECT_EQ(dialog[7].patterns[5], "*.bmp");
    EXPECT_EQ(dialog[0].description, "All Tavro Reader Files (*.pdf)");
}

TEST(SaveNames, DefaultAndSanitisedNames) {
    struct Case {
        const char *title, *display, *path, *expect;
    } defaults[] = {
        {"a:b/Report.PDF", "", "/x/y.pdf", "Report.pdf"},
        {"x.tmp", "", "", "x.tmp.pdf"},
        {"", "http://h/doc", "", "doc.pdf"},
        {"", "", "/home/u/a.pdf", "/home/u/a.pdf"},
        {"a<b>|c?*\"d", "", "", "a_b__c___d.pdf"},
    };
    for (const Case &c : defaults) EXPECT_EQ(tavro::DefaultSaveName(c.title, c.display, c.path, ".pdf"), c.expect);
    // A dot at the start is no extension.
    EXPECT_EQ(tavro::DefaultSaveName(".PDF", "", "", ".pdf"), ".PDF.pdf");

    struct Pair {
        const char *in, *out;
    } sanitised[] = {
        {"http://host/folder/sub/Quarterly Report.v2.pdf ", "Quarterly Report"},
        {"  plain  ", "plain"},
        {"a\\b<c>.x", "a_b_c_"},
        {".hidden", ".hidden"},
        {"", ""},
    };
    for (const Pair &p : sanitised) EXPECT_EQ(SanitizeFileName(p.in), p.out) << p.in;
}

TEST(TextHelpers, ColoursAndSplitting) {
    struct Case {
        const char *text;
        uint32_t colour;
    } colours[] = {
        {"#FF8000", 0x80FF}, {"#ff8000", 0x80FF},   {"#FF800", 0},
        {"#FF80000", 0},     {"x000001", 0x010000}, {"#G1zz02", 0x020001},  // non-digits add nothing
    };
    for (const Case &c : colours) EXPECT_EQ(ParseHtmlColor(c.text), c.colour) << c.text;

    std::vector<std::string> tokens;
    EXPECT_EQ(SplitString("first\r\n\r\nsecond", "\r\n", tokens), 2);
    EXPECT_EQ(tokens, (std::vector<std::string>{"first", "second"}));
    tokens.clear();
    EXPECT_EQ(SplitString("\n\n", "\n", tokens), 0);
    EXPECT_EQ(SplitString("one", "", tokens), 1);
}

TEST(FileHelpers, WholeFileReadAndAtomicWrite) {
    TempDir dir;
    const std::string path = dir.file("f.bin");
    EXPECT_TRUE(WriteBufferToFile("abc", 3, path));
    std::vector<uint8_t> buf;
    int64_t size = -1;
    EXPECT_EQ(ReadFileToBuffer(&buf, &size, path), 3);
    EXPECT_EQ(size, 3);
    EXPECT_EQ(buf, (std::vector<uint8_t>{'a', 'b', 'c', 0}));
    EXPECT_EQ(ReadFileToBuffer(nullptr, nullptr, path), 3);
    EXPECT_EQ(ReadFileToBuffer(&buf, &size, dir.file("missing")), 0);
    EXPECT_EQ(size, 0);

    // A replaced file keeps its mode; a failed write keeps the old bytes.
    chmod(path.c_str(), 0640);
    EXPECT_TRUE(WriteBufferToFile("", 0, path));
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(st.st_size, 0);
    EXPECT_FALSE(WriteBufferToFile("x", 1, dir.file("no/such/folder/f")));
}

TEST(PlatformHelpers, MachineIdAndBroker) {
    std::string id = ReadMachineGuid();
    if (access("/etc/machine-id", R_OK) == 0) {
        EXPECT_FALSE(id.empty());
        EXPECT_EQ(id.find('\n'), std::string::npos);
    }
    EXPECT_FALSE(IsIEProtectedMode());
    EXPECT_EQ(SaveFileInProtectedMode(nullptr, "x"), -1);
    EXPECT_EQ(CancelProtectedModeSave(nullptr), -1);
}

TEST(PageOfCount, LabelFormsOfThePageBox) {
    struct Case {
        int current, count;
        bool labels;
        const char *text;
    } cases[] = {
        {7, 250, false, " / 250"},  {120, 250, false, " / 250"}, {7, 250, true, " 7/250"},
        {99, 250, true, " 99/250"}, {100, 250, true, "100/250"}, {120, 250, true, "120/250"},
    };
    for (const Case &c : cases) EXPECT_EQ(tavro::FormatPageOfCount(c.current, c.count, c.labels), c.text) << c.current;
}

}  // namespace
