#include "editormodule/ui/SaveAsDialogs.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QVBoxLayout>

#include "editormodule/CPDFPageChange.h"
#include "editormodule/CPageToAsFile.h"
#include "editormodule/ModuleStringIds.h"
#include "editormodule/SaveAsStringIds.h"
#include "editormodule/ui/DialogFieldText.h"
#include "editormodule/ui/ModuleDialogs.h"
#include "ui/qt/QtPrompt.h"

namespace tavro {
namespace {

// The format buttons: control id, caption and format, in the template's order.
struct FormatButton {
    int control;
    int caption;
    int format;
};
constexpr FormatButton kFormatButtons[] = {
    {3022, kStrFormatText, kSaveAsText},
    {3023, kStrFormatImage, kSaveAsImage},
    {3024, kStrFormatHtml, kSaveAsHtml},
    {3025, kStrFormatHwp, kSaveAsHwp},
    {3026, kStrFormatPowerPoint, kSaveAsPowerPoint},
    {3027, kStrFormatWord, kSaveAsWord},
    {3028, kStrFormatExcel, kSaveAsExcel},
};

}  // namespace

CPageToAsFileDlg::CPageToAsFileDlg(QWidget *parent, plat::DialogFields &fields)
    : QDialog(parent), fields_(fields), count_(std::max(1, Field(fields, kSaveAsCount).toInt())),
      format_(Field(fields, kSaveAsFormat).toInt()) {
    setWindowTitle(Caption(fields, kStrSaveAsTitle));
    formats_ = new QButtonGroup(this);
    auto *formatRow = new QGridLayout;
    const bool preset = Field(fields, kSaveAsPreset) == "1";
    int column = 0;
    for (const FormatButton &b : kFormatButtons) {
        auto *radio = new QRadioButton(Caption(fields, b.caption), this);
        radio->setObjectName(QString::number(b.control));
        radio->setEnabled(!preset);
        formats_->addButton(radio, b.format);
        formatRow->addWidget(radio, column / 4, column % 4);
        ++column;
    }
    connect(formats_, &QButtonGroup::idClicked, this, &CPageToAsFileDlg::SelectFormat);

    start_ = new QComboBox(this);
    end_ = new QComboBox(this);
    start_->setObjectName("3018");
    end_->setObjectName("3019");
    for (QComboBox *box : {start_, end_}) {
        box->setEditable(true);
        for (int p = 1; p <= count_; ++p) box->addItem(QString::number(p));
        connect(box, &QComboBox::editTextChanged, this, [this, box](const QString &t) {
            if (t.isEmpty()) return;
            const QString kept = QString::fromStdString(KeepPageInRange(t.toStdString(), count_));
            if (kept != t) box->setEditText(kept);
        });
    }
    start_->setEditText(Field(fields, kSaveAsFirst));
    end_->setEditText(Field(fields, kSaveAsLast));
    size_ = new QLineEdit(Field(fields, kSaveAsSize), this);
    size_->setObjectName("3021");
    size_->setValidator(new QIntValidator(1, 100000, size_));
    ratio_ = new QRadioButton(Caption(fields, kStrSaveAsRatio), this);
    pixel_ = new QRadioButton(Caption(fields, kStrSaveAsPixel), this);
    ratio_->setObjectName("3044");
    pixel_->setObjectName("3045");
    auto *units = new QButtonGroup(this);
    units->addButton(ratio_);
    units->addButton(pixel_);
    connect(ratio_, &QRadioButton::clicked, this, [this] { SelectUnit(true); });
    connect(pixel_, &QRadioButton::clicked, this, [this] { SelectUnit(false); });
    orientation_ = new QComboBox(this);
    orientation_->setObjectName("4000");
    orientation_->addItem(Caption(fields, kStrHorizontal));
    orientation_->addItem(Caption(fields, kStrVertical));
    orientation_->setCurrentIndex(-1);

    auto *ok = new QPushButton(Caption(fields, kStrSaveAsOk), this);
    auto *cancel = new QPushButton(Caption(fields, kStrSaveAsCancel), this);
    ok->setObjectName("1");
    cancel->setObjectName("2");
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &CPageToAsFileDlg::OnOk);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Alt and the format's first letter chooses it, as the buttons' keys.
    const std::pair<Qt::Key, int> keys[] = {
        {Qt::Key_T, kSaveAsText}, {Qt::Key_I, kSaveAsImage}, {Qt::Key_H, kSaveAsHtml}, {Qt::Key_P, kSaveAsHwp}};
    for (const auto &[key, format] : keys) {
        auto *shortcut = new QShortcut(QKeySequence(Qt::ALT | key), this);
        connect(shortcut, &QShortcut::activated, this, [this, format = format] {
            if (!formats_->button(format)->isEnabled()) return;
            formats_->button(format)->setChecked(true);
            SelectFormat(format);
        });
    }

