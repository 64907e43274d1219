// The plain parts of the about box, the shortcut list and the owner-drawn
// lists and tree: version line and picture place, the shortcut resource's
// lists, and the rows' geometry and texts.
#include <gtest/gtest.h>

#include "shell/AboutLayout.h"
#include "shell/OwnerDrawnRows.h"
#include "shell/ShortcutList.h"
#include "tavro/ShellData.h"

namespace {

TEST(AboutLayout, VersionLineAndPicturePlace) {
    EXPECT_EQ(tavro::AboutVersionLine("3,0,1,22"), "Tavro Reader Version 3.0.1.22");
    EXPECT_EQ(tavro::AboutVersionLine("3, 0, 1, 22"), "Tavro Reader Version 3.0.1.22");
    // A client of 400 x 460 with OK 10 pixels from the right and bottom;
    // the version line at 232.
    const plat::ui::Size client{400, 460};
    const plat::ui::Rect ok{310, 424, 390, 450};
    // Wider than the dialog: scaled to the 380 pixels between the margins.
    EXPECT_EQ(tavro::AboutPictureRect(client, ok, 232, {760, 100}), (plat::ui::Rect{10, 10, 390, 60}));
    // Tall: its bottom stays three margins (30) above the version line.
    EXPECT_EQ(tavro::AboutPictureRect(client, ok, 232, {100, 404}), (plat::ui::Rect{175, 10, 225, 212}));
    EXPECT_EQ(tavro::AboutPictureRect(client, ok, 232, {0, 0}), plat::ui::Rect{});
}

TEST(ShortcutList, ListsOfTheResourceByLanguage) {
    const auto eng = tavro::ReadAcceleratorList(tavro::AcceleratorListXml(), "ENG");
    ASSERT_GE(eng.size(), 27u);
    EXPECT_EQ(eng[0].name, "Open");
    EXPECT_EQ(eng[0].keys, "Ctrl + O");
    const auto kor = tavro::ReadAcceleratorList(tavro::AcceleratorListXml(), "kor");
    ASSERT_EQ(kor.size(), eng.size());
    EXPECT_EQ(kor[0].name, "\xec\x97\xb4\xea\xb8\xb0");  // "Open" in Korean
    EXPECT_EQ(kor[0].keys, "Ctrl + O");
    // Without the language's list (or without a usable document) the fixed rows show.
    EXPECT_TRUE(tavro::ReadAcceleratorList(tavro::AcceleratorListXml(), "jpn").empty());
    EXPECT_TRUE(tavro::ReadAcceleratorList("<body><accelerator_list lang='eng'>", "eng").empty());
    EXPECT_TRUE(tavro::ReadAcceleratorList("<other><accelerator_list lang='eng'/></other>", "eng").empty());
    const auto fixed = tavro::ShortcutRowsFor("jpn");
    ASSERT_EQ(fixed.size(), 27u);
    EXPECT_EQ(fixed[10].name, "Single Page");
    EXPECT_EQ(fixed[26].keys, "F5");
}

TEST(OwnerDrawnRows, BookmarkRowsAndPageColumn) {
    EXPECT_EQ(tavro::BookmarkPageText(7), "    7 ");
    EXPECT_EQ(tavro::BookmarkPageText(12345), " 12345 ");
    // A row of height 20 at the top, column 0 of 150 and column 1 of 60.
    const tavro::BookmarkRowParts p = tavro::BookmarkRowLayout({0, 0, 210, 20}, 0, 150, 60);
    EXPECT_EQ(p.colorBox, (plat::ui::Rect{1, 5, 19, 15}));
    EXPECT_EQ(p.title, (plat::ui::Rect{21, 2, 149, 19}));
    EXPECT_EQ(p.page, (plat::ui::Rect{151, 2, 209, 19}));
    // Scrolled right by 30: everything moves left.
    EXPECT_EQ(tavro::BookmarkRowLayout({0, 0, 210, 20}, 30, 150, 60).colorBox.left, -29);
    EXPECT_EQ(tavro::RowFocusRect({0, 40, 210, 60}), (plat::ui::Rect{-20, 41, 209, 59}));
}

TEST(OwnerDrawnRows, MatchesSplitAtTheirSpan) {
    const std::u16string text = u"the quick fox";
    const tavro::MatchParts atStart = tavro::SplitMatch(text, tavro::MatchSpan(0, 3));
    EXPECT_EQ(tavro::MatchSpan(0, 3), 3u * 65536u);
    EXPECT_EQ(atStart.before, u"");
    EXPECT_EQ(atStart.match, u"the");
    EXPECT_EQ(atStart.after, u" quick fox");
    const tavro::MatchParts inside = tavro::SplitMatch(text, tavro::MatchSpan(4, 5));
    EXPECT_EQ(inside.before, u"the ");
    EXPECT_EQ(inside.match, u"quick");
    // A span past the end is cut to the text.
    EXPECT_EQ(tavro::SplitMatch(text, tavro::MatchSpan(10, 50)).match, u"fox");
    EXPECT_TRUE(tavro::IsHeadingRow(0, 5));
    EXPECT_TRUE(tavro::IsHeadingRow(5, 0));
    EXPECT_FALSE(tavro::IsHeadingRow(5, 5));
    EXPECT_EQ(tavro::RowValue({7, 8}, 1), 8u);
    EXPECT_EQ(tavro::RowValue({7, 8}, 2), 0u);
}

TEST(OwnerDrawnRows, TreeLabelsInBands) {
    const auto lines = tavro::TreeLabelLines(u"Note\r\n  second line  \r\n");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], u"Note");
    EXPECT_EQ(lines[1], u"second line");
    EXPECT_TRUE(tavro::TreeLabelLines(u"  \r\n\r\n").empty());
    EXPECT_EQ(tavro::TreeLabelLines(u"one").size(), 1u);
    const auto bands = tavro::TreeLineBands({10, 0, 100, 41}, 2);
    ASSERT_EQ(bands.size(), 2u);
    EXPECT_EQ(bands[0], (plat::ui::Rect{10, 0, 100, 20}));
    EXPECT_EQ(bands[1], (plat::ui::Rect{10, 20, 100, 40}));
    EXPECT_TRUE(tavro::TreeLineBands({0, 0, 10, 10}, 0).empty());
}

}  // namespace
