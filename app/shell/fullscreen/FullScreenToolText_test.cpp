#include "shell/fullscreen/FullScreenToolText.h"

#include <gtest/gtest.h>

#include "book/CPDFBook.h"
#include "book/EngineStartup.h"
#include "shell/fullscreen/PopupButtons.h"
#include "support/PagesDocument.h"
#include "support/TempDir.h"
#include "ui/core/IniFile.h"

namespace {

using namespace tavro;

TEST(FullScreenToolText, ButtonNamesInAnyCaseAndNumbersAreCommands) {
    const std::pair<const char *, int> cases[] = {
        {"exit", 57665},  {"EXIT", 57665},  {"Goto_Next", 173}, {"SAVE", 57604}, {"LOGO", 33086},
        {"PAGE_NO", 172}, {"12345", 12345}, {"EXITS", 0},       {"", 0},         {"-5", 0},
    };
    for (const auto &[name, command] : cases) EXPECT_EQ(ButtonCommandId(name), command) << name;
}

TEST(FullScreenToolText, PageDisplayWithAndWithoutTotalAreaAndLabel) {
    struct Case {
        const char16_t *label;  // null: no labels
        bool total;
        const char16_t *box, *area;
    };
    const Case cases[] = {
        {nullptr, true, u"3", u"/ 10"},
        {nullptr, false, u"3 / 10", u""},
        {u"iii", true, u"iii", u"3/10"},
        {u"iii", false, u"iii (3/10)", u""},
    };
    for (const Case &c : cases) {
        const PageDisplay d = c.label ? PageLabelDisplay(c.label, 3, 10, c.total) : PageNumberDisplay(3, 10, c.total);
        EXPECT_EQ(d.box, c.box);
        EXPECT_EQ(d.total, c.area);
    }
}

TEST(FullScreenToolText, PageBoxSelectsUpToItsMark) {
    EXPECT_EQ(PageBoxSelectionLength(u"12 / 40"), 3);     // "12 "
    EXPECT_EQ(PageBoxSelectionLength(u"iii (3/10)"), 4);  // the last "(" wins over "/"
    EXPECT_EQ(PageBoxSelectionLength(u"a (b) (3/10)"), 6);
    EXPECT_EQ(PageBoxSelectionLength(u"/ 40"), 4);  // a mark at the start: all
    EXPECT_EQ(PageBoxSelectionLength(u"12"), 2);
}

TEST(FullScreenToolText, TypedTextNamesAPageByLabelOrNumber) {
    InitEngineGlobals(nullptr, nullptr);
    {
        tavro::test::TempDir dir;
        tavro::test::PdfBuilder b;
        const std::vector<std::string> pages(10, "/MediaBox [0 0 200 200]");
        // Pages 1-4 are i-iv, then 1, 2, ... from page 5; a number that is
        // no label is a page number.
        const std::string pdf =
            tavro::test::PagesDocument(b, pages, "", "/PageLabels << /Nums [0 << /S /r >> 4 << /S /D >>] >>");
        CPDFBook book(kEditorBookName);
        ASSERT_EQ(book.OpenFile(dir.writeFile("labels.pdf", pdf)), 1);
        const std::pair<const char16_t *, int> cases[] = {
            {u"iii", 3}, {u" iii ", 3}, {u"iii (3/10)", 3}, {u"2", 6},  // label 2 is page 6
            {u"9", 9},   {u"11", 0},    {u"xyz", 0},        {u"", 0},  {u"99999999999999", 0},
        };
        for (const auto &[text, want] : cases)
            EXPECT_EQ(PageFromBoxText(book, text), want)
                << std::string(text, text + std::char_traits<char16_t>::length(text));
        book.m_currentPage = 3;
        EXPECT_EQ(BookPageDisplay(book, false).box, u"iii (3/10)");

        CPDFBook plain(kEditorBookName);
        ASSERT_EQ(plain.OpenFile(dir.writeFile("plain.pdf", tavro::test::PagesDocument(b, pages))), 1);
        EXPECT_EQ(PageFromBoxText(plain, u"7 / 10"), 7);
        EXPECT_EQ(PageFromBoxText(plain, u"11"), 0);
        plain.m_currentPage = 3;
        EXPECT_EQ(BookPageDisplay(plain, true).total, u"/ 10");
    }
    ShutdownEngineGlobals();
}

TEST(PopupButtons, SkinSectionsAreReadInOrderAndBadOnesSkipped) {
    tavro::test::TempDir dir;
    const std::string path = dir.writeFile("skin.skn", "[PopupButton-01]\nCmd=GOTO_NEXT\nImg=next.png\nPos=CB\n"
                                                       "[PopupButton-02]\nCmd=goto_prev\nImg=prev.png\n"
                                                       "[PopupButton-03]\nCmd=NOTHING\nImg=x.png\n"
                                                       "[PopupButton-04]\nCmd=EXIT\nImg=exit.png\nPos=LB,10,20\n"
                                                       "[PopupButton-05]\nCmd=RESTORE\n"
                                                       "[PopupButton-06]\nCmd=RESTORE\nImg=r.png\n");
    const std::vector<PopupButtonSpec> buttons = ReadPopupButtons(CIniFile(path));
    ASSERT_EQ(buttons.size(), 2u);  // 01 and 03 skipped, 05 ends the list
    EXPECT_EQ(buttons[0].command, 171);
    EXPECT_EQ(buttons[0].image, "prev.png");
    EXPECT_EQ(buttons[0].horizontal, 'R');
    EXPECT_EQ(buttons[0].vertical, 'T');
    EXPECT_EQ(buttons[0].x, 4);
    EXPECT_EQ(buttons[0].y, 4);
    EXPECT_EQ(buttons[1].command, 57665);
    EXPECT_EQ(PlacePopupButton(buttons[0], {30, 20}, {0, 0, 1000, 800}), (BookPoint{1000 - 30 - 4, 4}));
    EXPECT_TRUE(ReadPopupButtons(CIniFile(dir.path() + "/none.skn")).empty());
}

TEST(PopupButtons, AnchorsPlaceByTheNineRules) {
    const plat::ui::Rect client{0, 0, 1000, 800};
    const BookSize size{40, 20};
    struct Case {
        char h, v;
        BookPoint at;
    };
    // Offsets 5 and 7 push inwards at the far edges and right or down elsewhere.
    const Case cases[] = {
        {'L', 'T', {5, 7}},   {'C', 'T', {485, 7}},   {'R', 'T', {955, 7}},
        {'L', 'M', {5, 397}}, {'C', 'M', {485, 397}}, {'R', 'M', {955, 397}},
        {'L', 'B', {5, 773}}, {'C', 'B', {485, 773}}, {'R', 'B', {955, 773}},
    };
    for (const Case &c : cases) {
        PopupButtonSpec spec;
        spec.horizontal = c.h;
        spec.vertical = c.v;
        spec.x = 5;
        spec.y = 7;
        EXPECT_EQ(PlacePopupButton(spec, size, client), c.at) << c.h << c.v;
    }
    EXPECT_TRUE(PopupButtonShown(171, true, false, false));
    EXPECT_FALSE(PopupButtonShown(173, false, true, true));
    EXPECT_FALSE(PopupButtonShown(33076, true, false, true));
    EXPECT_TRUE(PopupButtonShown(33079, false, false, true));
    EXPECT_TRUE(PopupButtonShown(57665, false, false, false));
}

}  // namespace
