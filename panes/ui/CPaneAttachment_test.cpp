// The attachments pane on real widgets: the corpus file's attachment in
// the four columns, files dropped on the pane added, the Delete key after
// the question removing the row, Ctrl+Z and Ctrl+Y going to the view, an
// encrypted document refusing drops, and no document leaving the list
// empty with Open and Save disabled.
#include "panes/ui/CPaneAttachment.h"

#include <gtest/gtest.h>

#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include "book/CPDFBook.h"
#include "book/UndoStack.h"
#include "support/Corpus.h"
#include "support/Fixtures.h"
#include "support/PagesDocument.h"
#include "support/PdfBuilder.h"
#include "support/Require.h"
#include "support/TempDir.h"
#include "support/book/BookEngineTest.h"
#include "support/panes/OutlineDocuments.h"
#include "support/ui/TestUi.h"

namespace {

using tavro::CPaneAttachment;

std::string PlainDocument() {
    tavro::test::PdfBuilder b;
    return tavro::test::PagesDocument(b, {"/MediaBox [0 0 200 200]"});
}

class AttachmentPaneWidget : public tavro::test::BookEngineTest {
protected:
    void SetUp() override {
        BookEngineTest::SetUp();
        pane = std::make_unique<CPaneAttachment>(nullptr);
        tavro::PaneFrameLink link;
        link.viewCommand = [this](int id) {
            viewCommands.push_back(id);
            return true;
        };
        pane->setFrameLink(link);
        pane->resize(400, 300);
        pane->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(pane.get()));
    }
    void Open(const std::string &path) {
        book = std::make_unique<CPDFBook>(kEditorBookName);
        ASSERT_EQ(book->OpenFile(path), 1);
        book->CreateUndoStack();
        pane->SetBook(book.get());
    }
    void ReleaseBooks() override {
        pane.reset();
        book.reset();
    }
    std::string File(const std::string &name, size_t bytes) { return dir.writeFile(name, std::string(bytes, 'x')); }

    tavro::test::EditingServiceScope editing;
    plat::test::TestUi ui;
    tavro::test::TempDir dir;
    std::unique_ptr<CPaneAttachment> pane;
    std::vector<int> viewCommands;
};

TEST_F(AttachmentPaneWidget, NoDocumentLeavesTheListEmptyAndOpenAndSaveDisabled) {
    EXPECT_EQ(pane->list()->topLevelItemCount(), 0);
    EXPECT_FALSE(pane->openButton()->isEnabled());
    EXPECT_FALSE(pane->saveButton()->isEnabled());
    EXPECT_EQ(pane->list()->headerItem()->text(2), "Modified");
    bool enabled = true, checked = false;
    pane->commandState(209, &enabled, &checked);
    EXPECT_FALSE(enabled);
}

class AttachmentPaneWidgetCorpus : public AttachmentPaneWidget {};

TEST_F(AttachmentPaneWidgetCorpus, TheCorpusAttachmentShows) {
    REQUIRE_CORPUS();
    Open(tavro::test::CorpusFolder() + "/py-pdf-sample-files/025-attachment_with-attachment.pdf");
    ASSERT_EQ(pane->list()->topLevelItemCount(), 1);
    EXPECT_EQ(pane->dumpRows(), "image.png\t\t\t6.5 KB\n");
    EXPECT_TRUE(pane->openButton()->isEnabled());
}

TEST_F(AttachmentPaneWidget, DroppedFilesAddAndTheDeleteKeyRemovesAfterAsking) {
    Open(dir.writeFile("plain.pdf", PlainDocument()));
    pane->addDroppedFiles({File("one.txt", 100), File("two.txt", 3000)});
    ASSERT_EQ(pane->list()->topLevelItemCount(), 2);
    EXPECT_EQ(pane->list()->topLevelItem(1)->text(3), "2.9 KB");
    pane->list()->setFocus();
    pane->list()->setCurrentItem(pane->list()->topLevelItem(0));
    ui.prompt.answerMessageBox(plat::Answer::Yes);
    QTest::keyClick(pane->list(), Qt::Key_Delete);
    ASSERT_EQ(pane->list()->topLevelItemCount(), 1);
    EXPECT_EQ(pane->list()->topLevelItem(0)->text(0), "two.txt");
    // The undo keys go to the view.
    QTest::keyClick(pane->list(), Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClick(pane->list(), Qt::Key_Y, Qt::ControlModifier);
    QTest::keyClick(pane->list(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(viewCommands, (std::vector<int>{57643, 57644, 57644}));
    // The view's undo of the deletion brings the row back.
    ASSERT_GT(book->m_undoStack->Undo(), 0);
    pane->core().Refill();
    EXPECT_EQ(pane->list()->topLevelItemCount(), 2);
}

class AttachmentPaneWidgetReference : public AttachmentPaneWidget {};

TEST_F(AttachmentPaneWidgetReference, AnEncryptedDocumentRefusesDrops) {
    REQUIRE_TOOL("qpdf");
    const std::string encrypted = tavro::test::QpdfEncrypted(dir.path(), PlainDocument(), {"128"});
    ASSERT_FALSE(encrypted.empty());
    Open(dir.writeFile("encrypted.pdf", encrypted));
    pane->addDroppedFiles({File("one.txt", 100)});
    EXPECT_EQ(pane->list()->topLevelItemCount(), 0);
}

}  // namespace
