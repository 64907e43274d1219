// The File backstage's Set Password, Remove Password, Reduce File Size and
// Save As Type on the open document, in the whole program with the real
// editor module: results written onto the document's own file replace it,
// and the document opens anew from it (with its new password).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <deque>
#include <functional>

#include "base/Utf16.h"
#include "book/CMyPDF.h"
#include "book/CPDFBook.h"
#include "commands/CommandIds.h"
#include "shell/CommandLine.h"
#include "shell/EditorBook.h"
#include "shell/PasswordPrompt.h"
#include "shell/ShellFolders.h"
#include "shell/ui/BookView.h"
#include "shell/ui/CMainFrame.h"
#include "shell/ui/CTavroEditorApp.h"
#include "support/Corpus.h"
#include "support/Fixtures.h"
#include "support/Require.h"
#include "support/TempDir.h"
#include "support/panes/OutlineDocuments.h"
#include "support/shell/ui/TestFrameOptions.h"
#include "support/ui/TestUi.h"
#include "ui/core/ModuleLoader.h"
#include "ui/qt/QtTimers.h"

namespace {

class FileRewriteInFrameCorpusReference : public ::testing::Test {
protected:
    void SetUp() override {
        tavro::CommandLine() = {};
        tavro::SetProgramArguments({"TavroReader"});
        tavro::ResetShellFolderCaches();
        setenv("XDG_DATA_HOME", dir.file("data").c_str(), 1);
        // The engine asks the scripted prompt for passwords.
        tavro::InstallPasswordPrompt({});
    }
    void TearDown() override {
        if (app) {
            EXPECT_EQ(app->ExitInstance(), 0);
        }
        app.reset();
        tavro::ResetShellFolderCaches();
        tavro::CommandLine() = {};
        unsetenv("XDG_DATA_HOME");
        tavro::RemovePasswordPrompt();
    }
    void Open(const std::string &path) {
        app = std::make_unique<CTavroEditorApp>(tavro::test::TestFrameOptions(1280, 960));
        ASSERT_TRUE(app->InitInstance());
        ASSERT_TRUE(app->OpenDocumentFile(path));
        frame = app->mainWindow();
        Settle();
    }
    void Settle() {
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                frame->view()->viewport()->repaint();
                return frame->view()->settled();
            },
            20000));
    }
    // A copy of the corpus's four pages open, its path.
    std::string OpenCopyOfFourPages() {
        std::string bytes;
        EXPECT_TRUE(tavro::test::ReadFileBytes(
            tavro::test::CorpusFolder() + "/py-pdf-sample-files/004-pdflatex-4-pages_pdflatex-4-pages.pdf", &bytes));
        const std::string own = dir.writeFile("four.pdf", bytes);
        Open(own);
        return own;
    }
    CPDFBook &Book() { return static_cast<tavro::EditorBook &>(app->document()->book()).book(); }
    bool Enabled(int id) {
        bool enabled = false, checked = false;
        frame->CommandState(id, &enabled, &checked);
        return enabled;
    }
    bool Encrypted() { return Book().m_renderer->GetSecurityHandler() != nullptr; }
    // The module's dialogs are modal: each step works the dialog on top
    // from the loop it runs, once.
    void RunWithModuleDialogs(int command, std::deque<std::function<bool(QWidget *)>> steps) {
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            QWidget *top = QApplication::activeModalWidget();
            if (top && !steps.empty() && steps.front()(top)) steps.pop_front();
        });
        poll.start(50);
        ASSERT_TRUE(frame->dispatchCommand(command));
        poll.stop();
        EXPECT_TRUE(steps.empty()) << steps.size() << " module dialogs were not shown";
    }
    static std::function<bool(QWidget *)> Set(std::vector<std::pair<const char *, const char *>> values,
                                              const char *press) {
        return [values, press](QWidget *top) {
            if (!top->findChild<QAbstractButton *>(press)) return false;
            for (const auto &[id, text] : values) {
                if (auto *box = top->findChild<QCheckBox *>(id)) box->setChecked(std::string(text) == "1");
                if (auto *edit = top->findChild<QLineEdit *>(id)) edit->setText(text);
                if (auto *list = top->findChild<QComboBox *>(id)) list->setCurrentIndex(std::atoi(text));
            }
            QTimer::singleShot(0, top->findChild<QAbstractButton *>(press), &QAbstractButton::click);
            return true;
        };
    }
    static std::function<bool(QWidget *)> ChooseFolder(const std::string &path) {
        return [path](QWidget *top) {
            auto *files = qobject_cast<QFileDialog *>(top);
            if (!files) return false;
            files->setDirectory(QString::fromStdString(path));
            static_cast<QDialog *>(files)->accept();
            return true;
        };
    }
    static std::function<bool(QWidget *)> SaveFile(const std::string &path) {
        return [path](QWidget *top) {
            auto *files = qobject_cast<QFileDialog *>(top);
            if (!files) return false;
            files->selectFile(QString::fromStdString(path));
            static_cast<QDialog *>(files)->accept();
            return true;
        };
    }

    plat::test::TestUi ui;
    plat::QtTimers timers;
    // The real module from the build's program folder.
    plat::DlModuleLoader modules{TAVRO_BUILD_DIR "/bin"};
    plat::ScopedServices services{plat::Services{&timers, &ui.clipboard, &ui.prompt, &ui.launcher, &modules,
                                                 &ui.printers, &ui.http, &ui.profile}};
    tavro::test::EditingServiceScope editing;
    tavro::test::TempDir dir;
    std::unique_ptr<CTavroEditorApp> app;
    tavro::CMainFrame *frame = nullptr;
};

}  // namespace

