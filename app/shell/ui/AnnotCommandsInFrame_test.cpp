// The annotation commands in the whole program on a real book: Properties
// from the view's context menu command runs the real dialog, an edit made in
// its grid reaches the file as one undo step, and the saved copy passes qpdf.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <functional>

#include "annotations/edit/PageAnnotEditor.h"
#include "annotations/layer/CLayerAnnotation.h"
#include "annotations/model/CTavroAnnotManager.h"
#include "book/UndoStack.h"
#include "commands/CommandIds.h"
#include "panes/ui/CPaneAnnotation.h"
#include "panes/ui/CPaneBlackmark.h"
#include "shell/FramePanes.h"
#include "shell/ui/CAnnotationInfoDlg.h"
#include "shell/ui/PropertyTabs.h"
#include "shell/ui/SmallDialogs.h"
#include "support/Corpus.h"
#include "support/Fixtures.h"
#include "support/PdfBuilder.h"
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

class AnnotCommandsInFrame : public tavro::test::WholeProgramTest {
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
using AnnotCommandsInFrameCorpus = AnnotCommandsInFrame;
using AnnotCommandsInFrameCorpusReference = AnnotCommandsInFrame;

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

// The texts of a menu's actions, without their '&'.
QStringList Texts(QMenu *menu) {
    QStringList texts;
    for (QAction *a : menu->actions())
        if (!a->isSeparator()) texts << a->text().remove('&');
    return texts;
}

QAction *Action(QMenu *menu, const QString &text) {
    for (QAction *a : menu->actions())
        if (a->text().remove('&') == text) return a;
    return nullptr;
}

TEST_F(AnnotCommandsInFrameCorpus, TheAnnotationPanesOptionMenuOffersTheFiltersAndRunsThemInTheView) {
    REQUIRE_CORPUS();
    OpenWithDialogs(tavro::test::CorpusFolder() + kAnnotated);
    auto *pane = dynamic_cast<tavro::CPaneAnnotation *>(frame->pane(tavro::kPaneAnnotation));
    ASSERT_NE(pane, nullptr);
    if (!pane->isVisible()) frame->RunPaneCommand(589 + tavro::kPaneAnnotation);
    pane->raise();
    ASSERT_TRUE(QTest::qWaitFor([&] { return pane->isVisible(); }, 5000));
    auto *option = pane->findChild<QToolButton *>(QStringLiteral("option"));
    ASSERT_NE(option, nullptr);
    CTavroAnnotManager *manager = Layer()->Manager();
    ASSERT_EQ(manager->GetCount(), 3);
    auto shown = [&] {
        int n = 0;
        for (int i = 0; i < manager->GetCount(); ++i) n += manager->IsShown(manager->GetAnnotation(i), -1);
        return n;
    };
    // The menu as it shows: the kinds under "Show by Type", all of them
    // checked; "Hide All Annotations" clicked hides every annotation.
    bool seen = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (seen || !menu) return;
        seen = true;
        const QStringList top = Texts(menu);
        for (const char *text : {"Show All Annotations", "Hide All Annotations", "Show by Reviewer", "Show by Type",
                                 "Export All Annotations...", "Import Annotations...", "Delete All Annotations",
                                 "User Info...", "Flatten Annotations"})
            EXPECT_TRUE(top.contains(text)) << text << " in " << top.join('|').toStdString();
        QAction *types = Action(menu, "Show by Type");
        ASSERT_TRUE(types && types->menu());
        EXPECT_EQ(Texts(types->menu()).size(), 14);
        EXPECT_TRUE(Action(types->menu(), "All Types")->isChecked());
        EXPECT_TRUE(Action(types->menu(), "Highlight")->isEnabled());
        QAction *hide = Action(menu, "Hide All Annotations");
        ASSERT_TRUE(hide && hide->isEnabled());
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(hide).center());
    });
    poll.start(50);
    QTest::mouseClick(option, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return seen && !QApplication::activePopupWidget(); }, 5000));
    poll.stop();
    EXPECT_EQ(shown(), 0);
    // The kinds' commands reach the view from the pane too.
    ASSERT_TRUE(pane->RunCommand(tavro::kCmdShowAllAnnots));
    EXPECT_EQ(shown(), 3);
    ASSERT_TRUE(pane->RunCommand(tavro::kCmdFirstTypeFilter));
    EXPECT_EQ(shown(), 1);
}

