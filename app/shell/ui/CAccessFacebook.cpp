#include "shell/ui/CAccessFacebook.h"

#include <QPushButton>

namespace tavro {

namespace {
// Template 563: 425 x 258 dialog units of an 8-point face.
constexpr int kDialogWidth = 638, kDialogHeight = 419;
constexpr int kMargin = 10, kButtonWidth = 80, kButtonHeight = 26;
constexpr int kOkId = 1, kCancelId = 2, kButton1Id = 6016;
constexpr const char *kCaption = "Dialog";
constexpr const char *kButtonText = "??";
constexpr const char *kButton1Text = "Button1";
}  // namespace

CAccessFacebook::CAccessFacebook(QWidget *parent) : QDialog(parent) {
    setObjectName(QStringLiteral("CAccessFacebook"));
    setWindowTitle(QString::fromUtf8(kCaption));
    setFixedSize(kDialogWidth, kDialogHeight);
    ok_ = new QPushButton(QString::fromUtf8(kButtonText), this);
    ok_->setDefault(true);
    cancel_ = new QPushButton(QString::fromUtf8(kButtonText), this);
    button1_ = new QPushButton(QString::fromUtf8(kButton1Text), this);
    const int right = kDialogWidth - kMargin - kButtonWidth;
    ok_->setGeometry(right, kMargin, kButtonWidth, kButtonHeight);
    cancel_->setGeometry(right, kMargin * 2 + kButtonHeight, kButtonWidth, kButtonHeight);
    button1_->setGeometry(kMargin, kDialogHeight - kMargin - kButtonHeight, kButtonWidth, kButtonHeight);
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
}

QPushButton *CAccessFacebook::button(int id) const {
    return id == kOkId ? ok_ : id == kCancelId ? cancel_ : id == kButton1Id ? button1_ : nullptr;
}

}  // namespace tavro
