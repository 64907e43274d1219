#include "view/media/ui/CProtectDlg.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <gtest/gtest.h>

#include "support/ui/qt/GrabCheck.h"
#include "ui/qt/QtPrompt.h"
#include "view/media/MultimediaTrust.h"

namespace {

// Runs the dialog; once it shows, pick() chooses and presses a button.
plat::Answer RunWith(plat::DialogFields &fields, std::function<void(QDialog &)> pick) {
    plat::QtPrompt prompt;
    tavro::RegisterProtectDialog(&prompt);
    QTimer::singleShot(0, [pick] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        pick(*dialog);
    });
    return prompt.runDialog(tavro::kProtectDialogName, fields);
}

QRadioButton *Choice(QDialog &dialog, const char *name) { return dialog.findChild<QRadioButton *>(name); }

void Press(QDialog &dialog, QDialogButtonBox::StandardButton which) {
    dialog.findChild<QDialogButtonBox *>()->button(which)->click();
}

TEST(CProtectDlg, OpensOnThisTimeOnlyAndReportsTheChoice) {
    plat::DialogFields fields;
    bool startedOnce = false;
    EXPECT_EQ(RunWith(fields,
                      [&](QDialog &d) {
                          startedOnce = Choice(d, tavro::kProtectOnce)->isChecked() &&
                                        !Choice(d, tavro::kProtectAlways)->isChecked();
                          const QImage grab = d.grab().toImage();
                          EXPECT_GT(grab.width(), 100) << tavro::test::SaveGrab(grab, "protect").toStdString();
                          Choice(d, tavro::kProtectAlways)->click();
                          Press(d, QDialogButtonBox::Ok);
                      }),
              plat::Answer::Ok);
    EXPECT_TRUE(startedOnce);
    EXPECT_EQ(fields[tavro::kProtectAlways], "1");
    EXPECT_EQ(fields[tavro::kProtectOnce], "0");

    plat::DialogFields cancelled;
    EXPECT_EQ(RunWith(cancelled, [](QDialog &d) { Press(d, QDialogButtonBox::Cancel); }), plat::Answer::Cancel);
}

}  // namespace
