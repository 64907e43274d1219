// The annotation list's tree over a book whose models come from the
// loader: groups and their order in every mode, the labels and heights of
// items, replies, models the list never shows, and the changes after a
// build.
#include "panes/AnnotTree.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "annotations/model/AnnotMarks.h"
#include "base/Utf16.h"
#include "gdiplus/GpBitmap.h"
#include "support/book/AnnotModelBook.h"
#include "talk/Talk.h"
#include "talk/TalkClient.h"
#include "view/creators/CreatorServices.h"

namespace {

using namespace tavro;

std::string U8(const std::u16string &s) { return plat::Utf16ToUtf8(s); }

std::string Note(const std::string &extra = "") {
    return "<< /Type /Annot /Subtype /Text /Rect [100 700 120 720] " + extra + " >>";
}

class AnnotTreeTest : public test::AnnotModelBookTest {
protected:
    // The tree as text: a tab a level.
    std::string Dump(const AnnotTree &tree) {
        std::string out;
        std::vector<std::pair<const AnnotTreeItem *, int>> work;
        for (auto it = tree.root()->children.rbegin(); it != tree.root()->children.rend(); ++it)
            work.push_back({it->get(), 0});
        while (!work.empty()) {
            auto [item, depth] = work.back();
            work.pop_back();
            out += std::string(size_t(depth), '\t') + U8(item->label) + "\n";
            for (auto it = item->children.rbegin(); it != item->children.rend(); ++it)
                work.push_back({it->get(), depth + 1});
        }
        return out;
    }
    std::vector<std::string> Groups(const AnnotTree &tree) {
        std::vector<std::string> out;
        for (const auto &g : tree.root()->children) out.push_back(U8(g->label));
        return out;
    }
    CTavroAnnotation *Model(int i) { return manager()->GetAnnotation(i); }
};

TEST_F(AnnotTreeTest, PagesGroupInOrderAndALaterPageLandsAlphabetically) {
    std::vector<std::vector<std::string>> pages(11);
    pages[9] = {Note("/CreationDate (D:20200101120000Z)")};
    pages[1] = {Note("/CreationDate (D:20200101120000Z)")};
    pages[10] = {Note("/CreationDate (D:20200101120000Z)")};
    ASSERT_TRUE(OpenBytes(test::AnnotPages(pages)));
    ASSERT_EQ(manager()->GetCount(), 3);
    // Page 11's model arrives after the build.
    CTavroAnnotation *late = nullptr;
    for (int i = 0; i < 3; ++i)
        if (Model(i)->page == 11) late = Model(i);
    ASSERT_NE(late, nullptr);
    late->dragDrop = std::make_unique<DragDropInfo>();
    AnnotTree tree;
    EXPECT_EQ(BuildAnnotTree(book.get(), kAnnotGroupPage, tree), 2);
    EXPECT_EQ(Groups(tree), (std::vector<std::string>{"PAGE 2", "PAGE 10"}));
    // Never listed, also not when added later.
    EXPECT_EQ(tree.AddAnnotItem(book.get(), late, kAnnotGroupPage), nullptr);
    late->dragDrop.reset();
    ASSERT_NE(tree.AddAnnotItem(book.get(), late, kAnnotGroupPage), nullptr);
    // Before "PAGE 2", the first label that sorts after it.
    EXPECT_EQ(Groups(tree), (std::vector<std::string>{"PAGE 11", "PAGE 2", "PAGE 10"}));
    EXPECT_EQ(tree.AddAnnotItem(book.get(), late, kAnnotGroupPage), nullptr) << "a model has one item";
    // Removing the last item of a group removes the group.
    tree.RemoveAnnotItem(late);
    EXPECT_EQ(Groups(tree), (std::vector<std::string>{"PAGE 2", "PAGE 10"}));
    EXPECT_EQ(tree.ItemOfModel(late), nullptr);
    EXPECT_EQ(tree.GroupOf(u"PAGE 11"), nullptr);
}

TEST_F(AnnotTreeTest, ModesGroupByDayAuthorAndTypeName) {
    ASSERT_TRUE(OpenBytes(test::AnnotPages({{
        Note("/T (bob) /CreationDate (D:20200101120000)"),
        "<< /Type /Annot /Subtype /Line /Rect [0 0 50 50] /L [0 0 50 50] /T (amy) /CreationDate (D:20200101120000) >>",
        "<< /Type /Annot /Subtype /PolyLine /Rect [0 0 50 50] /Vertices [0 0 50 50 20 0] /T (bob) "
        "/CreationDate (D:20200102120000) >>",
        "<< /Type /Annot /Subtype /Highlight /Rect [0 0 50 50] /QuadPoints [0 50 50 50 0 0 50 0] /T (Bob) "
        "/CreationDate (D:20200103120000) >>",
    }})));
    ASSERT_EQ(manager()->GetCount(), 4);
    // The two first share a second: one day group.
    for (int i = 0; i < 4; ++i) Model(i)->creationTime = i < 2 ? 1577880000 : 1577880000 + 86400 * (i - 1);
    AnnotTree tree;
    BuildAnnotTree(book.get(), kAnnotGroupDate, tree);
    ASSERT_EQ(tree.root()->children.size(), 3u);
    EXPECT_EQ(tree.root()->children[0]->children.size(), 2u);
    BuildAnnotTree(book.get(), kAnnotGroupAuthor, tree);
    // Code units, case-sensitive: "Bob" before "amy" before "bob".
    EXPECT_EQ(Groups(tree), (std::vector<std::string>{"Bob", "amy", "bob"}));
    BuildAnnotTree(book.get(), kAnnotGroupType, tree);
    // Line and PolyLine share "Line", next to each other in rank order.
    EXPECT_EQ(Groups(tree), (std::vector<std::string>{"Highlight", "Sticky Note", "Line"}));
    EXPECT_EQ(tree.root()->children[2]->children.size(), 2u);
    EXPECT_EQ(tree.root()->children[0]->image, AnnotTypeImage(kAnnotHighlight));
    BuildAnnotTree(book.get(), kAnnotGroupPage, tree);
    EXPECT_EQ(tree.root()->children[0]->image, kAnnotImagePage);
}

TEST_F(AnnotTreeTest, TypeRanksAndSortOrders) {
    struct Case {
        int type, rank;
    };
    for (const Case c : {Case{kAnnotHighlight, 1},
                         {kAnnotUnderline, 2},
                         {kAnnotStrikeOut, 3},
                         {kAnnotStickyNote, 4},
                         {kAnnotFreeText, 5},
                         {kAnnotRectangle, 6},
                         {kAnnotEllipse, 7},
                         {kAnnotLine, 8},
                         {kAnnotPolyline, 9},
                         {kAnnotInk, 10},
                         {kAnnotStamp, 11},
                         {kAnnotFileAttach, 12},
                         {kAnnotSound, 13},
                         {kAnnotRedact, 14},
                         {0, 0},
                         {20, 20}})
        EXPECT_EQ(GetAnnotTypeSortRank(c.type), c.rank) << c.type;
    CTavroAnnotation a, b, c;
    a.page = 2, a.creationTime = 5;
    b.page = 1, b.creationTime = 9;
    c.page = 2, c.creationTime = 1;
    std::vector<AnnotSortEntry> entries = {{&a, u"x", 0}, {&b, u"y", 1}, {&c, u"x", 2}};
    SortAnnotEntries(entries, kAnnotGroupPage);
    EXPECT_EQ(entries[0].index * 100 + entries[1].index * 10 + entries[2].index, 120);
    SortAnnotEntries(entries, kAnnotGroupDate);
    EXPECT_EQ(entries[0].index * 100 + entries[1].index * 10 + entries[2].index, 201);
    SortAnnotEntries(entries, kAnnotGroupAuthor);
    EXPECT_EQ(entries[0].index * 100 + entries[1].index * 10 + entries[2].index, 201);
    // Another mode keeps the list order.
    SortAnnotEntries(entries, 9);
    EXPECT_EQ(entries[0].index * 100 + entries[1].index * 10 + entries[2].index, 201);
}

TEST_F(AnnotTreeTest, AttachmentLabelsAndHeights) {
    ASSERT_TRUE(OpenBytes(test::AnnotPages({{Note("/T (amy) /Contents (hello)"), Note("/T (amy)")}})));
    ASSERT_EQ(manager()->GetCount(), 2);
    CTavroFileAttachAnnot attach(0, 0, 20, 20);
    attach.type = kAnnotFileAttach;
    attach.author = u"amy";
    attach.SetFilePath(u"plan.txt");
    std::u16string label = GetAnnotItemLabel(&attach, nullptr);
    EXPECT_NE(label.find(u"\n[Attachment: plan.txt]"), std::u16string::npos) << U8(label);
    EXPECT_EQ(LabelLineCount(label), 2);
    attach.SetDescription(u"the plan");
    label = GetAnnotItemLabel(&attach, nullptr);
    EXPECT_NE(label.find(u"\n[Attachment: plan.txt (the plan)]"), std::u16string::npos) << U8(label);
    // A talk entry with content adds its line.
    CTalk *talk = ModelTalk(book.get(), Model(0));
    ASSERT_NE(talk, nullptr);
    ASSERT_NE(talk->talkClass, nullptr);
    EXPECT_EQ(LabelLineCount(GetAnnotItemLabel(&attach, talk)), 3);
    // The same on the tree: a note with contents is two lines, one without one.
    AnnotTree tree;
    BuildAnnotTree(book.get(), kAnnotGroupPage, tree);
    EXPECT_EQ(tree.ItemOfModel(Model(0))->lines, 2);
    EXPECT_EQ(tree.ItemOfModel(Model(1))->lines, 1);
    EXPECT_EQ(tree.ItemOfModel(Model(0))->label.substr(0, 6), u"[amy][");
}

TEST_F(AnnotTreeTest, HostileContentIsCutToAFewLines) {
    std::u16string content;
    for (int i = 0; i < 10000; ++i) content += std::u16string(100, u'x') + u"\n";
    const std::u16string cut = CutLabelContent(content);
    EXPECT_EQ(LabelLineCount(cut), kMaxLabelContentLines);
    EXPECT_LT(cut.size(), 4 * kMaxLabelLineUnits);
    const std::u16string one = CutLabelContent(std::u16string(1 << 20, u'y'));
    EXPECT_EQ(one.size(), kMaxLabelLineUnits + 3);
}

TEST_F(AnnotTreeTest, TalkLabels) {
    CTalk talk;
    talk.tstamp = u"20200708140506000";
    struct Case {
        const char16_t *talker, *content, *label;
    };
    for (const Case &c : {Case{u"", u"", u"[2020-07-08 14:05:06]"},
                          {u"kim", u"", u"[kim] [2020-07-08 14:05:06]"},
                          {u"kim", u"hi there", u"[kim] [2020-07-08 14:05:06] hi there"},
                          {u"", u"first\r\nsecond", u"[2020-07-08 14:05:06] first..."},
                          {u"", u"one\nline", u"[2020-07-08 14:05:06] one..."},
                          // A break as the first character does not cut.
                          {u"", u"\nx", u"[2020-07-08 14:05:06] \nx"}}) {
        talk.talker.reset();
        if (*c.talker) {
            talk.talker = std::make_unique<CTalker>();
            talk.talker->SetValue(u"nm", c.talker);
        }
        talk.contents.clear();
        if (*c.content) talk.SetContent(c.content);
        talk.tstamp = u"20200708140506000";
        EXPECT_EQ(U8(FormatTalkLabel(&talk)), U8(c.label));
    }
}

TEST_F(AnnotTreeTest, RepliesHangUnderTheirAnnotation) {
    // 4 the note, 5 its reply, 6 a reply to the reply.
    ASSERT_TRUE(OpenBytes(test::AnnotPages({{
        Note("/NM (root) /T (amy)"),
        "<< /Type /Annot /Subtype /Text /Rect [0 0 10 10] /IRT 4 0 R /NM (r1) /T (bob) /Contents (yes) "
        "/M (D:20200708140506) >>",
        "<< /Type /Annot /Subtype /Text /Rect [0 0 10 10] /IRT 5 0 R /NM (r2) /T (amy) /Contents (no) >>",
    }})));
    ASSERT_EQ(manager()->GetCount(), 1) << "replies are talks, not models";
    AnnotTree tree;
    EXPECT_EQ(BuildAnnotTree(book.get(), kAnnotGroupPage, tree), 3);
    const std::string dump = Dump(tree);
    EXPECT_NE(dump.find("\t\t[bob] ["), std::string::npos) << dump;
    EXPECT_NE(dump.find("] yes\n\t\t\t[amy] ["), std::string::npos) << dump;
    CTalk *root = ModelTalk(book.get(), Model(0));
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(root->replies.size(), 1u);
    CTalk *nested = root->replies[0]->replies[0].get();
    AnnotTreeItem *item = tree.FindTreeItemByData(nested);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->parent->talk, root->replies[0].get());
    // A refresh builds the replies again and keeps the lookups right.
    AnnotTreeItem *annot = tree.ItemOfModel(Model(0));
    tree.RefreshAnnotTreeItem(annot, true);
    EXPECT_TRUE(annot->expanded);
    EXPECT_NE(tree.FindTreeItemByData(nested), nullptr);
    EXPECT_EQ(Dump(tree), dump);
    tree.RemoveItem(annot->children[0].get());
    EXPECT_EQ(tree.FindTreeItemByData(nested), nullptr);
}

TEST_F(AnnotTreeTest, UnlistedModelsAndNoServices) {
    ASSERT_TRUE(OpenBytes(test::AnnotPages({{Note(), Note(), Note()}})));
    Model(0)->brem = std::make_unique<CBremInfo>();
    Model(2)->dragDrop = std::make_unique<DragDropInfo>();
    AnnotTree tree;
    EXPECT_EQ(BuildAnnotTree(book.get(), kAnnotGroupPage, tree), 1);
    EXPECT_EQ(tree.ModelCount(), 1u);
    EXPECT_NE(tree.ItemOfModel(Model(1)), nullptr);
    EXPECT_EQ(BuildAnnotTree(nullptr, kAnnotGroupPage, tree), -1);
    EXPECT_TRUE(tree.root()->children.empty());
}

}  // namespace
