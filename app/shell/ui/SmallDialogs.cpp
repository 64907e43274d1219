#include "shell/ui/SmallDialogs.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "annotations/layer/CLayerAnnotation.h"
#include "annotations/model/AnnotPropertyFields.h"
#include "annotations/ui/CStampTmplDlg.h"
#include "pageedit/scrap/CToolCrop.h"
#include "shell/ShellStrings.h"
#include "shell/ui/CAnnotationInfoDlg.h"
#include "shell/ui/ShellText.h"
#include "ui/qt/QtPrompt.h"

namespace tavro {

namespace {

constexpr int kUserInfoCaption = 451, kFirstLabel = 1204, kFirstEdit = 1200;
constexpr int kCropCaption = 695, kRangeGroup = 1300, kFirstRange = 1305, kHint = 1308, kWarning = 1309;
constexpr int kPageEdit = 1218;
constexpr int kOk = 4293, kCancel = 4294, kYes = 4295, kNo = 4296;

QDialogButtonBox *Buttons(QDialog *dialog, int accept, int reject) {
    auto *box = new QDialogButtonBox(dialog);
    QPushButton *ok = box->addButton(ShellText(accept), QDialogButtonBox::AcceptRole);
    box->addButton(ShellText(reject), QDialogButtonBox::RejectRole);
    ok->setDefault(true);
    QObject::connect(box, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(box, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return box;
}

}  // namespace

CTalkerSetupDlg::CTalkerSetupDlg(QWidget *parent) : QDialog(parent) {
    setWindowTitle(ShellText(kUserInfoCaption));
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    for (int i = 0; i < 4; ++i) {
        edits_[i] = new QLineEdit(this);
        edits_[i]->setProperty("tavroCommandId", kFirstEdit + i);
        form->addRow(ShellText(kFirstLabel + i), edits_[i]);
    }
    layout->addLayout(form);
    layout->addWidget(Buttons(this, kOk, kCancel));
}

QLineEdit *CTalkerSetupDlg::edit(int id) const {
    const int i = id - kFirstEdit;
    return i >= 0 && i < 4 ? edits_[i] : nullptr;
}

int CTalkerSetupDlg::exec() {
    // Each box shows its member.
    const QString *values[4] = {&name, &email, &phone, &affiliation};
    for (int i = 0; i < 4; ++i) edits_[i]->setText(*values[i]);
    return QDialog::exec();
}

void CTalkerSetupDlg::accept() {
    QString *values[4] = {&name, &email, &phone, &affiliation};
    for (int i = 0; i < 4; ++i) *values[i] = edits_[i]->text();
    QDialog::accept();
}

CCropRectDlg::CCropRectDlg(QWidget *parent) : QDialog(parent) {
    setWindowTitle(ShellText(kCropCaption));
    auto *layout = new QVBoxLayout(this);
    auto *group = new QGroupBox(ShellText(kRangeGroup), this);
    auto *grid = new QGridLayout(group);
    range_ = new QButtonGroup(this);
    for (int i = 0; i < 3; ++i) {
        auto *radio = new QRadioButton(ShellText(kFirstRange + i), group);
        radio->setProperty("tavroCommandId", kFirstRange + i);
        range_->addButton(radio, i);
        grid->addWidget(radio, i, 0);
    }
    pages_ = new QLineEdit(group);
    pages_->setProperty("tavroCommandId", kPageEdit);
    grid->addWidget(pages_, 2, 1);
    auto *hint = new QLabel(ShellText(kHint), group);
    hint->setWordWrap(true);
    grid->addWidget(hint, 3, 0, 1, 2);
    layout->addWidget(group);
    layout->addWidget(new QLabel(ShellText(kWarning), this));
    layout->addWidget(Buttons(this, kYes, kNo));
}

int CCropRectDlg::exec() {
    if (QAbstractButton *b = range_->button(m_pageRange)) b->setChecked(true);
    pages_->setText(m_pageText);
    return QDialog::exec();
}

void CCropRectDlg::accept() {
    m_pageRange = range_->checkedId() < 0 ? kCurrentPage : range_->checkedId();
    m_pageText = pages_->text();
    QDialog::accept();
}

void InstallCropRectDialog(plat::QtPrompt *prompt) {
    if (!prompt) return;
    prompt->registerDialog(kCropRectDialog, [](QWidget *parent, plat::DialogFields &fields) {
        CCropRectDlg dialog(parent);
        dialog.m_pageRange = std::clamp(std::atoi(fields[kCropRectRangeField].c_str()), 0, 2);
        dialog.m_pageText = QString::fromStdString(fields[kCropRectPagesField]);
        if (dialog.exec() != QDialog::Accepted) return plat::Answer::Cancel;
        fields[kCropRectRangeField] = std::to_string(dialog.m_pageRange);
        fields[kCropRectPagesField] = dialog.m_pageText.toStdString();
        return plat::Answer::Ok;
    });
}

}  // namespace tavro

namespace tavro {

void InstallAnnotationDialogs(plat::QtPrompt *prompt) {
    if (!prompt) return;
    prompt->registerDialog(kUserInfoDialogName, [](QWidget *parent, plat::DialogFields &fields) {
        CTalkerSetupDlg dialog(parent);
        QString *values[4] = {&dialog.name, &dialog.phone, &dialog.email, &dialog.affiliation};
        const char *keys[4] = {"nm", "telno", "email", "company"};
        for (int i = 0; i < 4; ++i) *values[i] = QString::fromStdString(fields[keys[i]]);
        if (dialog.exec() != QDialog::Accepted) return plat::Answer::Cancel;
        for (int i = 0; i < 4; ++i) fields[keys[i]] = values[i]->toStdString();
        return plat::Answer::Ok;
    });
    prompt->registerDialog(kAnnotPropertiesDialogName, [](QWidget *parent, plat::DialogFields &fields) {
        std::unique_ptr<AnnotPropertyModel> model = PropertyModelFromFields(fields);
        if (!model) return plat::Answer::Cancel;
        CAnnotationInfoDlg dialog(parent);
        dialog.SetPropertyModel(std::move(model), QString::fromStdString(fields[kPropertyTitleField]),
                                QString::fromStdString(fields[kPropertyCategoryField]));
        if (dialog.exec() != QDialog::Accepted) return plat::Answer::Cancel;
        WritePropertyFields(*dialog.propertyModel(), fields);
        fields[kPropertySetAsDefaultField] = std::string(1, dialog.m_setAsDefault ? '1' : '0');
        return plat::Answer::Ok;
    });
    prompt->registerDialog(kStampLibraryDialogName, [](QWidget *parent, plat::DialogFields &) {
        CStampTmplDlg dialog(parent);
        return dialog.exec() == QDialog::Accepted ? plat::Answer::Ok : plat::Answer::Cancel;
    });
}

}  // namespace tavro
