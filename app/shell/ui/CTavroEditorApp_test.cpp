#include "shell/ui/CTavroEditorApp.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QStatusBar>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <cstdlib>

#include "base/Utf16.h"
#include "book/CPDFBook.h"
#include "book/DocEvents.h"
#include "book/ViewerSettings.h"
#include "content/ContentService.h"
#include "shell/AppViewSettings.h"
#include "shell/CommandLine.h"
#include "shell/EditorBook.h"
#include "shell/ShellFolders.h"
#include "shell/ShortcutList.h"
#include "shell/ui/BookView.h"
#include "shell/ui/CMainFrame.h"
#include "support/Corpus.h"
#include "support/Fixtures.h"
#include "support/ImageCompare.h"
#include "support/NumeralPages.h"
#include "support/Require.h"
#include "support/TempDir.h"
#include "support/shell/ui/TestFrameOptions.h"
#include "support/ui/TestUi.h"
#include "tavro/ResourceStrings.h"
#include "text/TextFindTool.h"
#include "ui/core/Profile.h"
#include "ui/qt/Ribbon.h"
#include "view/PageView.h"
#include "view/ViewConstants.h"

namespace {

// The ribbon's find box and its find-next command.

using tavro::test::TempDir;

// An environment variable set for one test.
class ScopedEnv {
public:
    ScopedEnv(const char *name, const std::string &value) : name_(name) {
        if (const char *old = getenv(name)) old_ = old, had_ = true;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        if (had_)
            setenv(name_, old_.c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    const char *name_;
    std::string old_;
    bool had_ = false;
};

class ShellApp : public ::testing::Test {
protected:
    void SetUp() override {
        tavro::CommandLine() = {};
        tavro::SetProgramArguments({"TavroReader"});
        tavro::ResetShellFolderCaches();
    }
    void TearDown() override {
        tavro::UnloadStringTable();
        tavro::ResetShellFolderCaches();
        tavro::CommandLine() = {};
    }
    // The test's services, the program's folder and a 1000 x 800 window.
    static CTavroEditorApp::Options WindowedOptions() { return tavro::test::TestFrameOptions(1000, 800); }

    TempDir dir;
    ScopedEnv data{"XDG_DATA_HOME", dir.file("data")};
};

tavro::test::RgbImage ToRgb(const QImage &in) {
    const QImage rgb = in.convertToFormat(QImage::Format_RGB888);
    tavro::test::RgbImage out;
    out.width = rgb.width();
    out.height = rgb.height();
    out.pixels.resize(size_t(out.width) * out.height * 3);
    for (int y = 0; y < out.height; ++y)
        memcpy(out.pixels.data() + size_t(y) * out.width * 3, rgb.constScanLine(y), size_t(out.width) * 3);
    return out;
}

// Saves the grab of a failing test where a developer finds it.
void KeepGrab(const QImage &grab, const std::string &name) {
    const std::string path = tavro::test::TestOutputFolder() + "/" + name + ".png";
    grab.save(QString::fromStdString(path));
    ADD_FAILURE() << "the window's picture is " << path;
}

TEST_F(ShellApp, KoreanSystemLoadsTheTableAndTheSizeRefusalIsKorean) {
    plat::test::TestUi ui;
    ScopedEnv lang("LANG", "ko_KR.UTF-8");
    ScopedEnv all("LC_ALL", "");
    ScopedEnv messages("LC_MESSAGES", "");
    const QFont font = QApplication::font();
    CTavroEditorApp app(tavro::test::TestFrameOptions());
    ASSERT_TRUE(app.InitInstance());
    EXPECT_EQ(app.language(), "kor");
    EXPECT_EQ(app.languageId(), 0x412);
    EXPECT_TRUE(app.mainWindow()->isVisible());
    // The frame's tabs and groups come from the table, in a font that has
    // the Hangul syllables.
    plat::Ribbon *ribbon = app.mainWindow()->ribbon();
    QStringList tabs, groups;
    for (int i = 0; i < ribbon->tabCount(); ++i) tabs << ribbon->tabBar()->tabText(i);
    for (plat::RibbonGroup *g : ribbon->tab(0)->groups()) groups << g->caption();
    EXPECT_EQ(tabs, (QStringList{"\uD648", "\uD3B8\uC9D1", "\uBCF4\uAE30", "\uC8FC\uC11D", "\uC8FC\uC11D \uD3B8\uC9D1",
                                 "\uB3C4\uC6C0\uB9D0"}));
    EXPECT_EQ(groups, (QStringList{"\uB3C4\uAD6C", "\uBCF4\uAE30", "\uC8FC\uC11D", "\uAC80\uC0C9", "\uCC3D"}));
    for (const QString &text : tabs + groups)
        for (char32_t c : text.toUcs4())
            if (c != ' ') {
                EXPECT_TRUE(QFontMetrics(ribbon->tabBar()->font()).inFontUcs4(c)) << uint32_t(c);
            }

    const std::string big = dir.file("big.pdf");
    int fd = open(big.c_str(), O_CREAT | O_WRONLY, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ftruncate(fd, off_t(2147483648LL)), 0);
    close(fd);
    ui.prompt.answerMessageBox(plat::Answer::Ok);
    EXPECT_FALSE(app.OpenDocumentFile(big));
    ASSERT_EQ(ui.prompt.messageBoxes().size(), 1u);
    const plat::MessageBoxRequest &box = ui.prompt.messageBoxes()[0];
    EXPECT_EQ(box.text, "\xED\x8C\x8C\xEC\x9D\xBC\xEC\x9D\xB4 \xEB\x84\x88\xEB\xAC\xB4 \xEC\xBB\xA4\xEC\x84\x9C "
                        "\xEC\x97\xB4 \xEC\x88\x98 \xEC\x97\x86\xEC\x8A\xB5\xEB\x8B\x88\xEB\x8B\xA4. "
                        "(\xEC\xB5\x9C\xEB\x8C\x80 \xED\x8C\x8C\xEC\x9D\xBC \xED\x81\xAC\xEA\xB8\xB0: 2 GB)");
    EXPECT_EQ(box.icon, plat::Icon::Warning);
    EXPECT_EQ(box.caption, "Tavro Reader 3.0");
    // Qt's own dialogs and buttons speak Korean too.
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), "\uCDE8\uC18C");
    EXPECT_EQ(app.ExitInstance(), 0);
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), "Cancel");
    QApplication::setFont(font);
}

