// Pop-up notes in the whole program's main window: a double-click opens
// the note's window over the page, Korean composed into it becomes the
// annotation's Contents in one undo step, and the note stays drawn from its
// picture; a note closed unchanged records nothing; the Annotation pane's
// reply editor writes a reply; the pane lists every annotation of a real
// document and of mutool's page in all four modes as tavro-annot prints it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPlainTextEdit>
#include <QTest>
#include <QTreeView>
#include <regex>
#include <string>

#include "annotations/edit/PageAnnotEditor.h"
#include "annotations/load/AnnotDates.h"
#include "book/UndoStack.h"
#include "panes/ui/AnnotTreeModel.h"
#include "panes/ui/CPaneAnnotation.h"
#include "shell/FramePanes.h"
#include "shell/ui/CPopupNoteDlg.h"
#include "shell/ui/ScreenshotInput.h"
#include "support/Corpus.h"
#include "support/Fixtures.h"
#include "support/Require.h"
#include "support/book/AnnotModelBook.h"
#include "support/ui/qt/AnnotFrameTest.h"
#include "talk/Talk.h"
#include "view/creators/CreatorServices.h"

namespace {

using tavro::ScreenshotStep;

constexpr int kCmdAnnotationPane = 590;

// A note of amy's; the second one's pop-up is open in the file.
std::string NoteFile(bool open) {
    return tavro::test::AnnotPages(
        {{"<< /Type /Annot /Subtype /Text /Rect [100 700 120 720] /NM (n1) /T (amy) /Contents (hello) "
          "/C [1 1 0.6] /Popup 5 0 R >>",
          std::string("<< /Type /Annot /Subtype /Popup /Rect [120 500 320 700] /Parent 4 0 R /Open ") +
              (open ? "true" : "false") + " >>"}});
}

class PopupNoteInFrame : public tavro::test::AnnotFrameTest {
protected:
    void Step(ScreenshotStep::Kind kind, double x, double y, const std::string &text = "") {
        ScreenshotStep step;
        step.kind = kind;
        step.point = {1, x, y};
        step.text = text;
        std::string error;
        ASSERT_TRUE(tavro::RunScreenshotInput(view, step, &error)) << error;
        QApplication::processEvents();
    }
    CPopupNoteDlg *Note() const {
        for (CPopupNoteDlg *d : view->viewport()->findChildren<CPopupNoteDlg *>())
            if (d->isVisible()) return d;
        return nullptr;
    }
    CTavroAnnotation *Model() { return tavro::BookAnnotManager(book)->GetAnnotation(0); }
    std::u16string PdfContents(int number) {
        PageAnnotEditor *editor = tavro::BookAnnotEditor(book);
        tavro::AnnotPageSelection page(*editor, 1);
        return DecodeTextString(editor->GetStringValue(editor->FindAnnotByObjNum(number), "Contents").get());
    }
    // The pane command until the pane shows, its tab in front and its book bound.
    tavro::CPaneAnnotation *ShowPane() {
        auto *pane = dynamic_cast<tavro::CPaneAnnotation *>(frame->pane(tavro::kPaneAnnotation));
        EXPECT_NE(pane, nullptr);
        if (!pane) return nullptr;
        frame->RunPaneCommand(kCmdAnnotationPane);
        if (!pane->isVisible()) frame->RunPaneCommand(kCmdAnnotationPane);
        pane->raise();
        EXPECT_TRUE(QTest::qWaitFor([&] { return pane->isVisible() && pane->core().book(); }, 5000));
        return pane;
    }
};

TEST_F(PopupNoteInFrame, KoreanComposedInTheOpenedNoteIsItsContentsInOneStep) {
    Start(dir.writeFile("note.pdf", NoteFile(false)));
    ASSERT_EQ(Note(), nullptr);
    const int steps = book->m_undoStack->GetCount();
    Step(ScreenshotStep::Kind::DoubleClick, 110, 710);
    CPopupNoteDlg *note = Note();
    ASSERT_NE(note, nullptr) << "the double-click opens the note's window";
    EXPECT_EQ(note->parentWidget(), view->viewport());
    EXPECT_EQ(Model()->popupOpen, -1);
    EXPECT_EQ(note->GetNoteText(), u"hello");
    Step(ScreenshotStep::Kind::Ime, 0, 0, " 한글");
    EXPECT_EQ(note->GetNoteText(), u"hello 한글");
    // A click on the page ends the edit: the text is the annotation's.
    Step(ScreenshotStep::Kind::Click, 400, 300);
    EXPECT_EQ(Note(), nullptr);
    EXPECT_EQ(Model()->contents, u"hello 한글");
    EXPECT_EQ(PdfContents(4), u"hello 한글");
    EXPECT_EQ(Model()->popupOpen, 1);
    EXPECT_NE(Model()->popupBitmap, nullptr) << "the open note is drawn from its picture";
    EXPECT_EQ(book->m_undoStack->GetCount(), steps + 1);
    ASSERT_GT(book->m_undoStack->Undo(), 0);
    EXPECT_EQ(Model()->contents, u"hello");
    EXPECT_EQ(PdfContents(4), u"hello");
    EXPECT_EQ(Model()->popupOpen, 0) << "the note closed as it was";
}

TEST_F(PopupNoteInFrame, AnOpenNoteClosedUnchangedRecordsNothing) {
    Start(dir.writeFile("open.pdf", NoteFile(true)));
    ASSERT_EQ(Model()->popupOpen, 1);
    const int steps = book->m_undoStack->GetCount();
    Step(ScreenshotStep::Kind::DoubleClick, 110, 710);
    ASSERT_NE(Note(), nullptr);
    EXPECT_EQ(Note()->size(), QSize(200, 200)) << "the pop-up's stored size";
    Step(ScreenshotStep::Kind::Click, 400, 300);
    EXPECT_EQ(Note(), nullptr);
    EXPECT_EQ(book->m_undoStack->GetCount(), steps);
    EXPECT_EQ(Model()->contents, u"hello");
}

TEST_F(PopupNoteInFrame, TheReplyEditorWritesTheReplyAndClosedUnchangedRecordsNothing) {
    Start(dir.writeFile("reply.pdf", NoteFile(false)));
    tavro::CPaneAnnotation *pane = ShowPane();
    ASSERT_NE(pane, nullptr);
    tavro::AnnotTreeItem *item = pane->core().tree().ItemOfModel(Model());
    ASSERT_NE(item, nullptr);
    pane->selectItem(item);
    ASSERT_TRUE(pane->RunCommand(tavro::kCmdAnnotAddReply));
    // The new reply's editor opens from the posted Open Reply.
    ASSERT_TRUE(QTest::qWaitFor([&] { return pane->replyEditor() != nullptr; }, 5000));
    auto *editor = dynamic_cast<CPopupNoteDlg *>(pane->replyEditor()->widget());
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->isWindow());
    EXPECT_TRUE(editor->isVisible());
    EXPECT_NEAR(editor->windowOpacity(), 220 / 255.0, 0.01);
    CTalk *reply = pane->selectedItem()->talk;
    ASSERT_NE(reply, nullptr);
    const int steps = book->m_undoStack->GetCount();
    editor->edit()->setPlainText(QStringLiteral("an answer"));
    ASSERT_TRUE(pane->RunCommand(tavro::kCmdAnnotCloseReply));
    EXPECT_EQ(pane->replyEditor(), nullptr);
    EXPECT_EQ(reply->GetContent(), u"an answer");
    EXPECT_EQ(PdfContents(reply->number), u"an answer");
    EXPECT_EQ(Model()->contents, u"hello") << "the note's own text stays";
    EXPECT_EQ(book->m_undoStack->GetCount(), steps + 1);
    // Opened and closed again without a change: nothing recorded.
    ASSERT_TRUE(pane->RunCommand(tavro::kCmdAnnotOpenReply));
    ASSERT_NE(pane->replyEditor(), nullptr);
    ASSERT_TRUE(pane->RunCommand(tavro::kCmdAnnotCloseReply));
    EXPECT_EQ(book->m_undoStack->GetCount(), steps + 1);
}

