// Save As Type as a user works it: a preset format fixes the buttons, each
// format enables its controls, and OK hands back what was chosen.
#include "editormodule/ui/SaveAsDialogs.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

#include "editormodule/CPageToAsFile.h"

namespace tavro {
namespace {

template <typename T>
T *Control(QWidget &dialog, const char *id) {
    return dialog.findChild<T *>(QString::fromLatin1(id));
}

plat::DialogFields Fields(int format, bool preset) {
    return {{kSaveAsCount, "4"},
            {kSaveAsFirst, "1"},
            {kSaveAsLast, "4"},
            {kSaveAsSize, "100"},
            {kSaveAsRatio, "1"},
            {kSaveAsFormat, std::to_string(format)},
            {kSaveAsPreset, preset ? "1" : "0"}};
}

const char *const kFormatButtons[] = {"3022", "3023", "3024", "3025", "3026", "3027", "3028"};

TEST(CPageToAsFileDlgTest, APresetHwpFixesTheFormatAndTheWholeDocument) {
    plat::DialogFields fields = Fields(kSaveAsHwp, true);
    CPageToAsFileDlg dialog(nullptr, fields);
    dialog.show();
    for (const char *id : kFormatButtons) EXPECT_FALSE(Control<QRadioButton>(dialog, id)->isEnabled()) << id;
    EXPECT_TRUE(Control<QRadioButton>(dialog, "3025")->isChecked());
    EXPECT_FALSE(Control<QComboBox>(dialog, "3018")->isEnabled());
    EXPECT_FALSE(Control<QLineEdit>(dialog, "3021")->isEnabled());
    QTest::mouseClick(Control<QPushButton>(dialog, "1"), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(fields[kSaveAsFormat], "4");
}

TEST(CPageToAsFileDlgTest, FormatsEnableTheirControls) {
    plat::DialogFields fields = Fields(kSaveAsText, false);
    CPageToAsFileDlg dialog(nullptr, fields);
    dialog.show();
    auto *size = Control<QLineEdit>(dialog, "3021");
    EXPECT_FALSE(size->isEnabled()) << "text has no size";
    Control<QRadioButton>(dialog, "3023")->click();
    EXPECT_TRUE(size->isEnabled());
    // Pixel shows the orientation list.
    EXPECT_FALSE(Control<QComboBox>(dialog, "4000")->isVisible());
    Control<QRadioButton>(dialog, "3045")->click();
    EXPECT_TRUE(Control<QComboBox>(dialog, "4000")->isVisible());
    size->setText("640");
    Control<QComboBox>(dialog, "3018")->setEditText("2");
    Control<QComboBox>(dialog, "3019")->setEditText("3");
    QTest::mouseClick(Control<QPushButton>(dialog, "1"), Qt::LeftButton);
    EXPECT_EQ(fields[kSaveAsFormat], "2");
    EXPECT_EQ(fields[kSaveAsRatio], "0");
    EXPECT_EQ(fields[kSaveAsSize], "640");
    EXPECT_EQ(fields[kSaveAsOrientation], "0");
    EXPECT_EQ(fields[kSaveAsFirst] + "-" + fields[kSaveAsLast], "2-3");
    // Word is a format of its own: it never exports plain text.
    plat::DialogFields word = Fields(kSaveAsText, false);
    CPageToAsFileDlg again(nullptr, word);
    again.show();
    Control<QRadioButton>(again, "3027")->click();
    QTest::mouseClick(Control<QPushButton>(again, "1"), Qt::LeftButton);
    EXPECT_EQ(word[kSaveAsFormat], "5");
}

}  // namespace
}  // namespace tavro