TEST_F(ShellApp, PageComboListsTheLabelsAndFollowsTheCurrentPage) {
    plat::test::TestUi ui;
    CTavroEditorApp app(WindowedOptions());
    ASSERT_TRUE(app.InitInstance());
    ASSERT_TRUE(app.OpenDocumentFile(tavro::test::SourcePath("resources/samples/sample.pdf")));
    tavro::CMainFrame *frame = app.mainWindow();
    std::vector<QComboBox *> combos;
    std::vector<QLabel *> labels;
    // The View tab's, made after the document opened, lists them too.
    frame->ribbon()->buildTabs();
    for (QComboBox *c : frame->ribbon()->findChildren<QComboBox *>())
        if (c->property("tavroCommandId").toInt() == 172) combos.push_back(c);
    for (QLabel *l : frame->ribbon()->findChildren<QLabel *>())
        if (l->property("tavroCommandId").toInt() == 33104) labels.push_back(l);
    ASSERT_EQ(combos.size(), 2u);  // Home and View
    ASSERT_EQ(labels.size(), 2u);
    for (QComboBox *c : combos) {
        QStringList items;
        for (int i = 0; i < c->count(); ++i) items << c->itemText(i);
        EXPECT_EQ(items, (QStringList{"i", "A-1", "A-2"}));
        EXPECT_EQ(c->currentText(), "i");
    }
    EXPECT_EQ(labels[0]->text(), " 1/3");

    static_cast<tavro::EditorBook &>(app.document()->book()).book().SetCurrentPage(3, true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return combos[0]->currentText() == "A-2"; }, 5000));
    EXPECT_EQ(combos[1]->currentText(), "A-2");
    EXPECT_EQ(labels[1]->text(), " 3/3");
    // The backstage's Recent page lists the opened document.
    ASSERT_GE(frame->recentPage()->count(), 1);
    EXPECT_EQ(frame->recentPage()->item(0)->data(Qt::UserRole).toString().toStdString(),
              tavro::test::SourcePath("resources/samples/sample.pdf"));
    EXPECT_EQ(app.ExitInstance(), 0);
}

