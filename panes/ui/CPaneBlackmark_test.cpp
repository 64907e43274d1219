// The redaction marks pane on real widgets: starting a search shows the
// result list, the mark tree lists marks by page with rows as tall as
// their labels, the check boxes clear the results and set Sort Text, and
// the options dialog, closed either way, clears the results; the dialog's
// boxes toggle only where they may.
#include "panes/ui/CPaneBlackmark.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>
#include <algorithm>

#include "book/CPDFBookView.h"
#include "panes/ui/AnnotTreeModel.h"
#include "panes/ui/CRedactionOptionsDlg.h"
#include "panes/ui/OwnerDrawnLists.h"
#include "support/book/AnnotModelBook.h"
#include "support/ui/TestUi.h"
#include "support/ui/TestWindow.h"

namespace {

using namespace tavro;

std::string Mark(const std::string &extra = "") {
    return "<< /Type /Annot /Subtype /Redact /Rect [100 700 200 720] /T (amy) " + extra + " >>";
}
std::string Text(const std::string &words) { return "BT /F1 12 Tf 20 750 Td (" + words + ") Tj ET"; }

class BlackmarkPaneWidget : public test::AnnotModelBookTest {
protected:
    void Make(const std::string &bytes) {
        ASSERT_TRUE(OpenBytes(bytes));
        book->CreateUndoStack();
        pane = std::make_unique<CPaneBlackmark>(nullptr);
        pane->resize(320, 560);
        pane->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(pane.get()));
        pane->SetBook(book.get());
        QCoreApplication::processEvents();
    }
    void ReleaseBooks() override {
        if (book && book->m_bookView) book->m_bookView->Attach(nullptr);
        pane.reset();
        book.reset();
    }
    // What the pane posts to the view's window.
    void RecordViewEvents() {
        window.setDocEventHandler([this](uint32_t code, intptr_t lParam) {
            events.push_back({code, lParam});
            return intptr_t(1);
        });
        book->m_bookView->Attach(&window);
    }
    // Text on the pages with a font, and marks on pages 3 and 1.
    static std::string Pages() {
        test::PdfBuilder b;
        b.addObject("<< /Type /Catalog /Pages 2 0 R >>");
        b.addObject("<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count 3 >>");
        const std::string common = "/Type /Page /Parent 2 0 R /MediaBox [0 0 600 800] "
                                   "/Resources << /Font << /F1 6 0 R >> >> ";
        b.addObject("<< " + common + "/Contents 7 0 R /Annots [9 0 R] >>");
        b.addObject("<< " + common + "/Contents 8 0 R >>");
        b.addObject("<< " + common + "/Contents 8 0 R /Annots [10 0 R] >>");
        b.addObject("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
        b.addStream("", Text("the secret plan"));
        b.addStream("", Text("another secret"));
        b.addObject(Mark("/NM (one) /Contents (first\\nsecond)"));
        b.addObject(Mark("/NM (three)"));
        b.setTrailer("Root", "1 0 R");
        return b.build();
    }
    void Search(const QString &text) {
        pane->query()->setText(text);
        QTest::keyClick(pane->query(), Qt::Key_Return);
        ui.timers.advance(std::chrono::seconds(1));
    }
    // On the box itself: a check box takes clicks on its box and text only.
    static void Click(QCheckBox *box) { QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2)); }
    QModelIndex TopItem(int row) { return pane->treeView()->model()->index(row, 0, {}); }

    plat::test::TestUi ui;
    plat::test::TestWindow window;
    std::vector<std::pair<uint32_t, intptr_t>> events;
    std::unique_ptr<CPaneBlackmark> pane;
};

