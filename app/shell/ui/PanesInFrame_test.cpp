// The side panes in the whole program's main window: the outline pane
// lists a real document's outline as mutool reads it and follows a click
// to the item's page; the page pane's marked page follows Page Down in the
// view and a click on a thumbnail turns the view; Esc changes no pane; a theme command recolours a
// hidden pane; closing the document unbinds the panes, and events relayed
// later reach nothing.
#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QDockWidget>
#include <QStandardItemModel>
#include <QTest>

#include "book/CMyPDF.h"
#include "book/CPDFBook.h"
#include "book/DocEvents.h"
#include "book/UndoStack.h"
#include "core/PDFValue.h"
#include "core/XRefTable.h"
#include "document/DocCatalog.h"
#include "document/EngineDocument.h"
#include "panes/ui/CPaneAttachment.h"
#include "panes/ui/CPaneBookmark.h"
#include "panes/ui/CPaneContents.h"
#include "panes/ui/CPanePage.h"
#include "panes/ui/CThumbnailListCtrl.h"
#include "panes/ui/OutlineTreeView.h"
#include "shell/CommandLine.h"
#include "shell/EditorBook.h"
#include "shell/ShellFolders.h"
#include "shell/ui/BookView.h"
#include "shell/ui/CMainFrame.h"
#include "shell/ui/CTavroEditorApp.h"
#include "shell/ui/FrameLooks.h"
#include "support/Corpus.h"
#include "support/Fixtures.h"
#include "support/NumberedPages.h"
#include "support/Require.h"
#include "support/TempDir.h"
#include "support/panes/AttachmentDocuments.h"
#include "support/panes/OutlineDocuments.h"
#include "support/shell/ui/WholeProgramTest.h"
#include "support/ui/TestUi.h"
#include "ui/qt/QtTimers.h"
#include "view/tags/CLayerBookmark.h"
#include "writer/update/EmbeddedFileStore.h"

namespace {

using tavro::CPaneContents;

class PanesInFrame : public tavro::test::WholeProgramTest {
protected:
    // Opens the document and waits for its first painting, which binds the panes.
    void Open(const std::string &path) {
        WholeProgramTest::Open(path);
        contents = dynamic_cast<CPaneContents *>(frame->pane(tavro::kPaneContents));
        ASSERT_NE(contents, nullptr);
        ASSERT_TRUE(Settle([&] { return contents->book() != nullptr; }));
    }
    // Every item, each branch opened: a tab a level, then the title.
    std::string AllTitles() {
        std::string out;
        std::function<void(QStandardItem *, int)> walk = [&](QStandardItem *item, int depth) {
            for (int i = 0; i < item->rowCount(); ++i) {
                QStandardItem *child = item->child(i);
                contents->ExpandItemEntries(child);
                out += std::string(size_t(depth), '\t') + child->text().toStdString() + "\n";
                walk(child, depth + 1);
            }
        };
        walk(contents->tree()->items()->invisibleRootItem(), 0);
        return out;
    }

