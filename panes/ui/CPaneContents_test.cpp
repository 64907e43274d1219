// The outline pane on real widgets: branches that load when opened, the
// page descent, edits through the tree (add, rename, delete, drag, the
// text dialog) each undone and redone and saved, the drags that do
// nothing, and outlines that loop or are very wide.
#include "panes/ui/CPaneContents.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTest>

#include "book/CPDFBook.h"
#include "book/UndoStack.h"
#include "panes/ui/OutlineTreeView.h"
#include "support/Fixtures.h"
#include "support/Require.h"
#include "support/TempDir.h"
#include "support/book/BookEngineTest.h"
#include "support/panes/OutlineDocuments.h"
#include "support/ui/TestUi.h"

namespace {

using tavro::CPaneContents;

// The editor module's outline dialog, answering with a fixed text.
std::u16string gEditedText;
std::u16string gShownText;
int FakeOutlineDialog(const char16_t *, std::u16string *out, CPDFBook *, const std::u16string *initial) {
    gShownText = *initial;
    *out = gEditedText;
    return 2;
}

class FakeModule : public plat::Module {
public:
    void *symbol(const char *name) const override {
        return std::string(name) == tavro::kShowInputBMExport ? reinterpret_cast<void *>(&FakeOutlineDialog) : nullptr;
    }
};

class ModuleWithDialog : public plat::ModuleLoader {
public:
    std::unique_ptr<plat::Module> load(const std::string &) override { return std::make_unique<FakeModule>(); }
};

class ContentsPane : public tavro::test::BookEngineTest {
protected:
    void SetUp() override {
        BookEngineTest::SetUp();
        book = std::make_unique<CPDFBook>(kEditorBookName);
        book->CreateUndoStack();
        path = dir.writeFile("outline.pdf", tavro::test::ThreeLevelOutlineDocument());
        ASSERT_EQ(book->OpenFile(path), 1);
        pane = std::make_unique<CPaneContents>(nullptr);
        pane->resize(300, 500);
        pane->show();
        pane->SetBook(book.get());
    }
    void ReleaseBooks() override {
        pane.reset();
        book.reset();
    }
    QStandardItemModel *items() { return pane->tree()->items(); }
    QStandardItem *Top(int row) { return items()->item(row); }
    // The tree's text: a tab a level, closed branches showing their "...".
    std::string Rows() { return pane->dumpRows(); }
    // The label editor the tree opened.
    QLineEdit *Editor() {
        // Editors closed before go later: the open one is shown.
        for (QLineEdit *edit : pane->tree()->viewport()->findChildren<QLineEdit *>())
            if (edit->isVisible()) return edit;
        return nullptr;
    }
    void TypeLabel(const QString &text) {
        QLineEdit *edit = Editor();
        ASSERT_NE(edit, nullptr);
        edit->selectAll();
        // Through the input method, as Korean composes.
        QInputMethodEvent commit;
        commit.setCommitString(text);
        QApplication::sendEvent(edit, &commit);
        QTest::keyClick(edit, Qt::Key_Return);
        // The delegate closes its editor a turn later.
        QApplication::processEvents();
    }
    CUndoStack &undo() { return *book->m_undoStack; }

    plat::test::TestUi ui;
    tavro::test::EditingServiceScope editing;
    tavro::test::TempDir dir;
    std::string path;
    std::unique_ptr<CPaneContents> pane;
};

TEST_F(ContentsPane, ClosedBranchesLoadOnceWhenOpened) {
    EXPECT_EQ(Rows(), "One {closed}\nTwo\nThree\n");
    ASSERT_EQ(Top(0)->rowCount(), 1);
    EXPECT_EQ(Top(0)->child(0)->text(), "...");
    pane->tree()->expand(Top(0)->index());
    EXPECT_EQ(Rows(), "One\n\tOne.A {closed}\n\tOne.B\nTwo\nThree\n");
    pane->tree()->collapse(Top(0)->index());
    pane->tree()->expand(Top(0)->index());
    EXPECT_EQ(Top(0)->rowCount(), 2);
    // The document keeps the branch open: a rebuild shows it so.
    pane->SetBook(book.get());
    EXPECT_EQ(Rows(), "One\n\tOne.A {closed}\n\tOne.B\nTwo\nThree\n");
    // The page's item, its branch opened on the way.
    QStandardItem *found = pane->FindItemForPage(3, true);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->text(), "One.A.i");
    EXPECT_EQ(pane->FindItemForPage(4, true), nullptr);
    pane->SelectItemForPage(4, false);
    EXPECT_EQ(items()->itemFromIndex(pane->tree()->currentIndex())->text(), "One.A.i");
    pane->SetBook(nullptr);
    EXPECT_EQ(Rows(), "");
}

