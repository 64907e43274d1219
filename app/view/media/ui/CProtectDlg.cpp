#include "view/media/ui/CProtectDlg.h"

#include <QButtonGroup>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

#include "ui/qt/QtPrompt.h"
#include "view/media/MultimediaTrust.h"

namespace tavro {

namespace {

constexpr char kQuestion[] =
    "This document wants to play multimedia content. Multimedia may come from an untrusted source.";
constexpr char kOnce[] = "Play this time only";
constexpr char kAlways[] = "Always play multimedia in this document";

plat::Answer RunProtect(QWidget *parent, plat::DialogFields &fields) {
    QDialog dialog(parent);
    dialog.setObjectName(kProtectDialogName);
    dialog.setWindowTitle(QStringLiteral("Multimedia"));
    auto *layout = new QVBoxLayout(&dialog);
    auto *text = new QLabel(QString::fromUtf8(kQuestion), &dialog);
    text->setWordWrap(true);
    layout->addWidget(text);
    auto *once = new QRadioButton(QString::fromUtf8(kOnce), &dialog);
    auto *always = new QRadioButton(QString::fromUtf8(kAlways), &dialog);
    once->setObjectName(kProtectOnce);
    always->setObjectName(kProtectAlways);
    auto *group = new QButtonGroup(&dialog);
    group->addButton(once);
    group->addButton(always);
    // Each time the dialog opens the first choice is taken.
    once->setChecked(true);
    layout->addWidget(once);
    layout->addWidget(always);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    if (dialog.exec() != QDialog::Accepted) return plat::Answer::Cancel;
    fields[kProtectOnce] = once->isChecked() ? "1" : "0";
    fields[kProtectAlways] = always->isChecked() ? "1" : "0";
    return plat::Answer::Ok;
}

}  // namespace

void RegisterProtectDialog(plat::QtPrompt *prompt) {
    if (prompt) prompt->registerDialog(kProtectDialogName, RunProtect);
}

}  // namespace tavro