TEST_F(FileRewriteInFrameCorpusReference, PasswordsSetAndRemovedOnTheOpenDocument) {
    REQUIRE_CORPUS();
    REQUIRE_TOOL("qpdf", "mutool");
    const std::string own = OpenCopyOfFourPages();
    EXPECT_TRUE(Enabled(tavro::kCmdSetPassword));
    EXPECT_FALSE(Enabled(tavro::kCmdRemovePassword)) << "no security yet";

    // An open password at AES-256 onto the document's own file: it opens
    // anew and asks for it.
    ui.prompt.answerFileDialog(plat::FileDialogResult{{own}, 0});
    ui.prompt.answerDialog(tavro::kPasswordDialog, plat::Answer::Ok, {{tavro::kPasswordField, "read5"}});
    RunWithModuleDialogs(tavro::kCmdSetPassword,
                         {Set({{"3026", "2"}, {"3048", "1"}, {"3027", "read5"}, {"3046", "read5"}}, "1")});
    Settle();
    EXPECT_TRUE(Encrypted());
    EXPECT_EQ(ui.prompt.fileDialogs().back().title, "Set Password");
    EXPECT_EQ(ui.prompt.fileDialogs().back().fileName, own);
    std::string out;
    EXPECT_EQ(tavro::test::RunTool(tavro::test::CommandLine({"qpdf", "--check", "--password=read5", own}), &out), 0)
        << out;
    EXPECT_EQ(tavro::test::MutoolPageCount(own, "read5"), 4);
    EXPECT_TRUE(Enabled(tavro::kCmdRemovePassword));
    EXPECT_FALSE(Enabled(tavro::kCmdReduceFileSize)) << "a compaction keeps no security";

    // Remove Password asks through the module, and writes the document
    // whole without security where the user chooses: here onto itself.
    ui.prompt.answerFileDialog(plat::FileDialogResult{{own}, 0});
    RunWithModuleDialogs(tavro::kCmdRemovePassword, {Set({{"1010", "read5"}}, "1")});
    Settle();
    EXPECT_FALSE(Encrypted());
    tavro::test::RunTool(tavro::test::CommandLine({"qpdf", "--show-encryption", own}) + " 2>&1", &out);
    EXPECT_NE(out.find("File is not encrypted"), std::string::npos) << out;
    EXPECT_EQ(ui.prompt.unanswered(), 0u);
}

TEST_F(FileRewriteInFrameCorpusReference, ReduceFileSizeAndSaveAsTypeOnTheOpenDocument) {
    REQUIRE_CORPUS();
    REQUIRE_TOOL("qpdf", "mutool");
    const std::string own = OpenCopyOfFourPages();
    ASSERT_TRUE(Enabled(tavro::kCmdReduceFileSize));
    const std::string small = dir.file("small.pdf");
    ui.prompt.answerFileDialog(plat::FileDialogResult{{small}, 0});
    ASSERT_TRUE(frame->dispatchCommand(tavro::kCmdReduceFileSize));
    EXPECT_EQ(tavro::test::QpdfProblems(small), "");
    EXPECT_EQ(tavro::test::MutoolPageCount(small), 4);
    EXPECT_EQ(plat::Utf16ToUtf8(Book().GetFilePath()), own) << "another target leaves the document where it is";
    // Onto its own file: replaced by rename, and opened anew.
    ui.prompt.answerFileDialog(plat::FileDialogResult{{own}, 0});
    ASSERT_TRUE(frame->dispatchCommand(tavro::kCmdReduceFileSize));
    Settle();
    EXPECT_EQ(tavro::test::QpdfProblems(own), "");
    EXPECT_EQ(Book().m_pageCount, 4);

    // Save As Type: the text of every page where the user chose.
    ASSERT_TRUE(Enabled(tavro::kCmdSaveAsType));
    const std::string text = dir.file("four.txt");
    RunWithModuleDialogs(tavro::kCmdSaveAsType, {[](QWidget *top) {
                                                     auto *ok = top->findChild<QAbstractButton *>("1");
                                                     if (!ok || !top->findChild<QWidget *>("3022")) return false;
                                                     QTimer::singleShot(0, ok, &QAbstractButton::click);
                                                     return true;
                                                 },
                                                 SaveFile(text)});
    std::string written;
    ASSERT_TRUE(tavro::test::ReadFileBytes(text, &written));
    EXPECT_NE(written.find("Hello, here is some text without a meaning."), std::string::npos);

    // Its HTML: our converter beside the program writes a page file and its
    // picture per page into a folder named after the document.
    const std::string html = dir.file("html");
    mkdir(html.c_str(), 0700);
    RunWithModuleDialogs(tavro::kCmdSaveAsType, {[](QWidget *top) {
                                                     auto *format = top->findChild<QAbstractButton *>("3024");
                                                     auto *ok = top->findChild<QAbstractButton *>("1");
                                                     if (!format || !ok) return false;
                                                     format->click();
                                                     QTimer::singleShot(0, ok, &QAbstractButton::click);
                                                     return true;
                                                 },
                                                 ChooseFolder(html)});
    for (int p = 1; p <= 4; ++p) {
        std::string page, picture;
        EXPECT_TRUE(tavro::test::ReadFileBytes(html + "/four/page_" + std::to_string(p) + ".xhtml", &page)) << p;
        EXPECT_NE(page.find(">Hello,</div>"), std::string::npos) << p;
        EXPECT_TRUE(tavro::test::ReadFileBytes(html + "/four/image/page_" + std::to_string(p) + ".jpg", &picture));
        EXPECT_EQ(picture.rfind("\xFF\xD8", 0), 0u) << p;
    }
}
