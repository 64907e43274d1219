// The outline's text form (the parser's tolerance of pasted tables of
// contents, and the round trip through a document's outline) and the
// descent that finds a page's outline item.
#include "panes/OutlineText.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/Utf16.h"
#include "book/CPDFBook.h"
#include "core/PtrList.h"
#include "document/OutlineTree.h"
#include "panes/OutlineFind.h"
#include "panes/PaneBook.h"
#include "support/TempDir.h"
#include "support/book/BookEngineTest.h"
#include "support/panes/OutlineDocuments.h"
#include "writer/update/OutlineEditor.h"

namespace {

struct Made {
    int parent;
    std::string title;
    int page;
    bool operator==(const Made &) const = default;
};

std::ostream &operator<<(std::ostream &os, const Made &m) {
    return os << "{" << m.parent << ", \"" << m.title << "\", " << m.page << "}";
}

std::vector<Made> Parse(const std::u16string &text, bool *attempted = nullptr) {
    std::vector<Made> made;
    const bool any = tavro::ParseOutlineText(text, [&](int parent, const std::u16string &title, int page) {
        made.push_back({parent, plat::Utf16ToUtf8(title), page});
        return int(made.size() - 1);
    });
    if (attempted) *attempted = any;
    return made;
}

TEST(OutlineText, PastedTablesOfContents) {
    struct Case {
        const char16_t *text;
        std::vector<Made> made;
    };
    const Case cases[] = {
        // Dot and ellipsis leaders.
        {u"Chapter 1 ........ 15", {{-1, "Chapter 1", 15}}},
        {u"Chapter 1 \u2026\u2026\u2026 15", {{-1, "Chapter 1", 15}}},
        {u"Intro \u00B7\u00B7\u00B7 \u2500\u2500 2\r\n", {{-1, "Intro", 2}}},
        // Only digits: the first stays the title.
        {u"123", {{-1, "1", 23}}},
        // A title over two lines.
        {u"A long chapter title that wraps\r\nonto a second line 7",
         {{-1, "A long chapter title that wraps onto a second line", 7}}},
        // A running header between entries goes, with the unfinished title before it.
        {u"One 1\nthe start of a title\n- XXVIII -\nTwo 2", {{-1, "One", 1}, {-1, "Two", 2}}},
        // Deeper than anything before: a child of the deepest entry.
        {u"One 1\n  Deep 2\n Next 3", {{-1, "One", 1}, {0, "Deep", 2}, {0, "Next", 3}}},
        // Page 0 is no page: short lines go, long ones start a title.
        {u"Preface 0\nTwo 2", {{-1, "Two", 2}}},
        {u"A longer preface 0\nends here 4", {{-1, "A longer preface ends here", 4}}},
        // Two levels, and back to the top.
        {u"A     1\r\n B     2\r\n  C     3\r\nD     4\r\n", {{-1, "A", 1}, {0, "B", 2}, {1, "C", 3}, {-1, "D", 4}}},
        // Empty lines and tabs around the text.
        {u"\r\n\r\n\tOne\t 5\t\r\n\r\n", {{-1, "One", 5}}},
    };
    for (const Case &c : cases) EXPECT_EQ(Parse(c.text), c.made) << plat::Utf16ToUtf8(c.text);
}

TEST(OutlineText, BoundsAndNothingToMake) {
    bool attempted = true;
    EXPECT_TRUE(Parse(u"Contents\niv\n", &attempted).empty());
    EXPECT_FALSE(attempted);
    // A title is cut at 510 characters; a page number too long to count saturates.
    const std::u16string longTitle(600, u'x');
    const std::vector<Made> made = Parse(longTitle + u" 99999999999999999999");
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0].title.size(), 510u);
    EXPECT_EQ(made[0].page, 2147483647);
    // A refused entry still ends the one being collected.
    int calls = 0;
    tavro::ParseOutlineText(u"Refused 1\n Child 2", [&](int parent, const std::u16string &, int) {
        ++calls;
        EXPECT_EQ(parent, -1);
        return -1;
    });
    EXPECT_EQ(calls, 2);
    std::u16string buffer(505, u'a');
    EXPECT_EQ(tavro::AppendTextMax510(buffer, u"0123456789"), 510u);
    EXPECT_EQ(buffer.substr(505), u"01234");
}

