// The tag list and its files: ".bmk" export and import, the legacy
// "ColoredBookmark" block.
#include "view/tags/CUserTagManager.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#include "support/TempDir.h"
#include "view/tags/SystemCodePage.h"

using tavro::test::TempDir;

namespace {

constexpr int kPages = 5;

CUserTagManager Tags() {
    return CUserTagManager([] { return kPages; });
}

std::unique_ptr<CPageViewInfo> Tag(int page, float centreX = 0) {
    auto t = std::make_unique<CPageViewInfo>();
    t->page = page;
    t->pointX = centreX;
    return t;
}

std::string Read(const std::string &path) {
    std::string s;
    return tavro::test::ReadFileBytes(path, &s) ? s : "(missing)";
}

TEST(UserTagManager, KeepsTagsSortedByPage) {
    CUserTagManager tags = Tags();
    EXPECT_EQ(tags.AddTag(Tag(4), u"four", 0x00FF00), 0);
    EXPECT_EQ(tags.AddTag(Tag(2)), 0);
    EXPECT_EQ(tags.AddTag(nullptr), -1);
    EXPECT_EQ(tags.GetTag(1)->title, u"four");
    EXPECT_EQ(tags.GetTag(1)->color, 0x00FF00u);
    EXPECT_EQ(tags.GetTag(0)->color, CPageViewInfo::kDefaultColor);
    EXPECT_EQ(tags.FindTagByPage(4), 1);
    EXPECT_EQ(tags.IndexOfTag(tags.GetTag(1)), 1);
    EXPECT_EQ(tags.GetTag(2), nullptr);
    EXPECT_EQ(tags.RemoveTag(5), -1);
    EXPECT_EQ(tags.RemoveTag(0), 0);
    EXPECT_EQ(tags.RemoveTag(-1), 0);
    EXPECT_EQ(tags.Count(), 0);
}

TEST(UserTagManager, BmkRoundTripKeepsNonAsciiTitlesAndThousandthsOfTheCentre) {
    TempDir dir;
    const std::string path = dir.file("tags.bmk");
    CUserTagManager tags = Tags();
    tags.AddTag(Tag(3, 12.5f), u"\ud55c\uae00 \u00e9t\u00e9", 0x336699);
    tags.AddTag(Tag(1), u"plain");
    ASSERT_TRUE(tags.ExportToFile(path));
    const std::string text = Read(path);
    EXPECT_EQ(text.rfind("Count=2\r\nTitleU=plain\r\n", 0), 0u) << text;
    EXPECT_NE(text.find("CenterPos=12500,0\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("TagColor=153,102,51\r\n"), std::string::npos) << text;

    CUserTagManager back = Tags();
    EXPECT_EQ(back.ImportFromFile(path), 2);
    ASSERT_EQ(back.Count(), 2);
    EXPECT_EQ(back.GetTag(1)->title, u"\ud55c\uae00 \u00e9t\u00e9");
    EXPECT_FLOAT_EQ(back.GetTag(1)->pointX, 12.5f);
    EXPECT_EQ(back.GetTag(1)->color, 0x336699u);

    // A centre from a damaged block is clamped into the file's 32-bit numbers.
    CUserTagManager huge = Tags();
    huge.AddTag(Tag(2, 1e30f));
    ASSERT_TRUE(huge.ExportToFile(path));
    EXPECT_NE(Read(path).find("CenterPos=2147483647,0\r\n"), std::string::npos);

    // An empty list deletes the file instead of writing a count of 0.
    CUserTagManager empty = Tags();
    EXPECT_TRUE(empty.ExportToFile(path));
    EXPECT_NE(access(path.c_str(), F_OK), 0);
    EXPECT_FALSE(back.ExportToFile(dir.file("no/such/folder/x.bmk")));
    EXPECT_EQ(back.ImportFromFile(dir.file("absent.bmk")), 0);
}

TEST(UserTagManager, ImportReadsLegacyTitlesAndMergesOntoTaggedPages) {
    TempDir dir;
    // "Title=" in CP949 ("한글" is C7 D1 B1 DB) for a Korean locale, an entry
    // without its ScrollPos line (the later fields keep their keys), one
    // without a title (it keeps the previous one), and pages outside.
    const std::string path = dir.writeFile(
        "legacy.bmk",
        "Count=5\r\nTitle=\xC7\xD1\xB1\xDB\r\nWindowSize=800x600\r\nScrollPos=1,2\r\nCenterPos=1500,-250\r\n"
        "Zoom=150 2\r\nRotate=90\r\nPage=3\r\nViewMode=1\r\nTagColor=0,0,255\r\n"
        "TitleU=second\r\nWindowSize=10x10\r\nCenterPos=0,0\r\nZoom=100 0\r\nRotate=0\r\nPage=4\r\n"
        "ViewMode=0\r\nTagColor=0,255,0\r\n"
        "WindowSize=1x1\r\nScrollPos=0,0\r\nCenterPos=0,0\r\nZoom=100 0\r\nRotate=0\r\nPage=5\r\nViewMode=0\r\n"
        "TagColor=1,2,3\r\n"
        "TitleU=out\r\nWindowSize=1x1\r\nScrollPos=0,0\r\nCenterPos=0,0\r\nZoom=100 0\r\nRotate=0\r\nPage=6\r\n"
        "ViewMode=0\r\nTagColor=1,2,3\r\n"
        "TitleU=zero\r\nWindowSize=1x1\r\nScrollPos=0,0\r\nCenterPos=0,0\r\nZoom=100 0\r\nRotate=0\r\nPage=0\r\n"
        "ViewMode=0\r\nTagColor=1,2,3\r\n");
    CUserTagManager tags = Tags();
    auto existing = Tag(3);
    existing->zoom = 75;
    existing->rotation = 180;
    tags.AddTag(std::move(existing), u"old", 0x111111);

    const char *saved = getenv("LC_ALL");
    const std::string before = saved ? saved : "";
    setenv("LC_ALL", "ko_KR.UTF-8", 1);
    const int taken = tags.ImportFromFile(path);
    if (saved)
        setenv("LC_ALL", before.c_str(), 1);
    else
        unsetenv("LC_ALL");

    EXPECT_EQ(taken, 3);
    ASSERT_EQ(tags.Count(), 3);
    // Page 3 was tagged: only its title and colour change.
    EXPECT_EQ(tags.GetTag(0)->title, u"\ud55c\uae00");
    EXPECT_EQ(tags.GetTag(0)->color, 0xFF0000u);
    EXPECT_EQ(tags.GetTag(0)->zoom, 75);
    EXPECT_EQ(tags.GetTag(0)->rotation, 180);
    EXPECT_EQ(tags.GetTag(1)->page, 4);
    EXPECT_EQ(tags.GetTag(1)->scrollX, 0);
    EXPECT_EQ(tags.GetTag(1)->color, 0x00FF00u);
    EXPECT_EQ(tags.GetTag(2)->title, u"second");
    EXPECT_EQ(tags.GetTag(2)->color, 0x030201u);
}

TEST(SystemCodePage, Utf8FirstThenTheLocalesLegacyPage) {
    EXPECT_EQ(tavro::LegacyCodePageFor("ko_KR.UTF-8"), "CP949");
    EXPECT_EQ(tavro::LegacyCodePageFor("zh_TW"), "CP950");
    EXPECT_EQ(tavro::LegacyCodePageFor("de_DE"), "CP1252");
    EXPECT_EQ(tavro::SystemCodePageToUtf16("\xC3\xA9t\xC3\xA9", "ko_KR"), u"\u00e9t\u00e9");
    EXPECT_EQ(tavro::SystemCodePageToUtf16("\xC7\xD1\xB1\xDB", "ko_KR"), u"\ud55c\uae00");
    EXPECT_EQ(tavro::SystemCodePageToUtf16("caf\xE9", "fr_FR"), u"caf\u00e9");
    for (const char *bad : {"\xC3", "\xE0\x80\x80", "\xED\xA0\x80", "\xF8\x88\x80\x80\x80"})
        EXPECT_FALSE(tavro::IsValidUtf8(bad)) << bad;
}

// A "ColoredBookmark" block built field by field.
class Archive {
public:
    Archive &Int(int32_t v) {
        bytes.append(reinterpret_cast<const char *>(&v), 4);
        return *this;
    }
    Archive &Float(float v) {
        bytes.append(reinterpret_cast<const char *>(&v), 4);
        return *this;
    }
    Archive &String(const std::string &s) {
        bytes += char(s.size());
        bytes += s;
        return *this;
    }
    // A record's fields up to its title.
    Archive &Head(int32_t page) {
        return Int(page).Int(90).Int(1).Int(125).Int(3).Float(2.5f).Float(-1).Int(10).Int(20).Int(640).Int(480);
    }
    Archive &Record(int32_t page, const std::string &title, int32_t color) {
        return Head(page).String(title).Int(color);
    }
    std::string bytes;
};

TEST(UserTagManager, ArchiveRecordsAreBoundedByTheirBlock) {
    struct Case {
        const char *name;
        std::string block;
        std::string pages;  // kept pages
    };
    const Case cases[] = {
        {"negative page is only its page field",
         Archive().Int(3).Int(-1).Record(2, "two", 0xFF).Record(1, "one", 0xFF00).bytes, "1 2"},
        {"pages outside and repeated are dropped",
         Archive().Int(4).Record(0, "z", 1).Record(6, "six", 1).Record(2, "a", 1).Record(2, "b", 1).bytes, "2"},
        {"count beyond the block", Archive().Int(1000000).Record(4, "four", 1).bytes, "4"},
        {"string past its end",
         Archive().Int(2).Record(3, "ok", 1).Head(4).bytes + "\x7F"
                                                             "ab",
         "3"},
        {"record cut short", Archive().Int(2).Record(1, "one", 1).bytes + std::string(9, '\0'), "1"},
        {"empty block", "", ""},
    };
    for (const Case &c : cases) {
        CUserTagManager tags = Tags();
        tags.AddTag(Tag(5), u"replaced");
        const int kept = tags.Serialize(c.block);
        std::string pages;
        for (int i = 0; i < tags.Count(); ++i) pages += (i ? " " : "") + std::to_string(tags.GetTag(i)->page);
        EXPECT_EQ(pages, c.pages) << c.name;
        EXPECT_EQ(kept, tags.Count()) << c.name;
    }
    CUserTagManager tags = Tags();
    tags.Serialize(Archive().Int(1).Record(2, "t\xE9", 0x123456).bytes);
    ASSERT_EQ(tags.Count(), 1);
    EXPECT_EQ(tags.GetTag(0)->zoom, 125);
    EXPECT_FLOAT_EQ(tags.GetTag(0)->pointX, 2.5f);
    EXPECT_EQ(tags.GetTag(0)->height, 480);
    EXPECT_EQ(tags.GetTag(0)->color, 0x123456u);
}

}  // namespace