    auto *range = new QGridLayout;
    range->addWidget(new QLabel(Caption(fields, kStrSaveAsStart), this), 0, 0);
    range->addWidget(start_, 0, 1);
    range->addWidget(new QLabel(Caption(fields, kStrSaveAsEnd), this), 0, 2);
    range->addWidget(end_, 0, 3);
    range->addWidget(new QLabel(Caption(fields, kStrSaveAsSize), this), 1, 0);
    range->addWidget(size_, 1, 1);
    range->addWidget(ratio_, 1, 2);
    range->addWidget(pixel_, 1, 3);
    range->addWidget(orientation_, 2, 3);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(formatRow);
    layout->addLayout(range);
    layout->addLayout(buttons);

    ratio_->setChecked(Field(fields, kSaveAsRatio) != "0");
    if (QAbstractButton *chosen = formats_->button(format_)) chosen->setChecked(true);
    SelectFormat(format_ >= kSaveAsText && format_ <= kSaveAsExcel ? format_ : kSaveAsText);
    SelectUnit(ratio_->isChecked());
    start_->setFocus();
}

void CPageToAsFileDlg::SelectFormat(int format) {
    format_ = format;
    const bool sized = format == kSaveAsImage || format == kSaveAsHtml;
    // An HWP conversion always covers the whole document.
    const bool ranged = format != kSaveAsHwp;
    for (QWidget *w : {static_cast<QWidget *>(size_), static_cast<QWidget *>(ratio_), static_cast<QWidget *>(pixel_)})
        w->setEnabled(sized);
    start_->setEnabled(ranged);
    end_->setEnabled(ranged);
    if (!sized) {
        ratio_->setChecked(true);
        SelectUnit(true);
    }
    if (ranged) start_->setFocus();
}

void CPageToAsFileDlg::SelectUnit(bool ratio) {
    ratio_->setChecked(ratio);
    pixel_->setChecked(!ratio);
    orientation_->setVisible(!ratio);
    if (!ratio && orientation_->currentIndex() < 0) orientation_->setCurrentIndex(0);
}

void CPageToAsFileDlg::OnOk() {
    if (!CheckPageRange(this, start_, end_, fields_)) return;
    fields_[kSaveAsFirst] = start_->currentText().toStdString();
    fields_[kSaveAsLast] = end_->currentText().toStdString();
    fields_[kSaveAsFormat] = QString::number(format_).toStdString();
    fields_[kSaveAsRatio] = QString::number(ratio_->isChecked() ? 1 : 0).toStdString();
    fields_[kSaveAsSize] = size_->text().toStdString();
    fields_[kSaveAsOrientation] =
        QString::number(pixel_->isChecked() ? orientation_->currentIndex() : -1).toStdString();
    accept();
}

void RegisterSaveAsDialogs(plat::QtPrompt &prompt) {
    prompt.registerDialog(kPageToAsFileDialog, [](QWidget *parent, plat::DialogFields &fields) {
        CPageToAsFileDlg dialog(parent, fields);
        return dialog.exec() == QDialog::Accepted ? plat::Answer::Ok : plat::Answer::Cancel;
    });
}

}  // namespace tavro