    plat::test::TestUi ui;
    plat::QtTimers timers;
    plat::ScopedServices services{plat::Services{&timers, &ui.clipboard, &ui.prompt, &ui.launcher, &ui.modules,
                                                 &ui.printers, &ui.http, &ui.profile}};
    tavro::test::EditingServiceScope editing;
    CPaneContents *contents = nullptr;
};

// mutool's outline: a tab a level, then the title.
std::string MutoolTitles(const std::string &path) {
    std::string out, titles;
    if (tavro::test::RunTool("mutool show '" + path + "' outline", &out) != 0) return "mutool failed";
    for (size_t at = 0; at < out.size();) {
        const size_t end = std::min(out.find('\n', at), out.size());
        const std::string line = out.substr(at, end - at);
        const size_t quote = line.find('"'), close = line.rfind('"');
        if (quote != std::string::npos && close > quote)
            titles += std::string(quote - 2, '\t') + line.substr(quote + 1, close - quote - 1) + "\n";
        at = end + 1;
    }
    return titles;
}

class PanesInFrameCorpusReference : public PanesInFrame {};

TEST_F(PanesInFrameCorpusReference, TheOutlineAsMutoolReadsItAndAClickGoesToItsPage) {
    REQUIRE_CORPUS();
    REQUIRE_TOOL("mutool");
    const std::string folder = tavro::test::CorpusFolder() + "/py-pdf-sample-files/";
    const std::string geotopo = folder + "009-pdflatex-geotopo_GeoTopo-komprimiert.pdf";
    Open(geotopo);
    // Closed branches show their placeholder until opened, and open once.
    QStandardItem *first = contents->tree()->items()->item(0);
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(first->rowCount(), 1);
    EXPECT_EQ(first->child(0)->text(), "...");
    contents->tree()->expand(first->index());
    const int kids = first->rowCount();
    EXPECT_GT(kids, 1);
    contents->tree()->collapse(first->index());
    contents->tree()->expand(first->index());
    EXPECT_EQ(first->rowCount(), kids);
    EXPECT_EQ(AllTitles(), MutoolTitles(geotopo));
    app->ExitInstance();
    app.reset();

    const std::string outline = folder + "006-pdflatex-outline_pdflatex-outline.pdf";
    Open(outline);
    EXPECT_EQ(AllTitles(), MutoolTitles(outline));
    // "Bar", the fifth item, is on page 3.
    frame->RunPaneCommand(589 + tavro::kPaneContents);
    if (!contents->isVisible()) frame->RunPaneCommand(589 + tavro::kPaneContents);
    contents->raise();
    QStandardItem *bar = contents->tree()->items()->item(4);
    ASSERT_EQ(bar->text(), "Bar");
    const QPoint at = contents->tree()->labelRect(bar).center();
    QTest::mouseClick(contents->tree()->viewport(), Qt::LeftButton, {}, at);
    EXPECT_TRUE(QTest::qWaitFor([&] { return book().m_currentPage == 3; }, 5000)) << book().m_currentPage;
}

TEST_F(PanesInFrame, ThePagePaneFollowsTheViewAndTurnsIt) {
    Open(dir.writeFile("pages.pdf", tavro::test::NumberedPages(20)));
    auto *pages = dynamic_cast<tavro::CPanePage *>(frame->pane(tavro::kPanePage));
    ASSERT_NE(pages, nullptr);
    if (!pages->isVisible()) frame->RunPaneCommand(589 + tavro::kPanePage);
    pages->raise();
    ASSERT_TRUE(QTest::qWaitFor([&] { return pages->list()->isVisible(); }, 5000));
    const tavro::ThumbnailListCore &list = pages->list()->core();
    EXPECT_EQ(list.selection().marked(), 1);
    frame->view()->setFocus();
    for (int i = 0; i < 3; ++i) QTest::keyClick(frame->view(), Qt::Key_PageDown);
    ASSERT_TRUE(QTest::qWaitFor([&] { return book().m_currentPage > 1; }, 5000));
    EXPECT_EQ(list.selection().marked(), book().m_currentPage);
    EXPECT_EQ(list.selection().pages(), std::vector<int>{book().m_currentPage});
    // A click on page 9's thumbnail shows page 9.
    const plat::ui::Rect frame9 = list.FrameRect(9);
    const plat::ui::Point scroll = pages->list()->scrollPosition();
    QTest::mouseClick(pages->list()->viewport(), Qt::LeftButton, {},
                      QPoint((frame9.left + frame9.right) / 2 - scroll.x, (frame9.top + frame9.bottom) / 2 - scroll.y));
    EXPECT_TRUE(QTest::qWaitFor([&] { return book().m_currentPage == 9; }, 5000)) << book().m_currentPage;
    EXPECT_EQ(list.selection().marked(), 9);
}

// The attachment pane asks the annotation layer to delete an annotation's
// row (it removes nothing itself): the annotation goes, its row with it,
// and one undo brings both back.
TEST_F(PanesInFrame, DeletingAnAnnotationsAttachmentRowDeletesTheAnnotationInOneStep) {
    Open(dir.writeFile("annotated.pdf", tavro::test::AnnotatedAttachmentDocument()));
    auto *pane = dynamic_cast<tavro::CPaneAttachment *>(frame->pane(tavro::kPaneAttachment));
    ASSERT_NE(pane, nullptr);
    tavro::AttachmentPaneCore &core = pane->core();
    // The pane lists again by itself as the annotations change.
    auto rows = [&] { return core.rows().size(); };
    ASSERT_TRUE(QTest::qWaitFor([&] { return rows() == 1; }, 5000));
    ASSERT_TRUE(core.rows()[0].item->fromAnnotation);
    ui.prompt.answerMessageBox(plat::Answer::Yes);
    EXPECT_TRUE(core.DeleteRows({0}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return rows() == 0; }, 5000)) << "the annotation and its row are gone";
    const std::string saved = dir.file("deleted.pdf");
    ASSERT_TRUE(app->document()->book().SaveCopyAs(saved));
    CPDFBook reread(kEditorBookName);
    ASSERT_EQ(reread.OpenFile(saved), 1);
    {
        // The saved page has no annotations left.
        EngineDocument *doc = reread.m_renderer->m_doc.get();
        const ObjRef *ref = doc->getCatalog()->getPageRef(1);
        ASSERT_NE(ref, nullptr);
        tavro::ScopedValue page, annots;
        doc->getXRef()->fetch(ref->num, ref->gen, &page);
        ASSERT_TRUE(page->isDict());
        page->dictGetResolved("Annots", &annots);
        EXPECT_TRUE(annots->isNull() || (annots->isArray() && annots->arrayGetLength() == 0));
    }
    ASSERT_GT(book().m_undoStack->Undo(), 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return rows() == 1; }, 5000));
}

