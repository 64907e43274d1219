// The annotation commands in the whole program on a real book: Properties
// from the view's context menu command runs the real dialog, an edit made in
// its grid reaches the file as one undo step, and the saved copy passes qpdf.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>

#include "annotations/edit/PageAnnotEditor.h"
#include "annotations/layer/CLayerAnnotation.h"
#include "annotations/model/CTavroAnnotManager.h"
#include "book/UndoStack.h"
#include "commands/CommandIds.h"
#include "shell/ui/CAnnotationInfoDlg.h"
#include "shell/ui/PropertyTabs.h"
#include "shell/ui/SmallDialogs.h"
#include "support/Corpus.h"
#include "support/Fixtures.h"
#include "support/Require.h"
#include "support/panes/OutlineDocuments.h"
#include "support/shell/ui/WholeProgramTest.h"
#include "support/ui/TestUi.h"
#include "ui/qt/PropertyGrid.h"
#include "ui/qt/QtPrompt.h"
#include "ui/qt/QtTimers.h"
#include "view/PageView.h"
#include "view/creators/CreatorServices.h"
#include "view/ui/CTavroEditorView.h"

namespace {

using tavro::test::CommandLine;
using tavro::test::RunTool;

constexpr const char *kAnnotated = "/py-pdf-sample-files/024-annotations_annotated_pdf.pdf";

class AnnotCommandsInFrameCorpusReference : public tavro::test::WholeProgramTest {
protected:
    void OpenWithDialogs(const std::string &path) {
        Start(1000, 800);
        prompt.setParent(frame);
        tavro::InstallAnnotationDialogs(&prompt);
        ASSERT_TRUE(app->OpenDocumentFile(path));
        frame = app->mainWindow();
        ASSERT_TRUE(Settle());
    }
    CLayerAnnotation *Layer() {
        return dynamic_cast<CLayerAnnotation *>(frame->view()->core().FindLayer(kAnnotationLayerName));
    }
    // Runs the command; the dialog is worked by fill once it is the modal
    // window on top.
    void RunDialog(int command, const std::function<void(tavro::CAnnotationInfoDlg &)> &fill) {
        bool seen = false;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto *dialog = dynamic_cast<tavro::CAnnotationInfoDlg *>(QApplication::activeModalWidget());
            if (seen || !dialog) return;
            seen = true;
            fill(*dialog);
        });
        poll.start(50);
        ASSERT_TRUE(frame->dispatchCommand(command));
        poll.stop();
        ASSERT_TRUE(seen);
    }

    plat::test::TestUi ui;
    plat::QtTimers timers;
    plat::QtPrompt prompt;
    plat::ScopedServices services{plat::Services{&timers, &ui.clipboard, &prompt, &ui.launcher, &ui.modules,
                                                 &ui.printers, &ui.http, &ui.profile}};
    tavro::test::EditingServiceScope editing;
};

TEST_F(AnnotCommandsInFrameCorpusReference, PropertiesEditedInTheDialogAreOneStepInTheSavedFile) {
    REQUIRE_CORPUS();
    REQUIRE_TOOL("qpdf", "mutool");
    OpenWithDialogs(tavro::test::CorpusFolder() + kAnnotated);
    CLayerAnnotation *layer = Layer();
    ASSERT_NE(layer, nullptr);
    // A click on the highlight selects it.
    const tavro::BookPoint at = book().PagePointToDevice(1, 170, 707);
    QTest::mouseClick(frame->view()->viewport(), Qt::LeftButton, {}, QPoint(at.x, at.y));
    ASSERT_TRUE(QTest::qWaitFor([&] { return layer->selection().size() == 1; }, 5000));
    CTavroAnnotation *highlight = layer->GetSelectedModel(0);
    ASSERT_EQ(highlight->type, kAnnotHighlight);
    bool enabled = false, checked = false;
    frame->CommandState(tavro::kCmdSelectedAnnotProperties, &enabled, &checked);
    EXPECT_TRUE(enabled);

    RunDialog(tavro::kCmdSelectedAnnotProperties, [](tavro::CAnnotationInfoDlg &dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Highlight Property");
        EXPECT_TRUE(dialog.displayGrid()->setValue("Opacity", "40"));
        QTest::mouseClick(dialog.tabs().buttons()->button(QDialogButtonBox::Ok), Qt::LeftButton);
    });
    EXPECT_EQ(highlight->opacity, 40);
    EXPECT_EQ(book().m_undoStack->GetCount(), 1);
    PageAnnotEditor *editor = tavro::BookAnnotEditor(&book());
    ASSERT_NE(editor, nullptr);
    auto storedOpacity = [&] {
        tavro::AnnotPageSelection selection(*editor, 1);
        return editor->GetOpacity(editor->FindAnnotByObjNum(highlight->annotNumber));
    };
    EXPECT_NEAR(storedOpacity(), 0.4, 1e-6);

    const std::string saved = dir.file("properties.pdf");
    ASSERT_TRUE(app->document()->book().SaveCopyAs(saved));
    std::string out;
    EXPECT_EQ(RunTool(CommandLine({"qpdf", "--check", saved}) + " 2>&1", &out), 0) << out;
    // mutool reads the new opacity in the saved highlight.
    ASSERT_EQ(RunTool(CommandLine({"mutool", "show", saved, "grep"}) + " 2>&1", &out), 0) << out;
    EXPECT_TRUE(out.find("/Highlight") != std::string::npos &&
                (out.find("/CA 0.4") != std::string::npos || out.find("/CA .4") != std::string::npos))
        << out;

    // One undo gives the stored opacity back; Cancel changes nothing.
    ASSERT_GT(book().m_undoStack->Undo(), 0);
    EXPECT_NEAR(storedOpacity(), 1.0, 1e-6);
    layer->ClearSelection();
    QTest::mouseClick(frame->view()->viewport(), Qt::LeftButton, {}, QPoint(at.x, at.y));
    ASSERT_TRUE(QTest::qWaitFor([&] { return layer->selection().size() == 1; }, 5000));
    RunDialog(tavro::kCmdSelectedAnnotProperties, [](tavro::CAnnotationInfoDlg &dialog) {
        EXPECT_TRUE(dialog.displayGrid()->setValue("Opacity", "10"));
        dialog.reject();
    });
    EXPECT_NEAR(storedOpacity(), 1.0, 1e-6);
}

}  // namespace