TEST_F(ShellApp, StartsWithoutEditorModuleKoreanTableOrDataFolder) {
    plat::test::TestUi ui;
    ui.profile.write(plat::SettingsKeyPath(tavro::kProfileName), "Lang", plat::ProfileValue::String("kor"));
    // A data folder that cannot be made, a program folder holding nothing.
    dir.writeFile("blocked", "a file");
    ScopedEnv data2("XDG_DATA_HOME", dir.file("blocked"));
    TempDir empty;
    CTavroEditorApp::Options options;
    options.installServices = false;
    options.programFolder = empty.path();
    CTavroEditorApp app(options);
    ASSERT_TRUE(app.InitInstance());
    EXPECT_TRUE(app.mainWindow()->isVisible());
    EXPECT_EQ(app.language(), "kor");
    EXPECT_STREQ(tavro::FindResourceString(106), "Untitled");  // the built-in table stays
    EXPECT_EQ(app.ExitInstance(), 0);
    // The editor module at start; the weekly update check, due on a fresh
    // profile, asks for the updater from its worker, which exit waits for.
    EXPECT_EQ(ui.modules.asked(), (std::vector<std::string>{"libTavroEditorModule.so", "libTavroReaderUpdate.so"}));
}

// Preferences and the shortcut list read and write the key start-up
// reads: a language chosen there is the one the next start speaks.
TEST_F(ShellApp, PreferencesAndShortcutsShareTheStartUpSettingsKey) {
    plat::test::TestUi ui;
    const std::string before = GetSettingsKeyPath();
    ui.profile.write(plat::SettingsKeyPath(tavro::kProfileName), "Lang", plat::ProfileValue::String("kor"));
    {
        CTavroEditorApp app(WindowedOptions());
        ASSERT_TRUE(app.InitInstance());
        EXPECT_EQ(app.language(), "kor");
        EXPECT_EQ(GetSettingsKeyPath(), plat::SettingsKeyPath(tavro::kProfileName));
        EXPECT_EQ(tavro::ShortcutLanguage(), "kor");
        // What Preferences stores is where start-up looks.
        ASSERT_TRUE(WriteSettingString("Lang", "eng"));
        EXPECT_EQ(app.ExitInstance(), 0);
    }
    tavro::UnloadStringTable();
    CTavroEditorApp again(WindowedOptions());
    ASSERT_TRUE(again.InitInstance());
    EXPECT_EQ(again.language(), "eng");
    EXPECT_EQ(again.ExitInstance(), 0);
    SetSettingsKeyPath(before);
}

// Start-up tells the content service the language, whose pages it asks
// in it; exit writes back whether a skin is applied.
TEST_F(ShellApp, TheContentServiceSpeaksTheLanguageAndExitKeepsTheSkinChoice) {
    const std::string before = GetSettingsKeyPath();
    for (const bool skin : {true, false}) {
        plat::test::TestUi ui;
        ui.profile.write(plat::SettingsKeyPath(tavro::kProfileName), "Lang", plat::ProfileValue::String("kor"));
        CTavroEditorApp app(WindowedOptions());
        ASSERT_TRUE(app.InitInstance());
        const std::u16string url = ServiceLoginUrl("id", "pw", false);
        EXPECT_EQ(url.substr(url.size() - 9), u"&lang=kor") << plat::Utf16ToUtf8(url);
        tavro::AppViewSettings().ApplySkin = skin;
        EXPECT_EQ(app.ExitInstance(), 0);
        uint32_t applied = 7;
        ASSERT_TRUE(plat::ReadDword(ui.profile, plat::SettingsKeyPath(tavro::kProfileName), "ApplySkin", &applied));
        EXPECT_EQ(applied, skin ? 1u : 0u);
        tavro::UnloadStringTable();
    }
    SetServiceLanguage(u"");
    SetSettingsKeyPath(before);
}

using ShellAppCorpus = ShellApp;

