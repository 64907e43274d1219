#include "shell/ui/CUserPasswdDlg.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "base/PrivateTempFolder.h"
#include "base/Utf16.h"
#include "core/PasswordPrompt.h"
#include "shell/PasswordPrompt.h"
#include "shell/ui/ShellText.h"
#include "ui/qt/QtPrompt.h"

namespace {

constexpr int kCaptionString = 13800, kRequestString = 13801, kLabelString = 13802;
constexpr int kOkString = 4293, kCancelString = 4294;
constexpr int kFileLineId = 1011, kRequestId = 1012, kEditId = 1010;
// Template 138: 255 dialog units of an 8-point face.
constexpr int kDialogWidth = 383;

}  // namespace

CUserPasswdDlg::CUserPasswdDlg(QWidget *parent, const std::u16string &fileName) : QDialog(parent), fileName_(fileName) {
    setObjectName(QString::fromLatin1(tavro::kPasswordDialog));
    setWindowTitle(tavro::ShellText(kCaptionString, "Password"));
    setFixedWidth(kDialogWidth);
    auto *grid = new QGridLayout(this);
    fileLine_ = new QLabel(QStringLiteral("%s"), this);
    fileLine_->setProperty("tavroCommandId", kFileLineId);
    grid->addWidget(fileLine_, 0, 0, 1, 2);
    auto *request = new QLabel(
        tavro::ShellText(kRequestString, "This document is protected. Please enter a Document Open Password."), this);
    request->setProperty("tavroCommandId", kRequestId);
    request->setWordWrap(true);
    grid->addWidget(request, 1, 0, 1, 2);
    auto *label = new QLabel(tavro::ShellText(kLabelString, "Enter Password:"), this);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(label, 2, 0);
    edit_ = new QLineEdit(this);
    edit_->setProperty("tavroCommandId", kEditId);
    edit_->setEchoMode(QLineEdit::Password);
    label->setBuddy(edit_);
    grid->addWidget(edit_, 2, 1);
    auto *buttons = new QDialogButtonBox(this);
    QPushButton *ok = buttons->addButton(tavro::ShellText(kOkString, "OK"), QDialogButtonBox::AcceptRole);
    buttons->addButton(tavro::ShellText(kCancelString, "Cancel"), QDialogButtonBox::RejectRole);
    ok->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    grid->addWidget(buttons, 3, 0, 1, 2, Qt::AlignCenter);
    OnInitDialog();
    edit_->setFocus();
}

void CUserPasswdDlg::OnInitDialog() {
    // A document opened from a temporary copy shows no name.
    const std::u16string temp = plat::Utf8ToUtf16(plat::ProcessUserTempFolder());
    std::u16string line;
    if (!tavro::PasswordPromptFileLine(fileName_, temp, fileLine_->text().toStdU16String(), &line)) {
        fileLine_->hide();
        return;
    }
    // A long name is shortened in its middle rather than cut at the end.
    const int room = kDialogWidth - layout()->contentsMargins().left() - layout()->contentsMargins().right();
    fileLine_->setText(fileLine_->fontMetrics().elidedText(QString::fromStdU16String(line), Qt::ElideMiddle, room));
    fileLine_->setToolTip(QString::fromStdU16String(line));
}

void CUserPasswdDlg::accept() {
    password_ = edit_->text().toStdU16String();
    QDialog::accept();
}

namespace tavro {

void InstallPasswordDialog(plat::QtPrompt *prompt) {
    if (!prompt) return;
    prompt->registerDialog(kPasswordDialog, [](QWidget *parent, plat::DialogFields &fields) {
        CUserPasswdDlg dialog(parent, plat::Utf8ToUtf16(fields[kPasswordFileField]));
        if (dialog.exec() != QDialog::Accepted) return plat::Answer::Cancel;
        fields[kPasswordField] = plat::Utf16ToUtf8(dialog.password());
        return plat::Answer::Ok;
    });
    InstallPasswordPrompt([](const std::function<void()> &call) {
        if (QCoreApplication *qt = QCoreApplication::instance())
            QMetaObject::invokeMethod(qt, call, Qt::BlockingQueuedConnection);
    });
}

}  // namespace tavro
