#include "editormodule/ui/ModuleDialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QVBoxLayout>

#include "editormodule/CInputBM.h"
#include "editormodule/CPDFPageChange.h"
#include "editormodule/ModuleStringIds.h"
#include "editormodule/ui/DialogFieldText.h"
#include "editormodule/ui/SaveAsDialogs.h"
#include "editormodule/ui/SecurityDialogs.h"
#include "ui/qt/QtPrompt.h"

namespace tavro {
namespace {

QPushButton *Button(QWidget *parent, const plat::DialogFields &fields, int id, int objectId) {
    auto *b = new QPushButton(Caption(fields, id), parent);
    b->setObjectName(QString::number(objectId));
    return b;
}

}  // namespace

CPDFPageChangeDlg::CPDFPageChangeDlg(QWidget *parent, plat::DialogFields &fields)
    : QDialog(parent), fields_(fields), count_(std::max(1, Field(fields, kPageChangeCount).toInt())) {
    setWindowTitle(Caption(fields, kStrPageChangeTitle));
    start_ = new QComboBox(this);
    end_ = new QComboBox(this);
    start_->setObjectName("3018");
    end_->setObjectName("3019");
    for (QComboBox *box : {start_, end_}) {
        box->setEditable(true);
        for (int p = 1; p <= count_; ++p) box->addItem(QString::number(p));
        connect(box, &QComboBox::editTextChanged, this, [this, box](const QString &t) { KeepInRange(box, t); });
    }
    start_->setEditText(Field(fields, kPageChangeFirst));
    end_->setEditText(Field(fields, kPageChangeLast));
    separate_ = new QCheckBox(Caption(fields, kStrSeparateFiles), this);
    separate_->setObjectName("3020");
    QPushButton *ok = Button(this, fields, kStrPageChangeOk, kStrPageChangeOk);
    QPushButton *cancel = Button(this, fields, kStrCancel, kStrCancel);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &CPDFPageChangeDlg::OnOk);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(Caption(fields, kStrStartPage), this), 0, 0);
    grid->addWidget(start_, 0, 1);
    grid->addWidget(new QLabel(Caption(fields, kStrEndPage), this), 1, 0);
    grid->addWidget(end_, 1, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(separate_);
    layout->addLayout(buttons);
    start_->setFocus();
}

void CPDFPageChangeDlg::KeepInRange(QComboBox *box, const QString &text) {
    // An empty box is left while the user types.
    if (text.isEmpty()) return;
    const QString kept = QString::fromStdString(KeepPageInRange(text.toStdString(), count_));
    if (kept != text) box->setEditText(kept);
}

bool CheckPageRange(QWidget *dialog, QComboBox *start, QComboBox *end, const plat::DialogFields &fields) {
    for (QComboBox *box : {start, end}) {
        if (box->isEnabled() && box->currentText().isEmpty()) {
            box->setFocus();
            return false;
        }
    }
    if (end->currentText().toInt() >= start->currentText().toInt()) return true;
    QMessageBox::critical(dialog, Caption(fields, kStrPageNumberError), Caption(fields, kStrEndBeforeStart));
    end->setEditText(start->currentText());
    end->setFocus();
    return false;
}

void CPDFPageChangeDlg::OnOk() {
    if (!CheckPageRange(this, start_, end_, fields_)) return;
    fields_[kPageChangeFirst] = start_->currentText().toStdString();
    fields_[kPageChangeLast] = end_->currentText().toStdString();
    fields_[kPageChangeSeparate] = QString::number(separate_->isChecked() ? 1 : 0).toStdString();
    accept();
}

CInputBMDlg::CInputBMDlg(QWidget *parent, plat::DialogFields &fields)
    : QDialog(parent), fields_(fields), initial_(Field(fields, kInputBMText)) {
    setWindowTitle(Caption(fields, kStrInputBMTitle));
    edit_ = new QPlainTextEdit(this);
    edit_->setObjectName("3041");
    edit_->setLineWrapMode(QPlainTextEdit::NoWrap);
    auto *hint = new QLabel(Caption(fields, kStrInputBMHint), this);
    hint->setObjectName("3043");
    hint->setWordWrap(true);
    QPushButton *apply = Button(this, fields, kStrApply, 1);
    QPushButton *redo = Button(this, fields, kStrRedo, kStrRedo);
    QPushButton *cancel = Button(this, fields, kStrCancel, kStrCancel);
    apply->setDefault(true);
    // Return goes into the text, not to the default button.
    apply->setAutoDefault(false);
    connect(apply, &QPushButton::clicked, this, &CInputBMDlg::OnApply);
    connect(redo, &QPushButton::clicked, this, &CInputBMDlg::OnRedo);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(redo);
    buttons->addStretch();
    buttons->addWidget(apply);
    buttons->addWidget(cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(edit_, 1);
    layout->addWidget(hint);
    layout->addLayout(buttons);
    resize(560, 480);
    OnRedo();
    edit_->setFocus();
}

void CInputBMDlg::OnRedo() {
    // The editor shows lines; CR LF and lone LF both end one.
    QString shown = initial_;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    edit_->setPlainText(shown);
    QTextCursor start = edit_->textCursor();
    start.movePosition(QTextCursor::Start);
    edit_->setTextCursor(start);
    edit_->ensureCursorVisible();
}

void CInputBMDlg::OnApply() {
    // Handed back with CR LF line ends, as the outline text is split.
    QString text = edit_->toPlainText();
    text.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    fields_[kInputBMText] = text.toStdString();
    accept();
}

void RegisterModuleDialogs(plat::QtPrompt &prompt) {
    RegisterSecurityDialogs(prompt);
    RegisterSaveAsDialogs(prompt);
    prompt.registerDialog(kPageChangeDialog, [](QWidget *parent, plat::DialogFields &fields) {
        CPDFPageChangeDlg dialog(parent, fields);
        return dialog.exec() == QDialog::Accepted ? plat::Answer::Ok : plat::Answer::Cancel;
    });
    prompt.registerDialog(kInputBMDialog, [](QWidget *parent, plat::DialogFields &fields) {
        CInputBMDlg dialog(parent, fields);
        return dialog.exec() == QDialog::Accepted ? plat::Answer::Ok : plat::Answer::Cancel;
    });
}

}  // namespace tavro