TEST_F(BlackmarkPaneWidget, TheMarkTreeListsMarksByPageAndASearchShowsTheList) {
    Make(Pages());
    ASSERT_TRUE(pane->RunCommand(33153));
    EXPECT_TRUE(pane->treeView()->isVisible());
    EXPECT_FALSE(pane->list()->isVisible());
    QAbstractItemModel *marks = pane->treeView()->model();
    ASSERT_EQ(marks->rowCount({}), 2);
    EXPECT_EQ(marks->data(TopItem(0)).toString(), "PAGE 1");
    EXPECT_EQ(marks->data(TopItem(1)).toString(), "PAGE 3");
    EXPECT_TRUE(pane->treeView()->isExpanded(TopItem(0)));
    // The mark whose label has three lines is three rows high.
    const QModelIndex tall = marks->index(0, 0, TopItem(0)), single = marks->index(0, 0, TopItem(1));
    const int tallHeight = pane->treeView()->visualRect(tall).height();
    const int singleHeight = pane->treeView()->visualRect(single).height();
    EXPECT_GT(tallHeight, 2 * singleHeight) << tallHeight << " against " << singleHeight;
    bool enabled = false, checked = false;
    ASSERT_TRUE(pane->commandState(33153, &enabled, &checked));
    EXPECT_TRUE(checked);
    // A click on a mark selects it in the view: event 11, kind 0x60, its
    // place in the manager.
    RecordViewEvents();
    QTest::mouseClick(pane->treeView()->viewport(), Qt::LeftButton, {}, pane->treeView()->visualRect(single).center());
    window.drain();
    const auto selects = std::count(events.begin(), events.end(), std::pair<uint32_t, intptr_t>{11, 0x600001});
    EXPECT_EQ(selects, 1);

    Search("secret");
    EXPECT_EQ(pane->viewMode(), 0);
    EXPECT_TRUE(pane->list()->isVisible());
    EXPECT_FALSE(pane->treeView()->isVisible());
    EXPECT_EQ(pane->statusLabel()->text(), "Completed - found on 3 pages");
    EXPECT_EQ(pane->list()->model()->rowCount(), 6);
    // Marking them all adds three marks to the tree, told by event 52.
    ASSERT_TRUE(pane->RunCommand(33161));
    pane->sendEvent(52, 0x10FFFF);
    EXPECT_EQ(pane->markTree().ModelCount(), 5u);
}

TEST_F(BlackmarkPaneWidget, TheBoxesClearTheResultsAndSortTextFollowsRegularExpressions) {
    Make(Pages());
    EXPECT_EQ(pane->startButton()->text(), "Start");
    EXPECT_EQ(pane->stopButton()->text(), "Stop");
    EXPECT_FALSE(pane->patternList()->isVisible());
    Search("secret");
    ASSERT_EQ(pane->list()->model()->rowCount(), 6);
    Click(pane->regexBox());
    EXPECT_EQ(pane->list()->model()->rowCount(), 0);
    pane->sortBox()->setChecked(false);
    Click(pane->sortBox());
    EXPECT_TRUE(pane->sortBox()->isChecked());
    Click(pane->sortBox());
    EXPECT_FALSE(pane->sortBox()->isChecked());
    EXPECT_TRUE(pane->regexBox()->isChecked());
    EXPECT_FALSE(pane->core().sortText());
    // Without regular expressions Sort Text is checked again.
    Click(pane->regexBox());
    EXPECT_TRUE(pane->sortBox()->isChecked());
    EXPECT_TRUE(pane->core().sortText());
    // Pattern mode shows the list of patterns and its description.
    Click(pane->patternBox());
    EXPECT_TRUE(pane->patternList()->isVisible());
    EXPECT_FALSE(pane->query()->isVisible());
    EXPECT_TRUE(pane->description()->text().startsWith("This pattern retrieve e-mail address."));
}