TEST_F(PanesInFrame, EscapeThemesAndClosingTheDocument) {
    Open(dir.writeFile("outline.pdf", tavro::test::ThreeLevelOutlineDocument()));
    EXPECT_EQ(contents->dumpRows(), "One {closed}\nTwo\nThree\n");
    // The pane keeps its place and the placeholder's name.
    EXPECT_EQ(contents->objectName(), "pane370");
    EXPECT_EQ(frame->paneDock(tavro::kPaneContents), contents);

    // Esc leaves every pane as it is, and shown.
    for (int index = 0; index < tavro::kPaneIndexCount; ++index) {
        auto *own = dynamic_cast<tavro::CPaneBase *>(frame->pane(index));
        if (!own) continue;
        own->show();
        own->raise();
        QWidget *control = own->widget()->findChild<QAbstractScrollArea *>();
        ASSERT_NE(control, nullptr) << index;
        control->setFocus();
        const std::string rows = own->dumpRows();
        QTest::keyClick(control, Qt::Key_Escape);
        QTest::keyClick(own, Qt::Key_Escape);
        EXPECT_TRUE(own->isVisible()) << index;
        EXPECT_EQ(own->dumpRows(), rows) << index;
    }

    // A theme command recolours every pane, hidden ones and placeholders too.
    if (contents->isVisible()) frame->RunPaneCommand(589 + tavro::kPaneContents);
    ASSERT_FALSE(contents->isVisible());
    const QColor before = contents->widget()->palette().color(QPalette::Window);
    frame->dispatchCommand(32907);
    const QColor want(tavro::LookOf(tavro::LookIndexOfCommand(32907))->window);
    EXPECT_NE(want, before);
    for (int index = 0; index < tavro::kPaneIndexCount; ++index) {
        QDockWidget *dock = frame->paneDock(index);
        EXPECT_EQ(dock->widget()->palette().color(QPalette::Window), want) << dock->objectName().toStdString();
        EXPECT_EQ(dock->widget()->grab().toImage().pixelColor(0, 0), want) << dock->objectName().toStdString();
    }

    // Closing the document unbinds the panes; a relayed event then does nothing.
    frame->dispatchCommand(57602);
    ASSERT_TRUE(QTest::qWaitFor([&] { return contents->book() == nullptr; }, 5000));
    EXPECT_EQ(contents->dumpRows(), "");
    for (int index = 0; index < tavro::kPaneIndexCount; ++index) {
        tavro::FramePane *p = frame->pane(index);
        if (auto *own = dynamic_cast<tavro::CPaneBase *>(p)) {
            EXPECT_EQ(own->book(), nullptr) << index;
        }
        for (uint32_t code : {uint32_t(tavro::kDocEventUndoBegin), uint32_t(DOC_EVENT_LAYERS_CHANGED),
                              uint32_t(DOC_EVENT_BOOKMARK_CHANGED), 6u})
            p->sendEvent(code, code == uint32_t(DOC_EVENT_BOOKMARK_CHANGED)
                                   ? tavro::TagNotice(tavro::kTagListChanged, tavro::kNoTagIndex)
                                   : reinterpret_cast<intptr_t>(dynamic_cast<QDockWidget *>(p)));
        EXPECT_EQ(p->dumpRows(), "") << index;
    }
}

}  // namespace