TEST_F(ContentsPane, EditsUndoAndRedoEachInOneStep) {
    // Add after "Two", named in its label editor: one step with the final title.
    pane->tree()->setCurrentIndex(Top(1)->index());
    ASSERT_TRUE(pane->RunCommand(33105));
    TypeLabel(QStringLiteral("Added"));
    EXPECT_EQ(Rows(), "One {closed}\nTwo\nAdded {selected}\nThree\n");
    EXPECT_EQ(undo().GetCount(), 1);
    undo().Undo();
    EXPECT_EQ(Rows(), "One {closed}\nTwo\nThree {selected}\n");
    undo().Redo();
    EXPECT_EQ(Rows(), "One {closed}\nTwo\nAdded {selected}\nThree\n");

    // Rename "Three".
    pane->tree()->setCurrentIndex(Top(3)->index());
    pane->tree()->edit(Top(3)->index());
    TypeLabel(QStringLiteral("Drei"));
    EXPECT_EQ(Top(3)->text(), "Drei");
    undo().Undo();
    EXPECT_EQ(Top(3)->text(), "Three");
    undo().Redo();
    EXPECT_EQ(Top(3)->text(), "Drei");

    // Delete "Two" after the question.
    pane->tree()->setCurrentIndex(Top(1)->index());
    ui.prompt.answerMessageBox(plat::Answer::Yes);
    ASSERT_TRUE(pane->RunCommand(33106));
    ASSERT_EQ(ui.prompt.messageBoxes().size(), 1u);
    EXPECT_EQ(ui.prompt.messageBoxes()[0].text, "Do you want to delete outline item [Two]?");
    EXPECT_EQ(ui.prompt.messageBoxes()[0].caption, "Delete Outline Item");
    EXPECT_EQ(Rows(), "One {closed}\nAdded {selected}\nDrei\n");
    undo().Undo();
    EXPECT_EQ(Rows(), "One {closed}\nTwo {selected}\nAdded\nDrei\n");
    undo().Redo();
    EXPECT_EQ(Rows(), "One {closed}\nAdded {selected}\nDrei\n");

    // Drag "Drei" onto the label of "Added": its first kid.
    QTreeView *tree = pane->tree();
    const QPoint from = pane->tree()->labelRect(Top(2)).center();
    const QPoint to = pane->tree()->labelRect(Top(1)).center();
    QTest::mousePress(tree->viewport(), Qt::LeftButton, {}, from);
    QTest::mouseMove(tree->viewport(), from + QPoint(0, -8));
    QTest::mouseMove(tree->viewport(), to);
    QTest::mouseRelease(tree->viewport(), Qt::LeftButton, {}, to);
    EXPECT_EQ(Rows(), "One {closed}\nAdded\n\tDrei {selected}\n");
    undo().Undo();
    EXPECT_EQ(Rows(), "One {closed}\nAdded\nDrei {selected}\n");
    undo().Redo();
    EXPECT_EQ(Rows(), "One {closed}\nAdded\n\tDrei {selected}\n");

    // Cancelling the label edit after an Add keeps "Untitled", still one step.
    pane->tree()->setCurrentIndex(Top(0)->index());
    const int steps = undo().GetCount();
    ASSERT_TRUE(pane->RunCommand(33105));
    ASSERT_NE(Editor(), nullptr);
    QTest::keyClick(Editor(), Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_EQ(Top(1)->text(), "Untitled");
    EXPECT_EQ(undo().GetCount(), steps + 1);
    undo().Undo();
    EXPECT_EQ(Rows(), "One {closed}\nAdded {selected}\n\tDrei\n");
}

TEST_F(ContentsPane, EditTocReplacesTheOutlineInOneStep) {
    // Without the editor module there is no Edit TOC.
    bool enabled = true, checked = false;
    ASSERT_TRUE(pane->commandState(205, &enabled, &checked));
    EXPECT_FALSE(enabled);

    ModuleWithDialog modules;
    plat::Services withModule = plat::services();
    withModule.modules = &modules;
    plat::ScopedServices scope(withModule);
    auto fresh = std::make_unique<CPaneContents>(nullptr);
    fresh->SetBook(book.get());
    ASSERT_TRUE(fresh->commandState(205, &enabled, &checked));
    EXPECT_TRUE(enabled);
    gEditedText = u"Part A ........ 2\r\n  Section A.1     3\r\nPart B     5\r\n";
    ASSERT_TRUE(fresh->RunCommand(205));
    EXPECT_EQ(gShownText,
              u"One     1\r\n One.A     2\r\n  One.A.i     3\r\n One.B     0\r\nTwo     5\r\nThree     6\r\n");
    fresh->SetBook(book.get());
    EXPECT_EQ(fresh->dumpRows(), "Part A\n\tSection A.1\nPart B\n");
    undo().Undo();
    EXPECT_EQ(fresh->dumpRows(), "One {closed}\nTwo\nThree\n");
    undo().Redo();
    EXPECT_EQ(fresh->dumpRows(), "Part A\n\tSection A.1\nPart B\n");
    fresh.reset();
}

TEST_F(ContentsPane, DragsTheOutlineRulesRefuse) {
    pane->tree()->expand(Top(0)->index());
    QStandardItem *one = Top(0), *oneA = one->child(0), *two = Top(1);
    pane->tree()->expand(oneA->index());
    QStandardItem *oneAi = oneA->child(0);
    struct Case {
        const char *what;
        QStandardItem *dragged, *target;
        bool onIcon;
    };
    const Case cases[] = {
        {"onto itself", two, two, false},
        {"onto its own descendant", one, oneAi, false},
        {"after the item just before it", two, one, true},
        {"first kid onto its parent's label", oneA, one, false},
    };
    const std::string before = Rows();
    QTreeView *tree = pane->tree();
    for (const Case &c : cases) {
        const QPoint from = pane->tree()->labelRect(c.dragged).center();
        QRect target = pane->tree()->labelRect(c.target);
        const QPoint to = c.onIcon ? QPoint(target.left() - 8, target.center().y()) : target.center();
        QTest::mousePress(tree->viewport(), Qt::LeftButton, {}, from);
        QTest::mouseMove(tree->viewport(), from + QPoint(0, 8));
        QTest::mouseMove(tree->viewport(), to);
        EXPECT_FALSE(pane->tree()->hasFeedback()) << c.what;
        QTest::mouseRelease(tree->viewport(), Qt::LeftButton, {}, to);
        std::string now = Rows();
        for (size_t at; (at = now.find(" {selected}")) != std::string::npos;) now.erase(at, 11);
        EXPECT_EQ(now, before) << c.what;
    }
    EXPECT_EQ(undo().GetCount(), 0);
}

TEST_F(ContentsPane, OutlinesThatLoopOrAreVeryWideOpen) {
    CPDFBook looping(kEditorBookName);
    ASSERT_EQ(looping.OpenFile(dir.writeFile("loop.pdf", tavro::test::LoopingOutlineDocument())), 1);
    pane->SetBook(&looping);
    pane->tree()->expand(Top(0)->index());
    EXPECT_LE(items()->rowCount(), 2);
    pane->FindItemForPage(1, false);
    pane->SetBook(nullptr);

    CPDFBook wide(kEditorBookName);
    ASSERT_EQ(wide.OpenFile(dir.writeFile("wide.pdf", tavro::test::ManySiblingsDocument(100000))), 1);
    pane->SetBook(&wide);
    EXPECT_EQ(items()->rowCount(), 100000);
    QStandardItem *found = pane->FindItemForPage(2, true);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->text(), "Item 100000");
    pane->SetBook(nullptr);
}

