// The editor module loaded beside the whole program: Edit TOC runs its
// outline text editor over the open document, the applied text becomes
// the outline in one undo step, and the saved file keeps it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTest>
#include <QTimer>

#include "book/CPDFBook.h"
#include "commands/CommandIds.h"
#include "panes/ui/CPaneContents.h"
#include "panes/ui/CPanePage.h"
#include "panes/ui/OutlineTreeView.h"
#include "shell/CommandLine.h"
#include "shell/EditorBook.h"
#include "shell/ShellFolders.h"
#include "shell/ui/BookView.h"
#include "shell/ui/CMainFrame.h"
#include "shell/ui/CTavroEditorApp.h"
#include "support/Corpus.h"
#include "support/Fixtures.h"
#include "support/Require.h"
#include "support/TempDir.h"
#include "support/panes/OutlineDocuments.h"
#include "support/shell/ui/WholeProgramTest.h"
#include "support/ui/TestUi.h"
#include "ui/core/ModuleLoader.h"
#include "ui/qt/QtTimers.h"

namespace {

class EditorModuleInFrameCorpusReference : public tavro::test::WholeProgramTest {
protected:
    // Until the first painting has bound the panes.
    void Open(const std::string &path) {
        WholeProgramTest::Open(path);
        contents = dynamic_cast<tavro::CPaneContents *>(frame->pane(tavro::kPaneContents));
        ASSERT_NE(contents, nullptr);
        ASSERT_TRUE(Settle([&] { return contents->book() != nullptr; }));
    }
    std::string TopTitles() {
        std::string out;
        QStandardItemModel *items = contents->tree()->items();
        for (int i = 0; i < items->rowCount(); ++i) out += items->item(i)->text().toStdString() + "\n";
        return out;
    }

    plat::test::TestUi ui;
    plat::QtTimers timers;
    // The real module from the build's program folder.
    plat::DlModuleLoader modules{TAVRO_BUILD_DIR "/bin"};
    plat::ScopedServices services{plat::Services{&timers, &ui.clipboard, &ui.prompt, &ui.launcher, &modules,
                                                 &ui.printers, &ui.http, &ui.profile}};
    tavro::test::EditingServiceScope editing;
    tavro::CPaneContents *contents = nullptr;
};

TEST_F(EditorModuleInFrameCorpusReference, EditTocAddsAnEntryInOneUndoStep) {
    REQUIRE_CORPUS();
    REQUIRE_TOOL("mutool", "qpdf");
    Open(tavro::test::CorpusFolder() + "/py-pdf-sample-files/006-pdflatex-outline_pdflatex-outline.pdf");
    bool enabled = false, checked = false;
    frame->CommandState(tavro::kCmdEditContents, &enabled, &checked);
    ASSERT_TRUE(enabled) << "the module is beside the program";
    const std::string before = TopTitles();
    ASSERT_EQ(before, "Foo\nBar\nBaz\nFoo\nBar\nBaz\nFoo\nBar\nBaz\n");

    int lines = 0;
    bool seen = false;
    // The module's dialog is modal: worked from the event loop it runs.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget *dialog = QApplication::activeModalWidget();
        auto *edit = dialog ? dialog->findChild<QPlainTextEdit *>("3041") : nullptr;
        if (!edit || seen) return;
        seen = true;
        for (const QString &line : edit->toPlainText().split('\n'))
            if (!line.trimmed().isEmpty()) ++lines;
        edit->moveCursor(QTextCursor::End);
        QTest::keyClick(edit, Qt::Key_Return);
        QTest::keyClicks(edit, "Appendix ..... 4");
        QTest::mouseClick(dialog->findChild<QPushButton *>("1"), Qt::LeftButton);
    });
    poll.start(50);
    // The command shows the pane and reaches it posted.
    ASSERT_TRUE(frame->dispatchCommand(tavro::kCmdEditContents));
    EXPECT_TRUE(QTest::qWaitFor([&] { return TopTitles() == before + "Appendix\n"; }, 20000)) << TopTitles();
    poll.stop();
    ASSERT_TRUE(seen);
    EXPECT_EQ(lines, 9);

    ASSERT_TRUE(frame->dispatchCommand(tavro::kCmdUndo));
    EXPECT_EQ(TopTitles(), before) << "one undo step";
    ASSERT_TRUE(frame->dispatchCommand(tavro::kCmdRedo));
    EXPECT_EQ(TopTitles(), before + "Appendix\n");

    const std::string saved = dir.file("toc.pdf");
    ASSERT_EQ(app->document()->book().SaveCopyAs(saved), 1);
    std::string outline;
    ASSERT_EQ(tavro::test::RunTool(tavro::test::CommandLine({"mutool", "show", saved, "outline"}), &outline), 0);
    EXPECT_NE(outline.find("\"Appendix\"\t#page=4"), std::string::npos) << outline;
    EXPECT_EQ(tavro::test::QpdfProblems(saved), "");
}

TEST_F(EditorModuleInFrameCorpusReference, ThePagePaneDuplicatesAndRemovesPages) {
    REQUIRE_CORPUS();
    REQUIRE_TOOL("mutool", "qpdf");
    Open(tavro::test::CorpusFolder() + "/py-pdf-sample-files/004-pdflatex-4-pages_pdflatex-4-pages.pdf");
    auto *pagePane = dynamic_cast<tavro::CPanePage *>(frame->pane(tavro::kPanePage));
    ASSERT_NE(pagePane, nullptr);
    CPDFBook &book = static_cast<tavro::EditorBook &>(app->document()->book()).book();
    // Page 2, current and so selected.
    book.SetCurrentPage(2, true);
    ASSERT_TRUE(pagePane->RunCommand(202));
    EXPECT_EQ(book.m_pageCount, 5);
    // The thumbnails of every page.
    auto thumbnails = [&](int n) {
        const std::string dump = pagePane->dumpRows();
        size_t rows = 0;
        for (size_t at = dump.find("\n\t"); at != std::string::npos; at = dump.find("\n\t", at + 1)) ++rows;
        return int(rows) == n;
    };
    EXPECT_TRUE(QTest::qWaitFor([&] { return thumbnails(5) && frame->view()->settled(); }, 20000))
        << pagePane->dumpRows();
    const std::string saved = dir.file("five.pdf");
    ASSERT_EQ(book.SaveCopyAs(saved), 1);
    EXPECT_EQ(tavro::test::MutoolPageCount(saved), 5);
    EXPECT_EQ(tavro::test::QpdfProblems(saved), "");

    // Removal asks first; No keeps the page.
    ui.prompt.answerMessageBox(plat::Answer::No);
    ASSERT_TRUE(pagePane->RunCommand(201));
    EXPECT_EQ(book.m_pageCount, 5);
    ui.prompt.answerMessageBox(plat::Answer::Yes);
    ASSERT_TRUE(pagePane->RunCommand(201));
    EXPECT_EQ(book.m_pageCount, 4);
    EXPECT_TRUE(QTest::qWaitFor([&] { return thumbnails(4); }, 20000)) << pagePane->dumpRows();

    // Remove Page from the frame (its key Ctrl+Shift+D) reaches the pane.
    bool enabled = false, checked = false;
    frame->CommandState(tavro::kCmdRemovePage, &enabled, &checked);
    ASSERT_TRUE(enabled);
    ui.prompt.answerMessageBox(plat::Answer::Yes);
    ASSERT_TRUE(frame->dispatchCommand(tavro::kCmdRemovePage));
    EXPECT_TRUE(QTest::qWaitFor([&] { return book.m_pageCount == 3; }, 20000));
}

}  // namespace