TEST_F(ShellAppCorpus, CtrlOOpensACorpusFileThatLooksAsTheRendererDrawsIt) {
    REQUIRE_CORPUS();
    std::string file =
        tavro::test::CorpusFolder() + "/py-pdf-sample-files/011-google-doc-document_google-doc-document.pdf";
    if (tavro::test::CorpusFolder().empty()) file = tavro::test::SourcePath("resources/samples/sample.pdf");
    plat::test::TestUi ui;
    CTavroEditorApp app(WindowedOptions());
    ASSERT_TRUE(app.InitInstance());
    tavro::CMainFrame *frame = app.mainWindow();
    frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame));

    plat::FileDialogResult chosen;
    chosen.paths = {file};
    ui.prompt.answerFileDialog(chosen);
    QTest::keyClick(frame, Qt::Key_O, Qt::ControlModifier);
    ASSERT_EQ(ui.prompt.fileDialogs().size(), 1u);
    EXPECT_EQ(ui.prompt.fileDialogs()[0].filters.size(), 9u);
    ASSERT_TRUE(app.document()->book().IsOpen());
    const std::string name = file.substr(file.rfind('/') + 1);
    EXPECT_EQ(frame->windowTitle().toStdString(), name + " - Tavro Reader 3.0");

    tavro::BookView *view = frame->view();
    auto settle = [&] {
        return QTest::qWaitFor(
            [&] {
                view->viewport()->repaint();
                return view->settled();
            },
            20000);
    };
    // The comparison is at 100 %, 96 dots per inch.
    ASSERT_TRUE(settle());
    view->setZoom(100);
    ASSERT_TRUE(settle());
    const QImage grab = view->viewport()->grab().toImage();
    const QRect page = view->pageRect(1).intersected(view->viewport()->rect());
    ASSERT_FALSE(page.isEmpty());

    // The same page from the renderer's own tool at 96 dpi (100 %).
    const std::string png = dir.file("page.png");
    std::string log;
    ASSERT_EQ(tavro::test::RunTool(tavro::test::CommandLine(
                                       {GetProgramFolder() + "/tavro-render", "-r", "96", "-p", "1", "-o", png, file}) +
                                       " 2>&1",
                                   &log),
              0)
        << log;
    QImage reference(QString::fromStdString(png));
    ASSERT_FALSE(reference.isNull());
    const QImage shown = grab.copy(page);
    const QImage expected = reference.copy(0, 0, page.width(), page.height());
    // The same drawing code on both sides: only the window's edge may differ.
    tavro::test::ImageTolerance tolerance;
    tolerance.meanLimit = 1.0;
    tolerance.outlierShare = 0.001;
    tavro::test::ComparisonResult result =
        tavro::test::CompareWithReference(ToRgb(shown), ToRgb(expected), tolerance, "shell-ctrl-o");
    if (!result.ok) KeepGrab(grab, "shell-ctrl-o-window");
    EXPECT_TRUE(result.ok) << result.message;
    EXPECT_EQ(app.ExitInstance(), 0);
}

}  // namespace

// The merge file opens as a new untitled, modified document; New makes a
// blank one; both replace the open document.
TEST_F(ShellApp, MergeFileOpensUntitledAndNewMakesABlankDocument) {
    plat::test::TestUi ui;
    const std::string sample = tavro::test::SourcePath("resources/samples/sample.pdf");
    tavro::CommandLine().mergeFile = sample;
    CTavroEditorApp app(WindowedOptions());
    ASSERT_TRUE(app.InitInstance());
    tavro::CMainFrame *frame = app.mainWindow();
    ASSERT_TRUE(frame->dispatchCommand(33102));
    CPDFBook &book = static_cast<tavro::EditorBook &>(app.document()->book()).book();
    ASSERT_TRUE(book.IsOpen());
    EXPECT_EQ(app.document()->GetTitle(), "Untitled");
    EXPECT_TRUE(app.document()->IsModified());
    EXPECT_EQ(book.m_untitled, 1);

    app.document()->SetModifiedFlag(false);
    ASSERT_TRUE(frame->dispatchCommand(605));
    ASSERT_TRUE(book.IsOpen());
    EXPECT_EQ(book.m_untitled, 0);
    EXPECT_EQ(app.document()->book().title(), "New");
    EXPECT_EQ(app.ExitInstance(), 0);
}