class ContentsPaneReference : public ContentsPane {};

TEST_F(ContentsPaneReference, SavedEditsReadBackWithTheReferenceTools) {
    REQUIRE_TOOL("mutool", "qpdf");
    pane->tree()->setCurrentIndex(Top(2)->index());
    ASSERT_TRUE(pane->RunCommand(33105));
    TypeLabel(QString::fromUtf8("Anhang \xEB\xB6\x80\xEB\xA1\x9D"));
    pane->tree()->expand(Top(0)->index());
    pane->tree()->setCurrentIndex(Top(1)->index());
    ui.prompt.answerMessageBox(plat::Answer::Yes);
    ASSERT_TRUE(pane->RunCommand(33106));
    const std::string out = dir.file("saved.pdf");
    ASSERT_EQ(book->SaveCopyAs(out), 1);
    std::string check, outline;
    EXPECT_EQ(tavro::test::RunTool("qpdf --check '" + out + "'", &check), 0) << check;
    ASSERT_EQ(tavro::test::RunTool("mutool show '" + out + "' outline", &outline), 0);
    // Titles and levels (the branch opened in the pane is open in the file).
    std::string shown;
    for (size_t at = 0; at < outline.size();) {
        const size_t end = outline.find('\n', at);
        const std::string line = outline.substr(at, end - at);
        const size_t quote = line.find('"');
        shown += std::to_string(quote - 2) + line.substr(quote, line.find('"', quote + 1) - quote + 1) + "\n";
        at = end == std::string::npos ? outline.size() : end + 1;
    }
    EXPECT_EQ(shown,
              "0\"One\"\n1\"One.A\"\n2\"One.A.i\"\n1\"One.B\"\n0\"Three\"\n0\"Anhang \xEB\xB6\x80\xEB\xA1\x9D\"\n");
}

}  // namespace