TEST_F(BlackmarkPaneWidget, TheOptionsDialogClearsTheResultsWhicheverWayItCloses) {
    Make(Pages());
    for (bool apply : {false, true}) {
        Search("secret");
        ASSERT_GT(pane->list()->model()->rowCount(), 0);
        bool sawDialog = false;
        QTimer::singleShot(0, [&] {
            auto *dialog = dynamic_cast<CRedactionOptionsDlg *>(QApplication::activeModalWidget());
            if (!dialog) return;
            sawDialog = true;
            ui.timers.advance(std::chrono::seconds(1));
            EXPECT_EQ(dialog->statusLabel()->text(), "Completed - found on 3 pages");
            EXPECT_TRUE(dialog->applyButton()->isEnabled());
            // The Images row is greyed: a click on its box changes nothing;
            // the Markup row's box toggles.
            QTreeWidgetItem *markup = dialog->rowItem(kOptMarkup);
            ASSERT_NE(markup, nullptr);
            const QRect box = dialog->tree()->visualItemRect(markup);
            QTest::mouseClick(dialog->tree()->viewport(), Qt::LeftButton, {},
                              box.topLeft() + QPoint(6, box.height() / 2));
            EXPECT_TRUE(dialog->core().rowChecked(kOptMarkup));
            QTreeWidgetItem *images = dialog->rowItem(kOptImages);
            const QRect imageBox = dialog->tree()->visualItemRect(images);
            QTest::mouseClick(dialog->tree()->viewport(), Qt::LeftButton, {},
                              imageBox.topLeft() + QPoint(6, imageBox.height() / 2));
            EXPECT_EQ(dialog->core().row(kOptImages).state, kOptGreyed);
            if (apply) {
                ui.prompt.answerMessageBox(plat::Answer::Yes);
                QTest::mouseClick(dialog->applyButton(), Qt::LeftButton);
            } else {
                dialog->reject();
            }
        });
        ASSERT_TRUE(pane->RunCommand(264));
        EXPECT_TRUE(sawDialog);
        EXPECT_EQ(pane->list()->model()->rowCount(), 0);
        EXPECT_EQ(pane->statusLabel()->text(), " ");
    }
    // Applied: the marks are burnt in and the tree, told, is empty.
    pane->sendEvent(52, 0x20FFFF);
    EXPECT_EQ(pane->markTree().ModelCount(), 0u);
    EXPECT_TRUE(book->m_compactNextSave);
}

// A user's double click: a click, then the second press as a double click.
void DoubleClick(QWidget *widget, QPoint at) {
    QTest::mouseClick(widget, Qt::LeftButton, {}, at);
    QTest::mouseDClick(widget, Qt::LeftButton, {}, at);
    QTest::mouseRelease(widget, Qt::LeftButton, {}, at);
}

// The options dialog on its own: Stop Find ends the scan and gives the
// buttons back, Find Hidden Data scans again from the start, and a double
// click on a page row shows that page.
TEST_F(BlackmarkPaneWidget, StopFindEndsTheScanAndAPageRowsDoubleClickShowsItsPage) {
    Make(Pages());
    CRedactionOptionsDlg dialog(book.get(), pane.get());
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    // Scanning as it opens: Stop shown, Find and Apply not.
    EXPECT_TRUE(dialog.stopButton()->isVisible());
    EXPECT_FALSE(dialog.findButton()->isVisible());
    EXPECT_FALSE(dialog.applyButton()->isEnabled());
    EXPECT_FALSE(dialog.stopButton()->icon().isNull());
    QTest::mouseClick(dialog.stopButton(), Qt::LeftButton);
    EXPECT_EQ(dialog.statusLabel()->text(), "Stoped - found on 0 pages");
    EXPECT_FALSE(dialog.stopButton()->isVisible());
    EXPECT_TRUE(dialog.findButton()->isVisible());
    EXPECT_FALSE(dialog.findButton()->icon().isNull());
    EXPECT_TRUE(dialog.applyButton()->isEnabled());
    // Stopped means stopped: the clock going on scans nothing.
    ui.timers.advance(std::chrono::seconds(1));
    EXPECT_EQ(dialog.statusLabel()->text(), "Stoped - found on 0 pages");

    QTest::mouseClick(dialog.findButton(), Qt::LeftButton);
    EXPECT_TRUE(dialog.stopButton()->isVisible());
    ui.timers.advance(std::chrono::seconds(1));
    EXPECT_EQ(dialog.statusLabel()->text(), "Completed - found on 3 pages");
    // The marks row lists pages 1 and 3; a double click on "Page 3" shows it.
    QTreeWidgetItem *marks = dialog.rowItem(kOptMarkup);
    ASSERT_NE(marks, nullptr);
    QTreeWidgetItem *third = nullptr;
    for (int i = 0; i < marks->childCount(); ++i)
        if (marks->child(i)->text(0) == "Page 3") third = marks->child(i);
    ASSERT_NE(third, nullptr);
    ASSERT_EQ(book->m_currentPage, 1);
    dialog.tree()->scrollToItem(third);
    const QPoint at = dialog.tree()->visualItemRect(third).center();
    DoubleClick(dialog.tree()->viewport(), at);
    EXPECT_EQ(book->m_currentPage, 3);
    // A double click on a row with a box shows no page.
    const QPoint row = dialog.tree()->visualItemRect(marks).center();
    DoubleClick(dialog.tree()->viewport(), row);
    EXPECT_EQ(book->m_currentPage, 3);
    dialog.reject();
}

}  // namespace
