// A document whose scripts loop, in the whole program's main window: the
// page is drawn once the scripts' budgets are spent, the message bar says
// they were stopped, and the window answers keys after them.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <chrono>
#include <cstdlib>

#include "book/CPDFBook.h"
#include "book/EngineStartup.h"
#include "bookscripts/BookScriptService.h"
#include "forms/js/PDFJSApi.h"
#include "forms/js/PDFJSEngine.h"
#include "shell/CommandLine.h"
#include "shell/EditorBook.h"
#include "shell/ShellFolders.h"
#include "shell/ui/BookView.h"
#include "shell/ui/CMainFrame.h"
#include "shell/ui/CTavroEditorApp.h"
#include "support/PdfBuilder.h"
#include "support/TempDir.h"
#include "support/shell/ui/WholeProgramTest.h"
#include "support/ui/TestUi.h"
#include "support/ui/qt/GrabCheck.h"
#include "tavro/ResourceStrings.h"
#include "ui/qt/MessageBar.h"
#include "ui/qt/QtTimers.h"
#include "view/PageView.h"

namespace {

// One page of text whose document-level scripts loop 30 times, the first
// also starting a runaway interval.
std::string LoopingDocument() {
    tavro::test::PdfBuilder b;
    std::string names;
    for (int i = 0; i < 30; ++i) {
        const std::string js = i == 0 ? "app.setInterval\\('while \\(1\\) {}', 10\\);" : "while \\(1\\) {}";
        b.addObjectAt(10 + i, 0, "<< /S /JavaScript /JS (" + js + ") >>");
        names += "(s" + std::to_string(100 + i) + ") " + std::to_string(10 + i) + " 0 R ";
    }
    const std::string content = "BT /F1 40 Tf 40 200 Td (Looping) Tj ET";
    b.addObjectAt(4, 0, "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream");
    b.addObjectAt(5, 0, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    b.addObjectAt(3, 0,
                  "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 400] /Contents 4 0 R /Resources << /Font << /F1 5 "
                  "0 R >> >> >>");
    b.addObjectAt(2, 0, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    b.addObjectAt(1, 0, "<< /Type /Catalog /Pages 2 0 R /Names << /JavaScript << /Names [" + names + "] >> >> >>");
    b.setTrailer("Root", "1 0 R");
    return b.build();
}

class ScriptsInFrame : public tavro::test::WholeProgramTest {
protected:
    void SetUp() override {
        WholeProgramTest::SetUp();
        tavro::SetScriptEngineStart({tavro::StartScriptEngine, PDFJS_Shutdown});
        tavro::InstallBookScripts();
    }
    void TearDown() override {
        WholeProgramTest::TearDown();
        tavro::SetBookServiceFactory(previous);
        tavro::SetScriptEngineStart({});
        tavro::UnloadStringTable();
    }

    plat::test::TestUi ui;
    plat::QtTimers timers;
    plat::ScopedServices services{plat::Services{&timers, &ui.clipboard, &ui.prompt, &ui.launcher, &ui.modules,
                                                 &ui.printers, &ui.http, &ui.profile}};
    tavro::BookServiceFactory previous = tavro::GetBookServiceFactory();
};

TEST_F(ScriptsInFrame, LoopingScriptsEndWithinTheirBudgetsAndTheWindowAnswersAfterThem) {
    const std::string path = dir.writeFile("looping.pdf", LoopingDocument());
    Start();
    PDFJSEngine::Limits limits;
    limits.budget = std::chrono::milliseconds(100);
    limits.documentBudget = std::chrono::milliseconds(400);
    PDFJSEngine::Get()->SetLimits(limits);
    const auto began = std::chrono::steady_clock::now();
    ASSERT_TRUE(app->OpenDocumentFile(path));
    tavro::BookView *view = frame->view();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            view->viewport()->repaint();
            return view->settled() && frame->scriptsBar() && frame->scriptsBar()->isVisible();
        },
        20000));
    EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(15));
    // The page is drawn: more than the paper's and the desk's colours.
    EXPECT_GT(tavro::test::DistinctColors(tavro::test::GrabWidget(view->viewport())), 2);
    // Keys still work: Ctrl and the keypad plus zoom in.
    const int zoom = book().GetZoom();
    view->setFocus();
    QTest::keyClick(view->viewport(), Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return book().GetZoom() != zoom; }, 5000)) << zoom;
}

}  // namespace
