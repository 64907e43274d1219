// The reply commands and their undo records on a book whose models and
// talk entries come from the loader: a reply with two levels of its own
// deleted and undone, an added reply undone after the page's list moved,
// each step saved as an update the reference tools read, the failures the
// commands keep whole, and a reply's text edited.
#include "panes/AnnotReplies.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "annotations/edit/PageAnnotEditor.h"
#include "annotations/load/AnnotDates.h"
#include "book/CPDFBookView.h"
#include "book/DocEvents.h"
#include "book/UndoStack.h"
#include "panes/AnnotPaneCore.h"
#include "panes/AnnotTree.h"
#include "support/Fixtures.h"
#include "support/Require.h"
#include "support/TempDir.h"
#include "support/book/AnnotModelBook.h"
#include "support/ui/TestWindow.h"
#include "talk/Talk.h"
#include "talk/TalkClient.h"
#include "view/creators/CreatorServices.h"
#include "view/creators/PopupNoteEdits.h"

namespace {

using namespace tavro;

std::string Reply(int to, const std::string &nm, const std::string &extra = "") {
    return "<< /Type /Annot /Subtype /Text /Rect [0 0 10 10] /IRT " + std::to_string(to) + " 0 R /NM (" + nm +
           ") /T (kim) /Contents (" + nm + " text) " + extra + " >>";
}

class AnnotReplies : public test::AnnotModelBookTest {
protected:
    // 4 the note; 6 its reply r1 with 5 (r2) under it and 7 (r3) under 5;
    // 8 a sibling of r1. r2 stands before r1 in the page's list.
    void Make() {
        opened = dir.file("doc" + std::to_string(files + 1) + ".pdf");
        ASSERT_TRUE(OpenBytes(test::AnnotPages(
            {{"<< /Type /Annot /Subtype /Text /Rect [100 700 120 720] /NM (root) /T (amy) /C [0 0 1] >>",
              Reply(6, "r2"), Reply(4, "r1"), Reply(5, "r3"), Reply(4, "s")}})));
        book->CreateUndoStack();
        window.setDocEventHandler([this](uint32_t code, intptr_t lParam) {
            sent.push_back({code, lParam});
            return intptr_t(1);
        });
        book->m_bookView->Attach(&window);
        ASSERT_EQ(manager()->GetCount(), 1);
        root = ModelTalk(book.get(), manager()->GetAnnotation(0));
        ASSERT_NE(root, nullptr);
    }
    void ReleaseBooks() override {
        if (book && book->m_bookView) book->m_bookView->Attach(nullptr);
        book.reset();
    }
    // The object numbers of the page's annotations in list order.
    std::vector<int> Numbers() {
        std::vector<int> out;
        AnnotPageSelection page(*editor(), 1);
        for (int i = 0; i < page.count(); ++i) out.push_back(editor()->GetAnnotObjNum(i));
        return out;
    }
    // The talk tree below the root as numbers, depth first.
    std::string TalkNumbers(const CTalk *t) {
        std::string out = std::to_string(t->number);
        if (t->replies.empty()) return out;
        out += "(";
        for (size_t i = 0; i < t->replies.size(); ++i) out += (i ? " " : "") + TalkNumbers(t->replies[i].get());
        return out + ")";
    }
    // Saved, clean, and the opened file a byte prefix of the update.
    std::string SaveChecked() {
        const std::string path = Save();
        EXPECT_FALSE(path.empty());
        EXPECT_EQ(test::QpdfProblems(path), "");
        std::string source, saved;
        EXPECT_TRUE(test::ReadFileBytes(opened, &source));
        EXPECT_TRUE(test::ReadFileBytes(path, &saved));
        EXPECT_EQ(saved.compare(0, source.size(), source), 0) << "the update appends";
        return path;
    }
    bool SentKind(int kind) {
        for (const auto &[code, lParam] : sent)
            if (code == uint32_t(DOC_EVENT_ANNOTS_CHANGED) && int(lParam >> 16) == kind) return true;
        return false;
    }