// The pane's rows against the tool's, dates aside (each run stamps the
// annotations without one with its own time).
std::string WithoutDates(const std::string &rows) {
    static const std::regex date(R"(\[\d{4}-\d\d-\d\d \d\d:\d\d\]|\d{4}-\d\d-\d\d)");
    return std::regex_replace(std::regex_replace(rows, date, "[date]"), std::regex(R"( \{selected\})"), "");
}

class PaneListing : public PopupNoteInFrame {
protected:
    void ExpectListedAsTheToolPrints(const std::string &file) {
        std::string list;
        ASSERT_EQ(tavro::test::RunTool(tavro::test::CommandLine({TAVRO_ANNOT_PATH, "--list", file}), &list), 0);
        int listed = 0;
        for (size_t at = 0; (at = list.find('\n', at)) != std::string::npos; ++at) ++listed;
        for (size_t at = 0; (at = list.find("\tPopup\t", at)) != std::string::npos; ++at) --listed;
        Start(file);
        tavro::CPaneAnnotation *pane = ShowPane();
        ASSERT_NE(pane, nullptr);
        const char *const modes[] = {"page", "date", "author", "type"};
        for (int mode = 0; mode < 4; ++mode) {
            SCOPED_TRACE(modes[mode]);
            ASSERT_TRUE(pane->RunCommand(tavro::kCmdAnnotSortFirst + mode));
            const std::string rows = pane->dumpRows();
            std::string tool;
            ASSERT_EQ(tavro::test::RunTool(
                          tavro::test::CommandLine({TAVRO_ANNOT_PATH, file, "--pane-tree", modes[mode]}), &tool),
                      0);
            EXPECT_EQ(WithoutDates(rows), WithoutDates(tool));
            int items = 0;
            for (size_t at = 0; (at = rows.find("\n\t", at)) != std::string::npos; ++at) ++items;
            EXPECT_EQ(items, listed) << "every annotation under a group\n" << rows << list;
        }
    }
};

using PopupNoteInFrameCorpus = PaneListing;
using PopupNoteInFrameReference = PaneListing;

TEST_F(PopupNoteInFrameCorpus, TheRealDocumentIsListedInEveryMode) {
    REQUIRE_CORPUS();
    std::string bytes;
    ASSERT_TRUE(tavro::test::ReadFileBytes(
        tavro::test::CorpusFolder() + "/py-pdf-sample-files/024-annotations_annotated_pdf.pdf", &bytes));
    ExpectListedAsTheToolPrints(dir.writeFile("annotated.pdf", bytes));
}

TEST_F(PopupNoteInFrameReference, MutoolsPageIsListedInEveryMode) {
    REQUIRE_TOOL("mutool");
    const std::string made = dir.file("kinds.pdf");
    std::string log;
    ASSERT_EQ(tavro::test::RunTool(tavro::test::CommandLine(
                                       {"mutool", "run", tavro::test::SourcePath("tools/annot-fixtures.js"), made}) +
                                       " 2>&1",
                                   &log),
              0)
        << log;
    ExpectListedAsTheToolPrints(made);
}

}  // namespace
