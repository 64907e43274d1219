#include "editormodule/ui/SecurityDialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include "editormodule/ModuleStringIds.h"
#include "editormodule/SecurityEntries.h"
#include "editormodule/SecurityStringIds.h"
#include "editormodule/ui/DialogFieldText.h"
#include "ui/qt/QtPrompt.h"

namespace tavro {
namespace {

bool Checked(const plat::DialogFields &fields, const char *name) {
    auto it = fields.find(name);
    return it != fields.end() && it->second == "1";
}

QCheckBox *Box(QWidget *parent, const plat::DialogFields &fields, int id, const char *field) {
    auto *b = new QCheckBox(Caption(fields, id), parent);
    b->setObjectName(QString::number(id));
    b->setChecked(Checked(fields, field));
    return b;
}

QLineEdit *PasswordEdit(QWidget *parent, int objectId) {
    auto *e = new QLineEdit(parent);
    e->setObjectName(QString::number(objectId));
    e->setEchoMode(QLineEdit::Password);
    e->setEnabled(false);
    return e;
}

QPushButton *Button(QWidget *parent, const plat::DialogFields &fields, int id, int objectId) {
    auto *b = new QPushButton(Caption(fields, id), parent);
    b->setObjectName(QString::number(objectId));
    return b;
}

const char *Flag(bool on) { return on ? "1" : "0"; }

}  // namespace

CEncryptDlg::CEncryptDlg(QWidget *parent, plat::DialogFields &fields) : QDialog(parent), fields_(fields) {
    setWindowTitle(Caption(fields, kStrEncryptTitle));
    level_ = new QComboBox(this);
    level_->setObjectName("3026");
    for (int id : {kStrLevelRc4, kStrLevelAes128, kStrLevelAes256}) level_->addItem(Caption(fields, id));
    level_->setCurrentIndex(std::clamp(fields[kEncryptLevel].empty() ? 0 : std::stoi(fields[kEncryptLevel]), 0, 2));
    compress_ = Box(this, fields, kStrStructureCompress, kEncryptNewId);
    read_ = Box(this, fields, kStrReadPassword, kEncryptRead);
    edit_ = Box(this, fields, kStrEditPassword, kEncryptEdit);
    noCopy_ = Box(this, fields, kStrNoCopy, kEncryptNoCopy);
    noPrint_ = Box(this, fields, kStrNoPrint, kEncryptNoPrint);
    noAnnots_ = Box(this, fields, kStrNoAnnots, kEncryptNoAnnots);
    for (QCheckBox *b : {noCopy_, noPrint_, noAnnots_}) b->setEnabled(false);
    readPassword_ = PasswordEdit(this, 3027);
    readConfirm_ = PasswordEdit(this, 3046);
    editPassword_ = PasswordEdit(this, 3028);
    editConfirm_ = PasswordEdit(this, 3053);
    connect(read_, &QCheckBox::toggled, this, [this] { EnablePair(read_, readPassword_, readConfirm_); });
    connect(edit_, &QCheckBox::toggled, this, [this] {
        EnablePair(edit_, editPassword_, editConfirm_);
        for (QCheckBox *b : {noCopy_, noPrint_, noAnnots_}) b->setEnabled(edit_->isChecked());
    });
    QPushButton *apply = Button(this, fields, kStrApply, 1);
    QPushButton *cancel = Button(this, fields, kStrCancel, 2);
    apply->setDefault(true);
    connect(apply, &QPushButton::clicked, this, &CEncryptDlg::OnApply);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *levelRow = new QHBoxLayout;
    auto *levelLabel = new QLabel(Caption(fields, kStrEncryptLevel), this);
    // Its "&E" is the list's key.
    levelLabel->setBuddy(level_);
    levelRow->addWidget(levelLabel);
    levelRow->addWidget(level_, 1);
    auto *grid = new QGridLayout;
    int row = 0;
    auto pair = [&](QCheckBox *box, int label, QLineEdit *first, QLineEdit *second) {
        grid->addWidget(box, row++, 0, 1, 2);
        grid->addWidget(new QLabel(Caption(fields, label), this), row, 0);
        grid->addWidget(first, row++, 1);
        grid->addWidget(new QLabel(Caption(fields, kStrConfirmEdit), this), row, 0);
        grid->addWidget(second, row++, 1);
    };
    pair(read_, kStrReadPasswordEdit, readPassword_, readConfirm_);
    pair(edit_, kStrEditPasswordEdit, editPassword_, editConfirm_);
    for (QCheckBox *b : {noCopy_, noPrint_, noAnnots_}) grid->addWidget(b, row++, 0, 1, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(apply);
    buttons->addWidget(cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(levelRow);
    layout->addWidget(compress_);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    level_->setFocus();
}

void CEncryptDlg::EnablePair(QCheckBox *box, QLineEdit *first, QLineEdit *second) {
    first->setEnabled(box->isChecked());
    second->setEnabled(box->isChecked());
    if (box->isChecked()) first->setFocus();
}

void CEncryptDlg::StoreFields() {
    fields_[kEncryptLevel] = std::to_string(level_->currentIndex());
    fields_[kEncryptNewId] = Flag(compress_->isChecked());
    fields_[kEncryptRead] = Flag(read_->isChecked());
    fields_[kEncryptEdit] = Flag(edit_->isChecked());
    fields_[kEncryptNoCopy] = Flag(noCopy_->isChecked());
    fields_[kEncryptNoPrint] = Flag(noPrint_->isChecked());
    fields_[kEncryptNoAnnots] = Flag(noAnnots_->isChecked());
    fields_[kEncryptReadPassword] = readPassword_->text().toStdString();
    fields_[kEncryptReadConfirm] = readConfirm_->text().toStdString();
    fields_[kEncryptEditPassword] = editPassword_->text().toStdString();
    fields_[kEncryptEditConfirm] = editConfirm_->text().toStdString();
}

void CEncryptDlg::OnApply() {
    StoreFields();
    const EncryptProblem problem = CheckEncryptFields(fields_);
    if (!problem.message) {
        accept();
        return;
    }
    QMessageBox::information(this, windowTitle(), Caption(fields_, problem.message));
    QLineEdit *focus = problem.focus == kEncryptEditPassword   ? editPassword_
                       : problem.focus == kEncryptReadPassword ? readPassword_
                                                               : nullptr;
    if (focus) {
        focus->setFocus();
        focus->selectAll();
    }
}

CDecryptDlg::CDecryptDlg(QWidget *parent, plat::DialogFields &fields) : QDialog(parent), fields_(fields) {
    setWindowTitle(Caption(fields, kStrDecryptTitle));
    QString file = Caption(fields, kStrDecryptFile);
    file.replace(QStringLiteral("%s"), QString::fromStdString(fields[kDecryptName]));
    auto *name = new QLabel(file, this);
    name->setObjectName("1011");
    auto *hint = new QLabel(Caption(fields, kStrDecryptHint), this);
    hint->setObjectName("1012");
    password_ = new QLineEdit(this);
    password_->setObjectName("1010");
    password_->setEchoMode(QLineEdit::Password);
    QPushButton *ok = Button(this, fields, kStrPageChangeOk, 1);
    QPushButton *cancel = Button(this, fields, kStrCancel, 2);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, [this] {
        fields_[kDecryptPassword] = password_->text().toStdString();
        accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(name);
    layout->addWidget(hint);
    layout->addWidget(password_);
    layout->addLayout(buttons);
    password_->setFocus();
}

void RegisterSecurityDialogs(plat::QtPrompt &prompt) {
    prompt.registerDialog(kEncryptDialog, [](QWidget *parent, plat::DialogFields &fields) {
        CEncryptDlg dialog(parent, fields);
        return dialog.exec() == QDialog::Accepted ? plat::Answer::Ok : plat::Answer::Cancel;
    });
    prompt.registerDialog(kDecryptDialog, [](QWidget *parent, plat::DialogFields &fields) {
        CDecryptDlg dialog(parent, fields);
        return dialog.exec() == QDialog::Accepted ? plat::Answer::Ok : plat::Answer::Cancel;
    });
}

}  // namespace tavro
