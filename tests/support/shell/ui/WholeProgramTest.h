#pragma once
// The fixture of the tests that run the whole program in its main window:
// a fresh command line and shell folder caches, the user's data and
// settings folders in the test's temporary folder (tests running at the same
// time never read what another wrote), and the application started (on a
// document or not) and ended with the test. The services a test installs are its
// own members, made after these and gone after TearDown ends the program.
#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QTest>
#include <cstdlib>
#include <memory>
#include <string>

#include "book/CPDFBook.h"
#include "shell/CommandLine.h"
#include "shell/EditorBook.h"
#include "shell/ShellFolders.h"
#include "shell/ui/BookView.h"
#include "shell/ui/CMainFrame.h"
#include "shell/ui/CTavroEditorApp.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"
#include "support/shell/ui/TestFrameOptions.h"

namespace tavro::test {

class WholeProgramTest : public ::testing::Test {
protected:
    // How long the view may take to settle.
    static constexpr int kSettleMs = 20000;

    void SetUp() override {
        tavro::CommandLine() = {};
        tavro::SetProgramArguments({"TavroReader"});
        tavro::ResetShellFolderCaches();
        setenv("XDG_DATA_HOME", dir.file("data").c_str(), 1);
    }
    void TearDown() override {
        if (app) {
            EXPECT_EQ(app->ExitInstance(), 0);
        }
        app.reset();
        frame = nullptr;
        tavro::ResetShellFolderCaches();
        tavro::CommandLine() = {};
        unsetenv("XDG_DATA_HOME");
    }
    // The program started with a window of that size, no document open.
    void Start(int width = 1280, int height = 960) {
        app = std::make_unique<CTavroEditorApp>(TestFrameOptions(width, height));
        ASSERT_TRUE(app->InitInstance());
        frame = app->mainWindow();
    }
    // Started on the document, until the view has drawn it.
    void Open(const std::string &path, int width = 1280, int height = 960) {
        Start(width, height);
        ASSERT_TRUE(app->OpenDocumentFile(path));
        frame = app->mainWindow();
        ASSERT_TRUE(Settle());
    }
    // Waits (painting) until the view has settled, and until more holds.
    template <typename More>
    bool Settle(More more) {
        return QTest::qWaitFor(
            [&] {
                frame->view()->viewport()->repaint();
                return frame->view()->settled() && more();
            },
            kSettleMs);
    }
    bool Settle() {
        return Settle([] { return true; });
    }
    CPDFBook &book() { return static_cast<tavro::EditorBook &>(app->document()->book()).book(); }

    TempDir dir;
    // Profile, annotation defaults and Qt's own settings: the test's alone.
    ScopedEnv configHome{"XDG_CONFIG_HOME", dir.file("config")};
    std::unique_ptr<CTavroEditorApp> app;
    tavro::CMainFrame *frame = nullptr;
};

}  // namespace tavro::test