// The frame, the page view and the book of the running program as one.
TEST_F(ShellApp, FrameAndViewPassEventsCommandsZoomAndFindToEachOther) {
    plat::test::TestUi ui;
    CTavroEditorApp app(WindowedOptions());
    ASSERT_TRUE(app.InitInstance());
    ASSERT_TRUE(app.OpenDocumentFile(dir.writeFile("numerals.pdf", tavro::test::NumeralPagesDocument(5))));
    tavro::CMainFrame *frame = app.mainWindow();
    CTavroEditorView *view = frame->view();
    CPDFBook &book = static_cast<tavro::EditorBook &>(app.document()->book()).book();
    // The program's books keep their annotations in the manager.
    EXPECT_NE(book.m_annotManager, nullptr);

    // The status bar follows the zoom however it changes, fits included.
    view->setZoom(150);
    EXPECT_EQ(frame->zoomText()->text(), "150%");
    for (int id : {tavro::kCmdFitWidth, tavro::kCmdZoom200, tavro::kCmdFitPage}) {
        ASSERT_TRUE(view->core().OnCmdMsg(id)) << id;
        EXPECT_EQ(frame->zoomText()->text(), QString("%1%").arg(view->zoom())) << id;
    }
    EXPECT_NE(frame->zoomText()->text(), "200%");  // fit page took the last word

    // Commands and their states go to the view first.
    EXPECT_TRUE(frame->dispatchCommand(tavro::kToolTextSelect));
    bool enabled = true, checked = false;
    frame->CommandState(tavro::kToolTextSelect, &enabled, &checked);
    EXPECT_TRUE(checked);
    // Commands of the shell's own windows are the frame's, though the view
    // knows their ids: Preferences opens its dialog.
    bool preferencesShown = false;
    QTimer::singleShot(0, [&] {
        if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
            preferencesShown = dialog->objectName() == "CPreferencesDlg";
            dialog->reject();
        }
    });
    frame->dispatchCommand(tavro::kCmdPreferences);
    EXPECT_TRUE(preferencesShown);
    // The view's document events come back from its core.
    EXPECT_EQ(frame->activeView()->sendDocEvent(DOC_EVENT_GET_SCROLL_Y, 0),
              view->core().OnDocEvent(DOC_EVENT_GET_SCROLL_Y, 0));

    // A frame command the book posts (the Named action Find) reaches the
    // frame through the view and focuses the find box.
    view->core().OnDocEvent(DOC_EVENT_FRAME_COMMAND, tavro::kCmdFindBox);
    auto *box = qobject_cast<QLineEdit *>(frame->focusWidget());
    EXPECT_NE(box, nullptr);
    if (box) {
        EXPECT_EQ(box->property("tavroCommandId").toInt(), tavro::kCmdFindBox);
        // Find next runs the book's search, which finds the text on page 4.
        box->setText("4");
        EXPECT_EQ(book.m_currentPage, 1);
        EXPECT_TRUE(frame->dispatchCommand(tavro::kCmdFindNext));
        const auto found = [&] {
            return !frame->activeView()->findJobRunning() && book.m_findTool && book.m_findTool->GetResultCount() > 0;
        };
        EXPECT_TRUE(QTest::qWaitFor(found, 20000));
        if (found()) {
            EXPECT_EQ(book.m_findTool->GetResult(0).page, 4);
        }
        // The view brings the hit into sight: its page comes forward.
        EXPECT_TRUE(QTest::qWaitFor([&] { return book.m_currentPage == 4; }, 5000)) << book.m_currentPage;

        // A text the document lacks: the box turns red and the status bar
        // says so, until the next text is typed.
        const auto notFound = [&] { return box->property(tavro::CMainFrame::kFindBoxNotFound).toBool(); };
        box->setText("zebra");
        EXPECT_TRUE(frame->dispatchCommand(tavro::kCmdFindNext));
        EXPECT_TRUE(QTest::qWaitFor(notFound, 20000));
        EXPECT_EQ(frame->statusBar()->currentMessage(), "The text was not found.");
        EXPECT_FALSE(box->styleSheet().isEmpty());
        EXPECT_TRUE(QTest::qWaitFor([&] {
            frame->ribbon()->updateCommands();
            return box->isEnabled();
        }));
        QTest::keyClick(box, Qt::Key_S);
        EXPECT_FALSE(notFound());
        EXPECT_TRUE(box->styleSheet().isEmpty());
    }
    EXPECT_EQ(app.ExitInstance(), 0);
}

TEST_F(ShellApp, PrintToAQueueFromTheCommandLinePrintsWithoutADialogAndEnds) {
    plat::test::TestUi ui;
    plat::PrinterInfo office, q;
    office.name = "office";
    office.isDefault = true;
    q.name = "q";
    for (plat::PrinterInfo *p : {&office, &q}) p->paper = {612, 792, 18, 18, 18, 18, 300};
    ui.printers.setPrinters({office, q});
    const std::string doc = dir.writeFile("doc.pdf", tavro::test::NumeralPagesDocument(3));
    tavro::SetProgramArguments({"TavroReader", "/pt", doc, "q"});
    CTavroEditorApp app(WindowedOptions());
    ASSERT_TRUE(app.InitInstance());
    // Ends the loop should printing never end it; the timer goes with the
    // test, as one firing later would make every later modal loop return at once.
    QObject guard;
    QTimer::singleShot(30000, &guard, [] { QApplication::exit(1); });
    EXPECT_EQ(QApplication::exec(), 0);
    ASSERT_EQ(ui.printers.jobs().size(), 1u);
    const plat::test::TestPrinterBackend::Job &job = ui.printers.jobs()[0];
    EXPECT_EQ(job.options.printer, "q");
    EXPECT_EQ(job.pages.size(), 3u);
    EXPECT_TRUE(job.ended);
    EXPECT_TRUE(ui.prompt.messageBoxes().empty());
    EXPECT_TRUE(app.mainWindow()->isEnabled());
    EXPECT_EQ(app.ExitInstance(), 0);
}