// Two pages, a redaction mark on each (objects 7 and 8).
std::string TwoMarkedPages() {
    tavro::test::PdfBuilder b;
    b.addObject("<< /Type /Catalog /Pages 2 0 R >>");
    b.addObject("<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>");
    const std::string page = "/Type /Page /Parent 2 0 R /MediaBox [0 0 600 800] /Resources << /Font << /F1 5 0 R >> >> "
                             "/Contents 6 0 R ";
    b.addObject("<< " + page + "/Annots [7 0 R] >>");
    b.addObject("<< " + page + "/Annots [8 0 R] >>");
    b.addObject("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    b.addStream("", "BT /F1 12 Tf 100 705 Td (the secret plan) Tj ET");
    b.addObject("<< /Type /Annot /Subtype /Redact /Rect [100 700 200 720] /NM (m1) /T (amy) >>");
    b.addObject("<< /Type /Annot /Subtype /Redact /Rect [100 700 200 720] /NM (m2) /T (amy) >>");
    b.setTrailer("Root", "1 0 R");
    return b.build();
}

TEST_F(AnnotCommandsInFrame, AClickOnAMarkInTheBlackmarkTreeSelectsItInTheView) {
    OpenWithDialogs(dir.writeFile("marks.pdf", TwoMarkedPages()));
    auto *pane = dynamic_cast<tavro::CPaneBlackmark *>(frame->pane(tavro::kPaneRedaction));
    ASSERT_NE(pane, nullptr);
    if (!pane->isVisible()) frame->RunPaneCommand(589 + tavro::kPaneRedaction);
    pane->raise();
    ASSERT_TRUE(QTest::qWaitFor([&] { return pane->isVisible(); }, 5000));
    // The mark tree, its pages' groups open.
    ASSERT_TRUE(pane->RunCommand(33153));
    QTreeView *tree = pane->treeView();
    ASSERT_TRUE(QTest::qWaitFor([&] { return tree->isVisible() && tree->model()->rowCount({}) == 2; }, 5000));
    CLayerAnnotation *layer = Layer();
    ASSERT_NE(layer, nullptr);
    ASSERT_TRUE(layer->selection().empty());
    // The second page's mark: the view turns to its page and selects it.
    const QModelIndex second = tree->model()->index(0, 0, tree->model()->index(1, 0, {}));
    ASSERT_TRUE(second.isValid());
    tree->scrollTo(second);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(second).center());
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            frame->view()->viewport()->repaint();
            return layer->selection().size() == 1;
        },
        10000));
    CTavroAnnotation *mark = layer->GetSelectedModel(0);
    EXPECT_EQ(mark->type, kAnnotRedact);
    EXPECT_EQ(mark->annotNumber, 8);
    EXPECT_EQ(book().m_currentPage, 2);
}

// The annotation pane's "Properties" on an annotation's row selects it in
// the view and runs the same dialog there.
TEST_F(AnnotCommandsInFrameCorpus, ThePanesPropertiesOnARowRunsTheDialogForItsAnnotation) {
    REQUIRE_CORPUS();
    OpenWithDialogs(tavro::test::CorpusFolder() + kAnnotated);
    auto *pane = dynamic_cast<tavro::CPaneAnnotation *>(frame->pane(tavro::kPaneAnnotation));
    ASSERT_NE(pane, nullptr);
    if (!pane->isVisible()) frame->RunPaneCommand(589 + tavro::kPaneAnnotation);
    pane->raise();
    QTreeView *tree = pane->tree();
    ASSERT_TRUE(QTest::qWaitFor([&] { return tree->isVisible() && tree->model()->rowCount({}) > 0; }, 5000));
    const QModelIndex first = tree->model()->index(0, 0, tree->model()->index(0, 0, {}));
    ASSERT_TRUE(first.isValid());
    tree->scrollTo(first);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(first).center());
    bool seen = false;
    QString title;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *dialog = dynamic_cast<tavro::CAnnotationInfoDlg *>(QApplication::activeModalWidget());
        if (seen || !dialog) return;
        seen = true;
        title = dialog->windowTitle();
        dialog->reject();
    });
    poll.start(50);
    ASSERT_TRUE(pane->RunCommand(tavro::kCmdAnnotProperties));
    EXPECT_TRUE(QTest::qWaitFor([&] { return seen; }, 5000));
    poll.stop();
    EXPECT_TRUE(title.endsWith(" Property")) << title.toStdString();
    EXPECT_EQ(Layer()->selection().size(), 1);
}

}  // namespace
