#include "writer/update/CustomDataDict.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/DataDirectory.h"
#include "support/PdfBuilder.h"
#include "support/TempDir.h"

using namespace tavro::test;

namespace {

std::string BlockText(const CCustomDataDict &dict, const char16_t *key) {
    const CCustomData *b = dict.Lookup(key);
    return b ? std::string(b->bytes.begin(), b->bytes.end()) : "(none)";
}

TEST(CCustomDataDict, ReadsTheDirectoryInFrontOfStartxref) {
    const std::string pdf = PdfBuilder::minimalDocument(1, "");
    const std::vector<std::string> blocks = {"bookmark tags", "talk records"};
    struct Case {
        const char *name;
        std::vector<std::string> lines;
        std::string endLine;
        std::string bookmark, talk;
    };
    const std::string longKey(150, 'K');
    const Case cases[] = {
        {"valid", {"ColoredBookmark:{0}", "Talk:{1}"}, "\n", "bookmark tags", "talk records"},
        {"CR LF before startxref", {"ColoredBookmark:{0}", "Talk:{1}"}, "\r\n", "(none)", "(none)"},
        {"duplicate key", {"Talk:{0}", "Talk:{1}"}, "\n", "(none)", "talk records"},
        {"no colon", {"Talk{1}", "ColoredBookmark:{0}"}, "\n", "bookmark tags", "(none)"},
        {"150-character line", {longKey + ":{0}", "Talk:{1}"}, "\n", "(none)", "talk records"},
        {"negative", {"Talk:-5,3", "ColoredBookmark:0,-1"}, "\n", "(none)", "(none)"},
        {"huge", {"Talk:99999999999999999999,1", "ColoredBookmark:0,99999999999"}, "\n", "(none)", "(none)"},
        {"past the end", {"Talk:900000,5", "ColoredBookmark:10,900000"}, "\n", "(none)", "(none)"},
        {"numbers that do not parse", {"Talk:x,1", "ColoredBookmark:5"}, "\n", "(none)", "(none)"},
    };
    for (const Case &c : cases) {
        TempDir dir;
        const std::string file = WithDataDirectory(pdf, blocks, c.lines, c.endLine);
        CCustomDataDict dict;
        ASSERT_EQ(dict.Load(dir.writeFile("doc.pdf", file).c_str()), 1) << c.name;
        EXPECT_EQ(BlockText(dict, u"ColoredBookmark"), c.bookmark) << c.name;
        EXPECT_EQ(BlockText(dict, u"Talk"), c.talk) << c.name;
        int32_t total = 0;
        dict.ForEach([&](const std::u16string &, const CCustomData &b) { total += b.length; });
        EXPECT_EQ(dict.getTotalLength(), total) << c.name;
        EXPECT_EQ(dict.getStartXRef(), std::atoi(file.c_str() + file.rfind("startxref") + 10)) << c.name;
        if (std::string(c.name) == "valid") {
            EXPECT_EQ(dict.getFirstOffset(), DataBlockOffset(file, "bookmark tags"));
        }
    }
}

TEST(CCustomDataDict, NoStartxrefNoDirectory) {
    TempDir dir;
    std::string file = WithDataDirectory(PdfBuilder::minimalDocument(1, ""), {"data"}, {"Talk:{0}"});
    file.replace(file.rfind("startxref"), 9, "startxrex");
    CCustomDataDict dict;
    EXPECT_EQ(dict.Load(dir.writeFile("doc.pdf", file).c_str()), 1);
    EXPECT_EQ(dict.Count(), 0);
    EXPECT_EQ(dict.getStartXRef(), 0);
    EXPECT_EQ(dict.Load(dir.file("missing.pdf").c_str()), 0);
}

TEST(CCustomDataDict, LinesAndSearch) {
    EXPECT_EQ(FindLastString("abcabc", 6, "abc"), 2);
    EXPECT_EQ(FindLastString("abcabc", 6, "x"), -1);
    EXPECT_EQ(FindLastString("ab", 2, "abc"), -1);
    char line[CCustomDataDict::kMaxLine + 1];
    bool tooLong = false;
    const std::string text = "%%Talk:1,2\r\n\r\nnext";
    EXPECT_EQ(CopyLine(text.data(), int(text.size()), line, &tooLong), 14);
    EXPECT_STREQ(line, "%%Talk:1,2");
    const std::string longLine = std::string(120, 'x') + "\nrest";
    EXPECT_EQ(CopyLine(longLine.data(), int(longLine.size()), line, &tooLong), 121);
    EXPECT_TRUE(tooLong);
    EXPECT_STREQ(line, "");
}

}  // namespace