class OutlineBook : public tavro::test::BookEngineTest {
protected:
    void SetUp() override {
        BookEngineTest::SetUp();
        book = std::make_unique<CPDFBook>(kEditorBookName);
        ASSERT_EQ(book->OpenFile(dir.writeFile("outline.pdf", tavro::test::ThreeLevelOutlineDocument())), 1);
        editor = tavro::OutlineEditorOf(book.get());
        ASSERT_NE(editor, nullptr);
    }
    std::string Title(OutlineEntry *e) { return plat::Utf16ToUtf8(tavro::OutlineEntryLabel(e)); }

    tavro::test::EditingServiceScope editing;
    tavro::test::TempDir dir;
    COutlineEditor *editor = nullptr;
};

// The walk over the entries themselves.
class EntryWalk : public tavro::OutlineWalk {
public:
    EntryWalk(CPDFBook *book, COutlineEditor *editor) : book_(book), editor_(editor) {}
    void expand(intptr_t item) override { editor_->ExpandItem(reinterpret_cast<OutlineEntry *>(item)); }
    std::vector<intptr_t> children(intptr_t item) override {
        PtrList *list = item ? reinterpret_cast<OutlineEntry *>(item)->getKids() : editor_->GetTree()->getItems();
        std::vector<intptr_t> kids;
        for (int i = 0; list && i < list->getLength(); ++i) kids.push_back(reinterpret_cast<intptr_t>(list->get(i)));
        return kids;
    }
    int page(intptr_t item) override {
        return tavro::GetOutlineEntryPage(book_, reinterpret_cast<OutlineEntry *>(item));
    }

private:
    CPDFBook *book_;
    COutlineEditor *editor_;
};

TEST_F(OutlineBook, TextOfTheOutlineAndBack) {
    const std::u16string text = tavro::BuildOutlineText(book.get(), nullptr, 0);
    EXPECT_EQ(plat::Utf16ToUtf8(text),
              "One     1\r\n One.A     2\r\n  One.A.i     3\r\n One.B     0\r\nTwo     5\r\nThree     6\r\n");
    // The text given back makes the same titles, levels and pages (the
    // entry without a page is a short line without one: dropped).
    ASSERT_EQ(editor->DeleteAll(true), 1);
    std::vector<OutlineEntry *> made;
    tavro::ParseOutlineText(text, [&](int parent, const std::u16string &title, int page) {
        OutlineEntry *e = editor->AddItem(parent < 0 ? nullptr : made[size_t(parent)], 10000, title.c_str(), page);
        made.push_back(e);
        return e ? int(made.size() - 1) : -1;
    });
    EXPECT_EQ(plat::Utf16ToUtf8(tavro::BuildOutlineText(book.get(), nullptr, 0)),
              "One     1\r\n One.A     2\r\n  One.A.i     3\r\nTwo     5\r\nThree     6\r\n");
}

TEST_F(OutlineBook, ItemOfAPageExactAndNearest) {
    EntryWalk walk(book.get(), editor);
    auto find = [&](int page, bool exact) {
        auto *e = reinterpret_cast<OutlineEntry *>(tavro::FindItemForPage(walk, page, exact));
        return e ? Title(e) : std::string("none");
    };
    EXPECT_EQ(find(1, true), "One");  // its kids without a page do not hide it
    EXPECT_EQ(find(2, true), "One.A");
    EXPECT_EQ(find(3, true), "One.A.i");  // through a named destination, two levels down
    EXPECT_EQ(find(4, true), "none");
    EXPECT_EQ(find(4, false), "One.A.i");
    EXPECT_EQ(find(5, true), "Two");
    EXPECT_EQ(find(6, true), "Three");
    EXPECT_EQ(find(9, false), "Three");
    EXPECT_EQ(find(0, false), "none");
    // The descent opened the branch it went through.
    OutlineEntry *one = static_cast<OutlineEntry *>(editor->GetTree()->getItems()->get(0));
    EXPECT_TRUE(one->isOpen());
}

TEST_F(OutlineBook, PagesOfEntriesWithoutAGoTo) {
    PtrList *top = editor->GetTree()->getItems();
    OutlineEntry *one = static_cast<OutlineEntry *>(top->get(0));
    one->openKids();
    EXPECT_EQ(tavro::GetOutlineEntryPage(book.get(), static_cast<OutlineEntry *>(one->getKids()->get(1))), 0);
    EXPECT_EQ(tavro::GetOutlineEntryPage(book.get(), nullptr), 0);
    EXPECT_EQ(tavro::GetOutlineEntryPage(nullptr, one), 0);
}

}  // namespace
