// The password prompt of an encrypted corpus file in the running program:
// the real dialog answered as a user would, a wrong password asked again,
// and Cancel keeping the document that was open.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <deque>

#include "base/Utf16.h"
#include "book/CPDFBook.h"
#include "shell/CommandLine.h"
#include "shell/EditorBook.h"
#include "shell/ShellFolders.h"
#include "shell/ui/BookView.h"
#include "shell/ui/CMainFrame.h"
#include "shell/ui/CTavroEditorApp.h"
#include "shell/ui/CUserPasswdDlg.h"
#include "support/Corpus.h"
#include "support/NumeralPages.h"
#include "support/Require.h"
#include "support/TempDir.h"
#include "support/shell/ui/WholeProgramTest.h"
#include "support/ui/TestUi.h"
#include "ui/qt/QtPrompt.h"
#include "ui/qt/QtTimers.h"

namespace {

const char kEncrypted[] = "/py-pdf-sample-files/005-libreoffice-writer-password_libreoffice-writer-password.pdf";

class PasswordInFrameCorpus : public tavro::test::WholeProgramTest {
protected:
    void SetUp() override {
        WholeProgramTest::SetUp();
        Start(1000, 800);
        prompt.setParent(frame);
        tavro::InstallPasswordDialog(&prompt);
        // Each prompt takes the next answer (none: Cancel); boxes are noted and closed.
        QObject::connect(&answerer, &QTimer::timeout, [this] {
            QWidget *modal = QApplication::activeModalWidget();
            if (auto *dialog = dynamic_cast<CUserPasswdDlg *>(modal)) {
                // The whole line (a long one shows shortened in its middle).
                fileLines.push_back(dialog->fileLine()->toolTip().toStdString());
                if (answers.empty()) {
                    dialog->reject();
                    return;
                }
                QTest::keyClicks(dialog->edit(), QString::fromStdString(answers.front()));
                answers.pop_front();
                QTest::keyClick(dialog->edit(), Qt::Key_Return);
            } else if (auto *box = qobject_cast<QMessageBox *>(modal)) {
                boxes.push_back(box->text().toStdString());
                box->accept();
            }
        });
        answerer.start(20);
    }
    void TearDown() override {
        answerer.stop();
        WholeProgramTest::TearDown();
    }

    plat::test::TestUi ui;
    plat::QtTimers timers;
    plat::QtPrompt prompt;
    plat::ScopedServices services{plat::Services{&timers, &ui.clipboard, &prompt, &ui.launcher, &ui.modules,
                                                 &ui.printers, &ui.http, &ui.profile}};
    QTimer answerer;
    std::deque<std::string> answers;
    std::vector<std::string> fileLines, boxes;
};

TEST_F(PasswordInFrameCorpus, AWrongPasswordIsAskedAgainAndTheRightOneShowsPageOne) {
    REQUIRE_CORPUS();
    const std::string file = tavro::test::CorpusFolder() + kEncrypted;
    answers = {"wrong", "openpassword"};
    ASSERT_TRUE(app->OpenDocumentFile(file));
    EXPECT_TRUE(answers.empty());
    ASSERT_EQ(fileLines.size(), 2u);
    EXPECT_EQ(fileLines[0], file.substr(file.rfind('/') + 1));
    EXPECT_TRUE(boxes.empty());
    ASSERT_TRUE(book().IsOpen());
    EXPECT_EQ(book().m_currentPage, 1);
    ASSERT_TRUE(Settle());
    // Page 1 is drawn: its text shows dark pixels inside the page.
    const QImage shot = frame->view()->viewport()->grab().toImage();
    const QRect page = frame->view()->pageRect(1).intersected(shot.rect());
    ASSERT_FALSE(page.isEmpty());
    int dark = 0;
    for (int y = page.top(); y <= page.bottom(); y += 2)
        for (int x = page.left(); x <= page.right(); x += 2) dark += qGray(shot.pixel(x, y)) < 96;
    EXPECT_GT(dark, 50);
}

TEST_F(PasswordInFrameCorpus, CancelKeepsTheDocumentThatWasOpen) {
    REQUIRE_CORPUS();
    const std::string first = dir.writeFile("first.pdf", tavro::test::NumeralPagesDocument(3));
    ASSERT_TRUE(app->OpenDocumentFile(first));
    ASSERT_TRUE(Settle());
    const std::string title = frame->windowTitle().toStdString();

    EXPECT_FALSE(app->OpenDocumentFile(tavro::test::CorpusFolder() + kEncrypted));
    EXPECT_EQ(fileLines.size(), 1u);
    EXPECT_EQ(boxes.size(), 1u);  // why it did not open
    ASSERT_TRUE(book().IsOpen());
    EXPECT_EQ(plat::Utf16ToUtf8(book().GetFilePath()), first);
    EXPECT_EQ(book().m_pageCount, 3);
    EXPECT_EQ(frame->windowTitle().toStdString(), title);

    // A damaged file keeps it too; the right password then replaces it,
    // asked once.
    EXPECT_FALSE(app->OpenDocumentFile(dir.writeFile("damaged.pdf", "%PDF-1.4\nnothing here\n")));
    EXPECT_EQ(boxes.size(), 2u);
    EXPECT_EQ(plat::Utf16ToUtf8(book().GetFilePath()), first);
    fileLines.clear();
    answers = {"openpassword"};
    ASSERT_TRUE(app->OpenDocumentFile(tavro::test::CorpusFolder() + kEncrypted));
    EXPECT_EQ(fileLines.size(), 1u);
    EXPECT_EQ(book().m_pageCount, 1);
}

}  // namespace