    plat::test::TestWindow window;
    std::vector<std::pair<uint32_t, intptr_t>> sent;
    CTalk *root = nullptr;
    std::string opened;
};

class AnnotRepliesReference : public AnnotReplies {};

TEST_F(AnnotReplies, DeletingANestedReplyAndUndoBringsAllBackAndRebuildsTheTalks) {
    Make();
    EXPECT_EQ(TalkNumbers(root), "4(6(5(7)) 8)");
    CTalk *r1 = root->FindByNumber(6);
    ASSERT_TRUE(DeleteAnnotReply(book.get(), r1, {}));
    EXPECT_EQ(Numbers(), (std::vector<int>{4, 8}));
    EXPECT_EQ(TalkNumbers(root), "4(8)");
    ASSERT_GT(book->m_undoStack->Undo(), 0);
    // r1 at its place less r2 before it, the nested ones at the end.
    EXPECT_EQ(Numbers(), (std::vector<int>{4, 6, 8, 5, 7}));
    EXPECT_EQ(TalkNumbers(root), "4(6(5(7)) 8)") << "the sibling rebuilt too";
    EXPECT_TRUE(SentKind(kAnnotsRepliesChanged));
    ASSERT_GT(book->m_undoStack->Redo(), 0);
    EXPECT_EQ(Numbers(), (std::vector<int>{4, 8}));
    EXPECT_EQ(TalkNumbers(root), "4(8)");
}

TEST_F(AnnotReplies, AnAddedReplyIsUndoneByNumberAfterTheListChanged) {
    Make();
    CTalk *added = AddAnnotReply(book.get(), root->FindByNumber(8));
    ASSERT_NE(added, nullptr);
    const int number = added->number;
    EXPECT_EQ(Numbers().back(), number);
    EXPECT_EQ(added->parent->number, 8);
    {
        AnnotPageSelection page(*editor(), 1);
        ASSERT_GT(editor()->RemoveAnnot(1), 0);  // r2 and r3 leave: the reply moves up
    }
    ASSERT_GT(book->m_undoStack->Undo(), 0);
    EXPECT_EQ(Numbers(), (std::vector<int>{4, 6, 8}));
    EXPECT_EQ(root->FindByNumber(number), nullptr);
    ASSERT_GT(book->m_undoStack->Redo(), 0);
    EXPECT_EQ(Numbers().back(), number);
    ASSERT_NE(root->FindByNumber(number), nullptr);
    EXPECT_EQ(root->FindByNumber(number)->parent->number, 8);
}

TEST_F(AnnotReplies, FailuresLeaveNoHalfReply) {
    Make();
    // The parent's annotation is gone from the page: no entry is left.
    CTalk *r3 = root->FindByNumber(7);
    {
        AnnotPageSelection page(*editor(), 1);
        ASSERT_GT(editor()->RemoveAnnot(editor()->FindAnnotByObjNum(7)), 0);
    }
    const int records = book->m_undoStack->GetCount();
    EXPECT_EQ(AddAnnotReply(book.get(), r3), nullptr);
    EXPECT_TRUE(r3->replies.empty());
    EXPECT_EQ(book->m_undoStack->GetCount(), records);
    // Deleting the entry whose annotation is gone keeps it undoable.
    ASSERT_TRUE(DeleteAnnotReply(book.get(), r3, {}));
    EXPECT_EQ(TalkNumbers(root), "4(6(5) 8)");
    ASSERT_GT(book->m_undoStack->Undo(), 0);
    EXPECT_EQ(TalkNumbers(root), "4(6(5(7)) 8)");
    EXPECT_EQ(root->FindByNumber(7)->GetContent(), u"r3 text");
    // An annotation's own entry is no reply.
    EXPECT_FALSE(DeleteAnnotReply(book.get(), root, {}));
}

TEST_F(AnnotReplies, EditingAReplyChangesOnlyItsContentsAndEntry) {
    Make();
    CTavroAnnotation *model = manager()->GetAnnotation(0);
    CTalk *r1 = root->FindByNumber(6);
    sent.clear();
    ASSERT_EQ(ApplyPopupNoteEdit(book.get(), model, r1->talkId, r1->number, u"changed", true), 1);
    EXPECT_EQ(r1->GetContent(), u"changed");
    EXPECT_EQ(model->contents, u"");
    EXPECT_TRUE(SentKind(kAnnotsRepliesChanged));
    {
        AnnotPageSelection page(*editor(), 1);
        const int at = editor()->FindAnnotByObjNum(6);
        EXPECT_EQ(DecodeTextString(editor()->GetStringValue(at, "Contents").get()), u"changed");
    }
    // The same text again changes nothing.
    EXPECT_EQ(ApplyPopupNoteEdit(book.get(), model, r1->talkId, r1->number, u"changed", true), 0);
    ASSERT_GT(book->m_undoStack->Undo(), 0);
    EXPECT_EQ(r1->GetContent(), u"r1 text");
}

TEST_F(AnnotRepliesReference, AddDeleteUndoAndRedoEachSave) {
    REQUIRE_TOOL("qpdf", "mutool");
    Make();
    CTalk *added = AddAnnotReply(book.get(), root);
    ASSERT_NE(added, nullptr);
    ApplyPopupNoteEdit(book.get(), manager()->GetAnnotation(0), added->talkId, added->number, u"an answer", false);
    std::string path = SaveChecked();
    std::string shown;
    ASSERT_EQ(test::RunTool(test::CommandLine({"mutool", "show", path, std::to_string(added->number)}), &shown), 0);
    for (const char *key : {"/Subtype /Text", "/IRT 4 0 R", "/NM (", "/M (D:", "/CreationDate (D:", "(an answer)"})
        EXPECT_NE(shown.find(key), std::string::npos) << key << " in\n" << shown;
    ASSERT_TRUE(DeleteAnnotReply(book.get(), root->FindByNumber(6), {}));
    SaveChecked();
    ASSERT_GT(book->m_undoStack->Undo(), 0);
    SaveChecked();
    ASSERT_GT(book->m_undoStack->Redo(), 0);
    path = SaveChecked();
    std::string listed;
    ASSERT_EQ(test::RunTool(test::CommandLine({"mutool", "show", path, "3"}), &listed), 0);
    EXPECT_EQ(listed.find("6 0 R"), std::string::npos) << listed;
}

}  // namespace
