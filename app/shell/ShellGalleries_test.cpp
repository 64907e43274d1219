// The ribbon's colour grid, font-face items, font list and undo caption.
#include "shell/ShellGalleries.h"

#include <gtest/gtest.h>

#include <array>

namespace {

using tavro::ColorItem;

std::array<int, 3> Rgb(const ColorItem &c) { return {c.r, c.g, c.b}; }

TEST(ThemeColors, TintTableOfTheThemeGrid) {
    const std::vector<ColorItem> items = tavro::ThemeColorItems();
    ASSERT_EQ(items.size(), 60u);
    auto at = [&](int row, int col) { return items[size_t(row * 10 + col)]; };
    EXPECT_EQ(Rgb(at(1, 1)), (std::array<int, 3>{127, 127, 127}));
    EXPECT_EQ(at(1, 1).caption, "Black, Text 1, Lighter 50%");
    EXPECT_EQ(Rgb(at(5, 2)), (std::array<int, 3>{29, 27, 16}));
    EXPECT_EQ(at(5, 2).caption, "Tan, Background 2, Darker 90%");
    EXPECT_EQ(Rgb(at(4, 9)), (std::array<int, 3>{227, 108, 9}));
    EXPECT_EQ(at(0, 0).caption, "White, Background 1");
    // The grid's known columns, rows 1..5 of columns 0 and 1; rows 1 and 5
    // of the accents.
    const std::array<int, 3> col0[] = {
        {242, 242, 242}, {216, 216, 216}, {191, 191, 191}, {165, 165, 165}, {127, 127, 127}};
    const std::array<int, 3> col1[] = {{127, 127, 127}, {89, 89, 89}, {63, 63, 63}, {38, 38, 38}, {12, 12, 12}};
    for (int row = 1; row <= 5; ++row) {
        EXPECT_EQ(Rgb(at(row, 0)), col0[row - 1]) << row;
        EXPECT_EQ(Rgb(at(row, 1)), col1[row - 1]) << row;
    }
    const std::array<int, 3> row1[] = {{198, 217, 240}, {219, 229, 241}, {242, 219, 219}, {235, 241, 221},
                                       {229, 224, 236}, {219, 238, 243}, {253, 234, 218}};
    const std::array<int, 3> row5[] = {{15, 36, 62}, {36, 64, 97},  {99, 36, 35}, {79, 97, 40},
                                       {63, 49, 81}, {32, 88, 103}, {151, 72, 6}};
    for (int col = 3; col <= 9; ++col) {
        EXPECT_EQ(Rgb(at(1, col)), row1[col - 3]) << col;
        EXPECT_EQ(Rgb(at(5, col)), row5[col - 3]) << col;
    }
    // Row 0 stands apart; rows 1..5 form one block per column.
    EXPECT_TRUE(at(0, 4).topEdge && at(0, 4).bottomEdge);
    EXPECT_TRUE(at(1, 4).topEdge && !at(1, 4).bottomEdge);
    EXPECT_TRUE(!at(3, 4).topEdge && !at(3, 4).bottomEdge);
    EXPECT_TRUE(!at(5, 4).topEdge && at(5, 4).bottomEdge);
    EXPECT_EQ(tavro::ColorItemHeight(true, true), 17);
    EXPECT_EQ(tavro::ColorItemHeight(true, false), 15);
    EXPECT_EQ(tavro::ColorItemHeight(false, false), 13);

    const std::vector<ColorItem> standard = tavro::StandardColorItems();
    ASSERT_EQ(standard.size(), 10u);
    EXPECT_EQ(standard[0].caption, "Dark Red");
    EXPECT_EQ(Rgb(standard[9]), (std::array<int, 3>{112, 48, 160}));
}

TEST(FontFaces, NamesSplitAtAKnownStyle) {
    struct Case {
        const char *name, *caption, *face;
        bool bold, italic;
    } cases[] = {
        {"Arial-bold", "Arial-Bold", "Arial", true, false},
        {"Segoe UI-Semibold", "Segoe UI-Semibold", "Segoe UI-Semibold", false, false},
        {"-Bold", "-Bold", "-Bold", false, false},
        {"Times-BoldItalic", "Times-BoldItalic", "Times", true, true},
        {"Courier-oblique", "Courier-Oblique", "Courier", false, true},
        {"A-B-Italic", "A-B-Italic", "A-B", false, true},
        {"Helvetica", "Helvetica", "Helvetica", false, false},
    };
    for (const Case &c : cases) {
        const tavro::FontFace f = tavro::FontFaceOf(c.name);
        EXPECT_EQ(f.caption, c.caption) << c.name;
        EXPECT_EQ(f.faceName, c.face) << c.name;
        EXPECT_EQ(f.bold, c.bold) << c.name;
        EXPECT_EQ(f.italic, c.italic) << c.name;
    }
    EXPECT_EQ(tavro::UndoCaption(-1), "Cancel");
    EXPECT_EQ(tavro::UndoCaption(2), "Undo 3 Actions");
}

TEST(FontList, AllFontsHeadsTheStandardNamesAndRecentKeepsTen) {
    const std::vector<tavro::FontListEntry> faces = tavro::CollectFontList(false);
    ASSERT_EQ(faces.size(), 12u);
    EXPECT_EQ(faces[0].name, "Courier");
    EXPECT_EQ(faces[0].displayFace, "Courier New");
    EXPECT_EQ(faces[5].name, "Helvetica-Bold");
    EXPECT_EQ(faces[5].displayFace, "Arial");
    EXPECT_EQ(faces[11].name, "Times-Roman");
    EXPECT_EQ(faces[11].displayFace, "Times New Roman");

    std::vector<tavro::FontListEntry> more = faces;
    for (int i = 0; i < 12; ++i) more.push_back({"Face" + std::to_string(i), "Face" + std::to_string(i)});
    more.push_back({"Courier", "Courier New"});  // once only
    tavro::FontGalleryList list;
    list.build(more, "All Fonts");
    ASSERT_EQ(list.entries().size(), 25u);
    EXPECT_TRUE(list.entries()[0].heading);
    EXPECT_EQ(list.entries()[0].text, "All Fonts");
    EXPECT_EQ(list.entries()[1].text, "Courier");

    for (int i = 0; i < 11; ++i) {
        const std::string name = "Face" + std::to_string(i);
        int index = -1;
        for (size_t e = 0; e < list.entries().size(); ++e)
            if (!list.entries()[e].heading && list.entries()[e].text == name) index = int(e);
        list.addRecentFont(name, index, "Recently Used Fonts");
    }
    ASSERT_EQ(list.recentCount(), 10u);
    const auto &e = list.entries();
    EXPECT_TRUE(e[0].heading);
    EXPECT_EQ(e[0].text, "Recently Used Fonts");
    for (int i = 0; i < 10; ++i) EXPECT_EQ(e[size_t(1 + i)].text, "Face" + std::to_string(10 - i)) << i;
    EXPECT_TRUE(e[11].heading);
    EXPECT_EQ(e[11].text, "All Fonts");
    const std::vector<tavro::FontGalleryList::Entry> before = e;
    list.addRecentFont("Face10", 1, "Recently Used Fonts");
    ASSERT_EQ(list.entries().size(), before.size());
    for (size_t i = 0; i < before.size(); ++i) EXPECT_EQ(list.entries()[i].text, before[i].text) << i;
    // An older recent face moves to the top.
    list.addRecentFont("Face5", -1, "Recently Used Fonts");
    EXPECT_EQ(list.entries()[1].text, "Face5");
    EXPECT_EQ(list.entries()[2].text, "Face10");
    EXPECT_EQ(list.recentCount(), 10u);
}

}  // namespace
