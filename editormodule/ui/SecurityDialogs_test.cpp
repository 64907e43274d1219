// Set Password and the password prompt as a user works them: the boxes
// enable their edits and restrictions, Apply refuses a short password and
// focuses it, and what was chosen goes back in the fields.
#include "editormodule/ui/SecurityDialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "editormodule/SecurityEntries.h"
#include "editormodule/SecurityStringIds.h"

namespace tavro {
namespace {

template <typename T>
T *Control(QWidget &dialog, const char *id) {
    return dialog.findChild<T *>(QString::fromLatin1(id));
}

plat::DialogFields Initial() {
    plat::DialogFields fields = {{kEncryptLevel, "0"},    {kEncryptNewId, "1"},  {kEncryptRead, "0"},
                                 {kEncryptEdit, "0"},     {kEncryptNoCopy, "1"}, {kEncryptNoPrint, "1"},
                                 {kEncryptNoAnnots, "1"}, {"s24", "Too short."}, {"s30263", "256-bit AES"}};
    return fields;
}

TEST(CEncryptDlgTest, BoxesEnableTheirEditsAndApplyChecksThePassword) {
    plat::DialogFields fields = Initial();
    CEncryptDlg dialog(nullptr, fields);
    dialog.show();
    auto *read = Control<QCheckBox>(dialog, "3048");
    auto *edit = Control<QCheckBox>(dialog, "3049");
    auto *password = Control<QLineEdit>(dialog, "3028");
    auto *confirm = Control<QLineEdit>(dialog, "3053");
    auto *noCopy = Control<QCheckBox>(dialog, "3050");
    ASSERT_TRUE(read && edit && password && confirm && noCopy);
    EXPECT_FALSE(password->isEnabled());
    EXPECT_FALSE(noCopy->isEnabled());
    EXPECT_TRUE(noCopy->isChecked());
    edit->click();
    EXPECT_TRUE(password->isEnabled());
    EXPECT_TRUE(noCopy->isEnabled());
    EXPECT_EQ(password->echoMode(), QLineEdit::Password);
    QTest::keyClicks(password, "abcd");
    QTest::keyClicks(confirm, "abcd");
    QString shown;
    QTimer::singleShot(0, [&] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            shown = box->text();
            box->accept();
        }
    });
    QTest::mouseClick(Control<QPushButton>(dialog, "1"), Qt::LeftButton);
    EXPECT_EQ(shown, "Too short.");
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(password->selectedText(), "abcd") << "the refused password is selected";
    QTest::keyClicks(password, "abcde");
    confirm->clear();
    QTest::keyClicks(confirm, "abcde");
    noCopy->click();
    Control<QComboBox>(dialog, "3026")->setCurrentIndex(2);
    QTest::mouseClick(Control<QPushButton>(dialog, "1"), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    const SecurityChoice choice = EncryptChoiceOf(fields);
    EXPECT_EQ(choice.permissionsPassword, "abcde");
    EXPECT_TRUE(choice.openPassword.empty());
    EXPECT_TRUE(choice.allowCopy);
    EXPECT_FALSE(choice.allowPrint);
    EXPECT_EQ(choice.level, kSecurityAes256);
}

TEST(CDecryptDlgTest, NamesTheFileAndHandsBackThePassword) {
    plat::DialogFields fields = {{kDecryptName, "report.pdf"}, {"s1011", "File: %s"}};
    CDecryptDlg dialog(nullptr, fields);
    dialog.show();
    EXPECT_EQ(Control<QLabel>(dialog, "1011")->text(), "File: report.pdf");
    QTest::keyClicks(Control<QLineEdit>(dialog, "1010"), "typed");
    QTest::mouseClick(Control<QPushButton>(dialog, "1"), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(fields[kDecryptPassword], "typed");
}

}  // namespace
}  // namespace tavro
