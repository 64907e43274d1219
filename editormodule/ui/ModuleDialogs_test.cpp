// The module's dialogs as a user works them: the outline text editor's
// Redo and line ends, the page boxes kept in range and the end page
// checked against the start.
#include "editormodule/ui/ModuleDialogs.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "editormodule/CInputBM.h"
#include "editormodule/CPDFPageChange.h"

namespace tavro {
namespace {

template <typename T>
T *Control(QWidget &dialog, const char *id) {
    return dialog.findChild<T *>(QString::fromLatin1(id));
}

TEST(CInputBMDlgTest, RedoRestoresTheTextAndApplyKeepsCrLf) {
    plat::DialogFields fields = {{kInputBMText, "Intro     1\r\n Part     2"}};
    CInputBMDlg dialog(nullptr, fields);
    dialog.show();
    auto *edit = Control<QPlainTextEdit>(dialog, "3041");
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->document()->blockCount(), 2) << "shown line by line";
    EXPECT_EQ(edit->textCursor().position(), 0);
    // Redo on an unchanged text changes nothing; after typing it restores.
    QTest::mouseClick(Control<QPushButton>(dialog, "3042"), Qt::LeftButton);
    EXPECT_EQ(edit->toPlainText(), "Intro     1\n Part     2");
    QTest::keyClicks(edit, "Typed ");
    EXPECT_EQ(edit->toPlainText(), "Typed Intro     1\n Part     2");
    QTest::mouseClick(Control<QPushButton>(dialog, "3042"), Qt::LeftButton);
    EXPECT_EQ(edit->toPlainText(), "Intro     1\n Part     2");
    // Return goes into the text; Apply hands it back with CR LF.
    edit->moveCursor(QTextCursor::End);
    QTest::keyClick(edit, Qt::Key_Return);
    QTest::keyClicks(edit, "Appendix ..... 4");
    EXPECT_TRUE(dialog.isVisible());
    QTest::mouseClick(Control<QPushButton>(dialog, "1"), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(fields[kInputBMText], "Intro     1\r\n Part     2\r\nAppendix ..... 4");
}

TEST(CPDFPageChangeDlgTest, KeepsThePagesInRangeAndTheEndAfterTheStart) {
    plat::DialogFields fields = {{kPageChangeCount, "5"},
                                 {kPageChangeFirst, "1"},
                                 {kPageChangeLast, "5"},
                                 {"s38", "The end of the page is less than the Start page."}};
    CPDFPageChangeDlg dialog(nullptr, fields);
    dialog.show();
    auto *start = Control<QComboBox>(dialog, "3018");
    auto *end = Control<QComboBox>(dialog, "3019");
    ASSERT_TRUE(start && end);
    EXPECT_EQ(start->count(), 5);
    EXPECT_EQ(end->currentText(), "5");
    const std::pair<const char *, const char *> typed[] = {{"0", "1"}, {"x", "1"}, {"9", "5"}, {"3", "3"}};
    for (auto [keys, kept] : typed) {
        start->lineEdit()->clear();
        QTest::keyClicks(start->lineEdit(), keys);
        EXPECT_EQ(start->currentText(), kept) << keys;
    }
    // End 2 before start 3: the error box, the end takes the start's number.
    end->lineEdit()->clear();
    QTest::keyClicks(end->lineEdit(), "2");
    QString shown;
    QTimer::singleShot(0, [&] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            shown = box->text();
            box->accept();
        }
    });
    QTest::mouseClick(Control<QPushButton>(dialog, "4001"), Qt::LeftButton);
    EXPECT_EQ(shown, "The end of the page is less than the Start page.");
    EXPECT_EQ(end->currentText(), "3");
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    QTest::mouseClick(Control<QPushButton>(dialog, "4001"), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(fields[kPageChangeFirst], "3");
    EXPECT_EQ(fields[kPageChangeLast], "3");
    EXPECT_EQ(fields[kPageChangeSeparate], "0");
}

}  // namespace
}  // namespace tavro
