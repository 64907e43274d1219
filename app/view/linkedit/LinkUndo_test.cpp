#include "view/linkedit/LinkUndo.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "support/book/LinkBookTest.h"

namespace {

using tavro::test::LinkAnnot;

class LinkUndo : public tavro::test::LinkBookTest {
protected:
    // Page 1: plain links 5, 6 and 7, a web link 8, a dashed link 9.
    bool OpenLinks() {
        return Open({"[5 0 R 6 0 R 7 0 R 8 0 R 9 0 R]", ""},
                    {LinkAnnot("10 20 110 70"), LinkAnnot("10 100 110 150"), LinkAnnot("10 200 110 250"),
                     LinkAnnot("200 20 300 70", "/A << /S /URI /URI (https://example.org/x) >>"),
                     LinkAnnot("200 100 300 150", "/BS << /S /D /W 2 /D [1 2] >>")});
    }
    CUndoStack &stack() { return *book->m_undoStack; }
    // change on page 1 as one undo step.
    void Step(const std::function<void(PageAnnotEditor &)> &change) {
        ASSERT_GT(stack().BeginGroup(1), 0);
        {
            tavro::AnnotPageSelection s(editor(), 1);
            change(editor());
        }
        stack().EndGroup();
        book->FlushAnnotChanges();
    }
    int Index(int objNum) { return editor().FindAnnotByObjNum(objNum); }
    // The entries of the links, to see a step undone and redone exactly
    // (whole reals written as integers, as the file had them).
    std::vector<std::string> Entries(const std::vector<int> &nums, const char *key) {
        std::vector<std::string> out;
        for (int n : nums) out.push_back(WholeNumbers(Entry(n, key)));
        return out;
    }
    static std::string WholeNumbers(std::string s) {
        for (size_t at = s.find(".0"); at != std::string::npos; at = s.find(".0", at)) {
            const char next = at + 2 < s.size() ? s[at + 2] : ' ';
            if (next == ' ' || next == ']' || next == '>')
                s.erase(at, 2);
            else
                at += 2;
        }
        return s;
    }
};

// Moving three links is one step; a resize with its own record; both undo
// and redo to the same rectangles.
TEST_F(LinkUndo, MovesAndResizesUndoAndRedo) {
    ASSERT_TRUE(OpenLinks());
    const std::vector<int> three = {5, 6, 7};
    const auto before = Entries(three, "Rect");
    Step([&](PageAnnotEditor &e) {
        for (int n : three) {
            ASSERT_EQ(e.MoveAnnot(Index(n), 15, -5), 1);
            stack().Push(std::make_unique<CUndoLinkMove>(1, n, 15, -5));
        }
    });
    const auto moved = Entries(three, "Rect");
    EXPECT_EQ(moved[0], "[25 15 125 65]");
    ASSERT_EQ(stack().GetCount(), 1);
    ASSERT_GT(stack().Undo(), 0);
    EXPECT_EQ(Entries(three, "Rect"), before);
    ASSERT_GT(stack().Redo(), 0);
    EXPECT_EQ(Entries(three, "Rect"), moved);

    const double oldRect[] = {10, 100, 110, 150}, newRect[] = {0, 90, 220, 160};
    Step([&](PageAnnotEditor &e) {
        stack().Push(std::make_unique<CUndoLinkSetRect>(1, 6, oldRect, newRect, false));
        e.SetRect(Index(6), false, 0, 90, 220, 160);
    });
    EXPECT_EQ(Entry(6, "Rect"), "[0.0 90.0 220.0 160.0]");
    ASSERT_GT(stack().Undo(), 0);
    EXPECT_EQ(Entry(6, "Rect"), "[10.0 100.0 110.0 150.0]");
    ASSERT_GT(stack().Redo(), 0);
    EXPECT_EQ(Entry(6, "Rect"), "[0.0 90.0 220.0 160.0]");
}

// A new link undone is gone; redone it is the same object at the same
// index. A removal record puts the link back where it was.
TEST_F(LinkUndo, CreationAndRemovalKeepTheObjectAndItsPlace) {
    ASSERT_TRUE(OpenLinks());
    int made = 0, index = -1;
    {
        tavro::AnnotPageSelection s(editor(), 1);
        made = editor().CreateBoxAnnot("Link", 0, 0, 255, u"", u"", 50, 300, 150, 350, 1.0);
        index = editor().FindAnnotByObjNum(made);
    }
    ASSERT_GT(made, 0);
    ASSERT_GT(PushLinkCreateUndo(book.get(), 1, made, index, true), 0);
    const auto withLink = PageAnnots(1);
    ASSERT_GT(stack().Undo(), 0);
    EXPECT_EQ(IndexOf(1, made), -1);
    ASSERT_GT(stack().Redo(), 0);
    EXPECT_EQ(PageAnnots(1), withLink);
    EXPECT_EQ(IndexOf(1, made), index);

    // Nothing is pushed outside a group or for a missing index.
    EXPECT_EQ(PushLinkCreateUndo(book.get(), 1, made, index, false), 0);
    EXPECT_EQ(PushLinkCreateUndo(book.get(), 1, made, -1, true), 0);

    const auto all = PageAnnots(1);
    Step([&](PageAnnotEditor &e) {
        const int at = Index(6);
        ASSERT_EQ(e.RemoveAnnot(at), 1);
        EXPECT_GT(PushLinkRemoveUndo(book.get(), 1, 6, at), 0);
    });
    EXPECT_EQ(IndexOf(1, 6), -1);
    ASSERT_GT(stack().Undo(), 0);
    EXPECT_EQ(PageAnnots(1), all);
}

// Colour, highlight, border and action records restore the entries: a
// dashed border made invisible comes back with [1 2], a web link made a
// page link comes back with the same address.
TEST_F(LinkUndo, PropertyRecordsRestoreTheEntries) {
    ASSERT_TRUE(OpenLinks());
    const std::vector<int> links = {8, 9};
    const char *keys[] = {"C", "H", "BS", "A"};
    std::vector<std::vector<std::string>> before;
    for (const char *k : keys) before.push_back(Entries(links, k));

    CLinkData invisible;
    invisible.linkType = CLinkData::kInvisible;
    CLinkData dashed;
    dashed.borderType = CLinkData::kDotted;
    dashed.borderWidth = 1;
    Step([&](PageAnnotEditor &e) {
        const double oldRgb[] = {0, 0, 0}, newRgb[] = {1, 0, 0};
        stack().Push(std::make_unique<CUndoLinkSetColor>(1, 8, oldRgb, newRgb));
        e.SetColor(Index(8), 1, 0, 0);
        stack().Push(std::make_unique<CUndoLinkSetNameValue>(1, 8, "H", "I", "O"));
        e.SetNameValue(Index(8), "H", "O");
        stack().Push(std::make_unique<CUndoLinkSetBorderStyle>(1, 9, tavro::LinkBorderOf(dashed),
                                                               tavro::LinkBorderOf(invisible)));
        tavro::ApplyLinkBorder(e, Index(9), tavro::LinkBorderOf(invisible));
        CLinkData page;
        page.pageIndex = 0;
        stack().Push(std::make_unique<CUndoLinkSetLinkAction>(book.get(), 1, 8, Index(8), tavro::LinkActionOf(page)));
        tavro::ApplyLinkAction(e, Index(8), tavro::LinkActionOf(page));
    });
    std::vector<std::vector<std::string>> after;
    for (const char *k : keys) after.push_back(Entries(links, k));
    EXPECT_EQ(after[0][0], "[1 0 0]");
    EXPECT_EQ(after[1][0], "/O");
    EXPECT_NE(after[2][1].find("/S /S /W 0"), std::string::npos) << after[2][1];
    EXPECT_NE(after[3][0].find("/GoTo"), std::string::npos) << after[3][0];

    ASSERT_GT(stack().Undo(), 0);
    EXPECT_EQ(Entry(8, "H"), "/I");
    EXPECT_EQ(WholeNumbers(Entry(8, "C")), "[0 0 0]");
    EXPECT_NE(WholeNumbers(Entry(9, "BS")).find("/S /D /W 2 /D [1 2]"), std::string::npos) << Entry(9, "BS");
    EXPECT_NE(Entry(8, "A").find("/URI (https://example.org/x)"), std::string::npos) << Entry(8, "A");
    ASSERT_GT(stack().Redo(), 0);
    for (size_t k = 0; k < after.size(); ++k) EXPECT_EQ(Entries(links, keys[k]), after[k]) << keys[k];
}

// A record whose link is gone answers 0 and changes nothing.
TEST_F(LinkUndo, RecordsOfAGoneLinkDoNothing) {
    ASSERT_TRUE(OpenLinks());
    const auto annots = PageAnnots(1);
    const auto rects = Entries({5, 6, 7, 8, 9}, "Rect");
    const double r[] = {0, 0, 10, 10}, rgb[] = {1, 1, 1};
    std::vector<std::unique_ptr<CUndoInfo>> records;
    records.push_back(std::make_unique<CUndoLinkSetRect>(1, 99, r, r, false));
    records.push_back(std::make_unique<CUndoLinkMove>(1, 99, 5, 5));
    records.push_back(std::make_unique<CUndoLinkSetColor>(1, 99, rgb, rgb));
    records.push_back(std::make_unique<CUndoLinkSetNameValue>(1, 99, "H", "N", "P"));
    records.push_back(std::make_unique<CUndoLinkSetBorderStyle>(1, 99, tavro::LinkBorder{}, tavro::LinkBorder{}));
    records.push_back(std::make_unique<CUndoLinkSetLinkAction>(book.get(), 1, 99, -1, tavro::LinkActionState{}));
    records.push_back(std::make_unique<CUndoLinkCreate>(book.get(), 1, 99, 0));
    for (auto &rec : records) {
        rec->m_book = book.get();
        EXPECT_EQ(rec->Undo(), 0);
        EXPECT_EQ(rec->Redo(), 0);
    }
    EXPECT_EQ(PageAnnots(1), annots);
    EXPECT_EQ(Entries({5, 6, 7, 8, 9}, "Rect"), rects);
}

}  // namespace
